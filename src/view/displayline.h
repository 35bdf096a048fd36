#pragma once

// TdisplayLine: one line of a file as the text view draws it, a row of character cells
// on the fixed-pitch grid. Each byte takes one column, as the view counts them, except:
//
//   - a tab becomes at least one space, up to the next column that is a multiple of the
//     tab size;
//   - a valid UTF-8 sequence of two to four bytes is one character, one column wide (two
//     for the wide characters of East Asian scripts);
//   - any other byte above 127 is the Latin-1 character of that value, so text in that
//     encoding reads right too;
//   - control bytes, DEL and the Latin-1 control range show as a middle dot, so that
//     nothing moves the rest of the line.
//
// With the mask on, the eighth bit of every byte is cleared first: every byte is then one
// ASCII character (0xC1 shows as 'A'). A line ends at 16383 columns.
//
// For the hits of the search the line maps byte indexes to columns: the cells covering
// bytes [first, last) are columns [columnOf(first), endColumnOf(last)).

#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

namespace corvane {

class TdisplayLine {
public:
    static constexpr int kMaxColumns = 16383;

    // A stretch of the line drawn with one call: plain ASCII characters, one column each,
    // or a single other character at its column.
    struct Trun {
        int column = 0;
        int columns = 0;
        QString text;
        bool ascii = true;
    };

    void build(std::string_view raw, int tabSize, bool mask);

    // The number of columns.
    int width() const { return columns; }
    const std::vector<Trun>& runs() const { return lineRuns; }
    // The line's characters, for tests and for finding text on screen.
    QString text() const;

    // The column where the cell holding byte i begins; the width for i at or past the end.
    int columnOf(std::size_t i) const;
    // The column after the cell holding byte i - 1: where a stretch of bytes ending before
    // byte i ends on screen.
    int endColumnOf(std::size_t i) const;

private:
    void addCharacter(char32_t character, int width, std::size_t firstByte, std::size_t bytes);
    void addAscii(char character, std::size_t byte);

    std::vector<Trun> lineRuns;
    std::vector<std::int32_t> cellStart;  // per byte: the column its cell begins at
    std::vector<std::int32_t> cellEnd;    // per byte: the column after its cell
    int columns = 0;
};

// Whether a character takes two columns of the grid (wide East Asian characters, emoji).
bool isWideCharacter(char32_t character);

}  // namespace corvane
