/*
 * Keeps values in heap nodes linked both ways, adding at either end and removing from anywhere in
 * constant time. Callers get const nodes from head, tail or find, may walk them, and hand them
 * back to remove. An empty list has both end pointers null, and every change keeps the ends, the
 * links and the count in step.
 */
#pragma once

// KTdoubleLinkedList: a doubly linked list that owns copies of its values, with a head,
// a tail and a count. Nodes are reached from the head forwards or the tail backwards.

#include <cstddef>
#include <iterator>
#include <utility>

namespace corvane {

template <typename T>
class KTdoubleLinkedList {
public:
    // The member order matters: the add methods fill a node as {previous, next, value}.
    struct Tnode {
        Tnode* pPrevious = nullptr;
        Tnode* pNext = nullptr;
        T value;
    };

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        explicit const_iterator(const Tnode* node) : pNode(node) {}
        reference operator*() const { return pNode->value; }
        pointer operator->() const { return &pNode->value; }
        const_iterator& operator++()
        {
            pNode = pNode->pNext;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        // Compares node pointers. The end is a null node, so a default-constructed iterator equals
        // end().
        friend bool operator==(const const_iterator&, const const_iterator&) = default;

    private:
        const Tnode* pNode = nullptr;
    };

    KTdoubleLinkedList() = default;
    // A member-wise copy would share the nodes, and both lists would then delete them.
    KTdoubleLinkedList(const KTdoubleLinkedList&) = delete;
    KTdoubleLinkedList& operator=(const KTdoubleLinkedList&) = delete;
    ~KTdoubleLinkedList() { clear(); }

    const Tnode* head() const { return pHead; }
    const Tnode* tail() const { return pTail; }
    std::size_t count() const { return nodeCount; }
    bool empty() const { return nodeCount == 0; }

    const_iterator begin() const { return const_iterator(pHead); }
    const_iterator end() const { return const_iterator(); }

    void addAtHead(T value)
    {
        // The node is complete before a link changes, so an exception from the allocation or from
        // moving the value leaves the list as it was.
        Tnode* node = new Tnode{nullptr, pHead, std::move(value)};
        if (pHead != nullptr)
            pHead->pPrevious = node;
        else
            pTail = node;
        pHead = node;
        ++nodeCount;
    }

    void addAtTail(T value)
    {
        Tnode* node = new Tnode{pTail, nullptr, std::move(value)};
        if (pTail != nullptr)
            pTail->pNext = node;
        else
            pHead = node;
        pTail = node;
        ++nodeCount;
    }

    // Unlinks and deletes a node of this list.
    void remove(const Tnode* node)
    {
        // Callers hold nodes as const, but the list created them non-const, so casting that away
        // is allowed. The node must belong to this list, or the wrong ends and count change.
        Tnode* target = const_cast<Tnode*>(node);
        (target->pPrevious != nullptr ? target->pPrevious->pNext : pHead) = target->pNext;
        (target->pNext != nullptr ? target->pNext->pPrevious : pTail) = target->pPrevious;
        // Pointers and iterators to this node end here; a caller that removes while walking must
        // read pNext first.
        delete target;
        --nodeCount;
    }

    // The first node from the head holding an equal value, or null.
    const Tnode* find(const T& value) const
    {
        for (const Tnode* node = pHead; node != nullptr; node = node->pNext) {
            if (node->value == value)
                return node;
        }
        return nullptr;
    }

    void clear()
    {
        // remove moves pHead to the next node, which is what ends the loop.
        while (pHead != nullptr)
            remove(pHead);
    }

private:
    Tnode* pHead = nullptr;
    Tnode* pTail = nullptr;
    std::size_t nodeCount = 0;
};

}  // namespace corvane
