/*
 * Checks a hex dump view from its arithmetic up to its pixels. The first tests take the row
 * layout, scroll range and hex validator alone, without a window. The fixture then writes a file
 * into a test tree, activates the view on it, sends keys and compares the top address, the
 * recorded messages and a grabbed image with what is expected. Dialogs are answered by a callback
 * that has to be handed to the seam before the key that opens them. The search scanner is a single
 * shared object, so its query is reset after each fixture test.
 */
#include "view/binaryview.h"

#include "support/scriptedseam.h"
#include "ui/syscolours.h"
#include "ui/validators.h"
#include "view/binaryrow.h"
#include "view/gotoaddressdialog.h"
#include "view/search.h"
#include "view/searchdialog.h"
#include "view/view_support.h"

#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace corvane::testing {
namespace {

using namespace std::string_literals;

// Bytes 0, 1, 2, ... wrapping at 256.
std::string countingBytes(std::size_t count)
{
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = char(i & 0xff);
    return bytes;
}

TEST(BinaryRow, LaysOutAddressHexAndCharacters)
{
    const unsigned char bytes[] = {0x00, 0x41, 0xff};
    const TbinaryRow row;
    const QString shown = row.format(0, bytes, 3, true);
    // The characters start at column 66 and a full row has 16 of them, which makes 82. A short row
    // is padded to the same width, so the columns stay in place.
    ASSERT_EQ(shown.size(), 82);
    EXPECT_EQ(shown.left(21), QStringLiteral(" 00000000:   00 41 ff"));
    EXPECT_EQ(shown.mid(21, 45).trimmed(), QString());
    EXPECT_EQ(shown.mid(66, 3), QStringLiteral(".A") + QChar(0xff));
    EXPECT_EQ(shown.mid(69).trimmed(), QString());

    // Byte i's digits at 13 + 3i + i/4, its character at 66 + i.
    const std::string all = countingBytes(16);
    // Every fourth byte adds one more space: byte 3 stands at 13 + 9 = 22, byte 4 at 13 + 12 + 1 =
    // 26. Byte 15 stands at 61 and ends at 62, which leaves columns 63 to 65 as the gap before the
    // characters.
    const QString full = row.format(0x10, reinterpret_cast<const unsigned char*>(all.data()), 16, true);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(full.mid(13 + 3 * i + i / 4, 2), QString::asprintf("%02x", i)) << i;
        EXPECT_EQ(row.hexColumn(i), 13 + 3 * i + i / 4);
        EXPECT_EQ(row.charColumn(i), 66 + i);
    }
    EXPECT_EQ(full.mid(63, 3), QStringLiteral("   "));
    // Byte 0 is drawn as a full stop but byte 1 as a middle dot, so a zero can be told from other
    // control bytes.
    EXPECT_EQ(full[66], QLatin1Char('.'));
    EXPECT_EQ(full[67], QChar(0x00b7));  // a control byte
}

TEST(BinaryRow, WritesAddressesInEitherFormatAndWidensPastEightDigits)
{
    const unsigned char byte = 'x';
    struct Case {
        std::int64_t address;
        bool hex;
        int digits;
        const char* shown;
    };
    // Hex addresses are filled with zeros and decimal ones with spaces, both up to the digit count
    // given to the row.
    for (const Case& c : std::vector<Case>{
             {4096, true, 8, " 00001000: "},
             {4096, false, 8, "     4096: "},
             {0x123456780, true, 9, " 123456780: "},
             {100000000, false, 9, " 100000000: "},
         }) {
        const TbinaryRow row(c.digits);
        const QString shown = row.format(c.address, &byte, 1, c.hex);
        EXPECT_EQ(shown.left(int(std::strlen(c.shown))), QString::fromLatin1(c.shown)) << c.shown;
        // Each digit past eight pushes the rest of the row right by one column: nine digits give
        // 83 columns, with the first character at 67.
        EXPECT_EQ(shown.size(), 82 + c.digits - 8);
        EXPECT_EQ(shown[row.charColumn(0)], QLatin1Char('x'));
    }

    struct Width {
        std::int64_t largest;
        bool hex;
        int digits;
    };
    // Eight digits is the minimum, even for address 0. The same value may need different widths:
    // 100000000 takes nine digits in decimal, while 0xfffffff0, though larger, still fits eight in
    // hex.
    for (const Width& w : std::vector<Width>{
             {0, true, 8}, {0xfffffff0, true, 8}, {0x100000000, true, 9},
             {0x17fffffff0, true, 10}, {99999999, false, 8}, {100000000, false, 9}}) {
        EXPECT_EQ(TbinaryRow::addressDigitsFor(w.largest, w.hex), w.digits) << w.largest;
    }
}

