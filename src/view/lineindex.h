#pragma once

// TlineIndex: the sparse index of line starts behind the text view. It has 8000 slots;
// slot i holds the file offset where line i x interval begins, or -1 while that is not
// known yet. The interval starts at 1 and doubles whenever a line would need a slot
// beyond the last, so any file is reached from a known start within interval - 1 lines.
// Lines are recorded in file order as they are counted or read, so the known slots always
// form a prefix. Offsets and line numbers are 64-bit.

#include <array>
#include <cstdint>

namespace corvane {

class TlineIndex {
public:
    static constexpr int kSlots = 8000;

    TlineIndex() { reset(); }

    // Interval 1, every slot unknown but slot 0, which is offset 0.
    void reset();

    // Line `line` begins at `offset`.
    void record(std::int64_t line, std::int64_t offset)
    {
        if (offset > highest)
            highest = offset;
        if ((line & (step - 1)) == 0)
            store(line, offset);
    }

    // Raises the highest line start to `offset`, for a caller that records in bulk.
    void raiseHighest(std::int64_t offset)
    {
        if (offset > highest)
            highest = offset;
    }

    std::int64_t interval() const { return step; }
    // The offset in slot i, -1 when it is unknown or i is beyond the slots.
    std::int64_t slot(std::int64_t i) const;
    // How many slots from slot 0 on are known.
    int knownSlots() const { return known; }
    // The highest line start recorded so far.
    std::int64_t highestLineStart() const { return highest; }
    // The last of the first `count` slots (all known) whose offset is at most `offset`.
    int lastSlotAtOrBefore(std::int64_t offset, int count) const;

private:
    void store(std::int64_t line, std::int64_t offset);
    void doubleInterval();

    std::array<std::int64_t, kSlots> starts{};
    std::int64_t step = 1;  // the interval, always a power of two
    int known = 1;
    std::int64_t highest = 0;
};

}  // namespace corvane
