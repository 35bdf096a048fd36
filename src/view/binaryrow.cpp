/*
 * Builds a row by writing single cells into a string of blanks, so whatever is not written, such
 * as the missing bytes of a short row, stays a space.
 */
#include "view/binaryrow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace corvane {

namespace {
constexpr char16_t kControlShown = 0x00B7;  // middle dot
}  // namespace

int TbinaryRow::addressDigitsFor(std::int64_t largest, bool hex)
{
    char text[32];
    std::snprintf(text, sizeof text, hex ? "%llx" : "%lld", static_cast<long long>(std::max<std::int64_t>(0, largest)));
    // The hex address 123456780 needs 9 digits and widens the column; 1f0 needs 3 and gets the
    // minimum of 8.
    return std::max(kMinAddressDigits, int(std::strlen(text)));
}

QChar TbinaryRow::shownCharacter(unsigned char byte)
{
    if (byte == 0)
        return QLatin1Char('.');
    // Control bytes would move or hide what follows them; they show as a dot in the middle.
    if (byte < 0x20 || (byte >= 0x7f && byte < 0xa0))
        return QChar(kControlShown);
    return QChar(char16_t(byte));
}

QString TbinaryRow::format(std::int64_t address, const unsigned char* bytes, int count,
                           bool hex) const
{
    static constexpr char kDigits[] = "0123456789abcdef";
    count = std::clamp(count, 0, kBytes);
    QString row(width(), QLatin1Char(' '));
    char text[32];
    std::snprintf(text, sizeof text, hex ? "%0*llx" : "%*lld", digits, static_cast<long long>(address));
    // The copy stops at the column's width: a longer address would lose its last digits, so the
    // width has to come from addressDigitsFor() with the same format.
    for (int i = 0; i < digits && text[i] != '\0'; ++i)
        row[1 + i] = QLatin1Char(text[i]);
    row[digits + 1] = QLatin1Char(':');
    for (int i = 0; i < count; ++i) {
        const int column = hexColumn(i);
        row[column] = QLatin1Char(kDigits[bytes[i] >> 4]);
        row[column + 1] = QLatin1Char(kDigits[bytes[i] & 0xf]);
        row[charColumn(i)] = shownCharacter(bytes[i]);
    }
    return row;
}

}  // namespace corvane