TEST(BinaryRow, TheLastRowStartsOnTheRowHoldingTheLastByte)
{
    const std::vector<std::pair<std::int64_t, std::int64_t>> cases = {
        {0, 0}, {1, 0}, {16, 0}, {17, 16}, {32, 16}, {33, 32}, {6LL << 30, (6LL << 30) - 16}};
    // The last byte is at size - 1, rounded down to a multiple of 16: 17 bytes give 16, but 16
    // bytes still give 0. An empty file has no last byte and gives 0 too.
    for (const auto& [size, last] : cases)
        EXPECT_EQ(TbinaryViewWindow::lastRowStartOf(size), last) << size;
}

TEST(BinaryViewScrollRange, ScalesDownToAtMost32000Steps)
{
    EXPECT_EQ(TbinaryViewWindow::verticalRange(16 * 5, 10).maximum, 0);  // all on one page
    // Eleven rows on a page of ten give a maximum of 10, not 1, because the top may move on until
    // only the last row is left.
    EXPECT_EQ(TbinaryViewWindow::verticalRange(16 * 10, 10).maximum, 10);
    const auto large = TbinaryViewWindow::verticalRange((6LL << 30) - 16, 40);
    EXPECT_LE(large.maximum, 32000);
    // The lower bound keeps the scale from being much coarser than needed: at more than about
    // twice the smallest possible scale the maximum would fall below 16000.
    EXPECT_GT(large.maximum, 16000);
    // The maximum is the last row's number divided by the scale and rounded down, so multiplying
    // back gives the last whole step at or before that row.
    EXPECT_EQ(large.maximum * large.scale, ((6LL << 30) / 16 - 1) / large.scale * large.scale);
}

TEST(HexRangeValidator, ReadsHexAndReportsTheRangeInHex)
{
    ThexRangeValidator validator(0, 0x1f);
    struct Case {
        const char* text;
        bool valid;
    };
    // The limit 0x1f is itself allowed and 20 is one above it. A sign is refused even if the
    // number would be in range, and the eighteen digits don't fit 64 bits, so they must fail
    // instead of wrapping round to a small value.
    for (const Case& c : std::vector<Case>{{"0", true}, {"1f", true}, {"1F", true}, {"20", false},
                                           {"", false}, {"+1", false}, {"g", false},
                                           {"ffffffffffffffffff", false}}) {
        EXPECT_EQ(validator.isValid(QString::fromLatin1(c.text)), c.valid) << c.text;
    }
    // This looks at one typed character, not at a whole number. Turning down h matters to the goto
    // dialog, where that key switches to hex.
    EXPECT_TRUE(validator.accepts(U'a'));
    EXPECT_TRUE(validator.accepts(U'F'));
    EXPECT_FALSE(validator.accepts(U'h'));

    long value = 0;
    // The largest signed 64-bit value is still read and one more is refused. The comparison with
    // the limit of long holds only where long has 64 bits.
    EXPECT_TRUE(ThexRangeValidator::parseHex(QStringLiteral("7fffffffffffffff"), value));
    EXPECT_EQ(value, std::numeric_limits<long>::max());
    EXPECT_FALSE(ThexRangeValidator::parseHex(QStringLiteral("8000000000000000"), value));

    TscriptedSeam seam;
    validator.error(nullptr);
    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(seam.messages()[0].text, "Value is not in the range 0 to 1f.");
    EXPECT_EQ(seam.messages()[0].icon, eMI_EXCLAMATION);
    EXPECT_EQ(seam.messages()[0].caption, applicationName());
}

class BinaryViewTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        view = new TbinaryViewWindow(&host);
        // Tells the seam which window to watch, so that it can note whether a message was asked
        // for during a paint of the view.
        seam.watched = view;
    }
    void TearDown() override { TsearchScanner::instance().setSearch("", kSearchText, false, true); }

    // Shows the view with room for `rows` whole rows and half a row more.
    void show(int rows = 10)
    {
        const int bar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // The half row must not count towards the page height, so the check below also shows that
        // the height is rounded down to whole rows.
        host.resize(100 * displayCharWidth() + bar + 2, rows * displayLineHeight() + displayLineHeight() / 2 + 2);
        view->setGeometry(host.rect());
        // A failed ASSERT in a helper leaves only the helper; the test that called it goes on.
        ASSERT_TRUE(test::showWithFocus(host, view));
        ASSERT_EQ(view->pageHeight(), rows);
    }

    void open(const std::string& name, const std::string& contents, int rows = 10)
    {
        tree.write(name, contents);
        show(rows);
        // The view is shown before it gets the file, so the page height is already settled. The -1
        // means that no position is carried over.
        view->activate(false, entry(name), -1);
        QApplication::processEvents();
    }

    QRect rowRect(int row) const
    {
        const QRect area = view->dumpArea();
        return QRect(area.left(), area.top() + row * displayLineHeight(), area.width(), displayLineHeight());
    }

    // Whether the row shows exactly this text from its first column on.
    bool rowShows(int row, const QString& text)
    {
        const QImage shot = view->grab().toImage();
        const QRect rect = rowRect(row);
        // The expected row is painted in the image format of the grab, as QImage compares the
        // format along with the pixels. An empty text therefore stands for a row of plain window
        // background, and a highlight anywhere in the row makes the comparison fail.
        const QImage expected = rowImage(rect.size(), shot.format(), 0, text, systemColour(eSC_WINDOW),
                                         systemColour(eSC_WINDOWTEXT));
        return shot.copy(rect) == expected;
    }

    bool highlighted(int row, int column)
    {
        const QImage shot = view->grab().toImage();
        // Samples the top left pixel of the character cell, which is taken to show the background
        // and not a stroke of the glyph.
        const QPoint corner = rowRect(row).topLeft() + QPoint(column * displayCharWidth(), 0);
        return shot.pixelColor(corner) == systemColour(eSC_HIGHLIGHT);
    }

    void searchFor(const char* query, int mode = kSearchText)
    {
        // Goes to the scanner directly and not through the view's search dialog, so a test has to
        // see to the repaint itself.
        ASSERT_TRUE(TsearchScanner::instance().setSearch(query, mode, false, true));
    }

    PaintWatchingSeam seam;
    TbinaryViewWindow* view = nullptr;
};

TEST_F(BinaryViewTest, ShowsTheRowsOfTheFile)
{
    open("a.bin", "ABCDEFGHIJKLMNOPQ");
    EXPECT_EQ(view->lastRowStart(), 16);
    EXPECT_TRUE(rowShows(0, QStringLiteral(" 00000000:   41 42 43 44  45 46 47 48  49 4a 4b 4c  "
                                           "4d 4e 4f 50   ABCDEFGHIJKLMNOP")));
    // The address part and the two digits of byte 16 take 15 columns, so 51 spaces lead to the
    // character column at 66.
    EXPECT_TRUE(rowShows(1, QStringLiteral(" 00000010:   51") + QString(66 - 15, QLatin1Char(' ')) +
                                QStringLiteral("Q")));
    EXPECT_TRUE(rowShows(2, QString()));

    // The key flips the address format in either letter case: the capital goes to decimal here and
    // the small letter goes back to hex.
    type('A');
    EXPECT_FALSE(view->hexAddresses());
    EXPECT_TRUE(rowShows(1, QStringLiteral("       16:   51") + QString(66 - 15, QLatin1Char(' ')) +
                                QStringLiteral("Q")));
    type('a');
    EXPECT_TRUE(view->hexAddresses());
}

