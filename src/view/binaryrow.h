#pragma once

// TbinaryRow: one row of the binary view, 16 bytes of the file as text on the fixed-pitch
// grid. With the address column 8 wide the row is 82 columns:
//
//   column 0       a space
//   1-8            the address: 8 lowercase hex digits padded with zeros, or decimal
//                  right-aligned and padded with spaces
//   9-10           ": "
//   11-62          the bytes in hex: a space before each, one more before bytes 0, 4, 8
//                  and 12; byte i's digits start at column 13 + 3i + i/4
//   63-65          three spaces
//   66-81          the bytes as characters: a zero byte as ".", control bytes as a middle
//                  dot, every other byte as its Latin-1 character
//
// Files whose addresses need more than 8 digits get a wider address column, and every
// later column moves right by the extra digits. A short last row keeps its character part
// in place: each missing byte is blank in the hex part.

#include <QString>

#include <cstdint>

namespace corvane {

class TbinaryRow {
public:
    static constexpr int kBytes = 16;
    static constexpr int kMinAddressDigits = 8;

    // The columns of a row whose address column is `digits` wide.
    explicit TbinaryRow(int digits = kMinAddressDigits) : digits(digits) {}

    // The width of the address column for a file whose highest row address is `largest`:
    // 8, or the digits that address needs in the format.
    static int addressDigitsFor(std::int64_t largest, bool hex);

    int addressDigits() const { return digits; }
    // Where byte i's two hex digits begin.
    int hexColumn(int i) const { return digits + 5 + 3 * i + i / 4; }
    // The column after the hex part.
    int hexEnd() const { return digits + 55; }
    // Where byte i's character stands.
    int charColumn(int i) const { return digits + 58 + i; }
    // The number of columns of a row.
    int width() const { return digits + 74; }

    // The row at `address` holding the `count` bytes (at most 16) of `bytes`.
    QString format(std::int64_t address, const unsigned char* bytes, int count, bool hex) const;

    // The character a byte shows as in the character part.
    static QChar shownCharacter(unsigned char byte);

private:
    int digits;
};

}  // namespace corvane
