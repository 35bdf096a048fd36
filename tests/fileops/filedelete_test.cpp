// Deleting the current file ("D") and the tagged files (Ctrl-D) from the file list.

#include "commands_fixture.h"
#include "ui/progress.h"

namespace corvane::testing {
namespace {

using Lines = std::vector<std::string>;

class FileDeleteTest : public FileOpsCommandsTest {};

TEST_F(FileDeleteTest, DeletingTheCurrentFileAsksFirstAndSaysWhyItRefuses)
{
    struct Case {
        const char* name;
        TmessageAnswer answer;  // to the one question with more than OK
        bool deleted;
        std::string asked;
    };
    // Read Only only changes the wording of the question, and Yes still deletes the file. The name
    // with a leading dot gets no question at all, so its OK merely dismisses the warning.
    const Case cases[] = {
        {"yes", eMA_YES, true, "Delete Query: Do you wish to delete this file?\nc:\\yes"},
        {"no", eMA_NO, false, "Delete Query: Do you wish to delete this file?\nc:\\no"},
        {"cancel", eMA_CANCEL, false, "Delete Query: Do you wish to delete this file?\nc:\\cancel"},
        {"locked", eMA_YES, true,
         "Delete Query: This file has the Read Only file attribute set.\nDo you wish to delete this "
         "file?\nc:\\locked"},
        {".dot", eMA_OK, false, "Warning: File cannot be deleted without changing attributes."},
    };
    for (const Case& c : cases)
        tree.write(c.name, "x");
    // Set before the files are shown, so that the entry in the image already carries the
    // attribute.
    makeReadOnly("locked");
    TdiskWindow& window = showRootFiles();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read afresh for each case because earlier cases have already removed files; a deletion
        // must lower it by exactly one and a refusal must leave it alone.
        const int before = lockedCount(window.fileList);
        for (TfileListIter it(window.fileList); it; ++it) {
            if (it.current()->name() == c.name)
                window.files()->select(it.index());
        }
        // Had the name not been found, the previous selection would still stand and the key would
        // act on the wrong file.
        ASSERT_EQ(window.currentFile()->name(), c.name);
        seam.clear();
        seam.answer(c.answer);

        type('D');
        EXPECT_EQ(asked(), Lines{c.asked});
        EXPECT_EQ(onDisk(c.name), !c.deleted);
        // Compares two truth values: the entry is missing from the list exactly when the file was
        // to be deleted.
        EXPECT_EQ(listed(window, c.name) == nullptr, c.deleted);
        EXPECT_EQ(lockedCount(*disk->pDir->pFiles), before - (c.deleted ? 1 : 0));
    }
}

TEST_F(FileDeleteTest, ASymbolicLinkGoesAndWhatItPointsToStays)
{
    tree.write("outside/precious", "keep");
    std::filesystem::create_symlink(tree.path() / "outside/precious", tree.path() / "link");
    std::filesystem::create_symlink(tree.path() / "outside", tree.path() / "dirlink");
    TdiskWindow& window = showRootFiles();
    // Both links are tagged in the file list, the one to a directory included. Deleting has to
    // remove the link's own name without going through it.
    tag(window, {"link", "dirlink"});
    seam.answer(eMA_NO);  // no question for each file

    ctrl('D');
    EXPECT_FALSE(onDisk("link") || onDisk("dirlink"));
    EXPECT_EQ(tree.read("outside/precious"), "keep");
}

TEST_F(FileDeleteTest, AFileThatCannotBeDeletedIsReportedAndStaysListed)
{
    tree.write("gone", "x");
    tree.write("stays", "y");
    TdiskWindow& window = showRootFiles();
    // Replaced by a directory behind the image's back: removing the file's name fails.
    std::filesystem::remove(tree.path() / "gone");
    std::filesystem::create_directory(tree.path() / "gone");
    // "gone" sorts before "stays", so it is the file at index 0.
    window.files()->select(0);
    seam.answer(eMA_YES);

    type('D');
    // The user has already agreed when the removal fails, so the error follows the question, and
    // the entry stays in the list because its name is still on the disk.
    EXPECT_EQ(asked(), (Lines{"Delete Query: Do you wish to delete this file?\nc:\\gone",
                              "TdiskWindow::deleteFile: Unable to delete file 'c:\\gone'."}));
    EXPECT_NE(listed(window, "gone"), nullptr);
    EXPECT_EQ(seam.messages().back().icon, eMI_STOP);
}

TEST_F(FileDeleteTest, TaggedFilesAreAskedAboutOnlyWhenTheUserWantsItOrTheyAreReadOnly)
{
    for (const char* name : {"a", "b", "c", "d"})
        tree.write(name, "x");
    makeReadOnly("c");
    // The file b is never tagged and must survive, which shows that the command goes by tags and
    // not by the whole list.
    TdiskWindow& window = showRootFiles();
    tag(window, {"a", "c", "d"});
    seam.answer(eMA_NO);   // Confirm delete for each file? No
    seam.answer(eMA_YES);  // but the read-only one is asked about

    ctrl('D');
    // Files a and d go without a question, so the two messages here are the full exchange.
    EXPECT_EQ(asked(), (Lines{"Delete: Confirm delete for each file?",
                              "Delete Query: This file has the Read Only file attribute set.\n"
                              "Do you wish to delete this file?\nc:\\c"}));
    EXPECT_EQ(fileNames(window), Lines{"b"});
    EXPECT_FALSE(onDisk("a") || onDisk("c") || onDisk("d"));
    // Four files were logged and three of them deleted, which leaves one; the tagged total falls
    // from three to zero along with them.
    EXPECT_EQ(info->loggedFiles, 1);
    EXPECT_EQ(info->taggedFiles, 0);
}

TEST_F(FileDeleteTest, ConfirmingEachFileAsksAboutEveryTaggedOne)
{
    for (const char* name : {"a", "b", "c", "d"})
        tree.write(name, "x");
    makeReadOnly("c");
    TdiskWindow& window = showRootFiles();
    tag(window, {"a", "c", "d"});
    // The first Yes turns on the question for each file; the other three answer for a, c and d in
    // list order, so the No keeps c.
    for (TmessageAnswer answer : {eMA_YES, eMA_YES, eMA_NO, eMA_YES})
        seam.answer(answer);

    ctrl('D');
    EXPECT_EQ(asked(), (Lines{"Delete: Confirm delete for each file?",
                              "Delete Query: Do you wish to delete this file?\nc:\\a",
                              "Delete Query: This file has the Read Only file attribute set.\n"
                              "Do you wish to delete this file?\nc:\\c",
                              "Delete Query: Do you wish to delete this file?\nc:\\d"}));
    EXPECT_EQ(fileNames(window), (Lines{"b", "c"}));
    EXPECT_TRUE(onDisk("c"));
}

// Shares the set-up for a tagged file that is refused in the middle of a command. The tests differ
// only in the answer to that refusal and in what then happens to the files behind it.
class HiddenTaggedFileTest : public FileDeleteTest {
protected:
    // Tags a hidden file and two after it, and answers the refusal of the hidden one.
    TdiskWindow& deleteTaggedAnswering(TmessageAnswer answer)
    {
        for (const char* name : {".hidden", "a", "b"})
            tree.write(name, "x");
        TdiskWindow& window = showRootFiles();
        // The hidden file sorts first, so it is refused before a or b is touched; what becomes of
        // those two shows whether the walk went on.
        tag(window, {".hidden", "a", "b"});
        // Declines the question for each file, so the next queued answer goes to the refusal.
        seam.answer(eMA_NO);
        seam.answer(answer);
        ctrl('D');
        // The refusal is the last message under both answers: after OK, a and b are deleted
        // silently, and after Cancel nothing more is tried.
        EXPECT_EQ(seam.messages().back().text, "File cannot be deleted without changing attributes.");
        EXPECT_EQ(seam.messages().back().buttons, eMB_OKCANCEL);
        EXPECT_EQ(seam.messages().back().icon, eMI_STOP);
        EXPECT_TRUE(onDisk(".hidden"));
        return window;
    }
};

TEST_F(HiddenTaggedFileTest, OkSkipsItAndTheWalkGoesOn)
{
    TdiskWindow& window = deleteTaggedAnswering(eMA_OK);
    EXPECT_FALSE(onDisk("a") || onDisk("b"));
    EXPECT_EQ(fileNames(window), Lines{".hidden"});
}

TEST_F(HiddenTaggedFileTest, CancelEndsTheWalk)
{
    TdiskWindow& window = deleteTaggedAnswering(eMA_CANCEL);
    EXPECT_TRUE(onDisk("a") && onDisk("b"));
    EXPECT_EQ(fileNames(window), (Lines{".hidden", "a", "b"}));
}

TEST_F(FileDeleteTest, DeletingTheLastFilesReturnsToTheTree)
{
    tree.write("a", "x");
    tree.write("b", "x");
    TdiskWindow& window = showRootFiles();
    tag(window, {"a", "b"});
    // Three answers are needed: one to confirm each file, then one each for a and b.
    seam.answer(eMA_YES);
    seam.answer(eMA_YES);
    seam.answer(eMA_YES);

    ctrl('D');
    // With no file left to show, the window must leave file mode by itself and put up its notice
    // for an empty list.
    EXPECT_FALSE(window.inFileMode());
    EXPECT_EQ(window.files()->shownNotice(), TfileWindow::eFN_EMPTY);
    EXPECT_EQ(lockedCount(*disk->pDir->pFiles), 0);
}

TEST_F(FileDeleteTest, CancelInTheProgressWindowStopsBetweenTwoFiles)
{
    for (const char* name : {"a", "b", "c"})
        tree.write(name, "x");
    TdiskWindow& window = showRootFiles();
    tag(window, {"a", "b", "c"});
    seam.answer(eMA_NO);
    // The clock runs a second a reading; Cancel comes once the first file is gone.
    std::int64_t now = 0;
    // The clock serves as a hook into the running command, which reads it while it works. The
    // window is tested for null because a reading can come when no progress window is open.
    const TprogressClock previous = setProgressClock([&] {
        if (!onDisk("a") && Tprogress::current() != nullptr)
            Tprogress::current()->requestStop();
        return now += 1000;
    });

    ctrl('D');
    // Put back before the checks, because the callback refers to a local variable and to the
    // fixture and must not be called once the test has ended.
    setProgressClock(previous);
    EXPECT_FALSE(onDisk("a"));
    EXPECT_TRUE(onDisk("b") && onDisk("c"));
    EXPECT_EQ(fileNames(window), (Lines{"b", "c"}));
    // The files not reached keep their tags, so the same command can be given again to finish the
    // work.
    EXPECT_TRUE(listed(window, "b")->tagged && listed(window, "c")->tagged);
    // Three files less the one deleted leaves two, in both totals.
    EXPECT_EQ(info->loggedFiles, 2);
    EXPECT_EQ(info->taggedFiles, 2);
}

TEST_F(FileDeleteTest, NothingTaggedNothingDeleted)
{
    tree.write("a", "x");
    showRootFiles();
    ctrl('D');
    // The command stops at this message and never gets to its question about confirming each file.
    EXPECT_EQ(asked(), Lines{"Delete: No files tagged for deleting."});
    EXPECT_TRUE(onDisk("a"));
}

}  // namespace
}  // namespace corvane::testing