TEST_F(BinaryViewTest, KeysMoveTheTopWithinTheFile)
{
    open("a.bin", countingBytes(16 * 40 + 3));  // rows 0 .. 40, the last one short
    struct Step {
        int key;
        std::int64_t top;
    };
    // A page is ten rows but moves nine, so one row stays in sight. End stops at row 31, where
    // rows 31 to 40 fill the page; Page Down may go further, to row 40 alone at the top, and stays
    // there.
    for (const Step& step : std::vector<Step>{
             {Qt::Key_Down, 16}, {Qt::Key_Up, 0}, {Qt::Key_Up, 0}, {Qt::Key_PageDown, 16 * 9},
             {Qt::Key_PageDown, 16 * 18}, {Qt::Key_PageUp, 16 * 9}, {Qt::Key_End, 16 * 31},
             {Qt::Key_PageDown, 16 * 40}, {Qt::Key_PageDown, 16 * 40}, {Qt::Key_Down, 16 * 40},
             {Qt::Key_Home, 0}}) {
        press(step.key);
        EXPECT_EQ(view->topAddress(), step.top) << step.key;
    }
    press(Qt::Key_End);
    // With so few rows a scroll step is one row, so the bar's value is the number of the top row.
    EXPECT_EQ(view->verticalBar()->value(), 31);

    // One row up or down moves the contents and paints the uncovered row only.
    const std::int64_t before = view->paintedRows();
    press(Qt::Key_Down);
    EXPECT_EQ(view->topAddress(), 16 * 32);
    // Repainting the whole page would count about ten rows.
    EXPECT_LE(view->paintedRows() - before, 2);
}

TEST_F(BinaryViewTest, AnEmptyFileShowsNoRowsAndNoKeyMovesIt)
{
    open("empty.bin", "");
    EXPECT_EQ(view->lastRowStart(), 0);
    for (int key : {Qt::Key_Down, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Up, Qt::Key_Home}) {
        press(key);
        EXPECT_EQ(view->topAddress(), 0);
    }
    // A one-byte file has its last row at 0 as well, so only the blank first row shows that
    // nothing was read or drawn.
    EXPECT_TRUE(rowShows(0, QString()));
    EXPECT_TRUE(seam.messages().empty());
}

TEST_F(BinaryViewTest, HitsAreHighlightedAcrossRowEdges)
{
    // A hit of 3 bytes at 14 covers bytes 14 and 15 of the first row and byte 16 of the next.
    std::string bytes(64, '.');
    bytes.replace(14, 3, "xyz");
    open("a.bin", bytes);
    searchFor("xyz");
    // The query was set behind the view's back, so the rows already painted need a repaint to show
    // the hits.
    view->update();
    QApplication::processEvents();
    const TbinaryRow row;
    EXPECT_FALSE(highlighted(0, row.hexColumn(13)));
    EXPECT_TRUE(highlighted(0, row.hexColumn(14)));
    // One column further is the second digit of byte 15, which has to be highlighted as well as
    // the first.
    EXPECT_TRUE(highlighted(0, row.hexColumn(15) + 1));
    EXPECT_TRUE(highlighted(0, row.charColumn(14)));
    EXPECT_TRUE(highlighted(0, row.charColumn(15)));
    EXPECT_TRUE(highlighted(1, row.hexColumn(0)));
    EXPECT_FALSE(highlighted(1, row.hexColumn(1)));
    EXPECT_TRUE(highlighted(1, row.charColumn(0)));
    EXPECT_FALSE(highlighted(1, row.charColumn(1)));
}

TEST_F(BinaryViewTest, AHitEndingWhereTheTopRowStartsLeavesLaterHitsHighlighted)
{
    std::string bytes(64, '.');
    bytes.replace(13, 3, "xyz");  // ends at 16, the top row's start
    bytes.replace(20, 3, "xyz");
    bytes.replace(40, 3, "xyz");
    open("a.bin", bytes);
    searchFor("xyz");
    // Puts address 16 at the top. The hit at 13 to 15 then has no byte on the page and must be
    // passed over without ending the walk: byte 20 is column 4 of the first row, byte 40 column 8
    // of the second.
    press(Qt::Key_Down);
    QApplication::processEvents();
    const TbinaryRow row;
    EXPECT_TRUE(highlighted(0, row.hexColumn(4)));
    EXPECT_TRUE(highlighted(1, row.hexColumn(8)));
    EXPECT_FALSE(highlighted(0, row.hexColumn(0)));
}

