// The disk window's commands, driven by real keys on scratch trees: logging, releasing and
// relogging, the branch and whole-disk lists, tags, the file filter and the sort criteria,
// and which keys are commands at all.

#include "browse/filesortdialog.h"
#include "browse/filespecdialog.h"
#include "browse/listbox.h"
#include "commands_support.h"
#include "support/scriptedseam.h"
#include "ui/simplecombo.h"
#include "ui/title.h"

#include <QCheckBox>
#include <QRadioButton>

#include <filesystem>

namespace corvane::testing {
namespace {

using DiskCommandsTest = CommandsTest;

// A script for the File Filter dialog: types the text and presses OK.
TscriptedSeam::TdialogScript filterDialogTyping(const char* text)
{
    // The script runs later, inside the key press that opens the dialog, and it holds just the
    // pointer. The text must therefore outlive the call that builds the script; the string
    // literals passed by the tests do.
    return [text](QDialog& dialog) {
        // A cast to a reference throws std::bad_cast when another kind of dialog came up, so a
        // wrong command fails the test here instead of typing into the wrong box.
        auto& spec = dynamic_cast<TfileSpecDialog&>(dialog);
        spec.specBox()->setText(QString::fromUtf8(text));
        return TscriptedSeam::pressOk(dialog);
    };
}

// The two forms of one letter are told apart by their effect: b moves the tree cursor to bravo, B
// lists bravo's own file together with the one in bravo/deep. The files hold 1, 2 and 3 bytes so
// that a byte total shows which of them were counted.
TEST_F(DiskCommandsTest, LowerCaseJumpsAndTheCapitalOpensTheBranchView)
{
    tree.write("alpha/a.txt", "1");
    tree.write("bravo/b.txt", "22");
    tree.write("bravo/deep/c.txt", "333");
    TdiskWindow& window = open(&logDisk(0x6));
    showWithFocus(window);

    type('b');
    ASSERT_EQ(window.currentDir()->name, "bravo");
    EXPECT_FALSE(window.inFileMode());
    type('B');
    EXPECT_TRUE(window.inFileMode());
    EXPECT_EQ(window.branchMode, 1);
    EXPECT_EQ(fileNames(window), (std::vector<std::string>{"b.txt", "c.txt"}));
    EXPECT_EQ(QApplication::focusWidget(), window.files());
    EXPECT_EQ(window.titleStrip()->text(), "C:\\BRAVO");
    EXPECT_EQ(info->dir, window.currentDir());
    EXPECT_EQ(info->wholeBranch, 1);
    // b.txt holds 2 bytes and c.txt 3, and 2 + 3 = 5; a total of 6 would mean that alpha's byte
    // had slipped into the branch.
    EXPECT_EQ(info->loggedBytes, 5);

    // Down goes from b.txt to c.txt, which lies one directory deeper. In a branch list the title
    // names the directory of the current file, not the one the tree cursor stands on.
    press(Qt::Key_Down);
    EXPECT_EQ(window.titleStrip()->text(), "C:\\BRAVO\\deep");
    press(Qt::Key_Escape);
    EXPECT_FALSE(window.inFileMode());
    EXPECT_EQ(window.branchMode, 0);
    // Leaving the branch also rebuilds the list, so c.txt from bravo/deep is gone from the strip
    // and bravo's own file remains.
    EXPECT_EQ(fileNames(window), (std::vector<std::string>{"b.txt"}));
}

// A refused list command must clear the mode it tried. If branchMode or showAll stayed set, the
// next list built for the tree would cover the wrong directories, so the flags are read after each
// refusal and not just the mode.
TEST_F(DiskCommandsTest, ABranchOrDiskWithoutAListableFileChangesNothing)
{
    tree.write("x/y/f.txt", "1");
    tree.write("z/g.log", "2");
    TdiskWindow& window = open(&logDisk(0x5));  // every directory, no files
    selectLine(window, "y");
    window.logCurrentDir(false);  // y's files are logged, x's are not
    selectLine(window, "z");
    window.logCurrentDir(false);
    showWithFocus(window);
    // The filter is set on the window directly, without the dialog. Both logged files, f.txt and
    // g.log, fail *.c, so the whole-disk list comes out empty although files are logged.
    ASSERT_TRUE(window.filter.set("*.c"));
    selectLine(window, "z");

    type('S');  // no file of the disk passes the filter
    EXPECT_FALSE(window.inFileMode());
    EXPECT_EQ(window.showAll, 0);

    // The empty specification lets files through again, so the refusal that follows comes from
    // what is logged and not from the filter.
    ASSERT_TRUE(window.filter.set(""));
    selectLine(window, "x");
    // Files below x exist, but x's own are not logged, which cuts its branch list off.
    ASSERT_TRUE(window.branchHasFiles(*window.currentDir(), false));
    type('B');
    EXPECT_FALSE(window.inFileMode());
    EXPECT_EQ(window.branchMode, 0);
    EXPECT_EQ(window.files()->shownNotice(), TfileWindow::eFN_NOT_LOGGED);
}

TEST_F(DiskCommandsTest, ShowAllListsTheWholeDiskAndItsTaggedFormTheTaggedFilesOnly)
{
    tree.write("top.txt", "1");
    tree.write("alpha/a.txt", "2");
    tree.write("beta/b.txt", "3");
    TdiskWindow& window = open(&logDisk(0x6));
    showWithFocus(window);
    // The tree cursor is put on beta so that the title checked after S can be told from it:
    // C:\ALPHA is the directory of a.txt, the first file of the list.
    type('b');

    // The tagged form has its own condition: files exist on the disk, but with none tagged the
    // list would be empty and the window stays with the tree.
    ctrl('S');  // nothing is tagged yet
    EXPECT_FALSE(window.inFileMode());

    type('S');
    ASSERT_TRUE(window.inFileMode());
    EXPECT_EQ(fileNames(window), (std::vector<std::string>{"a.txt", "b.txt", "top.txt"}));
    EXPECT_EQ(window.titleStrip()->text(), "C:\\ALPHA");
    EXPECT_EQ(info->dir, disk->pDir);  // the statistics keep counting the disk
    type('T');  // the file window tags a.txt and steps down
    press(Qt::Key_Escape);

    ctrl('S');
    ASSERT_TRUE(window.inFileMode());
    // The whole-disk list is a branch list with a wider reach: showAll is set on top of
    // branchMode, and taggedOnly narrows the result to the tagged files. Code that tests
    // branchMode therefore sees whole-disk lists too.
    EXPECT_EQ((std::vector<int>{window.branchMode, window.showAll, window.taggedOnly}),
              (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(fileNames(window), (std::vector<std::string>{"a.txt"}));
    press(Qt::Key_Escape);

    type('a');
    ctrl('B');  // alpha's branch holds the tagged file
    ASSERT_TRUE(window.inFileMode());
    EXPECT_EQ(fileNames(window), (std::vector<std::string>{"a.txt"}));
    // A branch list counts its own directory in the statistics, whereas the whole-disk list above
    // left them at the root.
    EXPECT_EQ(info->dir, window.currentDir());
    press(Qt::Key_Escape);
    type('b');
    ctrl('B');  // beta's does not
    EXPECT_FALSE(window.inFileMode());
}

TEST_F(DiskCommandsTest, PlusAndEnterLogTheFilesAndStarLogsTheWholeBranch)
{
    tree.write("docs/a.txt", "1");
    tree.write("docs/inner/deeper/b.txt", "22");
    // At this depth docs is known as a line of the tree, but neither its files nor its
    // sub-directory have been read.
    TdiskWindow& window = open(&logDisk(0x1));
    showWithFocus(window);
    type('d');
    const std::uint64_t before = disk->changeStamp;

    // Plus reads the files and one level of directories: inner appears, deeper does not. The
    // window stays with the tree.
    type('+');
    EXPECT_FALSE(window.inFileMode());
    EXPECT_EQ(fileNames(window), (std::vector<std::string>{"a.txt"}));
    EXPECT_EQ(lines(window), (std::vector<std::string>{"0 \\", "1 docs", "2 inner"}));
    EXPECT_GT(disk->changeStamp, before);
    // The window that made the change has already repaired its own lists, so it takes over the new
    // stamp. Left behind, it would rebuild once more at the next check.
    EXPECT_EQ(window.seenStamp, disk->changeStamp);
    const std::uint64_t logged = disk->changeStamp;
    type('+');  // the files are logged: nothing happens
    EXPECT_EQ(disk->changeStamp, logged);

    type('*');
    EXPECT_EQ(lines(window),
              (std::vector<std::string>{"0 \\", "1 docs", "2 inner", "3 deeper"}));
    EXPECT_EQ(window.currentDir()->name, "docs");
    EXPECT_NE(window.pDirList[3]->pFiles, nullptr);
    EXPECT_EQ(window.seenStamp, disk->changeStamp);
    EXPECT_EQ(info->dir, disk->pDir);
    // 1 byte in docs/a.txt and 2 in docs/inner/deeper/b.txt make 3, so the statistics were counted
    // again after the branch was read.
    EXPECT_EQ(info->loggedBytes, 3);
}

// The root cannot leave the tree, so releasing it deletes what lies below and keeps the entry
// itself with both pointers null. That is the same state as a root that was not read yet, which is
// why the plus mark and the notice come back.
TEST_F(DiskCommandsTest, MinusOnTheRootLeavesTheRootAloneMarkedAsNotLogged)
{
    tree.write("a.txt", "1");
    tree.write("alpha/b.txt", "2");
    TdiskWindow& window = open(&logDisk(0x6));
    TdiskWindow& other = open(disk.get(), true);
    showWithFocus(window);
    ASSERT_EQ(lines(window).size(), 2u);

    type('-');
    EXPECT_EQ(lines(window), (std::vector<std::string>{"0 \\"}));
    EXPECT_EQ(disk->pDir->pDirsSorted, nullptr);
    EXPECT_EQ(disk->pDir->pFiles, nullptr);
    EXPECT_EQ(window.files()->shownNotice(), TfileWindow::eFN_NOT_LOGGED);
    EXPECT_EQ(window.seenStamp, disk->changeStamp);
    EXPECT_EQ(info->loggedFiles, 0);
    // This cuts the first character cell out of the first line. The mark stands there in normal
    // colours, because the highlight of the current line begins at the name, one cell further
    // right.
    const QImage line = onScreen(*window.tree()).copy(0, 0, displayCharWidth(),
                                                      displayLineHeight());
    EXPECT_EQ(line, textLine("+", displayCharWidth(), systemColour(eSC_WINDOWTEXT),
                             systemColour(eSC_WINDOW)));
    // The other window on the disk rebuilt before it painted the released entries again.
    EXPECT_EQ(other.seenStamp, disk->changeStamp);
    EXPECT_EQ(lines(other), lines(window));

    type('-');  // a leaf: nothing to release
    EXPECT_EQ(lines(window), (std::vector<std::string>{"0 \\"}));
    enter();  // and Enter reads it again
    EXPECT_EQ(fileNames(window), (std::vector<std::string>{"a.txt"}));
}

TEST_F(DiskCommandsTest, MinusReleasesABranchBelowTheRootAndKeepsTheLine)
{
    tree.write("alpha/one/a.txt", "1");
    tree.write("beta/b.txt", "2");
    TdiskWindow& window = open(&logDisk(0x6));
    showWithFocus(window);
    type('a');
    type('-');
    // The released directory keeps its line, so the cursor stays on alpha. Its child one
    // disappears, and beta, which lies outside the branch, is untouched.
    EXPECT_EQ(lines(window), (std::vector<std::string>{"0 \\", "1 alpha", "1 beta"}));
    EXPECT_EQ(window.currentDir()->name, "alpha");
    EXPECT_EQ(window.currentDir()->pDirsSorted, nullptr);
    EXPECT_EQ(window.currentDir()->pFiles, nullptr);
    EXPECT_EQ(window.files()->shownNotice(), TfileWindow::eFN_NOT_LOGGED);
}

TEST_F(DiskCommandsTest, F3RelogsTheCurrentDirectoryInBothModes)
{
    tree.write("docs/a.txt", "1");
    tree.write("docs/gone/x.txt", "2");
    tree.write("docs/kept/y.txt", "3");
    tree.write("other/z.txt", "4");
    TdiskWindow& window = open(&logDisk(0x6));
    showWithFocus(window);
    type('d');
    type('T');  // tags a.txt and steps to gone
    // T stepped on to gone, so d is needed to come back: docs is the one name here that starts
    // with d.
    type('d');
    ASSERT_EQ(window.currentDir()->name, "docs");
    const int line = window.currentLine();

    // These changes go past the window, straight to the scratch tree: one directory removed, one
    // file and one directory added. Until F3 the image still shows the old state.
    std::filesystem::remove_all(tree.file("docs/gone"));
    tree.write("docs/b.txt", "5");
    tree.write("docs/new/w.txt", "6");
    press(Qt::Key_F3);
    // The relog merges the directories instead of starting over: gone drops out, new comes in at
    // its sorted place after kept, and other is not touched.
    EXPECT_EQ(lines(window), (std::vector<std::string>{"0 \\", "1 docs", "2 kept", "2 new",
                                                       "1 other"}));
    EXPECT_EQ(window.currentLine(), line);
    EXPECT_EQ(tagsShown(window), (std::vector<std::string>{"a.txt", "b.txt"}));  // read afresh
    EXPECT_NE(window.pDirList[2]->pFiles, nullptr);  // kept keeps its files
    EXPECT_EQ(window.pDirList[3]->pDirsSorted, nullptr);  // new is not read
    EXPECT_EQ(window.seenStamp, disk->changeStamp);

    // The files of docs are logged, so Enter goes into file mode at once instead of reading them
    // first.
    enter();
    ASSERT_TRUE(window.inFileMode());
    tree.write("docs/c.txt", "7");
    press(Qt::Key_F3);
    EXPECT_TRUE(window.inFileMode());
    EXPECT_EQ(fileNames(window), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));

    // A relog that leaves nothing to list goes back to the tree.
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        std::filesystem::remove(tree.file(std::string("docs/") + name));
    press(Qt::Key_F3);
    // File mode needs a file to stand on. With the list empty the window falls back to the tree,
    // and the notice says that the directory was read and found empty, not that it is unread.
    EXPECT_FALSE(window.inFileMode());
    EXPECT_EQ(window.files()->shownNotice(), TfileWindow::eFN_EMPTY);
}

// T works on the list as shown. With *.txt in force a2.c is not in alpha's list, so just a1.txt is
// tagged and the statistics show 1 file of 1 byte instead of 2 files of 3 bytes.
TEST_F(DiskCommandsTest, TAndUTagTheListAndStepToTheNextDirectory)
{
    tree.write("alpha/a1.txt", "1");
    tree.write("alpha/a2.c", "22");
    tree.write("beta/b.txt", "333");
    TdiskWindow& window = open(&logDisk(0x6));
    TdiskWindow& other = open(disk.get(), true);
    showWithFocus(window);
    ASSERT_TRUE(window.filter.set("*.txt"));
    type('a');

    type('T');
    EXPECT_EQ(window.currentDir()->name, "beta");
    EXPECT_EQ(taggedBelow(*disk->pDir), (std::vector<std::string>{"c:\\alpha\\a1.txt"}));
    EXPECT_EQ(info->taggedFiles, 1);
    EXPECT_EQ(info->taggedBytes, 1);
    // Tags have a stamp of their own beside the one for entries. Both windows on the disk have to
    // catch up with it, or one of them would go on showing old tag marks.
    EXPECT_EQ(window.seenMarks, disk->marksStamp);
    EXPECT_EQ(other.seenMarks, disk->marksStamp);  // repainted by its next paint

    type('T');  // beta is the last line: the list is tagged, the line stays
    EXPECT_EQ(window.currentDir()->name, "beta");
    EXPECT_EQ(tagsShown(window), (std::vector<std::string>{"*b.txt"}));
    EXPECT_EQ(info->taggedFiles, 2);

    // U acts on beta's list alone: the count falls from 2 to 1 because the tag on a1.txt in alpha
    // stays.
    type('U');
    EXPECT_EQ(tagsShown(window), (std::vector<std::string>{"b.txt"}));
    EXPECT_EQ(info->taggedFiles, 1);
}

TEST_F(DiskCommandsTest, CtrlTTagsTheBranchThroughTheFilterAndCtrlUUntagsIt)
{
    tree.write("alpha/a.txt", "1");
    tree.write("alpha/a.c", "2");
    tree.write("alpha/one/b.txt", "3");
    tree.write("alpha/one/b.c", "4");
    tree.write("beta/c.txt", "5");
    TdiskWindow& window = open(&logDisk(0x6));
    showWithFocus(window);
    ASSERT_TRUE(window.filter.set("*.txt"));
    type('a');
    // Remembered because plain T steps to the next directory; the branch form must not.
    const int line = window.currentLine();

    ctrl('T');
    EXPECT_EQ(window.currentLine(), line);  // the tree cursor stays
    EXPECT_EQ(taggedBelow(*disk->pDir),
              (std::vector<std::string>{"c:\\alpha\\a.txt", "c:\\alpha\\one\\b.txt"}));
    EXPECT_EQ(info->taggedFiles, 2);
    EXPECT_EQ(window.seenStamp, disk->changeStamp);

    // With the filter lifted, Ctrl-U reaches the whole branch, the .c files as well. An empty
    // result then shows that no tag is left anywhere on the disk.
    ASSERT_TRUE(window.filter.set(""));
    ctrl('U');
    EXPECT_TRUE(taggedBelow(*disk->pDir).empty());
    EXPECT_EQ(info->taggedFiles, 0);
}

TEST_F(DiskCommandsTest, CtrlTOnADirectoryWhoseOwnFilesAreNotLoggedDoesNothing)
{
    tree.write("x/y/f.txt", "1");
    TdiskWindow& window = open(&logDisk(0x5));
    selectLine(window, "y");
    window.logCurrentDir(false);
    showWithFocus(window);
    selectLine(window, "x");
    // Compared afterwards to show that the refused command did not read x's files on the way,
    // which would have raised the stamp.
    const std::uint64_t stamp = disk->changeStamp;

    ctrl('T');
    EXPECT_TRUE(taggedBelow(*disk->pDir).empty());
    EXPECT_EQ(disk->changeStamp, stamp);
}

TEST_F(DiskCommandsTest, ATagMadeInOnePaneIsRepaintedByTheOtherPaneWhichKeepsItsList)
{
    tree.write("alpha/a.txt", "1");
    tree.write("alpha/b.txt", "2");
    TdiskWindow& left = open(&logDisk(0x6));
    TdiskWindow& right = open(disk.get(), true);
    // The right pane gets its file list first and is then set inactive. Its list thus exists
    // before the tag is made, and it can learn of the tag from the stamps alone.
    showWithFocus(right);
    type('a');
    enter();
    ASSERT_TRUE(right.inFileMode());
    right.deactivate();

    left.activate();
    // The activation is allowed to settle first, so that the keys that follow go to the left pane.
    QApplication::processEvents();
    type('a');
    enter();
    const std::uint64_t entries = disk->changeStamp;
    const std::uint64_t before = disk->marksStamp;
    type('T');  // the file window of the left pane tags a.txt; the paint pass follows
    EXPECT_GT(disk->marksStamp, before);
    EXPECT_EQ(disk->changeStamp, entries);  // a tag changes no entry: nothing rebuilds
    EXPECT_EQ(left.seenMarks, disk->marksStamp);
    EXPECT_EQ(right.seenMarks, disk->marksStamp);
    EXPECT_TRUE(right.inFileMode());
    EXPECT_EQ(tagsShown(right), (std::vector<std::string>{"*a.txt", "b.txt"}));
    const QImage shown = onScreen(*right.files());
    // The rectangle is the tag cell of the first line less one pixel on every side; with cells of
    // 8 by 16 pixels it measures 6 by 14. If it is not plain background, a mark was really drawn
    // there and not just noted in the entry.
    EXPECT_FALSE(allOneColour(shown, QRect(TfileWindow::tagColumn(2) * displayCharWidth() + 1,
                                           1, displayCharWidth() - 2, displayLineHeight() - 2),
                              systemColour(eSC_WINDOW)));
}

TEST_F(DiskCommandsTest, OnlyCapitalsAreCommandsCtrlLettersNeedCtrlAndAltLettersLowerCase)
{
    tree.write("bin/a.txt", "1");
    tree.write("sub/b.txt", "2");
    TdiskWindow& window = open(&logDisk(0x6));
    showWithFocus(window);
    // No script is queued. The dialogs and messages the seam records must stay empty while the
    // dead keys are pressed.
    TscriptedSeam seam;

    type('s');  // a jump, not show all
    EXPECT_EQ(window.currentDir()->name, "sub");
    EXPECT_FALSE(window.inFileMode());
    alt('S');  // Alt with Shift: no sort dialog
    type('f');  // no directory starts with f: not the filter either
    EXPECT_TRUE(seam.dialogs().empty());
    // The letters that only the hint lines name do nothing.
    for (char letter : {'P', 'R', 'X', '?', '/'})
        type(letter);
    ctrl('I');
    for (char letter : {'m', 'r', 't', 'u'})
        alt(letter);
    EXPECT_TRUE(seam.dialogs().empty());
    EXPECT_TRUE(seam.messages().empty());
    EXPECT_FALSE(window.inFileMode());
    EXPECT_TRUE(taggedBelow(*disk->pDir).empty());
    // Root, bin and sub are still there, so none of the keys released a branch, although a tree
    // command may do so.
    EXPECT_EQ(lines(window).size(), 3u);

    enter();
    ASSERT_TRUE(window.inFileMode());
    ctrl('M');  // the control code of Enter, but typed with Ctrl: not Enter
    EXPECT_TRUE(window.inFileMode());
    for (char letter : {'E', 'N', 'P', 'X'})
        type(letter);
    ctrl('B');
    alt('t');
    alt('u');
    EXPECT_TRUE(window.inFileMode());
    EXPECT_TRUE(taggedBelow(*disk->pDir).empty());
    EXPECT_TRUE(seam.dialogs().empty());
    // Plain Enter still leaves file mode, which shows that Ctrl-M was told apart by its modifier
    // and that the window was answering keys all along.
    enter();
    EXPECT_FALSE(window.inFileMode());
}

TEST_F(DiskCommandsTest, TheFileFilterRebuildsTheListAndAnEmptyFileModeListReturnsToTheTree)
{
    tree.write("docs/a.txt", "1");
    tree.write("docs/b.c", "22");
    tree.write("docs/c.txt", "333");
    TdiskWindow& window = open(&logDisk(0x6));
    showWithFocus(window);
    type('d');
    enter();
    ASSERT_TRUE(window.inFileMode());
    TscriptedSeam seam;

    // The script must be queued before the key, because the dialog opens and closes while the key
    // is handled.
    seam.onDialog(filterDialogTyping("*.txt"));
    type('F');
    EXPECT_EQ(window.filter.spec(), "*.txt");
    EXPECT_EQ(fileNames(window), (std::vector<std::string>{"a.txt", "c.txt"}));
    EXPECT_TRUE(window.inFileMode());
    EXPECT_EQ(info->fieldText(TinfoWindow::eIF_SPEC), "*.txt");
    EXPECT_EQ(info->matchingFiles, 2);
    // An accepted specification goes to the head of the history, where Ctrl-F looks first.
    EXPECT_EQ(globals->fileSpecHistory.head()->value, "*.txt");

    // The same text again rebuilds nothing: the current line stays where it is.
    press(Qt::Key_Down);
    seam.onDialog(filterDialogTyping("*.txt"));
    type('F');
    EXPECT_EQ(window.files()->currentLine(), 1);

    seam.onDialog(TscriptedSeam::pressCancel);
    type('F');
    EXPECT_EQ(window.filter.spec(), "*.txt");

    seam.onDialog(filterDialogTyping("*.h"));
    type('F');
    // The filter stays in force although nothing matches it; just the mode gives way. That is why
    // the notice speaks of no match and not of an empty directory.
    EXPECT_EQ(window.filter.spec(), "*.h");
    EXPECT_FALSE(window.inFileMode());
    EXPECT_EQ(window.files()->shownNotice(), TfileWindow::eFN_NO_MATCH);
    EXPECT_EQ(QApplication::focusWidget(), &window);
    // The key opened the dialog four times: for *.txt, for the same text again, for the cancelled
    // one and for *.h.
    EXPECT_EQ(seam.dialogs().size(), 4u);
}

TEST_F(DiskCommandsTest, CtrlFAlternatesBetweenTheTwoMostRecentSpecifications)
{
    tree.write("a.txt", "1");
    tree.write("b.c", "2");
    tree.write("c.h", "3");
    TdiskWindow& window = open(&logDisk(0x3));
    showWithFocus(window);
    TscriptedSeam seam;

    ctrl('F');  // an empty history: nothing
    EXPECT_EQ(window.filter.spec(), "");
    EXPECT_EQ(fileNames(window).size(), 3u);

    Thistory& history = globals->fileSpecHistory;
    history.add("*.c");
    history.add("*.txt");
    // The history now reads *.txt, *.c, newest first. A filter that differs from the head takes
    // the head; one that equals the head takes the entry behind it, which then moves to the front.
    // So the keys give *.txt, *.c, *.txt and so on.
    ctrl('F');  // no filter yet: the most recent one
    EXPECT_EQ(window.filter.spec(), "*.txt");
    EXPECT_EQ(fileNames(window), (std::vector<std::string>{"a.txt"}));
    ctrl('F');
    EXPECT_EQ(window.filter.spec(), "*.c");
    EXPECT_EQ(history.head()->value, "*.c");
    EXPECT_EQ(fileNames(window), (std::vector<std::string>{"b.c"}));
    ctrl('F');
    EXPECT_EQ(window.filter.spec(), "*.txt");
    EXPECT_EQ(history.head()->value, "*.txt");
    // Reusing an entry moves it instead of adding a copy, so two entries stay two however often
    // the key is pressed.
    EXPECT_EQ(history.count(), 2u);
    EXPECT_EQ(info->fieldText(TinfoWindow::eIF_SPEC), "*.txt");

    // With one entry equal to the filter there is nothing to go back to.
    history.clear();
    history.add("*.txt");
    ctrl('F');
    EXPECT_EQ(window.filter.spec(), "*.txt");
    EXPECT_TRUE(seam.messages().empty());
}

TEST_F(DiskCommandsTest, CtrlFRefusesAHistoryEntryTheFilterCannotRead)
{
    tree.write("a.txt", "1");
    TdiskWindow& window = open(&logDisk(0x3));
    showWithFocus(window);
    TscriptedSeam seam;
    Tfilter probe;
    // This checks the premise of the test: the text must really be one that the filter rejects, or
    // the message expected below would have no cause.
    ASSERT_FALSE(probe.set("*.txt a++"));  // a history file edited by hand
    globals->fileSpecHistory.add("*.txt a++");

    ctrl('F');
    // A failed set leaves the old, empty specification in place, so the list keeps its file after
    // the message.
    EXPECT_EQ(window.filter.spec(), "");
    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(seam.messages()[0].text, "Invalid File Specification");
    EXPECT_EQ(seam.messages()[0].caption, "Error");
    EXPECT_EQ(fileNames(window), (std::vector<std::string>{"a.txt"}));
}

TEST_F(DiskCommandsTest, AltSSortsTheListWithTheChosenCriteria)
{
    tree.write("alpha/b.txt", "22");
    tree.write("alpha/a.txt", "1");
    tree.write("alpha/c.txt", "333");
    tree.write("beta/z.txt", "4444");
    TdiskWindow& window = open(&logDisk(0x6));
    showWithFocus(window);
    type('S');
    ASSERT_TRUE(window.inFileMode());
    press(Qt::Key_End);
    ASSERT_EQ(window.titleStrip()->text(), "C:\\BETA");
    TscriptedSeam seam;

    seam.onDialog([](QDialog& dialog) {
        auto& sort = dynamic_cast<TfileSortDialog&>(dialog);
        sort.keyButton(TfileSortDialog::eID_NAME)->setChecked(true);
        sort.descendingBox()->setChecked(true);
        return TscriptedSeam::pressOk(dialog);
    });
    alt('s');
    // The second value is the direction: false with the descending box ticked, true for the
    // ascending sort by size further down.
    EXPECT_EQ(window.sortCriteria, TsortCriteria(kSortName, false, false));
    EXPECT_EQ(fileNames(window), (std::vector<std::string>{"z.txt", "c.txt", "b.txt", "a.txt"}));
    EXPECT_EQ(window.files()->currentLine(), 0);
    EXPECT_EQ(window.titleStrip()->text(), "C:\\BETA");

    press(Qt::Key_End);
    seam.onDialog([](QDialog& dialog) {
        auto& sort = dynamic_cast<TfileSortDialog&>(dialog);
        sort.keyButton(TfileSortDialog::eID_SIZE)->setChecked(true);
        // The box is cleared explicitly, so the outcome does not depend on the state in which the
        // dialog opens.
        sort.descendingBox()->setChecked(false);
        return TscriptedSeam::pressOk(dialog);
    });
    alt('s');
    EXPECT_EQ(fileNames(window), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "z.txt"}));
    EXPECT_EQ(window.files()->currentLine(), 0);
    EXPECT_EQ(window.titleStrip()->text(), "C:\\ALPHA");

