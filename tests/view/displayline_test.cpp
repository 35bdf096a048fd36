/*
 * Builds TdisplayLine objects from raw bytes and checks both the text they show and how byte
 * offsets map to screen columns. The table of cases compares text alone; the two plain tests then
 * cover width, the column lookups, the runs and the cap on width. Expected text is written as
 * Unicode, with a middle dot for bytes that must not reach the screen.
 */
#include "view/displayline.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

struct DisplayCase {
    const char* name;
    std::string raw;
    int tabSize;
    bool mask;
    QString shown;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DisplayCase.
void PrintTo(const DisplayCase& c, std::ostream* out) { *out << c.name; }

class DisplayLineCases : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayLineCases, ShowsTheBytesAsCells)
{
    const DisplayCase& c = GetParam();
    TdisplayLine line;
    line.build(c.raw, c.tabSize, c.mask);
    EXPECT_EQ(line.text(), c.shown);
}

// Masking clears bit 7 byte by byte: C3 A9 becomes 43 29, shown as "C)".
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayLineCases,
    ::testing::Values(
        DisplayCase{"TabFour", "a\tb", 4, false, QStringLiteral("a   b")},
        DisplayCase{"TabEight", "a\tb", 8, false, QStringLiteral("a       b")},
        DisplayCase{"TabOnAStop", "abcd\tb", 4, false, QStringLiteral("abcd    b")},
        DisplayCase{"MaskClearsTheEighthBit", "\xC1\xE1", 4, true, QStringLiteral("Aa")},
        DisplayCase{"Latin1WithoutMask", "caf\xE9", 4, false, QString::fromUtf8("caf\xC3\xA9")},
        DisplayCase{"Utf8IsOneCharacter", "caf\xC3\xA9!", 4, false, QString::fromUtf8("caf\xC3\xA9!")},
        DisplayCase{"MaskedUtf8IsTwoCells", "\xC3\xA9", 4, true, QStringLiteral("C)")},
        DisplayCase{"ControlBytesAreDots", "a\x01\x1B[0m\x7F", 4, false,
                    QString::fromUtf8("a\xC2\xB7\xC2\xB7[0m\xC2\xB7")},
        DisplayCase{"DirectionOverridesAreDots", "a\xE2\x80\xAE" "b", 4, false,
                    QString::fromUtf8("a\xC2\xB7" "b")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DisplayLine, MapsBytesToColumnsForHighlighting)
{
    // "é" is two bytes and one column; the tab runs to column 4; "日" is two columns.
    TdisplayLine line;
    line.build("\xC3\xA9\tx\xE6\x97\xA5y", 4, false);
    EXPECT_EQ(line.width(), 8);
    struct Expected {
        std::size_t byte;
        int column;
        int endColumn;  // where a stretch ending before this byte ends
    };
    // A byte inside a character maps back to its first column or on to its end: byte 5, within
    // "日", gives 5 and 7.
    for (const Expected& e : {Expected{0, 0, 0}, Expected{1, 0, 1}, Expected{2, 1, 1},
                              Expected{3, 4, 4}, Expected{4, 5, 5}, Expected{5, 5, 7},
                              Expected{6, 5, 7}, Expected{7, 7, 7}, Expected{8, 8, 8}}) {
        EXPECT_EQ(line.columnOf(e.byte), e.column) << "byte " << e.byte;
        EXPECT_EQ(line.endColumnOf(e.byte), e.endColumn) << "byte " << e.byte;
    }
    // Non-ASCII characters are drawn one at a time, at their own column.
    ASSERT_EQ(line.runs().size(), 4u);
    // Index 2 is "日": "é" comes first, and the tab and "x" share one run.
    EXPECT_EQ(line.runs()[2].column, 5);
    EXPECT_EQ(line.runs()[2].columns, 2);
}

TEST(DisplayLine, EndsAtTheLastColumn)
{
    TdisplayLine line;
    // Uncapped, these tabs would take 40000 columns.
    line.build(std::string(5000, '\t'), 8, false);
    EXPECT_EQ(line.width(), TdisplayLine::kMaxColumns);
    EXPECT_EQ(line.columnOf(4999), TdisplayLine::kMaxColumns);
}

}  // namespace
}  // namespace corvane