TEST_F(BinaryViewTest, TheSearchKeysWalkTheHitsRowByRow)
{
    std::string bytes(16 * 100, '.');
    // The hits start in rows 3, 40 and 70. The last begins at byte 15 of its row and runs on into
    // row 71, yet it belongs to the row where it starts.
    for (int at : {16 * 3 + 5, 16 * 40, 16 * 70 + 15})
        bytes.replace(std::size_t(at), 6, "needle");
    open("a.bin", bytes);
    seam.onDialog([](QDialog& dialog) {
        // The cast to a reference throws if the key opened some other dialog.
        auto& search = dynamic_cast<TsearchDialog&>(dialog);
        EXPECT_TRUE(search.modeButton(TsearchDialog::eID_BINARY)->isChecked());
        search.modeButton(TsearchDialog::eID_TEXT)->click();
        search.queryBox()->setText(QStringLiteral("needle"));
        return TscriptedSeam::pressOk(dialog);
    });
    type('S');
    EXPECT_EQ(view->topAddress(), 16 * 3);
    press(Qt::Key_Space, {}, QStringLiteral(" "));
    EXPECT_EQ(view->topAddress(), 16 * 40);
    press(Qt::Key_Space, {}, QStringLiteral(" "));
    EXPECT_EQ(view->topAddress(), 16 * 70);
    EXPECT_TRUE(seam.messages().empty());
    press(Qt::Key_Space, {}, QStringLiteral(" "));
    // With no hit left the top stays where it is and only the message appears.
    EXPECT_EQ(view->topAddress(), 16 * 70);
    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(seam.messages()[0].text, "Last hit in file.");

    // Backspace ends the previous hit on the page's last row.
    press(Qt::Key_Backspace, {}, QStringLiteral("\b"));
    // Row 40 becomes the last of ten rows, so the top is row 31. The next hit back, in row 3,
    // would put the top at row -6, which is held at 0.
    EXPECT_EQ(view->topAddress(), 16 * 40 - 16 * 9);
    press(Qt::Key_Backspace, {}, QStringLiteral("\b"));
    EXPECT_EQ(view->topAddress(), 0);
    press(Qt::Key_Backspace, {}, QStringLiteral("\b"));
    ASSERT_EQ(seam.messages().size(), 2u);
    EXPECT_EQ(seam.messages()[1].text, "First hit in file.");

    // A page that already shows the last row has no next hit.
    press(Qt::Key_End);
    press(Qt::Key_Space, {}, QStringLiteral(" "));
    ASSERT_EQ(seam.messages().size(), 3u);
    EXPECT_EQ(seam.messages()[2].text, "Last hit in file.");
}

