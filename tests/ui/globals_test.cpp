/*
 * Checks the life of a Tglobals against real files in a scratch folder. Constructing one reads the
 * ini file and the history files, and destroying it writes them back, so the tests prepare files,
 * call make(), change members and then reset() the pointer to see what was saved. The drawing
 * tests turn the glyph pixmaps into rows of text and compare them with shapes worked out from
 * charWidth and lineHeight. The settings folder, pGlobals and the application palette are shared
 * by the whole process and must be left as they were found.
 */
#include "ui/globals.h"

#include "model/disk.h"
#include "platform/profile.h"
#include "platform/settingsfolder.h"
#include "ui/syscolours.h"

#include "support/scratchdir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPalette>

#include <memory>

namespace corvane {
namespace {

using testing::ScratchDir;

class GlobalsTest : public ::testing::Test {
protected:
    // Constructing a Tglobals points the settings folder at the scratch folder for the whole
    // process, so the earlier folder is kept here and put back in TearDown.
    void SetUp() override { previousFolder = settingsFolder(); }
    void TearDown() override { setSettingsFolder(previousFolder); }

    // Returned as a pointer so that a test can choose the moment of destruction, and with it of
    // saving, by calling reset().
    std::unique_ptr<Tglobals> make() { return std::make_unique<Tglobals>(dir.path().string()); }

