/*
 * Sends keys to a TtextViewWindow and checks where its top line lands and what it draws, comparing
 * grabbed pixels with rows rendered separately by rowImage(). A test usually goes through open(),
 * which writes the files, sizes the window to a known page height and activates the first file.
 * Expected positions follow from that page height, 10 lines by default. Dialogs are answered and
 * messages recorded by the seam, so a dialog's answer has to be registered before the key that
 * opens it. The search query lives in a scanner shared by the whole process and is set again after
 * each test.
 */
#include "view/textview.h"

#include "ui/progress.h"
#include "ui/syscolours.h"
#include "view/gotolinedialog.h"
#include "view/search.h"
#include "view/searchdialog.h"
#include "support/scriptedseam.h"
#include "view/view_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace corvane::testing {
namespace {

using namespace std::string_literals;

std::string numberedLines(int count, int from = 0)
{
    std::string text;
    for (int i = from; i < from + count; ++i)
        text += "line " + std::to_string(i) + "\n";
    return text;
}

// Fixture with one view inside the host window. Row numbers in its helpers count from the top of
// the text area, not from the start of the file.
class TextViewTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        // The host is the view's Qt parent and deletes it, so the fixture holds a plain pointer.
        view = new TtextViewWindow(&host);
        seam.watched = view;
    }
    void TearDown() override
    {
        // The scanner is a singleton: without this, a query set by one test would still be in
        // force in the next.
        TsearchScanner::instance().setSearch("", kSearchText, false, true);
    }

    // Shows the view with room for `lines` whole lines and half a line more.
    void show(int lines = 10)
    {
        // The horizontal scroll bar takes its height from the window, so it is added to the room
        // for the rows. The page height is asserted at the end because the expected top lines are
        // worked out from it.
        const int bar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        host.resize(640, lines * displayLineHeight() + displayLineHeight() / 2 + bar + 2);
        view->setGeometry(host.rect());
        ASSERT_TRUE(test::showWithFocus(host, view));
        ASSERT_EQ(view->pageHeight(), lines);
    }

    // Writes the files, shows the view and opens the first of them.
    void open(const std::vector<std::pair<std::string, std::string>>& files, int lines = 10)
    {
        // All files must exist before the first call of entry(): it logs the tree once and keeps
        // that result, so a file written later would not be found.
        for (const auto& [name, contents] : files)
            tree.write(name, contents);
        show(lines);
        view->activate(false, entry(files.front().first), -1);
        // Lets pending paints, and messages put off until after a paint, happen before the test
        // looks.
        QApplication::processEvents();
    }

    // In the view's own coordinates, which are also those of the image grab() returns; the same
    // rectangle therefore cuts the row out of the shot.
    QRect rowRect(int row) const
    {
        const QRect area = view->textArea();
        return QRect(area.left(), area.top() + row * displayLineHeight(), area.width(),
                     displayLineHeight());
    }

    // Whether the row shows exactly this text from its first column on.
    bool rowShows(int row, const QString& text)
    {
        const QImage shot = view->grab().toImage();
        const QRect rect = rowRect(row);
        // The expected image has the full width of the row, so leftovers of an earlier text behind
        // the new one also make the comparison fail. It takes the shot's format because the two
        // images are compared as a whole.
        const QImage expected = rowImage(rect.size(), shot.format(), 0, text, systemColour(eSC_WINDOW),
                                         systemColour(eSC_WINDOWTEXT));
        return shot.copy(rect) == expected;
    }

    // Whether the cell of a column in a row has the highlight colour behind it.
    bool highlighted(int row, int column)
    {
        const QImage shot = view->grab().toImage();
        // One pixel decides: the top left corner of the cell, taken to be background rather than
        // part of a character. Columns are cells on the screen, so line numbers count too when
        // they are shown.
        const QPoint corner = rowRect(row).topLeft() + QPoint(column * displayCharWidth(), 0);
        return shot.pixelColor(corner) == systemColour(eSC_HIGHLIGHT);
    }

    // Sets the query straight in the scanner, without going through the search dialog.
    void searchFor(const char* query)
    {
        ASSERT_TRUE(TsearchScanner::instance().setSearch(query, kSearchText, false, true));
    }

    std::vector<QString> messageTexts() const
    {
        std::vector<QString> texts;
        for (const TmessageRequest& request : seam.messages())
            texts.push_back(request.text);
        return texts;
    }

    PaintWatchingSeam seam;
    TtextViewWindow* view = nullptr;
};

