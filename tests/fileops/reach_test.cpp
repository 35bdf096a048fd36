// How the delete, rename, attribute and directory commands reach the disk: through the
// chain of their directories, never through a link planted since logging, and with calls
// that the user can give up when the disk does not answer.

#include "commands_fixture.h"
#include "fileops/attributes.h"
#include "fileops/filenamedialog.h"
#include "fileops/makedir.h"
#include "fileops/volumelabel.h"
#include "platform/drives.h"
#include "platform/profile.h"
#include "stalleddisk.h"
#include "ui/simplecombo.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <sys/stat.h>

namespace corvane::testing {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Expected after the failure message when a command finds that its directory is no longer the one
// that was logged. One command shows it once, however many of its files fail.
const std::string kInconsistent =
    "Warning: File system is inconsistent with image.\nIt is highly recommended you relog the directory "
    "before continuing.";

class ReachTest : public FileOpsCommandsTest {
protected:
    // The Change File Name dialog given a name; the Make Directory dialog given one, closed
    // with Cancel when it stays open; the Set Attributes dialog with Read Only checked.
    void renameTo(const std::string& name)
    {
        // The handler is only queued here and runs when the command opens its dialog, so it must
        // be set before the key is typed and must hold its own copy of the name.
        seam.onDialog([name](QDialog& dialog) {
            dynamic_cast<TchangeFileNameDialog&>(dialog).newNameBox()->setText(QString::fromStdString(name));
            return TscriptedSeam::pressOk(dialog);
        });
    }
    void makeDirectoryNamed(const std::string& name)
    {
        seam.onDialog([name](QDialog& dialog) {
            dynamic_cast<TmakeDirDialog&>(dialog).nameBox()->setText(QString::fromStdString(name));
            const int result = TscriptedSeam::pressOk(dialog);
            return result == QDialog::Accepted ? result : TscriptedSeam::pressCancel(dialog);
        });
    }
    void readOnlyChosen()
    {
        seam.onDialog([](QDialog& dialog) {
            dynamic_cast<TattributeDialog&>(dialog).box(TattributeDialog::eID_READ_ONLY)->setChecked(true);
            return TscriptedSeam::pressOk(dialog);
        });
    }
    // Selects by the name in the list. The assertion at the end leaves only this helper when it
    // fails; the calling test carries on.
    void select(TdiskWindow& window, const std::string& name)
    {
        for (TfileListIter it(window.fileList); it; ++it) {
            if (it.current()->name() == name)
                window.files()->select(it.index());
        }
        ASSERT_EQ(window.currentFile()->name(), name);
    }
    // After a wait for the disk showed its own window: the disk window has the keyboard again.
    void backTo(TdiskWindow& window)
    {
        // The order matters: the top-level window must be active before the disk window inside it
        // can take the keyboard, and the pending events are then handled so that the next key
        // arrives there.
        host.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&host));
        window.activate();
        QApplication::processEvents();
    }
    // Goes by the full path, which is unique in the tree where a bare name might not be. The file
    // list is refreshed by hand after the selection moves. An unknown path is recorded as a
    // failure without stopping the test.
    static void selectPath(TdiskWindow& window, const std::string& path)
    {
        for (std::size_t line = 0; line < window.pDirList.size(); ++line) {
            if (window.pDirList[line]->path == path) {
                window.tree()->setCurrentIndex(static_cast<int>(line));
                window.refreshFileList();
                return;
            }
        }
        ADD_FAILURE() << "no tree line " << path;
    }
    bool writable(const std::string& relative) const
    {
        struct stat st {};
        // Uses lstat so that a link is judged itself and not by its target. A file that is missing
        // counts as not writable.
        return lstat(tree.file(relative).c_str(), &st) == 0 && (st.st_mode & S_IWUSR) != 0;
    }
};