    seam.onDialog(TscriptedSeam::pressCancel);
    press(Qt::Key_Escape);
    alt('s');  // the tree takes it too; Cancel changes nothing
    EXPECT_EQ(window.sortCriteria, TsortCriteria(kSortSize, true, false));
    EXPECT_EQ(seam.dialogs().size(), 3u);
}

}  // namespace
}  // namespace corvane::testing

namespace corvane::testing {
namespace {

// The keys of the end-to-end test (tests/e2e/commands.sh) on the same tree, with the
// statistics the main screen shows afterwards.
TEST_F(DiskCommandsTest, LoggingListingTaggingAndFilteringAddUpInTheStatistics)
{
    tree.write("alpha/a.txt", "a needle\n");
    tree.write("alpha/b.c", "code\n");
    tree.write("alpha/one/c.txt", "no hit\n");
    tree.write("beta/d.txt", "needle too\n");
    tree.write("top.txt", "top\n");
    TdiskWindow& window = open(&logDisk(0x3));
    showWithFocus(window);
    TscriptedSeam seam;

    // The star on the root reads what the first logging left out, so that the list of the whole
    // disk has the files of alpha, alpha/one and beta too.
    type('*');
    type('S');
    ASSERT_TRUE(window.inFileMode());
    // The order matters: the tags are set while no filter is in force, so b.c is tagged as well
    // and keeps its tag when *.txt hides it.
    ctrl('T');
    seam.onDialog(filterDialogTyping("*.txt"));
    type('F');
    EXPECT_EQ(fileNames(window), (std::vector<std::string>{"a.txt", "c.txt", "d.txt", "top.txt"}));
    press(Qt::Key_Escape);

    EXPECT_FALSE(window.inFileMode());
    EXPECT_EQ(info->dir, disk->pDir);
    // Logged and tagged files are counted without regard to the filter, five each; matching files
    // are those that pass *.txt, which is four without b.c.
    EXPECT_EQ(info->loggedFiles, 5);
    EXPECT_EQ(info->matchingFiles, 4);
    EXPECT_EQ(info->taggedFiles, 5);
    // The sizes include the line ends, in the order a.txt, b.c, c.txt, d.txt, top.txt: 36 bytes in
    // total.
    EXPECT_EQ(info->taggedBytes, 9 + 5 + 7 + 11 + 4);
    EXPECT_EQ(info->fieldText(TinfoWindow::eIF_TAGGED_FILES).trimmed(), "5");
}

}  // namespace
}  // namespace corvane::testing