    ScratchDir dir;
    std::string previousFolder;
};

std::vector<std::string> entriesOf(const Thistory& history)
{
    return {history.begin(), history.end()};
}

TEST_F(GlobalsTest, WithoutAnIniFileStartsWithTheDefaultsAndWritesThemAtExit)
{
    auto globals = make();
    EXPECT_EQ(globals->quickDialogs, 1);
    EXPECT_EQ(globals->showHints, 0);
    EXPECT_EQ(globals->historySize, 20);
    EXPECT_EQ(globals->fileDisplay, 2);
    EXPECT_EQ(globals->regex, 1);
    EXPECT_EQ(globals->caseSensitive, 1);
    EXPECT_EQ(globals->exeDir, dir.path().string() + "/");
    EXPECT_EQ(iniPath(), dir.file("corvane.ini"));
    // Construction writes no ini file; the defaults reach the disk when the object is destroyed.
    EXPECT_FALSE(dir.exists("corvane.ini"));

    globals.reset();
    EXPECT_EQ(dir.read("corvane.ini"), "[Global]\nQuickDialogs=1\nShowHints=0\nHistorySize=20\n"
                                       "FileDisplay=2\n\n[Search]\nRegex=1\nCaseSensitive=1\n");
    for (const char* name : {"cvfilesp.hst", "cvsearch.hst", "cvmakdir.hst", "cvtarget.hst",
                             "cvfilnam.hst", "cvcomp.hst"})
        EXPECT_EQ(dir.read(name), "") << name;
}

TEST_F(GlobalsTest, ReadsTheSettingsAndWritesThemBackKeepingTheRestOfTheFile)
{
    // QuickDialogs, HistorySize and CaseSensitive are left out, so those must come from the
    // defaults while the others come from the file.
    dir.write("corvane.ini", "; mine\n[Global]\nShowHints=1\nFileDisplay=5\n\n"
                             "[Compare]\nFileCmd=cmp %1 %2\n\n[Search]\nRegex=0\n");
    auto globals = make();
    EXPECT_EQ(globals->showHints, 1);
    EXPECT_EQ(globals->fileDisplay, 5) << "kept as read; the file window draws it like 2";
    EXPECT_EQ(globals->regex, 0);
    EXPECT_EQ(globals->caseSensitive, 1);

    // With 5 as read, (5 + 1) % 3 gives 0, so stepping on brings an out-of-range value back into 0
    // to 2.
    globals->fileDisplay = (globals->fileDisplay + 1) % 3;
    globals.reset();
    // Keys already there are changed in place, and missing ones are added at the end of their
    // section, before the blank line. The comment line and the [Compare] section come through
    // unchanged.
    EXPECT_EQ(dir.read("corvane.ini"),
              "; mine\n[Global]\nShowHints=1\nFileDisplay=0\nQuickDialogs=1\nHistorySize=20\n\n"
              "[Compare]\nFileCmd=cmp %1 %2\n\n[Search]\nRegex=0\nCaseSensitive=1\n");
}

TEST_F(GlobalsTest, LoadsEachHistoryFromItsFileAndSavesItAtExit)
{
    std::string longFile;
    // 25 lines are five more than the default history size of 20, so t21 to t25 must be cut off.
    for (int i = 1; i <= 25; ++i)
        longFile += "t" + std::to_string(i) + "\r\n";
    dir.write("cvtarget.hst", longFile);
    // The empty line ends the list: "lost" is not loaded and is therefore gone from the file after
    // the save at exit.
    dir.write("cvsearch.hst", "needle\r\nhay\r\n\r\nlost\r\n");
    dir.write("cvfilesp.hst", "*.cpp\r\n");

    auto globals = make();
    EXPECT_EQ(entriesOf(globals->fileSpecHistory), std::vector<std::string>{"*.cpp"});
    EXPECT_EQ(entriesOf(globals->searchHistory), (std::vector<std::string>{"needle", "hay"}));
    EXPECT_EQ(globals->targetHistory.count(), 20u);
    EXPECT_TRUE(globals->compareHistory.empty());

    globals->makeDirHistory.add("c:\\new");
    globals.reset();

    std::string twenty;
    for (int i = 1; i <= 20; ++i)
        twenty += "t" + std::to_string(i) + "\r\n";
    EXPECT_EQ(dir.read("cvtarget.hst"), twenty);
    EXPECT_EQ(dir.read("cvsearch.hst"), "needle\r\nhay\r\n");
    EXPECT_EQ(dir.read("cvmakdir.hst"), "c:\\new\r\n");
}

TEST_F(GlobalsTest, HistorySizeOfTheIniBoundsTheHistories)
{
    dir.write("corvane.ini", "[Global]\nHistorySize=3\n");
    dir.write("cvcomp.hst", "a\r\nb\r\nc\r\nd\r\n");
    auto globals = make();
    // "d" is cut off while loading, which works only if HistorySize is read from the ini file
    // before the histories are loaded.
    EXPECT_EQ(entriesOf(globals->compareHistory), (std::vector<std::string>{"a", "b", "c"}));
    // The history is full, so the new entry at the front pushes "c" off the end.
    globals->compareHistory.add("e");
    EXPECT_EQ(entriesOf(globals->compareHistory), (std::vector<std::string>{"e", "a", "b"}));
}

TEST_F(GlobalsTest, PointerIsValidForTheLifetimeAndTheLoggedDisksGoWithIt)
{
    // Holds only while no Tglobals is alive, so the fixture must not create one by itself.
    EXPECT_EQ(pGlobals, nullptr);
    auto globals = make();
    EXPECT_EQ(pGlobals, globals.get());
    EXPECT_EQ(globals->diskManager.count(), 0);
    EXPECT_TRUE(globals->otherPaneDir.empty());

    // The leak checker of the sanitizer build sees whether the disk and its tree are freed.
    dir.write("tree/sub/file.txt", "x");
    // The test does not delete the disk: once added, it belongs to the disk manager and has to go
    // when globals is reset.
    auto* disk = new Tdisk(2, dir.file("tree"));
    globals->diskManager.add(disk);
    ASSERT_EQ(disk->log(0x6), 1);
    globals.reset();
    EXPECT_EQ(pGlobals, nullptr);
}

TEST_F(GlobalsTest, DisplayFontIsAFixedPitchTwelvePixelFace)
{
    auto globals = make();
    EXPECT_EQ(globals->displayFont.family(), QStringLiteral("Courier New"));
    EXPECT_EQ(globals->displayFont.pixelSize(), 12);
    EXPECT_EQ(globals->displayFont.styleHint(), QFont::Monospace);
    EXPECT_EQ(globals->displayFont.weight(), QFont::Normal);

    // QFont gives back the family that was asked for, whereas QFontInfo describes the font
    // actually matched. On a machine without Courier New this is the check that the substitute is
    // fixed pitch too.
    const QFontInfo info(globals->displayFont);
    EXPECT_TRUE(info.fixedPitch()) << info.family().toStdString();
    EXPECT_EQ(info.pixelSize(), 12);

    const QFontMetrics metrics(globals->displayFont);
    EXPECT_EQ(globals->lineHeight, metrics.height());
    EXPECT_GT(globals->charWidth, 0);
    // Cells must line up with text drawn in the font.
    EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("W.i0M_mW.i0")), 11 * globals->charWidth);
}