// The tree was logged with sub\a.txt, sub\b.txt and sub\empty; then sub was moved away and
// a link to a directory elsewhere holding the same names took its place.
class SwappedDirectoryTest : public ReachTest {
protected:
    TdiskWindow& showSwapped()
    {
        for (const char* root : {"sub", "outside"}) {
            // Each file holds the name of its own top directory, so reading it later tells which
            // of the two copies it is.
            tree.write(std::string(root) + "/a.txt", root);
            tree.write(std::string(root) + "/b.txt", root);
            fs::create_directories(tree.path() / root / "empty");
        }
        // The tree must be logged before the swap, so that the image still describes the real sub
        // while the disk has a link under that name. The rename has to come before the link,
        // because it frees the name.
        TdiskWindow& window = showTree();
        fs::rename(tree.path() / "sub", tree.path() / "moved");
        fs::create_directory_symlink(tree.path() / "outside", tree.path() / "sub");
        return window;
    }
    TdiskWindow& swappedFiles()
    {
        TdiskWindow& window = showSwapped();
        selectLine(window, "sub");
        // File mode opens from the image alone, so the swap goes unnoticed until a command reaches
        // for the disk.
        enter();
        EXPECT_TRUE(window.inFileMode());
        return window;
    }
    // What is outside stays as it was.
    void expectOutsideUntouched() const
    {
        EXPECT_EQ(tree.read("outside/a.txt"), "outside");
        EXPECT_EQ(tree.read("outside/b.txt"), "outside");
        EXPECT_TRUE(fs::is_directory(tree.path() / "outside/empty"));
        EXPECT_TRUE(writable("outside/a.txt") && writable("outside/b.txt"));
        // The complete list of names is compared, so a file that was renamed or added outside is
        // caught as well as one that was deleted.
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(tree.path() / "outside"))
            names.insert(entry.path().filename().string());
        EXPECT_EQ(names, (std::set<std::string>{"a.txt", "b.txt", "empty"}));
    }
};

TEST_F(SwappedDirectoryTest, DeletingFilesLeavesTheFilesOutsideTheTreeAlone)
{
    TdiskWindow& window = swappedFiles();
    select(window, "a.txt");
    seam.answer(eMA_YES);
    type('D');
    // The user agrees first, then the deletion fails, and last comes the advice to relog.
    // Following the link would have succeeded, since outside holds an a.txt too.
    EXPECT_EQ(asked(), (Lines{"Delete Query: Do you wish to delete this file?\nc:\\sub\\a.txt",
                              "TdiskWindow::deleteFile: Unable to delete file 'c:\\sub\\a.txt'.", kInconsistent}));
    EXPECT_NE(listed(window, "a.txt"), nullptr);

    seam.clear();
    tag(window, {"a.txt", "b.txt"});
    seam.answer(eMA_NO);  // no question for each file
    ctrl('D');
    // A failure does not end the walk: b.txt is tried after a.txt and fails the same way, but
    // without a second warning.
    EXPECT_EQ(asked(), (Lines{"Delete: Confirm delete for each file?",
                              "TdiskWindow::deleteFile: Unable to delete file 'c:\\sub\\a.txt'.", kInconsistent,
                              "TdiskWindow::deleteFile: Unable to delete file 'c:\\sub\\b.txt'."}))
        << "warned once for the command";
    EXPECT_EQ(fileNames(window), (Lines{"a.txt", "b.txt"}));
    expectOutsideUntouched();
}

TEST_F(SwappedDirectoryTest, RenamingAndAttributesLeaveTheFilesOutsideTheTreeAlone)
{
    TdiskWindow& window = swappedFiles();
    select(window, "a.txt");
    renameTo("c.txt");
    type('R');
    EXPECT_EQ(asked(), (Lines{"Rename: Unable to rename file.", kInconsistent}));
    EXPECT_EQ(window.currentFile()->name(), "a.txt");

    seam.clear();
    // Saved so that the check below can show that the entry changes only when the disk did.
    const std::uint32_t before = window.currentFile()->attributes;
    readOnlyChosen();
    type('A');
    EXPECT_EQ(asked(), (Lines{"TdiskWindow::setAttribute: Unable to change attributes on 'c:\\sub\\a.txt'.",
                              kInconsistent}));
    EXPECT_EQ(window.currentFile()->attributes, before) << "the entry keeps what it had";

    seam.clear();
    tag(window, {"a.txt", "b.txt"});
    readOnlyChosen();
    ctrl('A');
    // As with the tagged delete, each file gets its own error and the warning comes once, after
    // the first.
    EXPECT_EQ(asked(), (Lines{"TdiskWindow::setAttribute: Unable to change attributes on 'c:\\sub\\a.txt'.",
                              kInconsistent,
                              "TdiskWindow::setAttribute: Unable to change attributes on 'c:\\sub\\b.txt'."}));
    expectOutsideUntouched();
}

TEST_F(SwappedDirectoryTest, MakingAndRemovingDirectoriesLeavesTheDirectoriesOutsideTheTreeAlone)
{
    TdiskWindow& window = showSwapped();
    const Lines before = lines(window);
    selectLine(window, "sub");
    makeDirectoryNamed("new");
    type('M');
    EXPECT_EQ(asked(), (Lines{"Make Directory: Unable to create new directory.", kInconsistent}));

    seam.clear();
    // Outside has an empty directory of the same name, so a removal that followed the link would
    // succeed and be noticed at the end.
    selectPath(window, "c:\\sub\\empty");
    seam.answer(eMA_YES);
    type('D');
    // The link in the directory's place is no directory to enter.
    ASSERT_EQ(asked().size(), 4u);
    // Both errors are accepted because the system's answer depends on how the link is opened:
    // refusing to follow it gives ELOOP, while asking for a directory as well can give ENOTDIR.
    EXPECT_TRUE(asked()[1] == "Delete Directory Error: Error: " + std::to_string(ELOOP) ||
                asked()[1] == "Delete Directory Error: Error: " + std::to_string(ENOTDIR))
        << asked()[1];
    EXPECT_EQ(asked()[2], "Delete Directory: Unable to delete directory.");
    EXPECT_EQ(asked()[3], kInconsistent);
    EXPECT_EQ(lines(window), before);
    expectOutsideUntouched();
}