TEST_F(BinaryViewTest, GotoAddressReadsHexOrDecimalAndSwitchesWithTheLetters)
{
    open("a.bin", countingBytes(300));
    seam.onDialog([](QDialog& dialog) {
        auto& goTo = dynamic_cast<TgotoAddressDialog&>(dialog);
        EXPECT_EQ(goTo.windowTitle(), "Goto Address");
        // The largest address is the file size, 300 or 0x12c, and not the last byte's address,
        // 299.
        EXPECT_EQ(goTo.maxAddressField()->text(), "12c");
        EXPECT_TRUE(goTo.hexButton()->isChecked());
        EXPECT_EQ(goTo.addressEdit()->text(), "0");
        EXPECT_EQ(goTo.addressEdit()->selectedText(), "0");
        goTo.addressEdit()->clear();
        // Typed key by key so that the digits pass the dialog's key handling; f has to arrive as a
        // digit and not as a command.
        QTest::keyClicks(goTo.addressEdit(), QStringLiteral("1f"));
        EXPECT_EQ(goTo.addressEdit()->text(), "1f");
        return TscriptedSeam::pressOk(dialog);
    });
    type('G');
    EXPECT_EQ(view->topAddress(), 0x10);
    EXPECT_TRUE(view->hexAddresses());

    seam.onDialog([](QDialog& dialog) {
        auto& goTo = dynamic_cast<TgotoAddressDialog&>(dialog);
        EXPECT_EQ(goTo.addressEdit()->text(), "10");
        goTo.addressEdit()->setText(QStringLiteral("1f"));
        // M switches to decimal and converts what is already in the fields: 1f becomes 31 and the
        // limit 12c becomes 300.
        QTest::keyClick(goTo.addressEdit(), Qt::Key_M, Qt::NoModifier);
        EXPECT_TRUE(goTo.decimalButton()->isChecked());
        EXPECT_EQ(goTo.addressEdit()->text(), "31");
        EXPECT_EQ(goTo.maxAddressField()->text(), "300");
        goTo.addressEdit()->setText(QStringLiteral("301"));
        // One past the file size is refused: the message is recorded and the dialog stays open, so
        // the callback can put in another value.
        EXPECT_FALSE(goTo.pressOk());
        goTo.addressEdit()->setText(QStringLiteral("100"));
        return TscriptedSeam::pressOk(dialog);
    });
    type('g');
    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(seam.messages()[0].text, "Value is not in the range 0 to 300.");
    // Address 100 lies in the row that starts at 96. The view also takes over the number format
    // chosen in the dialog.
    EXPECT_EQ(view->topAddress(), 96);
    EXPECT_FALSE(view->hexAddresses());

    seam.onDialog([](QDialog& dialog) {
        auto& goTo = dynamic_cast<TgotoAddressDialog&>(dialog);
        EXPECT_EQ(goTo.addressEdit()->text(), "96");
        QTest::keyClick(goTo.addressEdit(), Qt::Key_H, Qt::NoModifier);
        EXPECT_EQ(goTo.addressEdit()->text(), "60");
        goTo.addressEdit()->setText(QStringLiteral("12d"));
        EXPECT_FALSE(goTo.pressOk());
        goTo.addressEdit()->setText(QStringLiteral("12c"));  // the file size: the last row
        return TscriptedSeam::pressOk(dialog);
    });
    type('G');
    ASSERT_EQ(seam.messages().size(), 2u);
    EXPECT_EQ(seam.messages()[1].text, "Value is not in the range 0 to 12c.");
    // Address 300 is just past the last byte, so the view goes to the last row, which starts at
    // 288 or 0x120.
    EXPECT_EQ(view->topAddress(), 0x120);
    EXPECT_TRUE(view->hexAddresses());

    seam.onDialog(TscriptedSeam::pressCancel);
    type('G');
    EXPECT_EQ(view->topAddress(), 0x120);
}

TEST_F(BinaryViewTest, AddressesPastFourGibibytesWidenTheColumnAndGotoTakesThem)
{
    tree.write("sparse.bin", "");
    // Growing an empty file with truncate gives 5 GiB that read as zeros without writing them. The
    // open helper isn't used because it would write the contents itself.
    ASSERT_EQ(::truncate(tree.file("sparse.bin").c_str(), 5LL << 30), 0);
    show();
    view->activate(false, entry("sparse.bin"), -1);
    EXPECT_EQ(view->addressDigits(), 9);
    press(Qt::Key_End);
    EXPECT_EQ(view->topAddress(), (5LL << 30) - 16 * 10);
    const unsigned char zeros[16] = {};
    // The file ends at 0x140000000, so its last row starts 16 bytes earlier and stands in page row
    // 9 after End.
    EXPECT_TRUE(rowShows(9, TbinaryRow(9).format(0x13ffffff0, zeros, 16, true)));
    seam.onDialog([](QDialog& dialog) {
        auto& goTo = dynamic_cast<TgotoAddressDialog&>(dialog);
        EXPECT_EQ(goTo.maxAddressField()->text(), "140000000");
        goTo.addressEdit()->setText(QStringLiteral("123456789"));
        return TscriptedSeam::pressOk(dialog);
    });
    type('G');
    EXPECT_EQ(view->topAddress(), 0x123456780);
    EXPECT_LE(view->verticalBar()->maximum(), 32000);
    // The bar counts scaled steps: the address divided by 16 gives the row, and dividing by the
    // scale, rounded down, gives the value.
    EXPECT_EQ(view->verticalBar()->value(), 0x123456780 / 16 / view->verticalScale());
}

