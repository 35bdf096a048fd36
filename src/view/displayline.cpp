/*
 * Lays out the bytes of one line as runs of text on a character grid and records the columns that
 * each byte covers. build() starts afresh and walks the bytes once, sending printable ASCII and
 * the spaces of tabs to addAscii() and everything else to addCharacter(). Both append to the runs,
 * fill the byte maps and advance the shared column count, so these stay in step. The column
 * lookups then read the maps left by the last build().
 */
#include "view/displayline.h"

#include <algorithm>

namespace corvane {

namespace {

constexpr char32_t kControlShown = 0x00B7;  // middle dot

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The character of a valid UTF-8 sequence of two to four bytes at raw[i], with its
// length; a length of 0 when the bytes there are not one.
char32_t decodeUtf8(std::string_view raw, std::size_t i, std::size_t& length)
{
    // The length stays 0 until the whole sequence has been checked, so every early return reports
    // failure.
    length = 0;
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(raw[i + k]); };
    const unsigned char lead = byte(0);
    std::size_t need = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    // 0xC0 and 0xC1 could only begin overlong forms of ASCII, and leads above 0xF4 only values
    // beyond 0x10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 2, value = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 3, value = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (i + need > raw.size())
        return 0;
    for (std::size_t k = 1; k < need; ++k) {
        if (!isContinuation(byte(k)))
            return 0;
        // Each further byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the euro
        // sign.
        value = (value << 6) | (byte(k) & 0x3F);
    }
    // Refuses overlong forms, such as E0 80 80 for 0, values past the Unicode range and surrogate
    // halves.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    length = need;
    return value;
}

// Drawn as themselves, these would take no cell or reorder their neighbours, and the text would no
// longer match the grid.
bool isShownAsControl(char32_t character)
{
    return character < 0x20 || (character >= 0x7F && character < 0xA0) ||
           (character >= 0x200B && character <= 0x200F) ||  // zero-width and direction marks
           (character >= 0x202A && character <= 0x202E) ||  // bidirectional embeddings
           (character >= 0x2066 && character <= 0x2069) || character == 0xFEFF;
}

}  // namespace

bool isWideCharacter(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
           (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
           (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
}

void TdisplayLine::addAscii(char character, std::size_t byte)
{
    if (columns >= kMaxColumns)
        return;
    // ASCII characters join the run before them; after any other character a new run begins at the
    // current column.
    if (lineRuns.empty() || !lineRuns.back().ascii)
        lineRuns.push_back({columns, 0, QString(), true});
    Trun& run = lineRuns.back();
    run.text += QLatin1Char(character);
    ++run.columns;
    cellStart[byte] = columns;
    cellEnd[byte] = columns + 1;
    ++columns;
}

void TdisplayLine::addCharacter(char32_t character, int width, std::size_t firstByte,
                                std::size_t bytes)
{
    // A wide character with one column left is dropped whole, and its bytes keep the limit set by
    // build().
    if (columns + width > kMaxColumns)
        return;
    lineRuns.push_back({columns, width, QString::fromUcs4(&character, 1), false});
    // All bytes of the character map to the same cells, so a hit on part of a sequence covers the
    // whole character.
    std::fill_n(cellStart.begin() + std::ptrdiff_t(firstByte), bytes, columns);
    std::fill_n(cellEnd.begin() + std::ptrdiff_t(firstByte), bytes, columns + width);
    columns += width;
}

void TdisplayLine::build(std::string_view raw, int tabSize, bool mask)
{
    lineRuns.clear();
    columns = 0;
    // Bytes that get no cell keep this value, which the lookups reduce to the line's width.
    cellStart.assign(raw.size(), kMaxColumns);
    cellEnd.assign(raw.size(), kMaxColumns);
    const int tab = std::max(1, tabSize);
    for (std::size_t i = 0; i < raw.size() && columns < kMaxColumns;) {
        unsigned char c = static_cast<unsigned char>(raw[i]);
        if (mask)
            c &= 0x7F;
        if (c == '\t') {
            // With tabs of 8, a tab at column 3 fills up to 8, and one at column 8 up to 16.
            const int stop = std::min(kMaxColumns, (columns / tab + 1) * tab);
            const int first = columns;
            while (columns < stop)
                addAscii(' ', i);
            // Each space overwrote the tab's start with its own column, so the first is put back.
            // The end is already that of the last space.
            cellStart[i] = first;
            ++i;
            continue;
        }
        if (c >= 0x20 && c < 0x7F) {
            addAscii(char(c), i);
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t character = c >= 0x80 ? decodeUtf8(raw, i, length) : 0;
        if (length == 0) {
            character = c;  // a control byte, or a byte of the Latin-1 range
            length = 1;
        }
        if (isShownAsControl(character))
            character = kControlShown;
        // The width is taken after the replacement, so a dot counts as one column.
        addCharacter(character, isWideCharacter(character) ? 2 : 1, i, length);
        i += length;
    }
}

QString TdisplayLine::text() const
{
    QString all;
    for (const Trun& run : lineRuns)
        all += run.text;
    return all;
}

int TdisplayLine::columnOf(std::size_t i) const
{
    return i < cellStart.size() ? std::min(cellStart[i], columns) : columns;
}

// In "a", tab, "b" with tabs of 4, the tab covers columns 1 to 3: columnOf(1) is 1 and
// endColumnOf(2) is 4.
int TdisplayLine::endColumnOf(std::size_t i) const
{
    if (i == 0)
        return 0;
    return i - 1 < cellEnd.size() ? std::min(cellEnd[i - 1], columns) : columns;
}

}  // namespace corvane