TEST_F(SwappedDirectoryTest, ATaggedDeleteAcrossDirectoriesGoesFromEachToTheNext)
{
    // In name order the files run a\x, b, a\y, a\x\deep, sub, so each one lies in a different
    // directory from the one before. The walk has to leave one chain of directories and enter
    // another every time, both deeper and back up.
    for (const char* file : {"a/x/f1", "b/f2", "a/y/f3", "a/x/deep/f4", "sub/f5"})
        tree.write(file, "x");
    tree.write("outside/f5", "outside");
    TdiskWindow& window = showTree();
    fs::rename(tree.path() / "sub", tree.path() / "moved");
    fs::create_directory_symlink(tree.path() / "outside", tree.path() / "sub");
    type('B');  // the root's whole branch, by name: the walk goes back and forth
    // Two files are called f5, so the tags are set by directory and not by name. The one in
    // outside stays untagged, or it would rightly be deleted through its own path.
    for (TfileListIter it(window.fileList); it; ++it)
        it.current()->tagged = it.current()->pDir->name != "outside";
    seam.answer(eMA_NO);  // no question for each file

    ctrl('D');
    // The four reachable files go silently, and only the file behind the link is reported.
    EXPECT_EQ(asked(), (Lines{"Delete: Confirm delete for each file?",
                              "TdiskWindow::deleteFile: Unable to delete file 'c:\\sub\\f5'.", kInconsistent}));
    EXPECT_FALSE(onDisk("a/x/f1") || onDisk("b/f2") || onDisk("a/y/f3") || onDisk("a/x/deep/f4"));
    EXPECT_EQ(tree.read("outside/f5"), "outside");
    EXPECT_EQ(fileNames(window), (Lines{"f5", "f5"})) << "the one outside, and the one the delete could not reach";
}

// ---- names in another letter case

TEST_F(ReachTest, ANewNameTakenInAnyLetterCaseIsRefused)
{
    tree.write("a.txt", "a");
    // The disk could hold b.txt beside B.TXT, but the list shows names in lower case and would
    // then have two entries called b.txt. The rename is therefore refused.
    tree.write("B.TXT", "big b");
    TdiskWindow& window = showRootFiles();
    select(window, "a.txt");
    renameTo("b.txt");

    type('R');
    EXPECT_EQ(asked(), Lines{"Rename: Unable to rename file."});
    EXPECT_EQ(tree.read("a.txt"), "a");
    EXPECT_EQ(tree.read("B.TXT"), "big b");
    EXPECT_FALSE(onDisk("b.txt"));
    EXPECT_EQ(fileNames(window), (Lines{"a.txt", "b.txt"})) << "one b.txt, the one that was there";
    // The entry also keeps its spelling on the disk, so nothing of the new name was taken over.
    EXPECT_EQ(window.currentFile()->diskName(), "a.txt");
}

// ---- a disk that does not answer

TEST_F(ReachTest, ATaggedDeleteGivenUpStopsThereAndKeepsTheFileListed)
{
    for (const char* name : {"a", "b", "c"})
        tree.write(name, "x");
    TdiskWindow& window = showRootFiles();
    tag(window, {"a", "b", "c"});
    // With 2 the first deletion goes through and the second is held: a is gone, b is given up and
    // c is never tried.
    TstalledDisk stalled(2);
    seam.answer(eMA_NO);  // no question for each file

    ctrl('D');
    EXPECT_TRUE(stalled.wasHeld());
    // There is no advice to relog here, since a disk that does not answer has not been found to
    // differ from the image.
    EXPECT_EQ(asked(), (Lines{"Delete: Confirm delete for each file?",
                              "TdiskWindow::deleteFile: Unable to delete file 'c:\\b'."}));
    EXPECT_EQ(stalled.steps(), 2) << "stopped at the file that did not answer";
    // The file given up keeps its entry because it is still on the disk, and c was not reached.
    EXPECT_EQ(fileNames(window), (Lines{"b", "c"}));
    EXPECT_EQ(lockedCount(*disk->pDir->pFiles), 2);
    EXPECT_TRUE(onDisk("b") && onDisk("c"));
}

