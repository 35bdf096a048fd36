#pragma once

// Line ends as the search and the text view count them: NUL, CR and LF each end a line,
// except that an LF directly after a CR belongs to that CR's line end (also when the CR
// was the last byte of the previous read). The next line begins after the line end,
// after the LF for a CR LF pair. The routines below run over whole buffers at a time.

#include <cstddef>
#include <cstdint>

namespace corvane {

inline bool isLineEndByte(unsigned char c)
{
    return c == 0 || c == '\r' || c == '\n';
}

// Where the line bookkeeping stands after the bytes run over so far.
struct TlineState {
    std::int64_t line = 0;       // line ends counted, so the number of the current line
    std::int64_t lineStart = 0;  // file offset of the current line's first byte
    bool pendingCr = false;      // the last byte run over was a CR
};

// Runs the bookkeeping over `count` bytes whose first byte lies at file offset `offset`.
void advanceLines(TlineState& state, const unsigned char* data, std::size_t count,
                  std::int64_t offset);

// The index of the first line-end byte (NUL, CR or LF), or `count` when there is none.
std::size_t findLineEnd(const unsigned char* data, std::size_t count);

// The index of the last line-end byte, or `count` when there is none.
std::size_t findLastLineEnd(const unsigned char* data, std::size_t count);

// The index of the first occurrence of the `length` bytes at `pattern`, or `count` when
// there is none. `length` is at least 1.
std::size_t findPattern(const unsigned char* data, std::size_t count, const unsigned char* pattern,
                        std::size_t length);

// Changes the ASCII letters a to z to upper case; every other byte stays.
void upperCaseAscii(unsigned char* data, std::size_t count);

}  // namespace corvane
