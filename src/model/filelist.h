#pragma once

// TfileList: an ordered list of file entries that is its own reader-writer lock and
// remembers the sort order it is in. TfileListIter walks one under the read lock.

#include <cstddef>
#include <cstdint>

#include "model/synch.h"

namespace corvane {

class TfileEntry;

// Sort keys in the low four bits of the sort criteria; any other key sorts as Name.
inline constexpr std::uint32_t kSortName = 1;
inline constexpr std::uint32_t kSortExtension = 2;
inline constexpr std::uint32_t kSortDateTime = 3;
inline constexpr std::uint32_t kSortSize = 4;
inline constexpr std::uint32_t kSortNatural = 5;
inline constexpr std::uint32_t kSortKeyMask = 0x0F;
inline constexpr std::uint32_t kSortAscending = 0x10;
inline constexpr std::uint32_t kSortPathIncluded = 0x20;

// The sort criteria: key, direction and whether files are grouped by directory first.
// Zero means that no sort has been applied.
struct TsortCriteria {
    std::uint32_t value = 0;

    constexpr TsortCriteria() = default;
    constexpr explicit TsortCriteria(std::uint32_t criteria) : value(criteria) {}
    constexpr TsortCriteria(std::uint32_t key, bool ascending, bool pathIncluded)
        : value((key & kSortKeyMask) | (ascending ? kSortAscending : 0) |
                (pathIncluded ? kSortPathIncluded : 0))
    {
    }

    constexpr std::uint32_t key() const { return value & kSortKeyMask; }
    constexpr bool ascending() const { return (value & kSortAscending) != 0; }
    constexpr bool pathIncluded() const { return (value & kSortPathIncluded) != 0; }

    friend constexpr bool operator==(TsortCriteria, TsortCriteria) = default;
};

// What a disk window starts with: by name, ascending, without the path.
inline constexpr TsortCriteria kDefaultSortCriteria{kSortName, true, false};

class TfileList : public Tsynch {
public:
    // `capacity` is the room made at the first insertion. An owning list deletes its
    // entries when it is emptied or destroyed; a borrowing one never does.
    explicit TfileList(int capacity = 10, bool owning = true,
                       EventFactory makeEvent = &Tsynch::createEvent);
    ~TfileList();

    // Callers hold the read lock around each access, or a TfileListIter.
    int count() const { return count_; }
    TfileEntry* operator[](int index) const
    {
        return items_[index < gapStart_ ? index : index + gapLength_];
    }

    // Appends at the end; the caller holds the write lock.
    void add(TfileEntry* entry);
    // The index of the first entry equal to the given one, or -1.
    int indexOfSame(const TfileEntry& entry) const;
    // Removes the entry at index, deleting it when asked; false when there is none. The
    // caller holds the write lock. The list keeps the room of removed entries as a gap
    // where the last removal was, so a removal costs the distance from the previous one:
    // a walk that removes entries as it goes costs one pass over the list in all.
    bool removeAt(int index, bool deleteEntry);
    // Removes every entry that is in `entries` (sorted by address, as std::less orders
    // pointers), in one pass that keeps the order of the others, deleting them when asked.
    // The number removed. The caller holds the write lock.
    int removeEntries(const TfileEntry* const* entries, std::size_t count, bool deleteEntries);
    // Removes every entry, deleting them when the list owns them; the list then counts
    // as unsorted, and gives back the room of a large list. The caller holds the write
    // lock.
    void flush();
    // Gives back the room beyond the entries; logging calls it when a directory is read,
    // since the image keeps one list per directory. The caller holds the write lock.
    void shrinkToFit();

    // Puts the list in the order of the criteria. It takes the lock for read-promote
    // and promotes it only when the entries must move; the same criteria again, without
    // force, cost only the lock.
    void sort(TsortCriteria criteria, bool force = false);

    // Negative, zero or positive as a comes before, with, or after b.
    static int compare(const TfileEntry& a, const TfileEntry& b, TsortCriteria criteria);

    bool ownsEntries = true;
    TsortCriteria sortKey;

private:
    void reallocate(int capacity);
    // Moves the entries after the gap down over it; every change but removeAt starts here.
    void closeGap();
    // The entries in order with no gap, for the steps that work on the array as a whole.
    TfileEntry** closedItems();

    TfileEntry** items_ = nullptr;
    int count_ = 0;
    int capacity_ = 0;  // before the first insertion: the room it will make
    // Removed room inside the array: entries at and after gapStart_ lie gapLength_ slots
    // further on.
    int gapStart_ = 0;
    int gapLength_ = 0;
};

// Walks a list from its first entry to the count it had when the iterator was made,
// holding the list's read lock for its whole lifetime:
//     for (TfileListIter it(list); it; ++it) use(it.current());
class TfileListIter {
public:
    explicit TfileListIter(TfileList& list);
    ~TfileListIter();
    TfileListIter(const TfileListIter&) = delete;
    TfileListIter& operator=(const TfileListIter&) = delete;

    explicit operator bool() const { return index_ < end_; }
    TfileEntry* current() const { return list_[index_]; }
    TfileListIter& operator++()
    {
        ++index_;
        return *this;
    }
    int index() const { return index_; }
    void restart() { index_ = 0; }

private:
    TfileList& list_;
    int index_ = 0;
    int end_ = 0;
};

}  // namespace corvane
