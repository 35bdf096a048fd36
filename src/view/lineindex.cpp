/*
 * Keeps the table of line starts within its fixed slots by doubling the interval whenever a line
 * would fall beyond the last one, and answers lookups by binary search over the known prefix.
 */
#include "view/lineindex.h"

#include <algorithm>

namespace corvane {

void TlineIndex::reset()
{
    starts.fill(-1);
    starts[0] = 0;
    step = 1;
    known = 1;
    highest = 0;
}

std::int64_t TlineIndex::slot(std::int64_t i) const
{
    return i >= 0 && i < kSlots ? starts[std::size_t(i)] : -1;
}

void TlineIndex::doubleInterval()
{
    for (int i = 0; i < kSlots / 2; ++i)
        starts[std::size_t(i)] = starts[std::size_t(2 * i)];
    std::fill(starts.begin() + kSlots / 2, starts.end(), -1);
    step *= 2;
    known = (known + 1) / 2;
}

void TlineIndex::store(std::int64_t line, std::int64_t offset)
{
    while (line / step >= kSlots) {
        doubleInterval();
        if ((line & (step - 1)) != 0)
            return;
    }
    const std::size_t i = std::size_t(line / step);
    starts[i] = offset;
    while (known < kSlots && starts[std::size_t(known)] >= 0)
        ++known;
}

int TlineIndex::lastSlotAtOrBefore(std::int64_t offset, int count) const
{
    const auto end = starts.begin() + std::clamp(count, 1, kSlots);
    const auto after = std::upper_bound(starts.begin(), end, offset);
    return std::max(0, int(after - starts.begin()) - 1);
}

}  // namespace corvane
