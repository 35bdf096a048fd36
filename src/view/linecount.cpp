#include "view/linecount.h"

#include "view/lineindex.h"
#include "view/searchlines.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define CORVANE_X86_64 1
#define CORVANE_AVX2_TARGET __attribute__((target("avx2,popcnt,lzcnt,bmi")))
#endif

namespace corvane {

namespace {

constexpr std::size_t kBlock = 64;

TlineCounter::Tmasks classifyBytes(const unsigned char* data)
{
    TlineCounter::Tmasks masks{0, 0, 0};
    for (std::size_t i = 0; i < kBlock; ++i) {
        const std::uint64_t bit = std::uint64_t(1) << i;
        masks.ends |= isLineEndByte(data[i]) ? bit : 0;
        masks.cr |= data[i] == '\r' ? bit : 0;
        masks.lf |= data[i] == '\n' ? bit : 0;
    }
    return masks;
}

#if CORVANE_X86_64
// A byte is a line end when it equals the entry its low four bits pick from this table:
// only NUL, LF and CR do (bytes with the high bit set pick 0 and never equal it).
CORVANE_AVX2_TARGET __attribute__((always_inline)) inline __m256i lineEndTable()
{
    return _mm256_setr_epi8(0, -1, -1, -1, -1, -1, -1, -1, -1, -1, '\n', -1, -1, '\r', -1, -1,  //
                            0, -1, -1, -1, -1, -1, -1, -1, -1, -1, '\n', -1, -1, '\r', -1, -1);
}

CORVANE_AVX2_TARGET __attribute__((always_inline)) inline std::uint64_t bits(__m256i low, __m256i high)
{
    return std::uint64_t(std::uint32_t(_mm256_movemask_epi8(low))) |
           std::uint64_t(std::uint32_t(_mm256_movemask_epi8(high))) << 32;
}

CORVANE_AVX2_TARGET __attribute__((always_inline)) inline TlineCounter::TquickMasks quickAvx2(
    const unsigned char* data, __m256i table, __m256i cr)
{
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + 32));
    const __m256i endsLow = _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, low), low);
    const __m256i endsHigh = _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, high), high);
    const __m256i crs = _mm256_or_si256(_mm256_cmpeq_epi8(low, cr), _mm256_cmpeq_epi8(high, cr));
    return {bits(endsLow, endsHigh), !_mm256_testz_si256(crs, crs)};
}

CORVANE_AVX2_TARGET __attribute__((always_inline)) inline TlineCounter::Tmasks fullAvx2(
    const unsigned char* data)
{
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + 32));
    const __m256i table = lineEndTable();
    return {bits(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, low), low),
                 _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, high), high)),
            bits(_mm256_cmpeq_epi8(low, cr), _mm256_cmpeq_epi8(high, cr)),
            bits(_mm256_cmpeq_epi8(low, lf), _mm256_cmpeq_epi8(high, lf))};
}

bool processorHasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") &&
                            __builtin_cpu_supports("bmi");
    return has;
}
#endif

}  // namespace

TlineCounter::TlineCounter(TlineIndex& index, std::int64_t next, std::int64_t lineBegin,
                           Tinstructions instructions)
    : index(index), next(next), lineBegin(lineBegin), slotMask(index.interval() - 1),
      vectorised(instructions == eLCI_BEST)
{
}

void TlineCounter::record(std::int64_t start)
{
    if ((next & slotMask) == 0) {
        index.record(next, start);
        slotMask = index.interval() - 1;
    }
    ++next;
}

void TlineCounter::cut(std::int64_t end)
{
    while (end - lineBegin > kMaxLineLength) {
        lineBegin += kCutLength;
        record(lineBegin);
    }
}

