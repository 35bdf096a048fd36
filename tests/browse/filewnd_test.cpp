// The file window: what each line shows in the three display formats, the notices, and
// how the current line moves and scrolls.

#include "browse/filewnd.h"

#include "browse_support.h"
#include "model/model_support.h"
#include "platform/changestamp.h"
#include "support/keysender.h"

#include <QApplication>
#include <QScrollBar>

namespace corvane::testing {
namespace {

// The top-level window the file window lives in; it counts the moves reported to it.
class Thost : public Twindow {
public:
    void EvFileWndSelChange() override { ++moves; }
    int moves = 0;
};

// The window is built over files.view, so a test adds its files first, sets globals->fileDisplay
// where the text matters, and calls show last. Drawing is checked by comparing pixels: row cuts a
// line out of a screen image and expectedRow paints what it should look like.
class FileWindowTest : public BrowseTest {
protected:
    // The expected lines in the paging tests follow from this number: with 40 files the last page
    // starts at 30.
    static constexpr int kPageLines = 10;

    void SetUp() override
    {
        BrowseTest::SetUp();
        window = new TfileWindow(&host, &files.view);
        const int width = 60 * displayCharWidth() + 40;
        // The height is derived from the font's line height, so the window holds ten whole rows
        // whatever the font; show asserts that before a test relies on it.
        window->setGeometry(0, 0, width, kPageLines * displayLineHeight() + 2);
        host.resize(width, window->height());
    }

    // Shows the list: the files, first one current, with the keyboard.
    void show(bool reportMoves = false)
    {
        // The notice is set before the first line is selected. With reportMoves on, that selection
        // adds nothing to host.moves: the branch test counts only its own key presses.
        window->setNotice(TfileWindow::eFN_FILES, reportMoves);
        window->select(0);
        ASSERT_TRUE(test::showWithFocus(host, window));
        ASSERT_EQ(window->linesPerPage(), kPageLines);
    }

    void press(int key, const QString& text = {}) { test::sendKey(host, key, {}, text); }

    // What a row of the client area shows.
    QImage row(const QImage& image, int index) const
    {
        // The image covers the whole window, so rows are measured from the client area's corner.
        // Index counts rows on the screen, not lines of the list; the two agree only while topLine
        // is 0.
        const QRect client = window->clientArea();
        return image.copy(client.left(), client.top() + index * displayLineHeight(),
                          client.width(), displayLineHeight());
    }

    // The row as the lines of the list are drawn: normal colours, or the current line's.
    QImage expectedRow(const std::string& text, bool current, const TfileEntry* tagged = nullptr,
                       bool group = false) const
    {
        // The highlight wins over the group colour for both ink and background. On a current line,
        // group changes only which tag mark is drawn.
        const QColor ink = current ? systemColour(eSC_HIGHLIGHTTEXT)
                                   : group ? globals->groupColour : systemColour(eSC_WINDOWTEXT);
        const QColor background = current ? systemColour(eSC_HIGHLIGHT) : systemColour(eSC_WINDOW);
        const auto variant = current ? (group ? Tglobals::eTM_GROUP_HIGHLIGHT : Tglobals::eTM_HIGHLIGHT)
                                     : (group ? Tglobals::eTM_GROUP : Tglobals::eTM_NORMAL);
        // Only whether the pointer is null counts here; the entry's own tagged flag is not read,
        // so the caller must pass an entry that is really tagged.
        const QPixmap* mark = tagged != nullptr ? &globals->tagMarks[variant] : nullptr;
        return textLine(text, window->clientArea().width(), ink, background, mark,
                        TfileWindow::tagColumn(globals->fileDisplay));
    }

    // The screen shows exactly what a fresh painting of the window shows.
    void expectScreenCurrent()
    {
        // Pending paints have to run first. The comparison then catches rows that scrolling moved
        // or left stale, since painted draws every row afresh.
        QApplication::processEvents();
        EXPECT_EQ(onScreen(*window), painted(*window));
    }