TEST_F(BinaryViewTest, AFileThatCannotBeOpenedIsReportedAndTheViewStaysEmpty)
{
    ASSERT_EQ(::mkfifo(tree.file("pipe").c_str(), 0600), 0);
    // A readable file comes first, so the failure also has to drop the file shown before it.
    open("a.bin", "bytes");
    view->activate(false, entry("pipe"), 32);
    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(seam.messages()[0].text, "Unable to open 'c:\\pipe'.");
    EXPECT_EQ(seam.messages()[0].caption, "TbinaryViewWindow::activate");
    EXPECT_EQ(seam.messages()[0].icon, eMI_STOP);
    EXPECT_EQ(view->carriedPosition(), -1);
    // None of these keys may move the view, open a dialog or add a message while no file is open;
    // the count at the end is still 1.
    for (const int key : {Qt::Key_End, Qt::Key_PageDown, Qt::Key_Down})
        press(key);
    type('G');
    press(Qt::Key_Space, {}, QStringLiteral(" "));
    EXPECT_TRUE(rowShows(0, QString()));
    EXPECT_EQ(seam.messages().size(), 1u);
}

TEST_F(BinaryViewTest, AFileThatShrinksWhileShownReportsTheFailedReadOnceAfterThePaint)
{
    std::string letters(16 * 40, 'a');
    for (std::size_t i = 0; i < letters.size(); ++i)
        letters[i] = char('a' + i % 26);
    open("a.bin", letters);
    // Only 40 of the 640 bytes remain while the view still goes by the old size. With the top at
    // 16 the first row reads in full, but the row at 32 has 8 bytes left instead of 16; the
    // message gives that address in hex as 20.
    ASSERT_EQ(::truncate(tree.file("a.bin").c_str(), 40), 0);
    press(Qt::Key_Down);
    view->repaint();
    // The paint only notes the failure; the message comes from the event loop afterwards, so that
    // no message box opens inside a paint.
    QApplication::processEvents();
    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(seam.messages()[0].text, "ERROR: Unable to read '16' bytes at '20'.");
    EXPECT_EQ(seam.messages()[0].caption, "TbinaryViewWindow::Paint");
    EXPECT_EQ(seam.messages()[0].icon, eMI_STOP);
    EXPECT_FALSE(seam.askedWhilePainting[0]);
    // The row read before the failure stays, and nothing is drawn after it.
    const auto* row16 = reinterpret_cast<const unsigned char*>(letters.data() + 16);
    EXPECT_TRUE(rowShows(0, TbinaryRow().format(16, row16, 16, true)));
    EXPECT_TRUE(rowShows(1, QString()));
    // This paint fails at the same place again but must not report it a second time.
    view->repaint();
    QApplication::processEvents();
    EXPECT_EQ(seam.messages().size(), 1u);
    // The next action may say it again.
    press(Qt::Key_Down);
    view->repaint();
    QApplication::processEvents();
    EXPECT_EQ(seam.messages().size(), 2u);
}

TEST_F(BinaryViewTest, ActivationKeepsTheFileOrOpensTheNewOneAtTheCarriedRow)
{
    tree.write("b.bin", countingBytes(100));
    open("a.bin", countingBytes(1000));
    view->activate(false, entry("a.bin"), 0x105);
    // A carried position is rounded down to its row: 0x105 gives 0x100. Activating the same file
    // with -1 leaves the top alone, and 5000 is past the end, so it gives the last row, 992.
    EXPECT_EQ(view->topAddress(), 0x100);
    EXPECT_EQ(view->carriedPosition(), 0x100);
    view->activate(false, entry("a.bin"), -1);
    EXPECT_EQ(view->topAddress(), 0x100);
    view->activate(false, entry("a.bin"), 5000);
    EXPECT_EQ(view->topAddress(), view->lastRowStart());
    // Another file opens at the row of the position carried, at most its last row.
    view->activate(true, entry("b.bin"), 0x105);
    // The file has 100 bytes, so the carried 0x105, or 261, is held at its last row, 96.
    EXPECT_EQ(view->topAddress(), 96);
    EXPECT_TRUE(view->multiDirectoryColours());
    view->deactivate();
    EXPECT_EQ(view->entry(), nullptr);
    EXPECT_EQ(view->carriedPosition(), -1);
}

}  // namespace
}  // namespace corvane::testing