TEST_F(TextViewTest, ShowsThePageOfLinesFromTheFile)
{
    open({{"a.txt", numberedLines(30)}});
    EXPECT_EQ(view->entry(), entry("a.txt"));
    for (int row = 0; row < 10; ++row)
        EXPECT_TRUE(rowShows(row, QStringLiteral("line %1").arg(row))) << "row " << row;
    // The count is not known yet: the scroll bar goes by bytes.
    EXPECT_EQ(view->textFile().lineCount(), -1);
    // With 30 lines that is 10 * 7 + 20 * 8 = 230 bytes, small enough for a scale of 1, so the
    // maximum equals the file size.
    EXPECT_EQ(view->verticalBar()->maximum(), int(view->textFile().size()));
    EXPECT_EQ(askHelpContext(view), 160u);
    EXPECT_TRUE(seam.messages().empty());
}

TEST_F(TextViewTest, KeysMoveTheTopLineWithinTheFile)
{
    open({{"a.txt", numberedLines(100)}});
    struct Step {
        int key;
        std::int64_t top;
    };
    const Step steps[] = {
        {Qt::Key_Down, 1},     {Qt::Key_Up, 0},      {Qt::Key_Up, 0},     {Qt::Key_PageDown, 9},
        {Qt::Key_PageDown, 18}, {Qt::Key_PageUp, 9},  {Qt::Key_End, 90},   {Qt::Key_PageDown, 99},
        {Qt::Key_PageDown, 99}, {Qt::Key_Down, 99},   {Qt::Key_Home, 0},   {Qt::Key_PageUp, 0},
    };
    for (const Step& step : steps) {
        press(step.key);
        EXPECT_EQ(view->topLine(), step.top) << "after key " << std::hex << step.key;
    }
    EXPECT_TRUE(rowShows(0, QStringLiteral("line 0")));
    press(Qt::Key_End);
    EXPECT_TRUE(rowShows(9, QStringLiteral("line 99")));
    // Counted: the scroll bar goes by lines.
    EXPECT_EQ(view->verticalBar()->maximum(), 99);
    EXPECT_EQ(view->verticalBar()->value(), 90);
}

TEST_F(TextViewTest, EndOnAShortFileKeepsTheFirstLineOnTop)
{
    open({{"a.txt", "one\ntwo\nthree\n"}});
    press(Qt::Key_End);
    // 3 lines less a page of 10 would be negative; the top line stops at 0.
    EXPECT_EQ(view->topLine(), 0);
    EXPECT_EQ(view->textFile().lineCount(), 3);
    // All lines fit on the page, so there is nothing to scroll once they are counted.
    EXPECT_EQ(view->verticalBar()->maximum(), 0);
}

TEST_F(TextViewTest, OneLineMovesScrollTheContentsAndPaintOnlyTheUncoveredRows)
{
    open({{"a.txt", numberedLines(100)}});
    const std::int64_t before = view->paintedRows();
    press(Qt::Key_Down);
    // Two rows are the new last whole row and the half row below it. The counter has to be read
    // before rowShows(), because grab() paints the view itself.
    EXPECT_LE(view->paintedRows() - before, 2);
    EXPECT_TRUE(rowShows(0, QStringLiteral("line 1")));
    EXPECT_TRUE(rowShows(9, QStringLiteral("line 10")));
    press(Qt::Key_Up);
    EXPECT_TRUE(rowShows(0, QStringLiteral("line 0")));
}

