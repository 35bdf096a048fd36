/*
 * Finds line ends and byte patterns in buffers, keeps the line bookkeeping and raises ASCII
 * letters to upper case. Where SSE2 is available, all but the backward search work in blocks of
 * sixteen bytes with unaligned loads, and a plain loop or library call takes the bytes left over.
 * The line bookkeeping lives in a TlineState owned by the caller, so a file can be run over in
 * several consecutive reads. The searches keep no state and answer `count` when nothing is found.
 */
#include "view/searchlines.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvane {

namespace {

// One byte of the bookkeeping, at file offset `offset`.
void advanceByte(TlineState& state, unsigned char c, std::int64_t offset)
{
    if (c == '\n' && state.pendingCr) {
        state.lineStart = offset + 1;
        state.pendingCr = false;
        return;
    }
    state.pendingCr = c == '\r';
    if (isLineEndByte(c)) {
        ++state.line;
        state.lineStart = offset + 1;
    }
}

#if defined(__SSE2__)
struct TlineEndMasks {
    __m128i nul = _mm_setzero_si128();
    __m128i cr = _mm_set1_epi8('\r');
    __m128i lf = _mm_set1_epi8('\n');

    __m128i ends(__m128i v) const
    {
        return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, nul), _mm_cmpeq_epi8(v, cr)),
                            _mm_cmpeq_epi8(v, lf));
    }
};

__m128i load(const unsigned char* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
#endif

}  // namespace

void advanceLines(TlineState& state, const unsigned char* data, std::size_t count,
                  std::int64_t offset)
{
    if (count == 0)
        return;
    // The byte before data[0] belongs to the previous read and is known only through pendingCr.
    // Starting the blocks at index 1 also keeps the load at data + i - 1 inside the buffer.
    advanceByte(state, data[0], offset);
    std::size_t i = 1;
#if defined(__SSE2__)
    // Sixteen bytes at a time: a byte ends a line when it is NUL or CR, or an LF whose
    // previous byte is not a CR. The counts gather in byte lanes, emptied before they
    // can overflow; the last block holding any line-end byte gives the line start.
    const TlineEndMasks masks;
    std::size_t lastEndBlock = count;
    std::int64_t ended = 0;
    while (i + 16 <= count) {
        __m128i lanes = _mm_setzero_si128();
        // A lane gains at most 1 per block, so after 255 blocks it is at most 255; one more could
        // wrap it to 0.
        for (int block = 0; block < 255 && i + 16 <= count; ++block, i += 16) {
            const __m128i v = load(data + i);
            const __m128i afterCr = _mm_cmpeq_epi8(load(data + i - 1), masks.cr);
            const __m128i anyEnd = masks.ends(v);
            const __m128i counted = _mm_andnot_si128(
                _mm_and_si128(afterCr, _mm_cmpeq_epi8(v, masks.lf)), anyEnd);
            // A matching byte is 0xFF, which is -1, so subtracting the mask adds 1 to its lane.
            lanes = _mm_sub_epi8(lanes, counted);
            // Tests anyEnd and not counted: an LF after a CR adds no line but still moves the line
            // start.
            if (_mm_movemask_epi8(anyEnd) != 0)
                lastEndBlock = i;
        }
        // Adds the lanes up in two halves of eight; a half is at most 8 * 255 = 2040, so the
        // 16-bit extract loses nothing.
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        ended += _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
    }
    if (i > 1) {
        state.line += ended;
        if (lastEndBlock != count) {
            // The block is known to hold a line-end byte, so this walk back stops inside it.
            std::size_t last = lastEndBlock + 15;
            while (!isLineEndByte(data[last]))
                --last;
            state.lineStart = offset + static_cast<std::int64_t>(last) + 1;
        }
        state.pendingCr = data[i - 1] == '\r';
    }
#endif
    for (; i < count; ++i)
        advanceByte(state, data[i], offset + static_cast<std::int64_t>(i));
}

std::size_t findLineEnd(const unsigned char* data, std::size_t count)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const TlineEndMasks masks;
    for (; i + 16 <= count; i += 16) {
        if (const int bits = _mm_movemask_epi8(masks.ends(load(data + i))); bits != 0)
            return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(bits)));
    }
#endif
    for (; i < count; ++i) {
        if (isLineEndByte(data[i]))
            return i;
    }
    return count;
}

std::size_t findLastLineEnd(const unsigned char* data, std::size_t count)
{
    for (std::size_t i = count; i-- > 0;) {
        if (isLineEndByte(data[i]))
            return i;
    }
    return count;
}

std::size_t findPattern(const unsigned char* data, std::size_t count, const unsigned char* pattern,
                        std::size_t length)
{
    if (length > count)
        return count;
    // Handled apart because the block search compares length - 2 middle bytes, which would wrap
    // around for a length of 1.
    if (length == 1) {
        const void* found = std::memchr(data, pattern[0], count);
        return found ? std::size_t(static_cast<const unsigned char*>(found) - data) : count;
    }
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen candidate positions at a time: only where both the first and the last
    // byte of the pattern sit does the middle get compared.
    const __m128i first = _mm_set1_epi8(static_cast<char>(pattern[0]));
    const __m128i last = _mm_set1_epi8(static_cast<char>(pattern[length - 1]));
    // Both loads must stay inside the data: a pattern of 4 bytes needs 3 + 16 = 19 bytes from i
    // on.
    for (; i + length - 1 + 16 <= count; i += 16) {
        const __m128i starts = _mm_cmpeq_epi8(load(data + i), first);
        const __m128i ends = _mm_cmpeq_epi8(load(data + i + length - 1), last);
        for (unsigned bits = unsigned(_mm_movemask_epi8(_mm_and_si128(starts, ends))); bits != 0;
             bits &= bits - 1) {
            const std::size_t at = i + std::size_t(std::countr_zero(bits));
            if (std::memcmp(data + at + 1, pattern + 1, length - 2) == 0)
                return at;
        }
    }
#endif
    const void* found = ::memmem(data + i, count - i, pattern, length);
    return found ? std::size_t(static_cast<const unsigned char*>(found) - data) : count;
}

void upperCaseAscii(unsigned char* data, std::size_t count)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    // Shifted so that a to z become the 26 lowest signed byte values.
    const __m128i shift = _mm_set1_epi8(static_cast<char>(128 - 'a'));
    // 'a' (97) plus 31 wraps to -128 and 'z' (122) to -103, both below the limit of -102; '{'
    // lands on -102 and stays as it is.
    const __m128i limit = _mm_set1_epi8(static_cast<char>(-128 + 26));
    const __m128i caseBit = _mm_set1_epi8(0x20);
    for (; i + 16 <= count; i += 16) {
        const __m128i v = load(data + i);
        const __m128i lower = _mm_cmplt_epi8(_mm_add_epi8(v, shift), limit);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(data + i),
                         _mm_sub_epi8(v, _mm_and_si128(lower, caseBit)));
    }
#endif
    for (; i < count; ++i) {
        if (data[i] >= 'a' && data[i] <= 'z')
            data[i] = static_cast<unsigned char>(data[i] - 'a' + 'A');
    }
}

}  // namespace corvane