TEST_F(ReachTest, RenameAttributesAndNewDirectoriesGivenUpChangeNothingInTheImage)
{
    tree.write("work/a.txt", "a");
    TdiskWindow& window = showTree();
    selectLine(window, "work");
    {
        // Each stalled disk lives only to the end of its block, so the disk answers again before
        // the next command is prepared.
        TstalledDisk stalled;
        makeDirectoryNamed("new");
        type('M');
        EXPECT_EQ(asked(), Lines{"Make Directory: Unable to create new directory."});
        EXPECT_EQ(lines(window), (Lines{"0 \\", "1 work"}));
    }
    backTo(window);
    enter();
    ASSERT_TRUE(window.inFileMode());
    {
        seam.clear();
        TstalledDisk stalled;
        renameTo("b.txt");
        type('R');
        EXPECT_EQ(asked(), Lines{"Rename: Unable to rename file."});
        EXPECT_EQ(window.currentFile()->name(), "a.txt");
        // The new name is remembered only after a successful rename, so the history is still
        // empty.
        EXPECT_TRUE(globals->fileNameHistory.begin() == globals->fileNameHistory.end());
    }
    backTo(window);
    {
        seam.clear();
        TstalledDisk stalled;
        const std::uint32_t before = window.currentFile()->attributes;
        readOnlyChosen();
        type('A');
        EXPECT_EQ(asked(), Lines{"TdiskWindow::setAttribute: Unable to change attributes on 'c:\\work\\a.txt'."});
        EXPECT_EQ(window.currentFile()->attributes, before);
    }
}

TEST_F(ReachTest, RemovingADirectoryOrABranchGivenUpLeavesTheTreeAsItWas)
{
    fs::create_directories(tree.path() / "b/empty");
    tree.write("b/sub/f", "x");
    TdiskWindow& window = showTree();
    const Lines before = lines(window);
    {
        TstalledDisk stalled;
        selectPath(window, "c:\\b\\empty");
        seam.answer(eMA_YES);
        type('D');
        // Only the last message is checked; it also shows that no advice to relog follows when a
        // single directory is given up.
        EXPECT_EQ(asked().back(), "Delete Directory: Unable to delete directory.");
        EXPECT_EQ(lines(window), before);
    }
    backTo(window);
    {
        seam.clear();
        TstalledDisk stalled;
        selectLine(window, "b");
        // Deleting a branch asks twice before it starts, so the failure is the third message and
        // the warning the fourth.
        seam.answer(eMA_YES);
        seam.answer(eMA_YES);
        alt('d');
        const Lines told = asked();
        ASSERT_EQ(told.size(), 4u);
        EXPECT_EQ(told[2], "TdiskWindow::deleteBranch: Unable to delete directory 'c:\\b'.");
        // Unlike the other commands given up in these tests, the branch delete does advise
        // relogging.
        EXPECT_EQ(told[3], kInconsistent);
        // Gives the window the chance to take in any change made to the image; the lines must come
        // out the same even then.
        window.resyncIfChanged();
        EXPECT_EQ(lines(window), before) << "the image is left for the user to relog";
    }
}

TEST_F(ReachTest, AVolumeLabelGivenUpIsNotChanged)
{
    ScratchDir settings;
    TdriveSources sources;
    sources.mountInfo = settings.write("mountinfo", "");
    sources.sysBlock = settings.file("sys");
    sources.byLabel = settings.file("labels");
    // C: is mapped to the tree under test, while the settings live in a scratch directory of their
    // own so that they do not appear among the tree's files.
    sources.iniFile = settings.write("drives.ini", "[Drives]\nC=" + tree.path().string() + "\n[DriveLabels]\nC=OLD\n");
    // Installed before the tree is shown, so that the drive is logged under this map.
    installDriveMap(TdriveMap::build(sources));
    showTree();
    // Set directly on the logged disk, so the final check starts from a known label.
    disk->volumeLabel = "OLD";
    seam.onDialog([](QDialog& dialog) {
        dynamic_cast<TvolumeLabelDialog&>(dialog).newLabelEdit()->setText(QStringLiteral("NEW"));
        return TscriptedSeam::pressOk(dialog);
    });
    {
        TstalledDisk stalled;
        type('V');
        EXPECT_EQ(asked(), Lines{"Change Volume Label: Unable to change volume label."});
        EXPECT_EQ(disk->volumeLabel, "OLD");
    }
    // The installed map outlives the test, so one built from empty sources replaces it and later
    // tests do not inherit this C: and its label.
    installDriveMap(TdriveMap::build(TdriveSources{}));
}

}  // namespace
}  // namespace corvane::testing