TEST_F(TextViewTest, LineNumbersTabsAndTheMaskChangeWhatARowShows)
{
    // The 200 characters make the widest line, which sets the horizontal range checked below. In
    // the text that follows, the literal is split after \xC1 because a hex escape would otherwise
    // take in the letters b and c as further digits.
    const std::string wide(200, 'w');
    // An accent reaches above its line: the line with one is not right below the first.
    open({{"a.txt", "a\tb\nplain\n\xC1" "bc\n" + wide + "\n"}});
    EXPECT_TRUE(rowShows(0, QStringLiteral("a   b")));
    type('L');
    EXPECT_TRUE(view->lineNumbersShown());
    // The number and its colon take 9 columns, and tab stops are counted from the start of the
    // text behind them: b stays 4 cells after a. Counted from the edge of the row, the next stop
    // after column 9 would be 12 and only two blanks would show.
    EXPECT_TRUE(rowShows(0, QStringLiteral("       1:a   b")));
    EXPECT_TRUE(rowShows(2, QStringLiteral("       3:") + QChar(0xC1) + QStringLiteral("bc")));
    press(Qt::Key_Tab, {}, QStringLiteral("\t"));
    EXPECT_EQ(view->tabSize(), 8);
    EXPECT_TRUE(rowShows(0, QStringLiteral("       1:a       b")));
    type('M');
    // The mask drops the top bit of a byte: 0xC1 becomes 0x41, the letter A.
    EXPECT_TRUE(rowShows(2, QStringLiteral("       3:Abc")));
    type('m');
    press(Qt::Key_Tab, {}, QStringLiteral("\t"));
    EXPECT_EQ(view->tabSize(), 4);

    // Nine columns to the right hide the numbers; Ctrl goes to either edge.
    ASSERT_GT(view->horizontalMaximum(), 0);
    press(Qt::Key_Right);
    EXPECT_EQ(view->horizontalPosition(), 9);
    EXPECT_TRUE(rowShows(0, QStringLiteral("a   b")));
    press(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(view->horizontalPosition(), view->horizontalMaximum());
    // 200 characters plus 9 columns of line number make 209; at the maximum the end of the widest
    // line meets the right edge.
    EXPECT_EQ(view->horizontalMaximum(), 209 - view->pageWidth());
    press(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(view->horizontalPosition(), 0);
    EXPECT_TRUE(rowShows(0, QStringLiteral("       1:a   b")));
}

TEST_F(TextViewTest, HitsAreHighlightedOverTheCellsTheyCover)
{
    searchFor("needle");
    open({{"a.txt", "a needle\n\tneedle x\n\xC3\xA9 needle\nnothing\n"}});
    struct Cells {
        int row;
        int first;
        int last;  // the last column of the hit
    };
    // Hits are found in bytes but shown in cells. The tab in row 1 fills four cells, so its hit
    // begins at column 4 instead of 1; the two bytes C3 A9 in row 2 share one cell, so byte 3 is
    // column 2. The cells on both sides are checked to catch a highlight that is too wide.
    for (const Cells& hit : {Cells{0, 2, 7}, Cells{1, 4, 9}, Cells{2, 2, 7}}) {
        for (int column = hit.first; column <= hit.last; ++column)
            EXPECT_TRUE(highlighted(hit.row, column)) << "row " << hit.row << " column " << column;
        EXPECT_FALSE(highlighted(hit.row, hit.first - 1)) << "row " << hit.row;
        EXPECT_FALSE(highlighted(hit.row, hit.last + 1)) << "row " << hit.row;
    }
    EXPECT_FALSE(highlighted(3, 0));
    // With line numbers the hits move with the text.
    type('L');
    EXPECT_TRUE(highlighted(0, 9 + 2));
    EXPECT_FALSE(highlighted(0, 2));
}

TEST_F(TextViewTest, TheSearchKeysWalkTheHitsAndSayWhenThereAreNoMore)
{
    std::string text;
    // The hits are 12 lines apart, more than a page of 10, so no page can hold two of them and
    // each step has to move the view.
    for (int i = 0; i < 40; ++i)
        text += i == 3 || i == 15 || i == 27 ? "a needle here\n" : "nothing\n";
    open({{"a.txt", text}});
    // The handler runs while the dialog is open, inside the call of type('S') below.
    seam.onDialog([](QDialog& dialog) {
        auto& search = dynamic_cast<TsearchDialog&>(dialog);
        EXPECT_TRUE(search.modeButton(TsearchDialog::eID_TEXT)->isChecked());
        EXPECT_TRUE(search.queryBox()->text().isEmpty());
        search.queryBox()->setText(QStringLiteral("needle"));
        return TscriptedSeam::pressOk(dialog);
    });
    type('S');
    EXPECT_EQ(view->topLine(), 3);
    EXPECT_TRUE(highlighted(0, 2));
    press(Qt::Key_Space, {}, QStringLiteral(" "));
    EXPECT_EQ(view->topLine(), 15);
    press(Qt::Key_Space, {}, QStringLiteral(" "));
    EXPECT_EQ(view->topLine(), 27);
    EXPECT_TRUE(seam.messages().empty());
    press(Qt::Key_Space, {}, QStringLiteral(" "));
    EXPECT_EQ(view->topLine(), 27);
    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(seam.messages()[0].text, "Last hit in file.");
    EXPECT_EQ(seam.messages()[0].caption, "Search Results");
    EXPECT_EQ(seam.messages()[0].icon, eMI_INFORMATION);

    // Backspace ends the previous hit on the page's last line.
    press(Qt::Key_Backspace, {}, QStringLiteral("\b"));
    EXPECT_EQ(view->topLine(), 15 - 10 + 1);
    press(Qt::Key_Backspace, {}, QStringLiteral("\b"));
    EXPECT_EQ(view->topLine(), 0);
    press(Qt::Key_Backspace, {}, QStringLiteral("\b"));
    ASSERT_EQ(seam.messages().size(), 2u);
    EXPECT_EQ(seam.messages()[1].text, "First hit in file.");

    seam.onDialog([](QDialog& dialog) {
        dynamic_cast<TsearchDialog&>(dialog).queryBox()->setText(QStringLiteral("absent"));
        return TscriptedSeam::pressOk(dialog);
    });
    type('s');
    ASSERT_EQ(seam.messages().size(), 3u);
    EXPECT_EQ(seam.messages()[2].text, "No hits in file.");
    // The top line is 0, so row 3 is the line with the first needle: its highlight has to go once
    // the query changes, even though the new one found nothing.
    EXPECT_FALSE(highlighted(3, 2));
}

TEST_F(TextViewTest, GotoLineTakesALineOfTheFileOnly)
{
    open({{"a.txt", numberedLines(50)}, {"empty.txt", ""}});
    press(Qt::Key_PageDown);
    seam.onDialog([](QDialog& dialog) {
        auto& goTo = dynamic_cast<TgotoLineDialog&>(dialog);
        EXPECT_EQ(goTo.windowTitle(), "Goto Line");
        EXPECT_EQ(goTo.totalLinesField()->text(), "50");
        EXPECT_EQ(goTo.newLineEdit()->text(), "10");
        EXPECT_EQ(goTo.newLineEdit()->selectedText(), "10");
        goTo.newLineEdit()->setText(QStringLiteral("51"));
        // A refused value brings a message and leaves the dialog open, so the same handler can go
        // on to enter a valid one.
        EXPECT_FALSE(goTo.pressOk());
        goTo.newLineEdit()->setText(QStringLiteral("42"));
        return TscriptedSeam::pressOk(dialog);
    });
    type('G');
    EXPECT_EQ(view->topLine(), 41);
    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(seam.messages()[0].text, "Value is not in the range 1 to 50.");
    EXPECT_TRUE(rowShows(0, QStringLiteral("line 41")));

    // A file without lines has no line to go to.
    view->activate(false, entry("empty.txt"), -1);
    type('g');
    EXPECT_EQ(seam.dialogs().size(), 1u);
}

TEST_F(TextViewTest, ALongLineIsReportedOnceAndNeverFromInsideAPaint)
{
    // 20000 characters exceed the 16384 byte buffer, so the view has to break this line over two
    // rows.
    open({{"a.txt", std::string(20000, 'x') + "\n" + numberedLines(30)}});
    QApplication::processEvents();
    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(seam.messages()[0].text, "Error: Line TOO long for buffer.\nBuffer Size: 16384");
    EXPECT_EQ(seam.messages()[0].caption, "TtextViewWindow::extractLine");
    EXPECT_EQ(seam.messages()[0].icon, eMI_STOP);
    // The seam notes this for each message in the same order, so index 0 belongs to the message
    // checked above.
    EXPECT_FALSE(seam.askedWhilePainting[0]);
    EXPECT_TRUE(rowShows(2, QStringLiteral("line 0")));  // the rest of the long line is row 1
    // Scrolling away and back, jumping to the end and repainting give the view further occasions
    // to report the same line.
    press(Qt::Key_Down);
    press(Qt::Key_Up);
    press(Qt::Key_End);
    view->repaint();
    QApplication::processEvents();
    EXPECT_EQ(seam.messages().size(), 1u);
}

TEST_F(TextViewTest, AFileThatCannotBeOpenedIsReportedAndTheViewStaysEmpty)
{
    // A pipe is listed among the files but cannot be viewed. It has to be made before open(),
    // which logs the tree.
    ASSERT_EQ(::mkfifo(tree.file("pipe").c_str(), 0600), 0);
    open({{"a.txt", "text\n"}});
    view->activate(false, entry("pipe"), -1);
    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(seam.messages()[0].text, "Unable to open 'c:\\pipe'.");
    EXPECT_EQ(seam.messages()[0].caption, "TtextViewWindow::activate");
    EXPECT_EQ(seam.messages()[0].icon, eMI_STOP);
    EXPECT_EQ(view->entry(), entry("pipe"));
    // The view still has an entry but no contents: keys, the line dialog and the search must leave
    // it blank and add no message. The empty row also shows that the text of the file before is
    // gone.
    for (const int key : {Qt::Key_End, Qt::Key_PageDown, Qt::Key_Down})
        press(key);
    type('G');
    press(Qt::Key_Space, {}, QStringLiteral(" "));
    EXPECT_TRUE(rowShows(0, QString()));
    EXPECT_EQ(seam.messages().size(), 1u);
}

TEST_F(TextViewTest, AFileThatShrinksWhileShownReportsTheFailedReadOnce)
{
    open({{"a.txt", numberedLines(20000)}});
    // The view opened the file with about 209000 bytes and now finds 10. End has to read far
    // beyond that to count the lines, and the read fails.
    ASSERT_EQ(::truncate(tree.file("a.txt").c_str(), 10), 0);
    press(Qt::Key_End);
    QApplication::processEvents();
    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(seam.messages()[0].caption, "TtextViewWindow::findLastLine");
    EXPECT_TRUE(seam.messages()[0].text.startsWith("ERROR: Unable to read ")) << seam.messages()[0].text.toStdString();
    // The failed count leaves the view where it was.
    EXPECT_EQ(view->topLine(), 0);
    view->update();
    QApplication::processEvents();
    EXPECT_EQ(seam.messages().size(), 1u);
}

TEST_F(TextViewTest, ActivatingTheSameFileAgainGoesToTheLineHoldingTheOffset)
{
    const std::string text = numberedLines(100);
    open({{"a.txt", text}, {"b.txt", text}});
    // Byte 190: ten lines of 7 bytes and fifteen of 8. The offset passed next, 193, lies inside
    // the line, yet the position carried on is the line's first byte. A position of -1 for the
    // same file keeps the place.
    const std::int64_t line25 = std::int64_t(text.find("line 25\n"));
    view->activate(false, entry("a.txt"), line25 + 3);
    EXPECT_EQ(view->topLine(), 25);
    EXPECT_EQ(view->carriedPosition(), line25);
    view->activate(false, entry("a.txt"), -1);
    EXPECT_EQ(view->topLine(), 25);
    // Another file starts at its first line, whatever is carried.
    view->activate(true, entry("b.txt"), line25);
    EXPECT_EQ(view->topLine(), 0);
    EXPECT_TRUE(view->multiDirectoryColours());
    view->deactivate();
    EXPECT_EQ(view->entry(), nullptr);
}

TEST_F(TextViewTest, LongCountsAndScansShowTheirProgressAndStopOnRequest)
{
    // A clock that moves on a second at every look: the progress window comes up at once,
    // and the user stops the work as soon as it is up.
    std::int64_t now = 0;
    std::vector<QString> captions;
    // The clock is read from inside the long work, which makes it the place to stop that work. A
    // caption is noted only when it differs from the last, so each window counts once however
    // often the clock is read. The lambda refers to locals of this test, so the previous clock is
    // put back below.
    const TprogressClock previous = setProgressClock([&] {
        if (Tprogress* progress = Tprogress::current(); progress != nullptr && progress->isShown()) {
            const QString caption = progress->window()->windowTitle();
            if (captions.empty() || captions.back() != caption)
                captions.push_back(caption);
            progress->requestStop();
        }
        return now += 1000;
    });
    std::string text(40 << 20, 'x');
    // Every line is 100 bytes with its newline. 40 MiB is 41943040 bytes, or 419430 such lines and
    // 40 bytes over, which join the needle as the last line.
    for (std::size_t at = 99; at < text.size(); at += 100)
        text[at] = '\n';
    text += "needle\n";
    open({{"big.txt", text}});

    // The progress window took the keyboard while it was up: give it back each time.
    press(Qt::Key_End);
    EXPECT_EQ(view->topLine(), 0);
    // A stopped count is thrown away: the number of lines stays unknown and the view does not
    // move.
    EXPECT_EQ(view->textFile().lineCount(), -1);
    ASSERT_TRUE(test::showWithFocus(host, view));
    searchFor("needle");
    press(Qt::Key_Space, {}, QStringLiteral(" "));
    EXPECT_EQ(view->topLine(), 0);
    // A stopped search does not claim that there are no hits.
    EXPECT_TRUE(seam.messages().empty());
    EXPECT_EQ(captions, (std::vector<QString>{QStringLiteral("Count Lines"), QStringLiteral("Search")}));
    ASSERT_TRUE(test::showWithFocus(host, view));

    // Left alone, both run to their end.
    setProgressClock(previous);
    press(Qt::Key_End);
    // 419430 full lines and the one with the needle.
    EXPECT_EQ(view->textFile().lineCount(), std::int64_t(text.size() / 100) + 1);
    // From the top, the search has to go through the whole file to reach the needle on its last
    // line.
    press(Qt::Key_Home);
    press(Qt::Key_Space, {}, QStringLiteral(" "));
    EXPECT_EQ(view->topLine(), view->textFile().lineCount() - 1);
    EXPECT_TRUE(seam.messages().empty());
}

// The range goes by bytes while the line count is -1, otherwise by lines, with a maximum of lines
// - 1, or 0 when all fit on the page.
TEST(TextViewScrollRange, ScalesDownToAtMost32000Steps)
{
    struct Case {
        std::int64_t size;
        std::int64_t lines;
        int page;
        std::int64_t maximum;
        std::int64_t scale;
    };
    // Widened before the shift, since the value does not fit in 32 bits.
    constexpr std::int64_t k6GiB = std::int64_t(6) << 30;
    // 64001 bytes are over the limit and halve to 32000, rounded down. For 6 GiB a scale of 2^17
    // would still leave 49152 steps; 2^18 gives 24576, and 24575 when the same number counts
    // lines, as the last index is one less.
    for (const Case& c : {Case{1000, -1, 10, 1000, 1}, Case{1000, 50, 10, 49, 1},
                          Case{1000, 10, 10, 0, 1}, Case{64001, -1, 10, 32000, 2},
                          Case{k6GiB, -1, 10, k6GiB >> 18, std::int64_t(1) << 18},
                          Case{k6GiB, k6GiB, 10, (k6GiB - 1) >> 18, std::int64_t(1) << 18}}) {
        const auto range = TtextViewWindow::verticalRange(c.size, c.lines, c.page);
        EXPECT_EQ(range.maximum, c.maximum) << c.size << " bytes, " << c.lines << " lines";
        EXPECT_EQ(range.scale, c.scale) << c.size << " bytes, " << c.lines << " lines";
        EXPECT_LE(range.maximum, 32000);
    }
}

}  // namespace
}  // namespace corvane::testing
