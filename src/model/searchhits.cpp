/*
 * Appends, reads back and cuts a list of search hits stored as 32-bit differences from the first
 * hit of their block. Appending goes to the last block while the hit fits there, and otherwise
 * opens a new block based on that hit. Reading finds the block by binary search on its first
 * index, so the blocks must stay contiguous and non-empty.
 */
#include "model/searchhits.h"

#include <algorithm>
#include <limits>
#include <new>

namespace corvane {

namespace {
constexpr std::size_t kFirstCapacity = 16;

bool fitsIn32Bits(std::int64_t delta)
{
    return delta >= 0 && delta <= std::int64_t(std::numeric_limits<std::uint32_t>::max());
}
}  // namespace

// Needs index below count: with no blocks the final subtraction would wrap. With blocks starting
// at 0 and 4096, index 4096 gives block 1.
std::size_t TsearchHits::blockOf(std::size_t index) const
{
    // The last block whose first hit is at or before index.
    const auto after = std::upper_bound(blocks.begin(), blocks.end(), index,
                                        [](std::size_t i, const Tblock& b) { return i < b.first; });
    return std::size_t(after - blocks.begin()) - 1;
}

TsearchHit TsearchHits::operator[](std::size_t index) const
{
    const Tblock& block = blocks[blockOf(index)];
    const Trecord& record = block.records[index - block.first];
    TsearchHit hit;
    hit.offset = block.offset + record.offset;
    hit.line = block.line + record.line;
    // The column is not stored but derived: offset 1050 on a line starting at 1045 gives 5.
    hit.column = hit.offset - (block.lineStart + record.lineStart);
    hit.length = std::int32_t(record.length);
    return hit;
}

// A negative difference also fails, so a hit behind the block's base opens a new block instead of
// wrapping.
bool TsearchHits::fits(const Tblock& block, const TsearchHit& hit)
{
    return block.used < kBlockHits && fitsIn32Bits(hit.offset - block.offset) &&
           fitsIn32Bits(hit.line - block.line) &&
           fitsIn32Bits(hit.offset - hit.column - block.lineStart);
}

bool TsearchHits::grow(Tblock& block)
{
    // Capacities run 16, 64, 256, 1024, 4096.
    const std::size_t capacity =
        block.capacity == 0 ? kFirstCapacity : std::min(kBlockHits, block.capacity * 4);
    // The old records stay in place until the new array exists, so a failure loses nothing.
    std::unique_ptr<Trecord[]> records(new (std::nothrow) Trecord[capacity]);
    if (!records)
        return false;
    std::copy_n(block.records.get(), block.used, records.get());
    block.records = std::move(records);
    block.capacity = capacity;
    return true;
}

bool TsearchHits::push_back(const TsearchHit& hit)
{
    if (blocks.empty() || !fits(blocks.back(), hit)) {
        Tblock block;
        block.offset = hit.offset;
        block.line = hit.line;
        block.lineStart = hit.offset - hit.column;
        block.first = count;
        if (!grow(block))
            return false;
        blocks.push_back(std::move(block));
    }
    Tblock& block = blocks.back();
    // fits() has ensured used is below kBlockHits, so a full array here can still grow.
    if (block.used == block.capacity && !grow(block))
        return false;
    block.records[block.used++] = Trecord{std::uint32_t(hit.offset - block.offset),
                                          std::uint32_t(hit.line - block.line),
                                          std::uint32_t(hit.offset - hit.column - block.lineStart),
                                          std::uint32_t(hit.length)};
    ++count;
    return true;
}

void TsearchHits::resize(std::size_t newCount)
{
    if (newCount >= count)
        return;
    // Cutting 5000 hits to 4096 drops a block starting at 4096; cutting to 4100 leaves 4 in it.
    while (!blocks.empty() && blocks.back().first >= newCount)
        blocks.pop_back();
    if (!blocks.empty())
        blocks.back().used = newCount - blocks.back().first;
    count = newCount;
}

std::size_t TsearchHits::memoryBytes() const
{
    // Counts reserved room, not just used records.
    std::size_t bytes = blocks.capacity() * sizeof(Tblock);
    for (const Tblock& block : blocks)
        bytes += block.capacity * sizeof(Trecord);
    return bytes;
}

}  // namespace corvane
