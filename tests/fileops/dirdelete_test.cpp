// Deleting an empty directory ("D" in tree mode) and a whole branch (Alt-d).

#include "commands_fixture.h"
#include "ui/progress.h"

#include <cerrno>

namespace corvane::testing {
namespace {

using Lines = std::vector<std::string>;

// Adds nothing to the shared fixture but a suite name. Its tests queue their answers before the
// key is sent, in the order of the questions, because the whole command runs inside type() or
// alt().
class DirDeleteTest : public FileOpsCommandsTest {};

TEST_F(DirDeleteTest, AnEmptyDirectoryGoesAfterOneQuestionAndItsLineWithIt)
{
    tree.write("a/f", "x");
    std::filesystem::create_directories(tree.path() / "b/empty");
    tree.write("c/f", "x");
    TdiskWindow& window = showTree();
    // A second window on the same disk, there to show that it keeps its old lines until it is told
    // to look for changes.
    TdiskWindow& other = open(disk.get(), true);
    // The number before each name is its depth: the root is 0, and empty is 2 because it lies in
    // b.
    ASSERT_EQ(lines(window), (Lines{"0 \\", "1 a", "1 b", "2 empty", "1 c"}));

    selectLine(window, "empty");
    seam.answer(eMA_NO);
    type('D');
    EXPECT_TRUE(onDisk("b/empty"));

    seam.answer(eMA_YES);
    type('D');
    EXPECT_EQ(asked(), (Lines{"Delete Directory: Do you wish to delete this directory?\n'c:\\b\\empty'",
                              "Delete Directory: Do you wish to delete this directory?\n'c:\\b\\empty'"}));
    EXPECT_FALSE(onDisk("b/empty"));
    EXPECT_EQ(lines(window), (Lines{"0 \\", "1 a", "1 b", "1 c"}));
    EXPECT_EQ(window.currentDir()->name, "b") << "the line above the deleted one";
    // The window that did the deleting has already taken in the new stamp, so it has nothing left
    // to catch up with; the other window compares stamps and rebuilds.
    EXPECT_EQ(window.seenStamp, disk->changeStamp);
    other.resyncIfChanged();
    EXPECT_EQ(lines(other), lines(window));
}

TEST_F(DirDeleteTest, ADirectoryThatIsNotEmptyOrNotLoggedIsRefused)
{
    tree.write("hidden/.only", "x");
    tree.write("full/inner/f", "x");
    tree.write("unread/sub/f", "x");
    TdiskWindow& window = showTree();
    // unread\sub: read again as a directory of unread, its own lists not read.
    TdirEntry* unread = TdiskManager().findDirectory(disk.get(), "c:\\unread");
    ASSERT_EQ(unread->log(0x1), 1);
    // The entry was logged directly and not through the window, so the window's lines have to be
    // rebuilt before sub can be selected.
    window.rebuildDirList();
    struct Case {
        const char* line;
        const char* asked;
    };
    // A file whose name begins with a dot counts as content, and so does a directory alone, as in
    // full. With sub nothing is known about its content, so it is refused as not logged and not as
    // full.
    const Case cases[] = {
        {"hidden", "Delete Directory: Directory is NOT empty."},
        {"full", "Delete Directory: Directory is NOT empty."},
        {"sub", "Delete Directory: Directory NOT logged."},
    };
    for (const Case& c : cases) {
        // Leaves only this row's message to compare. No answer is queued, because the refusal
        // comes before any question.
        seam.clear();
        selectLine(window, c.line);
        type('D');
        EXPECT_EQ(asked(), Lines{c.asked}) << c.line;
    }
    EXPECT_TRUE(onDisk("hidden/.only") && onDisk("full/inner/f") && onDisk("unread/sub/f"));
}

TEST_F(DirDeleteTest, ADirectoryEmptyInTheImageButNotOnDiskStaysAndTheUserIsTold)
{
    std::filesystem::create_directory(tree.path() / "d");
    TdiskWindow& window = showTree();
    // Written after the window has read the disk, so the image still takes d for empty and the
    // question is asked. The attempt to remove it then fails on the host.
    tree.write("d/.later", "x");
    selectLine(window, "d");
    seam.answer(eMA_YES);

    type('D');
    // The error number is taken from the host's own constant, since its value is not the same on
    // every platform.
    EXPECT_EQ(asked(), (Lines{"Delete Directory: Do you wish to delete this directory?\n'c:\\d'",
                              "Delete Directory Error: Error: " + std::to_string(ENOTEMPTY),
                              "Delete Directory: Unable to delete directory."}));
    EXPECT_TRUE(onDisk("d/.later"));
    EXPECT_EQ(lines(window), (Lines{"0 \\", "1 d"}));
}

TEST_F(DirDeleteTest, ABranchGoesAfterTwoQuestionsAndItsDirectoryAfterAThird)
{
    tree.write("b/one", "1");
    tree.write("b/sub/two", "22");
    tree.write("b/sub/deep/three", "333");
    tree.write("keep/f", "4444");
    TdiskWindow& window = showTree();
    selectLine(window, "b");
    // One answer for each question: the branch, the confirmation, and the emptied directory
    // itself.
    seam.answer(eMA_YES);
    seam.answer(eMA_YES);
    seam.answer(eMA_YES);

    alt('d');
    EXPECT_EQ(asked(), (Lines{"Delete Branch: Do you wish to delete this branch?\nc:\\b",
                              "Delete Branch: Are you absolutely sure that you wish to delete this "
                              "branch?\nc:\\b",
                              "Delete Branch: Do you wish to delete this directory?\n'c:\\b'"}));
    EXPECT_FALSE(onDisk("b"));
    EXPECT_TRUE(onDisk("keep/f"));
    window.resyncIfChanged();
    EXPECT_EQ(lines(window), (Lines{"0 \\", "1 keep"}));
    // The totals follow the deletion: four files of 1 + 2 + 3 + 4 = 10 bytes were logged, and the
    // one of 4 bytes in keep is left.
    EXPECT_EQ(info->loggedFiles, 1);
    EXPECT_EQ(info->loggedBytes, 4);
}

TEST_F(DirDeleteTest, NoToTheLastQuestionKeepsTheEmptiedDirectory)
{
    tree.write("b/sub/f", "x");
    TdiskWindow& window = showTree();
    selectLine(window, "b");
    seam.answer(eMA_YES);
    seam.answer(eMA_YES);
    // By the third question the content of the branch is already gone, so No saves only b itself
    // and not b\sub.
    seam.answer(eMA_NO);

    alt('d');
    EXPECT_TRUE(onDisk("b"));
    EXPECT_FALSE(onDisk("b/sub"));
    window.resyncIfChanged();
    EXPECT_EQ(lines(window), (Lines{"0 \\", "1 b"}));
    EXPECT_EQ(window.currentDir()->name, "b");
    EXPECT_NE(window.currentDir()->pFiles, nullptr) << "read again, empty";
}

TEST_F(DirDeleteTest, TheRootsBranchGoesButTheRootIsNeverAskedAbout)
{
    tree.write("a/f", "x");
    tree.write("top", "x");
    TdiskWindow& window = showTree();
    // No line is selected, so the command works on the root, where the window opens. Two answers
    // are enough, as the third question is left out for a root.
    seam.answer(eMA_YES);
    seam.answer(eMA_YES);

    alt('d');
    EXPECT_EQ(seam.messages().size(), 2u);
    EXPECT_FALSE(onDisk("a") || onDisk("top"));
    // The directory that stands for the root on the host must still be there, though everything in
    // it was deleted.
    EXPECT_TRUE(std::filesystem::exists(tree.path()));
    window.resyncIfChanged();
    EXPECT_EQ(lines(window), Lines{"0 \\"});
}

TEST_F(DirDeleteTest, ABranchWithAProtectedFileOrAnUnloggedDirectoryIsRefusedBeforeAnyQuestion)
{
    // The file lies two levels down, to show that the whole branch is searched and not just the
    // files of the selected directory. It is made read only before the window reads the disk, so
    // that its entry carries the bit.
    tree.write("ro/deep/locked", "x");
    makeReadOnly("ro/deep/locked");
    tree.write("unread/sub/f", "x");
    tree.write("unread/f", "x");
    TdiskWindow& window = showTree();
    TdirEntry* unread = TdiskManager().findDirectory(disk.get(), "c:\\unread");
    ASSERT_EQ(unread->log(0x3), 1);  // its files, and sub not read
    window.rebuildDirList();
    struct Case {
        const char* line;
        const char* asked;
    };
    const Case cases[] = {
        {"ro",
         "Delete Branch: Unable to delete branch when files have Read Only, Hidden or System attributes set."},
        {"unread", "Delete Branch: Unable to delete branch when it is not completely logged."},
    };
    for (const Case& c : cases) {
        seam.clear();
        selectLine(window, c.line);
        alt('d');
        EXPECT_EQ(asked(), Lines{c.asked}) << c.line;
    }
    // Both refusals come before the first deletion, so not even the unprotected files are gone.
    EXPECT_TRUE(onDisk("ro/deep/locked") && onDisk("unread/f") && onDisk("unread/sub/f"));
}

TEST_F(DirDeleteTest, CancelStopsTheBranchDeletionAndTheTreeShowsWhatIsLeft)
{
    tree.write("b/a/f", "x");
    tree.write("b/z/g", "x");
    tree.write("b/z/h", "x");
    TdiskWindow& window = showTree();
    selectLine(window, "b");
    seam.answer(eMA_YES);
    seam.answer(eMA_YES);
    // The clock runs a second a reading; Cancel comes once the first directory is gone.
    std::int64_t now = 0;
    // The clock serves as a hook into the running deletion: each reading checks whether b\a has
    // gone and, if so, presses Cancel for the user. The progress may not exist at a reading, hence
    // the null check.
    const TprogressClock previous = setProgressClock([&] {
        if (!onDisk("b/a") && Tprogress::current() != nullptr)
            Tprogress::current()->requestStop();
        return now += 1000;
    });

    alt('d');
    // Put back as soon as the command is over: the lambda refers to now, a local variable, and
    // must not be called once the test has returned.
    setProgressClock(previous);
    EXPECT_EQ(seam.messages().size(), 2u) << "neither a warning nor the question about b itself";
    EXPECT_FALSE(onDisk("b/a"));
    EXPECT_TRUE(onDisk("b/z/g") && onDisk("b/z/h"));
    window.resyncIfChanged();
    EXPECT_EQ(lines(window), (Lines{"0 \\", "1 b", "2 z"}));
    // Three files were logged and only the one in b\a was deleted, so the count stops at two.
    EXPECT_EQ(info->loggedFiles, 2);
}

TEST_F(DirDeleteTest, AFileAddedAfterLoggingSurvivesAndTheUserIsTold)
{
    tree.write("b/sub/old", "x");
    tree.write("b/z", "x");
    TdiskWindow& window = showTree();
    // Added after the window has read the disk, so the image knows only old. That file is deleted,
    // but new keeps sub from being removed.
    tree.write("b/sub/new", "x");
    selectLine(window, "b");
    // Kept to compare with the lines after the failure, when sub must still be shown.
    const auto before = lines(window);
    seam.answer(eMA_YES);
    seam.answer(eMA_YES);

    alt('d');
    EXPECT_EQ(asked(), (Lines{"Delete Branch: Do you wish to delete this branch?\nc:\\b",
                              "Delete Branch: Are you absolutely sure that you wish to delete this "
                              "branch?\nc:\\b",
                              "TdiskWindow::deleteBranch: Unable to delete directory 'c:\\b'.",
                              "Warning: File system is inconsistent with image.\nIt is highly "
                              "recommended you relog the directory before continuing."}));
    EXPECT_TRUE(onDisk("b/sub/new"));
    EXPECT_FALSE(onDisk("b/sub/old"));
    EXPECT_TRUE(onDisk("b/z")) << "the deletion stopped at the directory it could not remove";
    window.resyncIfChanged();
    EXPECT_EQ(lines(window), before) << "the image is left for the user to relog";
}

}  // namespace
}  // namespace corvane::testing