// The rows of an image as text: '#' for the given colour, '.' for anything else.
std::vector<std::string> rowsOf(const QPixmap& pixmap, const QColor& ink)
{
    // Pixels can be read from a QImage but not from a QPixmap.
    const QImage image = pixmap.toImage();
    std::vector<std::string> rows;
    for (int y = 0; y < image.height(); ++y) {
        std::string row;
        // The comparison is exact, so a blended edge pixel would count as '.' and show up as a
        // difference.
        for (int x = 0; x < image.width(); ++x)
            row += image.pixelColor(x, y) == ink ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// Builds the expected cell, three characters wide and one line high: a stem in column cw / 2 down
// to, but not including, row verticalEnd, and if asked a branch in row lh / 2 from the stem to the
// right edge. With cw 7 and lh 14 the cell is 21 wide, the stem is in column 3 and the branch
// covers columns 3 to 20 of row 7.
std::vector<std::string> expectedTreeGlyph(int cw, int lh, int verticalEnd, bool horizontal)
{
    std::vector<std::string> rows(lh, std::string(3 * cw, '.'));
    for (int y = 0; y < verticalEnd; ++y)
        rows[y][cw / 2] = '#';
    if (horizontal) {
        for (int x = cw / 2; x < 3 * cw; ++x)
            rows[lh / 2][x] = '#';
    }
    return rows;
}

TEST_F(GlobalsTest, TreeGlyphsAreDrawnFromTheFontMetrics)
{
    auto globals = make();
    const int cw = globals->charWidth;
    const int lh = globals->lineHeight;
    const QColor ink = systemColour(eSC_WINDOWTEXT);
    EXPECT_EQ(rowsOf(globals->teeGlyph, ink), expectedTreeGlyph(cw, lh, lh, true));
    // The corner's stem ends on the branch row itself, hence the + 1: with a line height of 14 it
    // fills rows 0 to 7.
    EXPECT_EQ(rowsOf(globals->cornerGlyph, ink), expectedTreeGlyph(cw, lh, lh / 2 + 1, true));
    EXPECT_EQ(rowsOf(globals->verticalGlyph, ink), expectedTreeGlyph(cw, lh, lh, false));
    EXPECT_EQ(globals->teeGlyph.toImage().pixelColor(0, 0), systemColour(eSC_WINDOW));
}

TEST_F(GlobalsTest, TagMarkIsADiamondInFourColourings)
{
    auto globals = make();
    QFont font = Tglobals::defaultDisplayFont();
    // setFont measures the font and sets charWidth and lineHeight, so it has to come before the
    // fixed sizes assigned below.
    globals->setFont(font);
    // A cell of known size makes the expected shape exact: 7 by 14 gives runs of
    // 1, 3, 5, 7, 5, 3, 1 pixels from row 3, centred on column 3.
    globals->charWidth = 7;
    globals->lineHeight = 14;
    // Assigning the two sizes does not redraw anything; the pixmaps change when they are rebuilt.
    globals->rebuildGlyphs();
    const std::vector<std::string> diamond{
        ".......", ".......", ".......", "...#...", "..###..", ".#####.", "#######",
        ".#####.", "..###..", "...#...", ".......", ".......", ".......", "......."};

    struct Variant {
        Tglobals::TtagMark mark;
        QColor ink;
        QColor background;
    };
    // The two highlighted marks share the same colours; group membership shows only in the green
    // ink of the mark that is not highlighted.
    const Variant variants[] = {
        {Tglobals::eTM_NORMAL, systemColour(eSC_WINDOWTEXT), systemColour(eSC_WINDOW)},
        {Tglobals::eTM_HIGHLIGHT, systemColour(eSC_HIGHLIGHTTEXT), systemColour(eSC_HIGHLIGHT)},
        {Tglobals::eTM_GROUP, QColor(0, 128, 0), systemColour(eSC_WINDOW)},
        {Tglobals::eTM_GROUP_HIGHLIGHT, systemColour(eSC_HIGHLIGHTTEXT), systemColour(eSC_HIGHLIGHT)},
    };
    for (const Variant& v : variants) {
        const QPixmap& mark = globals->tagMarks[v.mark];
        EXPECT_EQ(rowsOf(mark, v.ink), diamond) << v.mark;
        // The top left pixel lies outside the diamond, so it shows the background.
        EXPECT_EQ(mark.toImage().pixelColor(0, 0), v.background) << v.mark;
    }

    // An even cell width: runs start 2 wide.
    globals->charWidth = 8;
    // The runs of 2, 4, 6, 8, 6, 4 and 2 pixels take seven rows, which leaves the last of the
    // eight rows empty.
    globals->lineHeight = 8;
    globals->rebuildGlyphs();
    EXPECT_EQ(rowsOf(globals->tagMarks[Tglobals::eTM_NORMAL], systemColour(eSC_WINDOWTEXT)),
              (std::vector<std::string>{"...##...", "..####..", ".######.", "########",
                                        ".######.", "..####..", "...##...", "........"}));
}

TEST_F(GlobalsTest, SetFontMeasuresAgainAndRebuildsTheGlyphs)
{
    auto globals = make();
    const int smallHeight = globals->lineHeight;
    QFont large = Tglobals::defaultDisplayFont();
    large.setPixelSize(24);
    globals->setFont(large);
    EXPECT_EQ(globals->displayFont.pixelSize(), 24);
    EXPECT_GT(globals->lineHeight, smallHeight);
    EXPECT_EQ(globals->lineHeight, QFontMetrics(large).height());
    // Sizes are compared with the newly measured cell: a tree glyph is three characters wide, a
    // tag mark one.
    EXPECT_EQ(globals->teeGlyph.size(), QSize(3 * globals->charWidth, globals->lineHeight));
    EXPECT_EQ(globals->tagMarks[Tglobals::eTM_GROUP].size(),
              QSize(globals->charWidth, globals->lineHeight));
}

TEST_F(GlobalsTest, RebuildGlyphsTakesTheNewSystemColours)
{
    auto globals = make();
    const QPalette saved = QApplication::palette();
    QPalette changed = saved;
    changed.setColor(QPalette::Base, QColor(10, 20, 30));
    changed.setColor(QPalette::Text, QColor(200, 100, 50));
    QApplication::setPalette(changed);
    // Has to run while the changed palette is set, because the glyphs take their colours at the
    // moment they are drawn.
    globals->rebuildGlyphs();
    // Restored before the checks so that later tests get the usual palette; the finished pixmaps
    // keep the colours they were drawn in.
    QApplication::setPalette(saved);

    const QImage tee = globals->teeGlyph.toImage();
    EXPECT_EQ(tee.pixelColor(0, 0), QColor(10, 20, 30));
    // Column charWidth / 2 of the top row lies on the stem, so it shows the text colour.
    EXPECT_EQ(tee.pixelColor(globals->charWidth / 2, 0), QColor(200, 100, 50));
}

}  // namespace
}  // namespace corvane