    // Members are destroyed in reverse order, so host goes before files and the list outlives the
    // window that was given its address.
    MemoryFiles files;
    Thost host;
    TfileWindow* window = nullptr;
};

// One display format with the whole line expected for notes.txt and the character column of its
// tag mark.
struct TdisplayCase {
    std::int32_t fileDisplay;
    const char* text;
    int tagColumn;
};

TEST_F(FileWindowTest, EachDisplayFormatShowsItsColumnsAndTheTagMarkBeforeTheName)
{
    // The expected text contains 23:25:02, so the zone is fixed and the test does not depend on
    // the machine's own.
    ScopedTimeZone utc("UTC");
    // This file takes row 0 and is the current line after show, which leaves notes.txt on row 1 in
    // normal colours.
    files.add("readme.txt", 17);
    TfileEntry* notes = files.add("notes.txt", 1234567, true, 0x21,
                                  utcFileTime(1995, 7, 28, 23, 25, 2));
    show();

    const TdisplayCase cases[] = {
        {0, "  notes.txt", 1},
        {1, "    1,234,567 ra..  notes.txt", 19},
        {2, "    1,234,567 ra.. 95-07-28 23:25:02  notes.txt", 37},
        {5, "    1,234,567 ra.. 95-07-28 23:25:02  notes.txt", 37},  // above 2 draws like 2
    };
    for (const TdisplayCase& test : cases) {
        SCOPED_TRACE(test.fileDisplay);
        globals->fileDisplay = test.fileDisplay;
        EXPECT_EQ(TfileWindow::lineText(*notes, test.fileDisplay), test.text);
        EXPECT_EQ(TfileWindow::tagColumn(test.fileDisplay), test.tagColumn);
        // The mark's column is the one just before the name: in format 1 the name starts at 20 and
        // the mark is at 19.
        EXPECT_EQ(std::string(test.text).find("notes.txt"),
                  static_cast<std::size_t>(test.tagColumn + 1));

        // The format is changed behind the window's back through globals, so the test itself asks
        // for the repaint.
        window->update();
        QApplication::processEvents();
        const QImage screen = onScreen(*window);
        EXPECT_EQ(row(screen, 1), expectedRow(test.text, false, notes));
        // The mark is the diamond: solid in the middle of its cell, background at the edge.
        const QImage line = row(screen, 1);
        const int cell = test.tagColumn * displayCharWidth();
        EXPECT_EQ(QColor(line.pixel(cell + displayCharWidth() / 2, displayLineHeight() / 2)),
                  systemColour(eSC_WINDOWTEXT));
        EXPECT_EQ(QColor(line.pixel(cell, 0)), systemColour(eSC_WINDOW));
    }
}

TEST_F(FileWindowTest, TheCurrentLineIsHighlightedOnlyWhileTheWindowHasTheKeyboard)
{
    globals->fileDisplay = 0;
    files.add("alpha.txt");
    TfileEntry* tagged = files.add("beta.txt", 0, true);
    show();
    press(Qt::Key_Down);
    EXPECT_EQ(window->currentLine(), 1);
    QImage screen = onScreen(*window);
    EXPECT_EQ(row(screen, 0), expectedRow("  alpha.txt", false));
    EXPECT_EQ(row(screen, 1), expectedRow("  beta.txt", true, tagged));

    // Losing the keyboard must repaint the current line in normal colours, while its tag mark
    // stays and changes to the normal variant.
    window->clearFocus();
    QApplication::processEvents();
    screen = onScreen(*window);
    EXPECT_EQ(row(screen, 1), expectedRow("  beta.txt", false, tagged));
}

TEST_F(FileWindowTest, PageDownGoesToTheLastWholeRowThenScrollsAPageLess)
{
    files.addNumbered(40);
    show();
    press(Qt::Key_PageDown);
    EXPECT_EQ(window->currentLine(), 9);
    EXPECT_EQ(window->topLine(), 0);
    press(Qt::Key_PageDown);
    EXPECT_EQ(window->currentLine(), 18);
    EXPECT_EQ(window->topLine(), 9);
    expectScreenCurrent();
    press(Qt::Key_PageUp);
    EXPECT_EQ(window->currentLine(), 9);
    EXPECT_EQ(window->topLine(), 9);
    press(Qt::Key_End);
    EXPECT_EQ(window->currentLine(), 39);
    EXPECT_EQ(window->topLine(), 30);
    press(Qt::Key_Home);
    EXPECT_EQ(window->currentLine(), 0);
    EXPECT_EQ(window->topLine(), 0);
    expectScreenCurrent();
}

TEST_F(FileWindowTest, DownOnTheLastWholeRowScrollsByOneLineAndRepaintsOnlyTheChangedRows)
{
    files.addNumbered(40);
    show();
    for (int step = 0; step < 9; ++step)
        press(Qt::Key_Down);
    ASSERT_EQ(window->currentLine(), 9);
    // Paints still pending from the nine steps are flushed here, otherwise they would be counted
    // in the difference taken below.
    QApplication::processEvents();

    const std::int64_t before = window->paintedRows();
    press(Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(window->currentLine(), 10);
    EXPECT_EQ(window->topLine(), 1);
    // The row that lost the highlight and the row uncovered at the bottom.
    EXPECT_LE(window->paintedRows() - before, 2);
    const QImage screen = onScreen(*window);
    EXPECT_EQ(screen, painted(*window));

    // Up on the first row scrolls the other way.
    for (int step = 0; step < 10; ++step)
        press(Qt::Key_Up);
    EXPECT_EQ(window->currentLine(), 0);
    EXPECT_EQ(window->topLine(), 0);
    expectScreenCurrent();
}

TEST_F(FileWindowTest, MovesMadeBeforeTheWindowPaintsStillLeaveTheScreenRight)
{
    files.addNumbered(40);
    show();
    press(Qt::Key_PageDown);
    TkeyMsg down;
    down.key = eVK_DOWN;
    window->EvKeyDown(down);  // no paint in between
    window->EvKeyDown(down);
    window->EvKeyDown(down);
    EXPECT_EQ(window->topLine(), 3);
    expectScreenCurrent();
}

TEST_F(FileWindowTest, AListShorterThanTheWindowNeverScrolls)
{
    files.addNumbered(3);
    show();
    for (int step = 0; step < 5; ++step)
        press(Qt::Key_Down);
    EXPECT_EQ(window->currentLine(), 2);
    // The request is clamped: three files fit in ten rows, so 0 is the only valid top line.
    window->scrollTo(5);
    EXPECT_EQ(window->topLine(), 0);
    press(Qt::Key_PageDown);
    EXPECT_EQ(window->currentLine(), 2);
    EXPECT_EQ(window->topLine(), 0);
    EXPECT_EQ(host.findChild<QScrollBar*>()->maximum(), 0);
    // Below the last file the client area is background.
    const QImage screen = onScreen(*window);
    const QRect client = window->clientArea();
    EXPECT_TRUE(allOneColour(screen,
                             QRect(client.left(), client.top() + 3 * displayLineHeight(),
                                   client.width(), client.height() - 3 * displayLineHeight()),
                             systemColour(eSC_WINDOW)));
}

// The line selected first, the character typed, and the line that must be current afterwards.
struct TjumpCase {
    int start;
    const char* typed;
    int expected;
};

TEST_F(FileWindowTest, TypedLettersJumpToTheNextNameStartingWithThemAndWrapAround)
{
    files.add("readme.txt");
    files.add("run.bat");
    files.add("zip.exe");
    files.add("1st.doc");
    show();
    const TjumpCase cases[] = {
        {1, "r", 0},  // from run.bat the search wraps to readme.txt
        {0, "r", 1},
        {2, "z", 2},  // the only match is the current file: it stays
        {0, "q", 0},  // no name starts with q
        {2, "R", 2},  // upper case is a command, never a jump
        {0, "1", 3},
    };
    for (const TjumpCase& test : cases) {
        SCOPED_TRACE(test.typed);
        window->select(test.start);
        // The key code is the same for r and R; only the text passed with it tells a jump from a
        // command.
        press(QKeySequence(QString::fromLatin1(test.typed))[0].key(),
              QString::fromLatin1(test.typed));
        EXPECT_EQ(window->currentLine(), test.expected);
    }
}

TEST_F(FileWindowTest, AnEmptyListShowsTheNoticeAndTheKeysChangeNothing)
{
    const struct {
        std::int32_t notice;
        const char* text;
    } cases[] = {
        {TfileWindow::eFN_NOT_LOGGED, " Directory Not Logged"},
        {TfileWindow::eFN_EMPTY, " Directory Empty"},
        {TfileWindow::eFN_NO_MATCH, " No Files Match"},
    };
    // The fixture's show is not used, because it would set the eFN_FILES notice; here each case
    // sets its own on a list without files.
    ASSERT_TRUE(test::showWithFocus(host, window));
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text);
        window->setNotice(test.notice, false);
        QApplication::processEvents();
        const QImage before = onScreen(*window);
        EXPECT_EQ(row(before, 0), textLine(test.text, window->clientArea().width(),
                                           systemColour(eSC_WINDOWTEXT), systemColour(eSC_WINDOW)));
        const QRect client = window->clientArea();
        EXPECT_TRUE(allOneColour(before,
                                 client.adjusted(0, displayLineHeight(), 0, 0),
                                 systemColour(eSC_WINDOW)));
        EXPECT_EQ(host.findChild<QScrollBar*>()->maximum(), 0);

        press(Qt::Key_Down);
        press(Qt::Key_Up);
        press(Qt::Key_End);
        // A letter would be a jump in a filled list; with no names to search it must leave both
        // the current line and the picture as they were.
        press(Qt::Key_A, "a");
        QApplication::processEvents();
        EXPECT_EQ(window->currentLine(), 0);
        EXPECT_EQ(onScreen(*window), before);
    }
}

TEST_F(FileWindowTest, ABranchListReportsEveryMoveAndDrawsInTheGroupColour)
{
    globals->fileDisplay = 0;
    files.add("a.txt");
    TfileEntry* tagged = files.add("b.txt", 0, true);
    files.add("c.txt");
    show(true);
    press(Qt::Key_Down);
    press(Qt::Key_End);
    press(Qt::Key_End);  // no move, no report
    EXPECT_EQ(host.moves, 2);
    press(Qt::Key_Up);
    const QImage screen = onScreen(*window);
    EXPECT_EQ(row(screen, 0), expectedRow("  a.txt", false, nullptr, true));
    EXPECT_EQ(row(screen, 1), expectedRow("  b.txt", true, tagged, true));

    // With reporting off, Down and Home still move the current line, from 1 to 2 and then to 0,
    // but the host's count stays put.
    window->setNotice(TfileWindow::eFN_FILES, false);
    const int reported = host.moves;
    press(Qt::Key_Down);
    press(Qt::Key_Home);
    EXPECT_EQ(host.moves, reported);
}

TEST_F(FileWindowTest, TagsAndChangesAreSeenThroughTheList)
{
    files.add("a.txt");
    TfileEntry* b = files.add("b.txt");
    EXPECT_FALSE(window->anyTagged());
    // The flag is set on the entry itself without telling the window, so anyTagged has to look at
    // the entries rather than at a remembered answer.
    b->tagged = true;
    EXPECT_TRUE(window->anyTagged());

    // Drawing a stamp here gives a lower bound: marksStamp can exceed it only if noteMarksChange
    // renews it afterwards.
    const std::uint64_t before = nextChangeStamp();
    const std::uint64_t entries = files.disk.changeStamp;
    window->noteMarksChange(b);
    EXPECT_GT(files.disk.marksStamp, before);
    EXPECT_EQ(files.disk.changeStamp, entries);  // a tag is no change of entries
}

}  // namespace
}  // namespace corvane::testing
