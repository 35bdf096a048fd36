// The disk window: the tree lines and how they are drawn, the file list it composes, the
// titles, the modes, and how it follows changes that other windows make to the image.

#include "browse/diskwnd.h"

#include "browse/filewnd.h"
#include "browse/hintwnd.h"
#include "browse/infownd.h"
#include "browse/listbox.h"
#include "model/listlock.h"
#include "commands_support.h"
#include "support/keysender.h"
#include "ui/title.h"

#include <QApplication>
#include <QTest>

#include <filesystem>

namespace corvane::testing {
namespace {

// The drawing tests compare pictures: they cut whole lines or character cells out of the screen
// image and hold them against the same text drawn by textLine. This works because the tree is laid
// out in a fixed grid of displayCharWidth by displayLineHeight.
class DiskWindowTest : public DiskWindowFixture {
protected:
    // What a tree line shows on the screen, and one of its character cells.
    static QImage treeLine(TdiskWindow& window, int line)
    {
        // Pending paints have to run first, or the picture would show the state before the last
        // key or mode change.
        QApplication::processEvents();
        const QImage screen = onScreen(*window.tree());
        const int height = displayLineHeight();
        return screen.copy(0, (line - window.tree()->topIndex()) * height, screen.width(), height);
    }
    // Column 0 is the cell of the plus mark, so a name at level n starts at column 1 + 3 * n.
    static QImage cells(const QImage& line, int column, int count = 1)
    {
        const int width = displayCharWidth();
        return line.copy(column * width, 0, count * width, line.height());
    }
    static QImage textCells(const std::string& text, const QColor& ink = systemColour(eSC_WINDOWTEXT),
                            const QColor& background = systemColour(eSC_WINDOW))
    {
        // The width is the length of the string in bytes times the cell width, so the helper suits
        // text of one byte per character.
        return textLine(text, static_cast<int>(text.size()) * displayCharWidth(), ink, background);
    }
    static bool ink(const QImage& line, int x, int y)
    {
        // Just the exact text colour counts as ink. A blended pixel at the edge of a shape does
        // not, so the tests probe points in the middle of the lines.
        return QColor(line.pixel(x, y)) == systemColour(eSC_WINDOWTEXT);
    }
};

TEST_F(DiskWindowTest, ARootLoggedAloneShowsOneLineMarkedAsNotLogged)
{
    tree.write("file.txt", "x");
    Tdisk& drive = extraDisk(2);
    // The root entry is made by hand and not logged, which leaves it without files and
    // sub-directories: the state the window shows with a plus mark.
    drive.pDir = new TdirEntry(nullptr, "\\", 0, &drive);
    TdiskWindow& window = open(&drive);
    showWithFocus(window);

    EXPECT_EQ(lines(window), (std::vector<std::string>{"0 \\"}));
    EXPECT_EQ(window.tree()->count(), 1);
    EXPECT_EQ(window.titleStrip()->label(), "Directory:");
    EXPECT_EQ(window.titleStrip()->text(), "C:\\");
    EXPECT_EQ(window.files()->shownNotice(), TfileWindow::eFN_NOT_LOGGED);
    const QImage line = treeLine(window, 0);
    EXPECT_EQ(cells(line, 0), textCells("+"));
    // The root has no glyph columns, so its name begins right after the mark. The highlight starts
    // with the name and leaves the mark in normal colours.
    EXPECT_EQ(cells(line, 1, 3),
              textCells("c:\\", systemColour(eSC_HIGHLIGHTTEXT), systemColour(eSC_HIGHLIGHT)));
}

TEST_F(DiskWindowTest, TheTreeIsThePreOrderWalkWithGlyphsFromTheNextSiblingMarks)
{
    // a/{x, y/z}, b/w: the last child of each directory gets the corner; z lies below y,
    // the last child of a, and w below b, the last child of the root.
    for (const char* dir : {"a/x", "a/y/z", "b/w"})
        std::filesystem::create_directories(tree.file(dir));
    TdiskWindow& window = open(&logDisk(0x5));
    showWithFocus(window);
    EXPECT_EQ(lines(window), (std::vector<std::string>{"0 \\", "1 a", "2 x", "2 y", "3 z", "1 b",
                                                       "2 w"}));
    std::vector<int> marks;
    for (const TdirEntry* dir : window.pDirList)
        marks.push_back(dir->hasNextSibling);
    // In line order the marks belong to \, a, x, y, z, b, w. Just a (before b) and x (before y)
    // have a sibling after them; the drawing below depends on these two.
    EXPECT_EQ(marks, (std::vector<int>{0, 1, 1, 0, 0, 0, 0}));

    const int cw = displayCharWidth();
    const int lh = displayLineHeight();
    // The vertical line of glyph column c lies at x = cw (the "+" column) + 3 cw c + cw / 2.
    const auto lineX = [&](int column) { return cw + 3 * cw * column + cw / 2; };
    const QImage z = treeLine(window, 4);
    EXPECT_TRUE(ink(z, lineX(0), lh - 1));   // a goes on below: a vertical line
    EXPECT_FALSE(ink(z, lineX(1), 0));       // y is the last child: nothing in its column
    EXPECT_FALSE(ink(z, lineX(1), lh - 1));
    EXPECT_TRUE(ink(z, lineX(2), 0));        // z itself: the corner
    EXPECT_FALSE(ink(z, lineX(2), lh - 1));
    // The horizontal arm of the corner is probed one cell to the right of the vertical line at
    // half height, where it leads to the name.
    EXPECT_TRUE(ink(z, lineX(2) + cw, lh / 2));
    const QImage x = treeLine(window, 2);
    EXPECT_TRUE(ink(x, lineX(1), lh - 1));   // x has a sibling after it: the tee
    EXPECT_TRUE(ink(x, lineX(1) + cw, lh / 2));
    // Here the column of the ancestor b is empty, unlike the column of a in z's line, because b
    // has no sibling after it.
    const QImage w = treeLine(window, 6);
    EXPECT_FALSE(ink(w, lineX(0), 0));       // b is the root's last child
    EXPECT_TRUE(ink(w, lineX(1), 0));
    EXPECT_FALSE(ink(w, lineX(1), lh - 1));
    // The names start after their glyph columns: 1 + 3 level characters in.
    EXPECT_EQ(cells(w, 1 + 3 * 2), textCells("w"));
}

// The highlight covers the 13-character name field or the whole name when it is longer,
// and "<<" stands right after it; a name too long for the window runs to its edge, where
// the inactive window keeps room for the "<<".
TEST_F(DiskWindowTest, TheCurrentLineIsHighlightedInTheActiveWindowAndMarkedInAnInactiveOne)
{
    // The three names cover the three cases: alpha has 5 characters and is padded to the 13 of the
    // field, this one has 27 and makes the field longer, and tooLong has 81 and is meant to run
    // past the edge.
    const std::string longName = "b-directory-named-at-length";
    const std::string tooLong = "c" + std::string(80, 'x');
    for (const std::string& name : {std::string("alpha"), longName, tooLong})
        std::filesystem::create_directories(tree.file(name));
    TdiskWindow& window = open(&logDisk(0x1));
    showWithFocus(window);
    const int cw = displayCharWidth();
    const int nameColumn = 1 + 3;
    for (const std::string& name : {std::string("alpha"), longName, tooLong}) {
        SCOPED_TRACE(name);
        // The previous round ended with the window inactive, so it has to be activated again
        // before the highlight can be checked.
        window.activate();
        selectLine(window, name);
        const int length = static_cast<int>(name.size());
        const int field = std::max(13, length);
        QImage line = treeLine(window, window.currentLine());
        const int columns = line.width() / cw;  // whole character cells
        // The name starts at column 4. Alpha needs 4 + 13 + 2 = 19 columns with its marker and the
        // longer name 4 + 27 + 2 = 33; the 81-character name would need 87.
        const bool markerFits = nameColumn + field + 2 <= columns;
        const int shown = std::min(length, columns - nameColumn);
        EXPECT_EQ(cells(line, nameColumn, shown),
                  textCells(name.substr(0, static_cast<std::size_t>(shown)),
                            systemColour(eSC_HIGHLIGHTTEXT), systemColour(eSC_HIGHLIGHT)));
        // The last pixel of the field must still be highlighted: for alpha that is the end of the
        // padding, not of the name. For a name that is cut off, the right edge of the window takes
        // its place.
        EXPECT_EQ(QColor(line.pixel(std::min((nameColumn + field) * cw, line.width()) - 1, 0)),
                  systemColour(eSC_HIGHLIGHT));
        if (markerFits) {
            // In the active window the two cells after the field stay blank, since the highlight
            // already shows the current line.
            EXPECT_EQ(cells(line, nameColumn + field, 2), textCells("  "));
        }

        window.deactivate();
        line = treeLine(window, window.currentLine());
        if (markerFits) {
            EXPECT_EQ(cells(line, nameColumn, length), textCells(name));
            EXPECT_EQ(cells(line, nameColumn + field, 2), textCells("<<"));
            continue;
        }
        // Here the marker is measured from the right edge in pixels and need not fall on a
        // character cell. With a width of 403 and cells of 8 it starts at x = 387.
        const int markerX = line.width() - 2 * cw;
        EXPECT_EQ(line.copy(markerX, 0, 2 * cw, line.height()), textCells("<<"));
        // The division drops the cell that the marker covers in part: 387 / 8 = 48, less the 4
        // columns before the name, leaves 44 whole characters to compare.
        const int before = markerX / cw - nameColumn;
        EXPECT_EQ(cells(line, nameColumn, before),
                  textCells(name.substr(0, static_cast<std::size_t>(before))));
    }
}

TEST_F(DiskWindowTest, TheTreeShowsWholeLinesAboveTheFileStripAtAnyHeight)
{
    // With the root these make 31 lines, more than a window of about 20 lines can show, so the
    // tree has to fill its area.
    for (int sub = 0; sub < 30; ++sub)
        std::filesystem::create_directories(tree.file("sub" + std::to_string(sub)));
    TdiskWindow& window = open(&logDisk(0x1));
    showWithFocus(window);
    const int lh = displayLineHeight();
    // The loop runs through each remainder that the window height can leave when divided by the
    // line height, so that no height gets by with half a line.
    for (int extra = 0; extra < lh; ++extra) {
        window.resize(window.width(), 20 * lh + extra);
        const QRect treeArea = window.tree()->geometry();
        const QRect strip = window.files()->geometry();
        SCOPED_TRACE(window.height());
        EXPECT_EQ(treeArea.height() % lh, 0);
        EXPECT_EQ(window.tree()->visibleItems() * lh, treeArea.height());
        // Three pixels separate the tree from the strip, and the part of a line that does not fit
        // is added to the gap instead of to the tree. The 1 is needed because QRect::bottom() is
        // the last row inside the rectangle.
        EXPECT_GE(strip.top() - (treeArea.bottom() + 1), 3);
        EXPECT_LT(strip.top() - (treeArea.bottom() + 1), 3 + lh);
        EXPECT_EQ(strip.bottom(), window.height() - 2);  // inside the border
    }
}

// One key and the directory it must lead to. The cases run in order on the same window, so each
// starts from the line where the one before it stopped.
struct TjumpCase {
    char typed;
    const char* expected;
};

TEST_F(DiskWindowTest, LettersJumpToTheNextDirectoryStartingWithThemAndWrapAround)
{
    for (const char* dir : {"alpha", "beta", "bravo", "charlie", "2nd"})
        std::filesystem::create_directories(tree.file(dir));
    TdiskWindow& window = open(&logDisk(0x1));
    showWithFocus(window);
    // The order of the lines is root, 2nd, alpha, beta, bravo, charlie. The search starts below
    // the current line, so a second b finds bravo and a third wraps round to beta; 2 typed on
    // charlie also has to wrap.
    const TjumpCase cases[] = {
        {'b', "beta"}, {'b', "bravo"}, {'b', "beta"},  // wraps to the first match
        {'q', "beta"},                                 // no name starts with q
        {'c', "charlie"}, {'c', "charlie"},            // the only match stays
        {'2', "2nd"},
    };
    for (const TjumpCase& test : cases) {
        SCOPED_TRACE(test.typed);
        type(test.typed);
        // This check has to be fatal, because the next line reads the name through the pointer.
        ASSERT_NE(window.currentDir(), nullptr);
        EXPECT_EQ(window.currentDir()->name, test.expected);
    }
    EXPECT_EQ(window.titleStrip()->text(), "C:\\2nd");
    press(Qt::Key_Home);
    EXPECT_EQ(window.currentLine(), 0);
    EXPECT_EQ(window.titleStrip()->text(), "C:\\");
}

TEST_F(DiskWindowTest, EnterLogsADirectoryThenEntersFileModeAndEscapeReturnsToTheTree)
{
    tree.write("docs/b.txt", "bb");
    tree.write("docs/a.txt", "a");
    std::filesystem::create_directories(tree.file("docs/inner"));
    TdiskWindow& window = open(&logDisk(0x1));
    showWithFocus(window);
    type('d');
    ASSERT_EQ(window.currentDir()->name, "docs");
    EXPECT_EQ(window.files()->shownNotice(), TfileWindow::eFN_NOT_LOGGED);
    const std::uint64_t before = disk->changeStamp;

    // In tree mode the file window is an eight-line strip along the bottom.
    EXPECT_EQ(window.files()->linesPerPage(), 8);
    EXPECT_EQ(window.files()->geometry().bottom(), window.height() - 2);

    // Enter has two stages: on a directory whose files are unread it reads them and stays with the
    // tree, and when they are there it goes on to file mode. The same key is therefore pressed
    // twice here.
    press(Qt::Key_Return, "\r");
    EXPECT_FALSE(window.inFileMode());
    EXPECT_EQ(fileNames(window), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(lines(window), (std::vector<std::string>{"0 \\", "1 docs", "2 inner"}));
    EXPECT_GT(disk->changeStamp, before);
    EXPECT_EQ(window.seenStamp, disk->changeStamp);  // repaired itself: no rebuild
    // The help context goes with the keyboard focus: 140 while the tree takes the keys, 150 once
    // the file window does.
    EXPECT_EQ(findHelpContext(QApplication::focusWidget(), nullptr), 140u);

    press(Qt::Key_Return, "\r");
    EXPECT_TRUE(window.inFileMode());
    EXPECT_FALSE(window.tree()->isVisible());
    // The file window takes over the space of the tree. QRect::bottom() lies inside the title
    // strip, so 4 further down leaves three free rows between them.
    EXPECT_EQ(window.files()->geometry().top(), window.titleStrip()->geometry().bottom() + 4);
    EXPECT_EQ(QApplication::focusWidget(), window.files());
    EXPECT_EQ(findHelpContext(QApplication::focusWidget(), nullptr), 150u);
    press(Qt::Key_Down);
    EXPECT_EQ(window.files()->currentLine(), 1);

    press(Qt::Key_Escape);
    EXPECT_FALSE(window.inFileMode());
    // In tree mode the disk window itself holds the focus, not its tree list, and passes the keys
    // on.
    EXPECT_EQ(QApplication::focusWidget(), &window);
    press(Qt::Key_Return, "\r");
    press(Qt::Key_Return, "\r");  // Enter in file mode goes back to the tree as well
    EXPECT_FALSE(window.inFileMode());
}

TEST_F(DiskWindowTest, TheFileWindowSaysWhyThereIsNothingToList)
{
    tree.write("full/a.txt", "a");
    std::filesystem::create_directories(tree.file("empty"));
    std::filesystem::create_directories(tree.file("unread"));
    TdiskWindow& window = open(&logDisk(0x1));
    // Just these two are read; unread keeps its state for the last case. Logging empty matters
    // too, since it turns not logged into known to be empty.
    for (const char* name : {"full", "empty"}) {
        window.tree()->setCurrentIndex(lineOf(window, name));
        window.logCurrentDir(false);
    }
    const struct {
        const char* line;
        const char* spec;
        std::int32_t notice;
    } cases[] = {
        {"full", "", TfileWindow::eFN_FILES},
        {"full", "*.c", TfileWindow::eFN_NO_MATCH},
        {"empty", "", TfileWindow::eFN_EMPTY},
        {"unread", "", TfileWindow::eFN_NOT_LOGGED},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.line) + " " + test.spec);
        ASSERT_TRUE(window.filter.set(test.spec));
        window.tree()->setCurrentIndex(lineOf(window, test.line));
        // Setting the filter and moving the line directly is not enough here: the refresh comes
        // last, because it settles the list and its notice from both.
        window.refreshFileList();
        EXPECT_EQ(window.files()->shownNotice(), test.notice);
    }
}

TEST_F(DiskWindowTest, ABranchListFollowsTheFiltersAndTagsAndTheTitleFollowsTheCurrentFile)
{
    tree.write("alpha/a.txt", "1");
    tree.write("alpha/one/b.txt", "2");
    tree.write("alpha/one/c.log", "3");
    tree.write("alpha/two/unlogged/d.txt", "4");
    tree.write("beta/e.txt", "5");
    TdiskWindow& window = open(&logDisk(0x6));
    showWithFocus(window);
    // alpha/two has its sub-directories but not its files: its branch is cut off there.
    TdirEntry* two = window.pDirList[static_cast<std::size_t>(lineOf(window, "two"))];
    two->log(0x1);
    // The window's list holds plain pointers to the entries. After two was read behind its back
    // the list has to be built again before the next key walks it.
    window.rebuildDirList();
    type('a');

    // These steps stand in for the B key, in the order the state needs: the flag decides what is
    // listed, the list gives the current file, and the title is taken from that file.
    window.branchMode = 1;
    window.setFileMode(true);
    window.refreshFileList();
    window.updateFileModeTitle();
    EXPECT_EQ(fileNames(window), (std::vector<std::string>{"a.txt", "b.txt", "c.log"}));
    EXPECT_TRUE(window.files()->reportsMoves());
    EXPECT_EQ(window.titleStrip()->text(), "C:\\ALPHA");
    press(Qt::Key_Down);
    EXPECT_EQ(window.titleStrip()->text(), "C:\\ALPHA\\one");

    ASSERT_TRUE(window.filter.set("*.txt"));
    // The sort makes the next line certain: index 0 is a.txt whatever order the walk delivered.
    window.fileList.sort(TsortCriteria(kSortName, true, false));
    lockedEntry(window.fileList, 0)->tagged = true;  // a.txt
    window.taggedOnly = 1;
    window.refreshFileList();
    EXPECT_EQ(fileNames(window), (std::vector<std::string>{"a.txt"}));
    EXPECT_TRUE(window.anyTagged());

    window.taggedOnly = 0;
    // Without the limit to tagged files and over the whole disk, e.txt from beta joins. c.log is
    // still held back by *.txt, and d.txt is missing because its directory was not read.
    window.showAll = 1;
    window.refreshFileList();
    EXPECT_EQ(fileNames(window), (std::vector<std::string>{"a.txt", "b.txt", "e.txt"}));
    // Index 1 is b.txt in alpha/one. The list reports the move to the window, so the title follows
    // without a call to update it.
    window.files()->select(1);
    EXPECT_EQ(window.titleStrip()->text(), "C:\\ALPHA\\ONE");

}

TEST_F(DiskWindowTest, FilesLoggedOnlyBelowAnUnloggedDirectoryMakeNoBranchList)
{
    tree.write("x/y/f.txt", "1");
    TdiskWindow& window = open(&logDisk(0x5));  // every directory, no files
    window.tree()->setCurrentIndex(lineOf(window, "y"));
    window.logCurrentDir(false);
    ASSERT_NE(window.currentDir()->pFiles, nullptr);

    window.tree()->setCurrentIndex(lineOf(window, "x"));
    ASSERT_EQ(window.currentDir()->pFiles, nullptr);
    // A file somewhere below x does not make a branch list possible. The walk that builds the list
    // starts with x's own files, and since these were not read it ends there, with the notice of a
    // directory not logged.
    EXPECT_TRUE(window.branchHasFiles(*window.currentDir(), false));
    EXPECT_FALSE(window.branchHasFiles(*window.currentDir(), true));
    window.branchMode = 1;
    window.refreshFileList();
    EXPECT_TRUE(fileNames(window).empty());
    EXPECT_EQ(window.files()->shownNotice(), TfileWindow::eFN_NOT_LOGGED);
}

TEST_F(DiskWindowTest, AfterAnotherWindowDeletesTheCurrentDirectoryTheRepaintReturnsToTheFirstLine)
{
    tree.write("alpha/a.txt", "1");
    tree.write("beta/b.txt", "2");
    TdiskWindow& left = open(&logDisk(0x6));
    TdiskWindow& right = open(disk.get());
    // The second window is moved to the right half so that both are in view, since the rebuild at
    // the end hangs on a real paint.
    right.move(host.width() / 2, 0);
    showWithFocus(right);
    type('b');
    press(Qt::Key_Return, "\r");
    ASSERT_TRUE(right.inFileMode());
    // Losing the focus stores the position as text, the path and the file name. Text still holds
    // when the entries it came from are deleted, which pointers do not.
    right.deactivate();
    EXPECT_EQ(right.saved.path, "c:\\beta");
    EXPECT_EQ(right.saved.fileName, "b.txt");

    // The other window reads the root again after beta went: beta's entries are deleted.
    std::filesystem::remove_all(tree.file("beta"));
    left.activate();
    // The left window still stands on the root, so this reads the whole tree again, and beta's
    // entries go while the right window's lists still point to them.
    left.logCurrentDir(true);
    ASSERT_EQ(lines(left), (std::vector<std::string>{"0 \\", "1 alpha"}));

    right.files()->update();
    QApplication::processEvents();  // the paint pass rebuilds it first
    EXPECT_EQ(right.seenStamp, disk->changeStamp);
    EXPECT_EQ(lines(right), lines(left));
    // The saved path c:\beta finds no line any more, so the window falls back to the first one,
    // and with the directory gone it gives up file mode as well.
    EXPECT_EQ(right.currentLine(), 0);
    EXPECT_FALSE(right.inFileMode());
    EXPECT_EQ(right.titleStrip()->text(), "C:\\");
}

TEST_F(DiskWindowTest, ARebuildFindsTheSavedLineAndFileAndKeepsFileMode)
{
    tree.write("alpha/a.txt", "1");
    tree.write("alpha/b.txt", "2");
    tree.write("beta/c.txt", "3");
    TdiskWindow& left = open(&logDisk(0x6));
    TdiskWindow& right = open(disk.get());
    showWithFocus(right);
    type('a');
    press(Qt::Key_Return, "\r");
    press(Qt::Key_Down);
    right.deactivate();
    ASSERT_EQ(right.saved.fileName, "b.txt");

    tree.write("alpha/c.txt", "new");
    left.activate();
    // Reading the root again replaces the entries of alpha, so the right window cannot keep its
    // pointers and must find its place by the saved path and name.
    left.logCurrentDir(true);
    EXPECT_EQ(right.resyncIfChanged(), 1);
    EXPECT_TRUE(right.inFileMode());
    EXPECT_EQ(right.currentDir()->name, "alpha");
    EXPECT_EQ(fileNames(right), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    // b.txt is still at index 1, since the new c.txt sorts behind it; the line was found by name
    // in the list of new entries.
    EXPECT_EQ(right.files()->currentLine(), 1);
    EXPECT_EQ(right.resyncIfChanged(), 0);  // up to date now
}

TEST_F(DiskWindowTest, AKeyAfterAChangeElsewhereRebuildsBeforeAnythingReadsTheOldEntries)
{
    tree.write("alpha/one/a.txt", "1");
    TdiskWindow& left = open(&logDisk(0x6));
    TdiskWindow& right = open(disk.get());
    showWithFocus(right);
    press(Qt::Key_End);  // alpha/one, whose entries the other window is about to delete
    ASSERT_EQ(right.currentDir()->name, "one");
    press(Qt::Key_Return, "\r");
    ASSERT_TRUE(right.inFileMode());

    left.tree()->setCurrentIndex(0);
    // The right window stays the active one and is not told; it has just the changed stamp to
    // notice that its current directory is gone.
    left.logCurrentDir(false);  // the root again, without the branch: alpha is not read
    ASSERT_EQ(lines(left), (std::vector<std::string>{"0 \\", "1 alpha"}));

    // Under the sanitizers a read of the deleted entries would stop the test here.
    press(Qt::Key_Down);
    // Up takes back the step that Down may have made after the rebuild, so the line checked below
    // is 0 either way.
    press(Qt::Key_Up);
    EXPECT_EQ(lines(right), lines(left));
    EXPECT_FALSE(right.inFileMode());
    EXPECT_EQ(right.currentLine(), 0);
}

TEST_F(DiskWindowTest, ATagNotedByTheFileWindowRepaintsTheOtherWindowsAndRebuildsOnlyTaggedLists)
{
    tree.write("a.txt", "1");
    tree.write("b.txt", "2");
    TdiskWindow& left = open(&logDisk(0x3));
    TdiskWindow& right = open(disk.get());
    TdiskWindow& tagged = open(disk.get());
    // This window's list depends on the tags themselves, so for it a changed tag means a changed
    // list, while the other two need a repaint at most.
    tagged.taggedOnly = 1;
    tagged.refreshFileList();
    const std::uint64_t entries = disk->changeStamp;
    TfileEntry* file = lockedEntry(left.fileList, 0);
    ASSERT_NE(file, nullptr);
    file->tagged = true;
    // Writing the flag alone tells nobody. This call raises the stamp for tags, leaves the one for
    // entries as it is, and marks the left window as up to date.
    left.files()->noteMarksChange(file);

    EXPECT_EQ(disk->changeStamp, entries);
    EXPECT_EQ(left.seenMarks, disk->marksStamp);
    // The result says whether the list was rebuilt: 0 for the window that made the tag and for the
    // one that just redraws, 1 for the tagged list further down.
    EXPECT_EQ(left.resyncIfChanged(), 0);
    // The other window keeps its list and only draws it again.
    EXPECT_EQ(right.resyncIfChanged(), 0);
    EXPECT_EQ(right.seenMarks, disk->marksStamp);
    EXPECT_EQ(fileNames(right), (std::vector<std::string>{"a.txt", "b.txt"}));
    // A list of tagged files only depends on the tags.
    EXPECT_EQ(tagged.resyncIfChanged(), 1);
    EXPECT_EQ(tagged.seenMarks, disk->marksStamp);
}

TEST_F(DiskWindowTest, CopyingTheStateTakesDiskPositionFilterSortAndMode)
{
    tree.write("alpha/a.txt", "1");
    tree.write("alpha/sub/b.txt", "2");
    tree.write("alpha/sub/c.txt", "3");
    TdiskWindow& left = open(&logDisk(0x6));
    showWithFocus(left);
    type('a');
    left.filter.set("*.txt");
    left.sortCriteria = TsortCriteria(kSortName, false, false);
    left.branchMode = 1;
    left.setFileMode(true);
    left.refreshFileList();
    left.files()->select(2);

    // The right window starts on another drive, so the copy has to change the disk before it can
    // look for the directory and the file.
    Tdisk& other = extraDisk(3);
    other.log(0x1);
    TdiskWindow& right = open(&other);
    // Set before the copy, because taking over file mode would otherwise be a reason to take the
    // focus as well.
    right.inactive = 1;
    right.copyStateFrom(left);
    EXPECT_EQ(right.disk, disk.get());
    EXPECT_EQ(right.currentLine(), left.currentLine());
    EXPECT_EQ(right.filter.spec(), "*.txt");
    EXPECT_EQ(right.sortCriteria, left.sortCriteria);
    EXPECT_TRUE(right.inFileMode());
    EXPECT_EQ(right.branchMode, 1);
    EXPECT_EQ(fileNames(right), (std::vector<std::string>{"c.txt", "b.txt", "a.txt"}));
    EXPECT_EQ(right.files()->currentLine(), 2);
    EXPECT_EQ(QApplication::focusWidget(), left.files());  // an inactive window takes no keys
}

TEST_F(DiskWindowTest, CollectingFilesNeedsFileModeAndTheActiveWindow)
{
    tree.write("a.txt", "1");
    tree.write("b.txt", "2");
    tree.write("c.txt", "3");
    TdiskWindow& window = open(&logDisk(0x3));
    showWithFocus(window);
    TfileList target(10, false);
    EXPECT_EQ(window.collectFiles(target, false), 0);  // tree mode

    press(Qt::Key_Return, "\r");
    press(Qt::Key_Down);
    // Starts as true, so the false checked below must have been written by the call.
    bool several = true;
    EXPECT_EQ(window.collectFiles(target, false, &several), 1);
    EXPECT_FALSE(several);
    ASSERT_EQ(lockedCount(target), 1);
    EXPECT_EQ(target[0]->name(), "b.txt");

    {
        // The list is changed under its write lock, and the braces release it before the list is
        // filled and counted again.
        TlistLock write(target, eSLT_WRITE);
        target.flush();
    }
    // Tags a.txt and c.txt but not the current b.txt, so the two ways to collect give different
    // files.
    for (TfileListIter it(window.fileList); it; ++it)
        it.current()->tagged = it.current()->name() != "b.txt";
    // The result is a yes or no and not a count: it is 1 although two files were collected.
    EXPECT_EQ(window.collectFiles(target, true), 1);
    EXPECT_EQ(lockedCount(target), 2);

    window.deactivate();
    // The same call succeeded a moment ago; the one difference is that the window is no longer
    // active.
    EXPECT_EQ(window.collectFiles(target, true), 0);
}

TEST_F(DiskWindowTest, TheHintModeFollowsTheKeyboardAndTheHeldModifiers)
{
    tree.write("a.txt", "1");
    // The hint window lives on the stack of this test, so the global pointer has to be cleared
    // before the end, or the fixture would be left with a pointer to a destroyed window.
    ThintWindow hints(nullptr);
    globals->hintWindow = &hints;
    TdiskWindow& window = open(&logDisk(0x3));
    EXPECT_EQ(hints.hintMode(), 2);
    showWithFocus(window);
    const auto modeAfterATick = [&] {
        // The mode is checked from a timer and not on the key itself, so the test waits two
        // periods to be sure that a tick lies in between.
        QTest::qWait(2 * TdiskWindow::kHintTimerMs);
        return hints.hintMode();
    };
    test::holdKey(host, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(modeAfterATick(), 3);
    test::releaseKey(host, Qt::Key_Control);
    EXPECT_EQ(modeAfterATick(), 2);
    test::holdKey(host, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(modeAfterATick(), 4);
    // Alt is still held from the step before, so this is both modifiers together, which has a mode
    // of its own.
    test::holdKey(host, Qt::Key_Control, Qt::AltModifier | Qt::ControlModifier);
    EXPECT_EQ(modeAfterATick(), 1);
    // The keys are let go one by one with the modifiers that remain, so that nothing counts as
    // held when file mode is checked.
    test::releaseKey(host, Qt::Key_Control, Qt::AltModifier);
    test::releaseKey(host, Qt::Key_Alt);

    press(Qt::Key_Return, "\r");
    // File mode has its own pair: 5 without modifiers and 6 with Ctrl, where the tree gave 2 and
    // 3.
    EXPECT_EQ(modeAfterATick(), 5);
    test::holdKey(host, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(modeAfterATick(), 6);
    test::releaseKey(host, Qt::Key_Control);
    globals->hintWindow = nullptr;
}

TEST_F(DiskWindowTest, TheStatisticsFollowTheFocusAndTheMode)
{
    tree.write("a.txt", "1");
    tree.write("sub/b.txt", "22");
    TinfoWindow info(nullptr);
    info.show();
    globals->infoWindow = &info;
    TdiskWindow& window = open(&logDisk(0x6));
    showWithFocus(window);
    EXPECT_EQ(info.dir, disk->pDir);
    EXPECT_EQ(info.filter, &window.filter);
    // With the tree the whole disk is counted: 1 byte in a.txt and 2 in sub/b.txt.
    EXPECT_EQ(info.loggedBytes, 3);

    type('s');
    press(Qt::Key_Return, "\r");
    EXPECT_EQ(info.dir, window.currentDir());
    // In plain file mode the count covers the one directory without its branch, so 2 bytes remain;
    // Escape goes back to the root with everything below it.
    EXPECT_EQ(info.wholeBranch, 0);
    EXPECT_EQ(info.loggedBytes, 2);
    press(Qt::Key_Escape);
    EXPECT_EQ(info.dir, disk->pDir);
    EXPECT_EQ(info.wholeBranch, 1);
    // The statistics window is a local of this test, so the global pointer must not outlive it.
    globals->infoWindow = nullptr;
}

}  // namespace
}  // namespace corvane::testing