// A block without a CR, after a byte that was not one: every line-end byte ends a line.
// Unless its first line is long or one of its lines needs a slot of the index, only the
// number of lines and where the last one begins matter. False when the block needs the
// byte-by-byte treatment.
__attribute__((always_inline)) inline bool TlineCounter::quickBlock(const TquickMasks& masks,
                                                                    std::size_t base,
                                                                    std::int64_t offset)
{
    if (masks.anyCr || crCarry != 0)
        return false;
    const std::uint64_t events = masks.ends;
    if (events == 0)
        return true;
    const std::int64_t lines = std::popcount(events);
    const std::int64_t firstEnd = offset + std::int64_t(base) + std::countr_zero(events);
    const std::int64_t nextSlotLine = (next + slotMask) & ~slotMask;
    if (firstEnd - lineBegin > kMaxLineLength || nextSlotLine < next + lines)
        return false;
    next += lines;
    lineBegin = offset + std::int64_t(base) + (63 - std::countl_zero(events)) + 1;
    return true;
}

// The line ends of one block: every line-end byte but the LF of a CR LF pair. A CR ends
// its line after the LF that follows it; a CR that is the last byte of the read waits for
// the next read to tell.
__attribute__((always_inline)) inline void TlineCounter::block(const Tmasks& masks,
                                                               const unsigned char* data,
                                                               std::size_t base, std::size_t count,
                                                               std::int64_t offset)
{
    const std::uint64_t lfAfterCr = masks.lf & ((masks.cr << 1) | crCarry);
    crCarry = masks.cr >> 63;
    const std::uint64_t crBeforeLf = masks.cr & (masks.lf >> 1);
    for (std::uint64_t events = masks.ends & ~lfAfterCr; events != 0; events &= events - 1) {
        const std::size_t i = std::size_t(std::countr_zero(events));
        const std::int64_t end = offset + std::int64_t(base + i);
        std::int64_t nextStart = end + 1;
        if ((masks.cr >> i) & 1) {
            if (base + i + 1 >= count) {
                cut(end);
                pendingCr = true;
                return;
            }
            const bool pair = i + 1 < kBlock ? ((crBeforeLf >> i) & 1) != 0 : data[base + kBlock] == '\n';
            nextStart += pair ? 1 : 0;
        }
        if (end - lineBegin > kMaxLineLength) [[unlikely]]
            cut(end);
        lineBegin = nextStart;
        record(nextStart);
    }
}

void TlineCounter::scanPortable(const unsigned char* data, std::size_t count, std::int64_t offset)
{
    std::size_t base = 0;
    for (; base + kBlock <= count; base += kBlock)
        block(classifyBytes(data + base), data, base, count, offset);
    if (base < count) {
        unsigned char padded[kBlock];
        std::memset(padded, 'x', kBlock);
        std::memcpy(padded, data + base, count - base);
        block(classifyBytes(padded), data, base, count, offset);
    }
}

#if CORVANE_X86_64
CORVANE_AVX2_TARGET void TlineCounter::scanAvx2(const unsigned char* data, std::size_t count,
                                                std::int64_t offset)
{
    const __m256i table = lineEndTable();
    const __m256i cr = _mm256_set1_epi8('\r');
    std::size_t base = 0;
    for (; base + kBlock <= count; base += kBlock) {
        if (!quickBlock(quickAvx2(data + base, table, cr), base, offset))
            block(fullAvx2(data + base), data, base, count, offset);
    }
    if (base < count) {
        unsigned char padded[kBlock];
        std::memset(padded, 'x', kBlock);
        std::memcpy(padded, data + base, count - base);
        block(fullAvx2(padded), data, base, count, offset);
    }
}
#endif

void TlineCounter::addRead(const unsigned char* data, std::size_t count, std::int64_t offset)
{
    if (count == 0)
        return;
    crCarry = 0;
    if (pendingCr) {
        // The CR that ended the last read ends its line after an LF that starts this one.
        pendingCr = false;
        lineBegin = offset + (data[0] == '\n' ? 1 : 0);
        record(lineBegin);
        crCarry = 1;
    }
#if CORVANE_X86_64
    if (vectorised && processorHasAvx2()) {
        scanAvx2(data, count, offset);
        index.raiseHighest(lineBegin);
        return;
    }
#endif
    scanPortable(data, count, offset);
    index.raiseHighest(lineBegin);
}

void TlineCounter::endOfFile(std::int64_t fileSize)
{
    if (pendingCr) {
        pendingCr = false;
        lineBegin = fileSize;
        record(lineBegin);
    }
    cut(fileSize);
    index.raiseHighest(lineBegin);
}

}  // namespace corvane
