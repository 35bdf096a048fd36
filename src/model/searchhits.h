#pragma once

// TsearchHit, one hit of a search in a file, and TsearchHits, the hits of one file in the
// order found (ascending offset).
//
// A frequent query finds tens of millions of hits in a large file, so the hits are not kept
// as nodes or as whole records: they sit in blocks of kBlockHits, each with the 64-bit
// offset, line and line start of its first hit, and each hit as four 32-bit numbers
// relative to them (16 bytes). A hit that lies too far from its block's first hit for
// 32 bits starts a new block. Blocks never move once made, so appending costs no copying
// and no more memory than the hits need. Hits are read back by value.
//
// Offsets and lines only grow from one hit to the next, so the first hit meeting an
// ascending condition is found by binary search (firstWhere).

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

namespace corvane {

struct TsearchHit {
    std::int64_t offset = 0;  // file offset of the hit's first byte
    std::int64_t line = 0;    // line holding that byte, from 0
    std::int64_t column = 0;  // offset minus the offset of the line's first byte
    std::int32_t length = 0;  // bytes the hit covers, at least 1

    friend bool operator==(const TsearchHit&, const TsearchHit&) = default;
};

class TsearchHits {
public:
    static constexpr std::size_t kBlockHits = 4096;

    class const_iterator;

    TsearchHits() = default;
    TsearchHits(TsearchHits&&) noexcept = default;
    TsearchHits& operator=(TsearchHits&&) noexcept = default;
    TsearchHits(const TsearchHits&) = delete;
    TsearchHits& operator=(const TsearchHits&) = delete;

    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    TsearchHit operator[](std::size_t index) const;
    TsearchHit front() const { return (*this)[0]; }
    TsearchHit back() const { return (*this)[count - 1]; }
    const_iterator begin() const;
    const_iterator end() const;

    // Appends a hit that lies at or after the last one. False, with nothing added, when
    // memory for a new block cannot be had.
    bool push_back(const TsearchHit& hit);
    // Keeps the first `newCount` hits (never more than there are).
    void resize(std::size_t newCount);
    void clear() { resize(0); }

    // The index of the first hit for which `reached` holds, or size() when none does.
    // `reached` must be false for a prefix of the hits and true for the rest, as
    // "offset >= x" and "line > x" are.
    template <typename Predicate>
    std::size_t firstWhere(Predicate reached) const
    {
        std::size_t low = 0;
        std::size_t high = count;
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (reached((*this)[middle]))
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    }

    // Bytes held for the hits, blocks included.
    std::size_t memoryBytes() const;

private:
    struct Trecord {
        std::uint32_t offset;     // from the block's offset
        std::uint32_t line;       // from the block's line
        std::uint32_t lineStart;  // from the block's line start
        std::uint32_t length;
    };
    struct Tblock {
        std::int64_t offset = 0;
        std::int64_t line = 0;
        std::int64_t lineStart = 0;
        std::size_t first = 0;  // index of the block's first hit
        std::size_t used = 0;
        std::size_t capacity = 0;  // grows to kBlockHits, so that a few hits take little
        std::unique_ptr<Trecord[]> records;
    };

    static bool fits(const Tblock& block, const TsearchHit& hit);
    static bool grow(Tblock& block);
    std::size_t blockOf(std::size_t index) const;

    std::vector<Tblock> blocks;
    std::size_t count = 0;
};

// Reads the hits in order, by value.
class TsearchHits::const_iterator {
public:
    using iterator_category = std::input_iterator_tag;
    using iterator_concept = std::random_access_iterator_tag;
    using value_type = TsearchHit;
    using difference_type = std::ptrdiff_t;
    using reference = TsearchHit;
    using pointer = void;

    const_iterator() = default;
    const_iterator(const TsearchHits* hits, std::size_t index) : hits(hits), index(index) {}

    TsearchHit operator*() const { return (*hits)[index]; }
    TsearchHit operator[](difference_type n) const { return (*hits)[index + std::size_t(n)]; }
    const_iterator& operator++()
    {
        ++index;
        return *this;
    }
    const_iterator operator++(int)
    {
        const_iterator before = *this;
        ++index;
        return before;
    }
    const_iterator& operator--()
    {
        --index;
        return *this;
    }
    const_iterator operator--(int)
    {
        const_iterator before = *this;
        --index;
        return before;
    }
    const_iterator& operator+=(difference_type n)
    {
        index = std::size_t(difference_type(index) + n);
        return *this;
    }
    const_iterator& operator-=(difference_type n) { return *this += -n; }
    friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
    friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
    friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b)
    {
        return difference_type(a.index) - difference_type(b.index);
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b)
    {
        return a.index == b.index;
    }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b)
    {
        return a.index <=> b.index;
    }

private:
    const TsearchHits* hits = nullptr;
    std::size_t index = 0;
};

inline TsearchHits::const_iterator TsearchHits::begin() const { return {this, 0}; }
inline TsearchHits::const_iterator TsearchHits::end() const { return {this, count}; }

}  // namespace corvane
