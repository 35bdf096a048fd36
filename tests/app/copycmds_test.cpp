// The copy and move commands of a disk window's file mode, run by their keys through the
// application's command table, on drives C: and D: made of scratch trees.

#include "app/commandtable.h"
#include "browse/commands_support.h"
#include "fileops/stalleddisk.h"
#include "fileops/overwritedialog.h"
#include "fileops/setdestdialog.h"
#include "model/diskmanager.h"
#include "platform/copyfaults.h"
#include "platform/dirlist.h"
#include "platform/drives.h"
#include "support/scriptedseam.h"
#include "ui/progress.h"
#include "ui/simplecombo.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <set>

namespace corvane::testing {
namespace {

namespace fs = std::filesystem;

// The disk's side of a comparison with filesOf(). Subdirectories are left out, and a directory
// that cannot be opened gives an empty set instead of an exception, so a test that must prove a
// directory exists has to check that separately.
std::set<std::string> namesOnDisk(const std::string& directory)
{
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(directory, error)) {
        if (!entry.is_directory(error))
            names.insert(entry.path().filename().string());
    }
    return names;
}

// The image's side of the comparison. It takes diskName(), the spelling that can be held against
// namesOnDisk(), and gives an empty set for a directory that is null or has no file list.
std::set<std::string> filesOf(const TdirEntry* dir)
{
    std::set<std::string> names;
    if (dir != nullptr && dir->pFiles != nullptr) {
        for (TfileListIter it(*dir->pFiles); it; ++it)
            names.insert(it.current()->diskName());
    }
    return names;
}

// Drives C: and D: are the sibling directories c and d of one scratch tree, so they share a file
// system and a move between them can be a plain rename. Tests that need the copying kind of move
// inject EXDEV into the rename. A test writes its files, logs the drives, scripts the answers in
// the order they will be asked for, and presses the key last.
class CopyCommandsTest : public CommandsTest {
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        fillCommandTable(globals->commands);
        fs::create_directories(tree.file("c"));
        fs::create_directories(tree.file("d/save"));
        TdriveSources sources;
        sources.mountInfo = tree.write("mountinfo", "");
        sources.sysBlock = tree.file("sys");
        sources.byLabel = tree.file("labels");
        sources.iniFile =
            tree.write("drives.ini", "[Drives]\nC=" + tree.file("c") + "\nD=" + tree.file("d") + "\n");
        installDriveMap(TdriveMap::build(sources));
        globals->quickDialogs = 0;
    }
    void TearDown() override
    {
        // Faults are installed globally, so they are cleared here even when a failed assertion
        // left a test early; the next test would otherwise inherit them.
        setCopyFaults({});
        // The windows go before the disks they show.
        for (TdiskWindow* window : host.findChildren<TdiskWindow*>(Qt::FindDirectChildrenOnly))
            delete window;
        CommandsTest::TearDown();
    }

    std::string c(const std::string& relative) const { return tree.file("c/" + relative); }
    std::string d(const std::string& relative) const { return tree.file("d/" + relative); }

    // Logs a drive, every directory and file of it, into the program's disks.
    Tdisk& logDrive(char letter)
    {
        // The disk is handed to the manager before it is logged, so lookups through imageDir()
        // find it. A test that leaves drive D: unlogged still can copy to it, but has no image of
        // it to check.
        auto* logged = new Tdisk(driveIndexOfLetter(letter));
        globals->diskManager.add(logged);
        EXPECT_EQ(logged->log(0x6), 1);
        return *logged;
    }
    TdirEntry* imageDir(char letter, const std::string& path) const
    {
        // Null means either that the drive is not logged or that its image has no such directory.
        // Callers use both: one test expects null for an unlogged D:, the others pass the result
        // to filesOf(), which accepts null.
        TdiskManager& manager = globals->diskManager;
        const int position = manager.findByIndex(driveIndexOfLetter(letter));
        return position < 0 ? nullptr : manager.findDirectory(manager[position], path);
    }

    // A window on drive C: in file mode on the directory of the tree line `line`.
    TdiskWindow& fileModeOn(const std::string& line = {})
    {
        // Logs drive C: at this moment, so the files a test wants listed must be written before
        // the call. Drive D: is not logged here. Without a line the window stays on the line it
        // opened with, the root in these tests.
        TdiskWindow& window = open(&logDrive('C'));
        showWithFocus(window);
        if (!line.empty())
            selectLine(window, line);
        enter();
        EXPECT_TRUE(window.inFileMode());
        return window;
    }

    void tag(TdiskWindow& window, const std::set<std::string>& names)
    {
        // Sets the marks to exactly the given names: listed files missing from the set lose their
        // tag. It reaches the entries in this window's list and no others, so marks elsewhere in
        // the image stay as they were.
        for (TfileListIter it(window.fileList); it; ++it)
            it.current()->tagged = names.count(std::string(it.current()->name())) != 0;
        window.repaintFiles();
    }

    // Scripts the Set Destination dialog: the destination typed, and in the several-files
    // form the Automatic Overwrite choice, which must start off.
    void destination(const std::string& typed, bool autoOverwrite = false)
    {
        // The arguments are captured by value because the handler runs later, when the command
        // opens the dialog. The one-file form is not asked for the overwrite box, so autoOverwrite
        // has no effect there.
        seam.onDialog([typed, autoOverwrite](QDialog& dialog) {
            auto& dest = dynamic_cast<TsetDestDialog&>(dialog);
            dest.destinationBox()->setText(QString::fromStdString(typed));
            if (!dest.isOneFileForm()) {
                EXPECT_FALSE(dest.autoOverwriteBox()->isChecked());
                dest.autoOverwriteBox()->setChecked(autoOverwrite);
            }
            return TscriptedSeam::pressOk(dialog);
        });
    }
    // Scripts the next Verify Overwrite dialog.
    void overwriteAnswer(int answer)
    {
        // The answer is returned as the dialog's result without pressing a button, so this tests
        // what the command does with the answer and not the dialog's own buttons.
        seam.onDialog([answer](QDialog& dialog) {
            EXPECT_NE(dynamic_cast<ToverwriteDialog*>(&dialog), nullptr);
            return answer;
        });
    }

    QStringList messageTexts() const
    {
        QStringList texts;
        for (const TmessageRequest& request : seam.messages())
            texts << request.text;
        return texts;
    }
    // Reads the front of the history. The tests use it to see whether a destination was
    // remembered, which happens once something was copied or moved there and does not happen when
    // the first file already failed.
    std::string latestTarget() const
    {
        return globals->targetHistory.empty() ? std::string() : *globals->targetHistory.begin();
    }

    TscriptedSeam seam;
};

TEST_F(CopyCommandsTest, AutomaticOverwriteReplacesPlainTargetsAsksForReadOnlyOnesAndRefusesHiddenOnes)
{
    tree.write("c/plain.txt", "new plain");
    tree.write("c/locked.txt", "new locked");
    tree.write("c/.hidden", "new hidden");
    tree.write("c/fresh.txt", "fresh");
    tree.write("d/save/plain.txt", "old plain");
    tree.write("d/save/locked.txt", "old locked");
    tree.write("d/save/.hidden", "old hidden");
    // Mode 0444 makes the target read-only while its directory stays writable, so it can still be
    // replaced after a Yes.
    ASSERT_EQ(chmod(d("save/locked.txt").c_str(), 0444), 0);
    logDrive('D');
    TdiskWindow& window = fileModeOn();
    tag(window, {".hidden", "fresh.txt", "locked.txt", "plain.txt"});

    // With the box on, plain.txt is replaced without a question, locked.txt brings up the one
    // overwrite dialog, and .hidden is refused with a message that OK skips. Two dialogs in all,
    // counting the destination, is therefore what proves that plain.txt was not asked about.
    destination("d:\\save", true);
    overwriteAnswer(eMA_YES);      // the read-only target
    seam.answer(eMA_OK);           // the hidden one: skip it
    ctrl('C');

    EXPECT_EQ(messageTexts(),
              QStringList{QStringLiteral("Destination file 'd:\\save\\.hidden' cannot be overwritten.")});
    EXPECT_EQ(tree.read("d/save/plain.txt"), "new plain");
    EXPECT_EQ(tree.read("d/save/locked.txt"), "new locked");
    EXPECT_EQ(tree.read("d/save/.hidden"), "old hidden");
    EXPECT_EQ(tree.read("d/save/fresh.txt"), "fresh");
    ASSERT_EQ(seam.dialogs().size(), 2u) << "Set Destination and one Verify Overwrite";
    EXPECT_EQ(latestTarget(), "d:\\save");
    // Comparing the image with the disk, and not with a fixed list, shows that the logged
    // directory took in the new file and still holds the replaced and the refused ones.
    EXPECT_EQ(filesOf(imageDir('D', "d:\\save")), namesOnDisk(d("save")));
    EXPECT_EQ(tagsShown(window),
              (std::vector<std::string>{"*.hidden", "*fresh.txt", "*locked.txt", "*plain.txt"}))
        << "the sources keep their tags";
}

TEST_F(CopyCommandsTest, VerifyOverwriteNoSkipsTheFileAndCancelEndsTheCommandKeepingWhatWasDone)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt", "e.txt"})
        tree.write(std::string("c/") + name, std::string("new ") + name);
    for (const char* name : {"b.txt", "c.txt"})
        tree.write(std::string("d/save/") + name, "old");
    TdiskWindow& window = fileModeOn();
    tag(window, {"a.txt", "b.txt", "c.txt", "e.txt"});

    // The files go in list order: a.txt has no target and is copied, b.txt is answered No and
    // skipped, c.txt is answered Cancel, and e.txt is never reached. The destination is still
    // remembered, because a.txt arrived.
    destination("d:\\save");
    overwriteAnswer(eMA_NO);
    overwriteAnswer(eMA_CANCEL);
    ctrl('C');

    EXPECT_EQ(tree.read("d/save/a.txt"), "new a.txt");
    EXPECT_EQ(tree.read("d/save/b.txt"), "old");
    EXPECT_EQ(tree.read("d/save/c.txt"), "old");
    EXPECT_FALSE(fs::exists(d("save/e.txt"))) << "the command ended at Cancel";
    EXPECT_EQ(namesOnDisk(d("save")), (std::set<std::string>{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(latestTarget(), "d:\\save");
    EXPECT_TRUE(seam.messages().empty());
}

TEST_F(CopyCommandsTest, ACopyOntoItselfHoweverTypedIsRefusedAndCancelEndsTheLoop)
{
    tree.write("c/Src/a.txt", "a");
    tree.write("c/Src/b.txt", "b");
    TdiskWindow& window = fileModeOn("src");
    tag(window, {"a.txt", "b.txt"});

    // The directory is src in the tree, Src on disk and SRC as typed. The refusal has to see
    // through the case, or a.txt would be copied over itself. Cancel then keeps b.txt from raising
    // a second message.
    destination("C:\\SRC");
    seam.answer(eMA_CANCEL);
    ctrl('C');

    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("Cannot copy a file to itself.")});
    EXPECT_EQ(seam.messages()[0].caption, QStringLiteral("Warning"));
    EXPECT_EQ(tree.read("c/Src/a.txt"), "a");
    EXPECT_EQ(namesOnDisk(c("Src")), (std::set<std::string>{"a.txt", "b.txt"}));
    EXPECT_TRUE(globals->targetHistory.empty()) << "nothing was copied";
}

TEST_F(CopyCommandsTest, OneFileGoesUnderTheNameChosenAndOnlyTheImageOfALoggedDirectoryShowsIt)
{
    tree.write("c/a.txt", "a");
    fs::create_directories(c("Dest"));
    // The root holds one file, which is why the dialog comes up in its one-file form when C is
    // pressed.
    TdiskWindow& window = fileModeOn();
    ASSERT_EQ(fileNames(window), std::vector<std::string>{"a.txt"});

    // Into a directory of a drive that is not logged: the file lands, the image gains nothing.
    seam.onDialog([](QDialog& dialog) {
        auto& dest = dynamic_cast<TsetDestDialog&>(dialog);
        EXPECT_TRUE(dest.isOneFileForm());
        EXPECT_EQ(dest.captionText()->text(), QStringLiteral("Copy File To"));
        dest.destinationBox()->setText(QStringLiteral("d:\\save"));
        return TscriptedSeam::pressOk(dialog);
    });
    type('C');
    EXPECT_EQ(tree.read("d/save/a.txt"), "a");
    // Drive D: was never logged, and copying to it must not log it: the file is checked on disk
    // and the image lookup stays null.
    EXPECT_EQ(imageDir('D', "d:\\save"), nullptr);
    EXPECT_EQ(latestTarget(), "d:\\save");

    // Into a logged directory of the same drive, typed relative to the file's directory.
    destination("dest");
    type('C');
    EXPECT_EQ(tree.read("c/Dest/a.txt"), "a");
    EXPECT_EQ(filesOf(imageDir('C', "c:\\dest")), std::set<std::string>{"a.txt"});
    EXPECT_EQ(filesOf(imageDir('C', "c:")), std::set<std::string>{"a.txt"});
    EXPECT_EQ(latestTarget(), "c:\\dest");
}

TEST_F(CopyCommandsTest, CopyingIntoADirectoryTheBranchListShowsRebuildsTheListWithTheTagsKept)
{
    tree.write("c/a.txt", "a");
    tree.write("c/sub/old.txt", "old");
    TdiskWindow& window = open(&logDrive('C'));
    showWithFocus(window);
    type('B');
    ASSERT_EQ(fileNames(window), (std::vector<std::string>{"a.txt", "old.txt"}));
    // Both files are tagged, but their destinations differ in kind: a.txt is new in c:\sub, while
    // old.txt already lives there and so meets itself.
    tag(window, {"a.txt", "old.txt"});

    seam.onDialog([](QDialog& dialog) {
        dynamic_cast<TsetDestDialog&>(dialog).destinationBox()->setText(QStringLiteral("c:\\sub"));
        return TscriptedSeam::pressOk(dialog);
    });
    seam.answer(eMA_OK);  // old.txt onto itself: skipped
    ctrl('C');
    press(Qt::Key_Home);  // the window catches up with the image

    EXPECT_EQ(namesOnDisk(c("sub")), (std::set<std::string>{"a.txt", "old.txt"}));
    EXPECT_EQ(filesOf(imageDir('C', "c:\\sub")), (std::set<std::string>{"a.txt", "old.txt"}));
    // Were the tag copied along with the entry, c:\sub\a.txt would appear as a third path here.
    EXPECT_EQ(taggedBelow(*imageDir('C', "c:")),
              (std::vector<std::string>{"c:\\a.txt", "c:\\sub\\old.txt"}))
        << "the copy arrives untagged, the files already there keep their tags";
}

TEST_F(CopyCommandsTest, MovingTheLastFilesReturnsToTreeModeAndTheImageFollowsBothSides)
{
    tree.write("c/a.txt", "a");
    tree.write("c/b.txt", "b");
    // Both drives are logged so that the two images can be checked: the source loses the entries,
    // the destination gains them.
    logDrive('D');
    TdiskWindow& window = fileModeOn();
    tag(window, {"a.txt", "b.txt"});

    destination("d:\\save");
    ctrl('M');

    EXPECT_EQ(namesOnDisk(c("")), std::set<std::string>{});
    EXPECT_EQ(namesOnDisk(d("save")), (std::set<std::string>{"a.txt", "b.txt"}));
    // A file list without files cannot be stepped through, so the window has to leave file mode by
    // itself after the last move.
    EXPECT_FALSE(window.inFileMode()) << "the list is empty";
    EXPECT_TRUE(filesOf(imageDir('C', "c:")).empty());
    EXPECT_EQ(filesOf(imageDir('D', "d:\\save")), (std::set<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(latestTarget(), "d:\\save");
}

TEST_F(CopyCommandsTest, MovingOneOfSeveralFilesKeepsTheRestListed)
{
    tree.write("c/a.txt", "a");
    tree.write("c/b.txt", "b");
    TdiskWindow& window = fileModeOn();

    // M moves the current file, the first of the list, without any tag being set. As b.txt
    // remains, the window stays in file mode and lists just that one.
    seam.onDialog([](QDialog& dialog) {
        auto& dest = dynamic_cast<TsetDestDialog&>(dialog);
        EXPECT_EQ(dest.captionText()->text(), QStringLiteral("Move File To"));
        dest.destinationBox()->setText(QStringLiteral("d:\\save"));
        return TscriptedSeam::pressOk(dialog);
    });
    type('M');

    EXPECT_EQ(namesOnDisk(c("")), std::set<std::string>{"b.txt"});
    EXPECT_EQ(tree.read("d/save/a.txt"), "a");
    EXPECT_TRUE(window.inFileMode());
    EXPECT_EQ(fileNames(window), std::vector<std::string>{"b.txt"});
    EXPECT_EQ(filesOf(imageDir('C', "c:")), std::set<std::string>{"b.txt"});
}

TEST_F(CopyCommandsTest, WithoutTaggedFilesTheCommandsSaySoAndAskNothing)
{
    tree.write("c/a.txt", "a");
    fileModeOn();
    // The two keys cover both verbs: Ctrl-C for the copy and Alt-m for the move with duplicated
    // paths. No answer is scripted for a dialog, and none may come up.
    ctrl('C');
    alt('m');
    EXPECT_EQ(messageTexts(), (QStringList{QStringLiteral("No files tagged for copying."),
                                           QStringLiteral("No files tagged for moving.")}));
    EXPECT_EQ(seam.messages()[1].caption, QStringLiteral("Move"));
    EXPECT_TRUE(seam.dialogs().empty());
}

TEST_F(CopyCommandsTest, AFifoIsRefusedWithoutBeingOpenedAndAFileMarkedSystemIsCopied)
{
    // Opening a FIFO for reading blocks until some writer opens it too. A copy that tried would
    // hang the test here, so the refusal has to come from the file's type alone.
    ASSERT_EQ(mkfifo(c("pipe").c_str(), 0644), 0);
    tree.write("c/marked.sys", "system");
    // The system bit of a regular file lives in the stored attribute.
    const bool marked = setxattr(c("marked.sys").c_str(), kAttributesXattrName, "36", 2, 0) == 0;
    tree.write("c/z.txt", "z");
    TdiskWindow& window = fileModeOn();
    tag(window, {"marked.sys", "pipe", "z.txt"});

    destination("d:\\save");
    // OK goes past the pipe, so z.txt after it must still be copied. Cancel would end the command,
    // as the message's two buttons allow.
    seam.answer(eMA_OK);
    ctrl('C');

    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(seam.messages()[0].text,
              QStringLiteral("Unable to copy a device, FIFO or socket: 'c:\\pipe'."));
    EXPECT_EQ(seam.messages()[0].icon, eMI_STOP);
    EXPECT_EQ(seam.messages()[0].buttons, eMB_OKCANCEL);
    EXPECT_EQ(namesOnDisk(d("save")), (std::set<std::string>{"marked.sys", "z.txt"}));
    // The scratch file system may not support user attributes, in which case setting one failed
    // above and there is nothing to compare. Otherwise getxattr() returns the length of the value,
    // 2 for "36", and the zeroed buffer ends the string behind it.
    if (marked) {
        char value[8] = {};
        EXPECT_EQ(getxattr(d("save/marked.sys").c_str(), kAttributesXattrName, value, sizeof value), 2);
        EXPECT_EQ(std::string(value), "36");
    }
}

TEST_F(CopyCommandsTest, TheProgressWindowShowsTheFileAndTheCountsAndCancelEndsBeforeTheNextFile)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        tree.write(std::string("c/") + name, "1234");
    TdiskWindow& window = fileModeOn();
    tag(window, {"a.txt", "b.txt", "c.txt"});

    // Each reading of the clock is a second later; once the window is up, what it shows is
    // taken and Cancel pressed.
    std::int64_t now = 0;
    QString caption;
    QStringList shown;
    // The command reads this clock while it runs, so the clock serves as a way into the running
    // command: each reading adds 1000, which soon brings the progress window up. The test on shown
    // being empty makes the capture and the stop request happen at the first sight of the window.
    const TprogressClock previous = setProgressClock([&] {
        now += 1000;
        Tprogress* running = Tprogress::current();
        if (running != nullptr && running->isShown() && shown.isEmpty()) {
            caption = running->window()->windowTitle();
            for (const QLabel* label : running->window()->findChildren<QLabel*>())
                shown << label->text();
            // The stop arrives while a.txt is the current file. It is finished and counted as
            // done; the command then ends before b.txt, which leaves exactly one file at the
            // destination.
            running->requestStop();
        }
        return now;
    });
    destination("d:\\save");
    ctrl('C');
    // The clock captures locals of this test by reference, so the former one must be back before
    // they go out of scope.
    setProgressClock(previous);

    EXPECT_EQ(caption, QStringLiteral("Copy Files"));
    EXPECT_TRUE(shown.contains(QStringLiteral("Copying 'c:\\a.txt'"))) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("0 of 3 files"))) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(namesOnDisk(d("save")), std::set<std::string>{"a.txt"}) << "stopped before b.txt";
    EXPECT_EQ(latestTarget(), "d:\\save");
    EXPECT_TRUE(seam.messages().empty());
}

// ---- duplicate paths

class DuplicatePathsTest : public CopyCommandsTest {
protected:
    // Two branches below the root, src with its subdirectory lib, and other. One file in src is
    // left untagged, so a test can tell a copy of the tagged files from a copy of the whole
    // branch.
    void SetUp() override
    {
        CopyCommandsTest::SetUp();
        tree.write("c/src/top.txt", "top");
        tree.write("c/src/skip.txt", "untagged");
        tree.write("c/src/lib/low.txt", "low");
        tree.write("c/other/far.txt", "far");
    }

    // Tags every file but skip.txt below the root, through the image.
    void tagBranch()
    {
        // The marks are set in the image directly, because the window lists the files of one
        // directory and the commands under test gather tagged files from a whole branch. Files in
        // the root are not covered; a test tags those through its window.
        for (const char* path : {"c:\\src", "c:\\src\\lib", "c:\\other"}) {
            TdirEntry* dir = imageDir('C', path);
            ASSERT_NE(dir, nullptr) << path;
            for (TfileListIter it(*dir->pFiles); it; ++it)
                it.current()->tagged = it.current()->diskName() != "skip.txt";
        }
    }
};

TEST_F(DuplicatePathsTest, FromTheRootFullPathsAreUsedWithoutAsking)
{
    tree.write("c/root.txt", "root");
    TdiskWindow& window = fileModeOn();
    tag(window, {"root.txt"});
    tagBranch();

    // The window stands on the root, so full and relative paths would be the same and the question
    // about them is left out. Each file lands under its path from the root: c:\src\lib\low.txt
    // becomes d:\copy\src\lib\low.txt.
    destination("d:\\copy");
    seam.answer(eMA_YES);  // create d:\copy
    alt('c');

    EXPECT_EQ(tree.read("d/copy/root.txt"), "root");
    EXPECT_EQ(tree.read("d/copy/src/top.txt"), "top");
    EXPECT_EQ(tree.read("d/copy/src/lib/low.txt"), "low");
    EXPECT_EQ(tree.read("d/copy/other/far.txt"), "far");
    EXPECT_FALSE(fs::exists(d("copy/src/skip.txt")));
    for (const TmessageRequest& message : seam.messages())
        EXPECT_NE(message.text, QStringLiteral("Do you wish to use the full source paths?"));
    EXPECT_EQ(latestTarget(), "d:\\copy");
}

TEST_F(DuplicatePathsTest, RelativePathsPutTheBranchDirectlyUnderTheDestination)
{
    // The command's scope is the branch of the line the window stands on. The file far.txt is
    // tagged as well, but lies in c:\other and must not be taken.
    TdiskWindow& window = fileModeOn("src");
    tagBranch();
    tag(window, {"top.txt"});

    destination("d:\\save");
    seam.answer(eMA_NO);  // paths relative to c:\src
    alt('c');

    ASSERT_FALSE(seam.messages().empty());
    EXPECT_EQ(seam.messages()[0].text, QStringLiteral("Do you wish to use the full source paths?"));
    EXPECT_EQ(seam.messages()[0].caption, QStringLiteral("Duplicate Paths and Copy Files"));
    EXPECT_EQ(tree.read("d/save/top.txt"), "top");
    EXPECT_EQ(tree.read("d/save/lib/low.txt"), "low");
    EXPECT_FALSE(fs::exists(d("save/other"))) << "not in the branch";
    EXPECT_EQ(tree.read("c/src/top.txt"), "top") << "copied, not moved";
}

TEST_F(DuplicatePathsTest, ATargetDirectoryThatIsAFileIsSkippedOnYesAndMovedFilesLeaveTheImage)
{
    // A plain file named lib occupies the place where the command needs a directory, so creating
    // d:\save\lib fails for a reason the test controls.
    tree.write("d/save/lib", "a file where a directory should go");
    logDrive('D');
    TdiskWindow& window = fileModeOn("src");
    tagBranch();
    tag(window, {"top.txt"});

    destination("d:\\save");
    seam.answer(eMA_NO);   // relative paths
    // Yes gives up the files of lib and goes on with the rest. So top.txt is moved, low.txt stays
    // where it was, and the image has to show this split on both drives.
    seam.answer(eMA_YES);  // go on without lib
    alt('m');

    ASSERT_EQ(seam.messages().size(), 2u);
    EXPECT_EQ(seam.messages()[1].text,
              QStringLiteral("Unable to create destination Directory 'd:\\save\\lib'.\n"
                             "Would you like to continue?"));
    EXPECT_EQ(seam.messages()[1].caption, QStringLiteral("Duplicate Paths and Move Files"));
    EXPECT_EQ(tree.read("d/save/top.txt"), "top");
    EXPECT_EQ(tree.read("c/src/lib/low.txt"), "low") << "its directory was skipped";
    EXPECT_EQ(namesOnDisk(c("src")), std::set<std::string>{"skip.txt"});
    EXPECT_EQ(filesOf(imageDir('C', "c:\\src")), std::set<std::string>{"skip.txt"});
    EXPECT_EQ(filesOf(imageDir('C', "c:\\src\\lib")), std::set<std::string>{"low.txt"});
    // The name lib in this set is the blocking file, which is still there as a file.
    EXPECT_EQ(filesOf(imageDir('D', "d:\\save")), (std::set<std::string>{"lib", "top.txt"}));
    EXPECT_EQ(fileNames(window), std::vector<std::string>{"skip.txt"});
}

// ---- failures underneath

// Each step of the copy failing once: the user is told the file, the target and the
// reason; the source and an existing target are as they were, no temporary file is left
// and the image matches the disk.
TEST_F(CopyCommandsTest, AFailingStepIsToldAndChangesNothing)
{
    // One row per step that can fail. The faults are consumed together in one command: the leading
    // ones push the copy onto a slower path, and the last one is the failure the user must be told
    // about. existingTarget decides whether an old file has to survive, move which command runs.
    struct Row {
        const char* what;
        std::vector<TcopyFault> faults;
        bool existingTarget;
        bool move;
    };
    // Cloning and the in-kernel copy taken away, to reach reads and writes.
    const TcopyFault noClone{TcopyStep::reflink, 1, EOPNOTSUPP};
    // Each fault names a step, which call of that step it hits (the first here) and the error that
    // call reports. Cloning and the in-kernel copy have to fail with errors that mean not possible
    // here, or the copy would end there and never fall back to reads and writes.
    const TcopyFault noKernelCopy{TcopyStep::copyRange, 1, EXDEV};
    // EXDEV is what rename() reports across file systems. It turns a move into a copy followed by
    // the removal of the source, which is how the last two rows reach the write and the flush.
    const TcopyFault otherFileSystem{TcopyStep::rename, 1, EXDEV};
    const Row rows[] = {
        {"making the temporary file", {{TcopyStep::openTemporary, 1, EACCES}}, false, false},
        {"cloning", {{TcopyStep::reflink, 1, EIO}}, true, false},
        {"the in-kernel copy", {noClone, {TcopyStep::copyRange, 1, ENOSPC}}, true, false},
        {"a read", {noClone, noKernelCopy, {TcopyStep::read, 1, EIO}}, false, false},
        {"a write", {noClone, noKernelCopy, {TcopyStep::write, 1, ENOSPC}}, true, false},
        {"the flush", {{TcopyStep::flush, 1, EIO}}, true, false},
        {"the permissions", {{TcopyStep::setPermissions, 1, EACCES}}, false, false},
        {"the times", {{TcopyStep::setTimes, 1, EACCES}}, true, false},
        {"the stored attribute", {{TcopyStep::setAttributes, 1, ENOSPC}}, false, false},
        {"the rename", {{TcopyStep::rename, 1, EIO}}, true, false},
        {"naming a new file", {{TcopyStep::rename, 1, ENOSPC}}, false, false},
        {"a move's rename", {{TcopyStep::rename, 1, EACCES}}, true, true},
        {"a move's copy", {otherFileSystem, noClone, noKernelCopy, {TcopyStep::write, 1, ENOSPC}}, false,
         true},
        {"a move's flush", {otherFileSystem, {TcopyStep::flush, 1, EIO}}, true, true},
    };
    // A small file is copied on the interface thread, a large one on a helper thread.
    const std::string smallBytes(200000, 'n');
    // Five MiB and three bytes: the size is no multiple of 1 MiB, so the copy ends on a short
    // block.
    const std::string largeBytes((5u << 20) + 3, 'L');
    tree.write("c/a.txt", smallBytes);
    tree.write("c/large.bin", largeBytes);
    bool storedAttribute = true;
    // setxattr() stands before the &&, so it is called for the second file even when the first
    // failed.
    for (const char* name : {"a.txt", "large.bin"})
        storedAttribute = setxattr(c(name).c_str(), kAttributesXattrName, "32", 2, 0) == 0 && storedAttribute;
    logDrive('D');
    TdiskWindow& window = fileModeOn();
    for (const Row& row : rows) {
        // Without the attribute on the source there may be nothing to store, so the fault could
        // stay unused and the command would succeed.
        if (row.faults.back().step == TcopyStep::setAttributes && !storedAttribute)
            continue;
        for (const std::string name : {"a.txt", "large.bin"}) {
            SCOPED_TRACE(std::string(row.what) + ", " + name);
            // Each round starts from an emptied d:\save, and the refresh below lets the image
            // follow. Without that, the comparison of image and disk at the end would see
            // leftovers of the round before.
            fs::remove_all(d("save"));
            fs::create_directories(d("save"));
            if (row.existingTarget)
                tree.write("d/save/" + name, "old");
            globals->diskManager.refreshPath("d:\\save", 0);
            seam.clear();
            tag(window, {name});

            setCopyFaults(row.faults);
            // Automatic overwrite is on, so an existing target raises no dialog and the failure is
            // the only thing asked about.
            destination("d:\\save", true);
            seam.answer(eMA_OK);
            row.move ? ctrl('M') : ctrl('C');
            // Cleared at once, so that neither the checks below nor the next round run with faults
            // left over from this one.
            setCopyFaults({});

            ASSERT_EQ(seam.messages().size(), 1u);
            const TmessageRequest& told = seam.messages()[0];
            const QString verb = QString::fromStdString((row.move ? "Unable to move 'c:\\" : "Unable to copy 'c:\\") +
                                                        name + "' to 'd:\\save\\" + name + "': ");
            EXPECT_TRUE(told.text.startsWith(verb)) << told.text.toStdString();
            // The prefix ends with a colon and a blank. More than two further characters must
            // follow, which checks that a reason is given without fixing the system's wording.
            EXPECT_GT(told.text.size(), verb.size() + 2) << "the system's reason";
            EXPECT_EQ(told.icon, eMI_STOP);
            EXPECT_EQ(told.buttons, eMB_OKCANCEL);
            // EXPECT_TRUE on the comparison keeps a mismatch from printing megabytes of content.
            EXPECT_TRUE(tree.read("c/" + name) == (name == "a.txt" ? smallBytes : largeBytes));
            // A temporary file left behind would show up in this set as an extra name, as hidden
            // files are counted too.
            EXPECT_EQ(namesOnDisk(d("save")),
                      row.existingTarget ? std::set<std::string>{name} : std::set<std::string>{});
            if (row.existingTarget) {
                EXPECT_EQ(tree.read("d/save/" + name), "old");
            }
            EXPECT_EQ(filesOf(imageDir('D', "d:\\save")), namesOnDisk(d("save")));
            EXPECT_EQ(fileNames(window), (std::vector<std::string>{"a.txt", "large.bin"}));
            EXPECT_TRUE(globals->targetHistory.empty());
        }
    }
}

TEST_F(CopyCommandsTest, AMoveWhoseSourceCannotBeRemovedKeepsBothAndSaysSo)
{
    tree.write("c/a.txt", "a");
    logDrive('D');
    TdiskWindow& window = fileModeOn();
    tag(window, {"a.txt"});

    // The rename fails as it would across file systems, so the file is copied; then removing the
    // source is denied. By that time the target is complete, so it is kept, and both the list and
    // the image of D: show a file.
    setCopyFaults({{TcopyStep::rename, 1, EXDEV}, {TcopyStep::unlink, 1, EACCES}});
    destination("d:\\save");
    seam.answer(eMA_OK);
    ctrl('M');

    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_TRUE(seam.messages()[0].text.startsWith(
        QStringLiteral("Moved a copy of 'c:\\a.txt' to 'd:\\save\\a.txt', but unable to remove 'c:\\a.txt': ")))
        << seam.messages()[0].text.toStdString();
    EXPECT_EQ(tree.read("c/a.txt"), "a");
    EXPECT_EQ(tree.read("d/save/a.txt"), "a");
    EXPECT_EQ(fileNames(window), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(filesOf(imageDir('D', "d:\\save")), std::set<std::string>{"a.txt"});
}

// ---- the single file's progress window

class OneFileProgressTest : public CopyCommandsTest {
protected:
    // Copies or moves big.bin to d:\save with "C" or "M"; the copy waits at its first
    // write until the progress window, once up, has been read.
    void run(bool move)
    {
        tree.write("c/big.bin", bytes);
        fileModeOn();
        std::promise<void> seen;
        std::shared_future<void> looked = seen.get_future().share();
        // A move gets EXDEV so that it has to copy; for a copy the error is 0, which lets the step
        // go through. The last entry also reports no error: it carries a function that holds the
        // first write until the window has been read. The limit of 30 seconds lets the test fail
        // instead of hanging when no window appears.
        setCopyFaults({{TcopyStep::rename, 1, move ? EXDEV : 0},
                       {TcopyStep::reflink, 1, EOPNOTSUPP},
                       {TcopyStep::copyRange, 1, EXDEV},
                       {TcopyStep::write, 1, 0, [looked] { looked.wait_for(std::chrono::seconds(30)); }}});
        std::int64_t now = 0;
        const TprogressClock previous = setProgressClock([&] {
            now += 1000;
            Tprogress* running = Tprogress::current();
            if (running != nullptr && running->isShown() && shown.isEmpty()) {
                caption = running->window()->windowTitle();
                for (const QLabel* label : running->window()->findChildren<QLabel*>())
                    shown << label->text();
                // Releases the waiting write. It must run once, since a second set_value() would
                // throw; the labels collected just above make shown non-empty, which closes this
                // branch afterwards.
                seen.set_value();
            }
            return now;
        });
        destination("d:\\save");
        type(move ? 'M' : 'C');
        setProgressClock(previous);
        setCopyFaults({});
        // Holding the copy must not change its result: after the release the whole 3 MiB have to
        // arrive.
        EXPECT_TRUE(tree.read("d/save/big.bin") == bytes);
    }

    const std::string bytes = std::string(3u << 20, 'b');
    QString caption;
    QStringList shown;
};

TEST_F(OneFileProgressTest, ACopyIsCopyFileAndCountsBytes)
{
    run(false);
    // A single file is counted in bytes, so the labels must hold the total size and must not speak
    // of files, as the window for several files does.
    const QString joined = shown.join(QLatin1Char('|'));
    EXPECT_EQ(caption, QStringLiteral("Copy File"));
    EXPECT_TRUE(shown.contains(QStringLiteral("Copying 'c:\\big.bin'"))) << joined.toStdString();
    EXPECT_FALSE(joined.contains(QStringLiteral("files"))) << joined.toStdString();
    EXPECT_TRUE(joined.contains(QStringLiteral(" of ") + byteSizeText(bytes.size()))) << joined.toStdString();
}

TEST_F(OneFileProgressTest, AMoveIsMoveFileAndCountsBytes)
{
    run(true);
    const QString joined = shown.join(QLatin1Char('|'));
    EXPECT_EQ(caption, QStringLiteral("Move File"));
    EXPECT_TRUE(shown.contains(QStringLiteral("Moving 'c:\\big.bin'"))) << joined.toStdString();
    EXPECT_FALSE(joined.contains(QStringLiteral("files"))) << joined.toStdString();
    EXPECT_TRUE(joined.contains(QStringLiteral(" of ") + byteSizeText(bytes.size()))) << joined.toStdString();
    EXPECT_FALSE(fs::exists(c("big.bin")));
}

// ---- a large file's copy paused

class PausedCopyTest : public CopyCommandsTest {
protected:
    // What the copy's own thread sees.
    struct Tobserved {
        std::atomic<bool> copying{false};  // the first block is being written
        std::atomic<bool> paused{false};   // by the test's account
        std::atomic<int> writesWhilePaused{0};
    };

    // Copies big.bin to d:\save with "C", by reads and writes of 1 MiB. Once the progress
    // window is up and the copy has begun, P pauses it; then the first block is let
    // through, and a few rounds of events later `whilePaused` runs with the window.
    void run(const std::function<void(Tprogress&)>& whilePaused)
    {
        tree.write("c/big.bin", bytes);
        fileModeOn();
        std::promise<void> release;
        const std::shared_future<void> released = release.get_future().share();
        // Copies the shared pointer, so the counters stay alive for the copy's thread as long as
        // the fault that uses them.
        const auto countIfPaused = [seen = observed] {
            if (seen->paused.load())
                ++seen->writesWhilePaused;
        };
        setCopyFaults({{TcopyStep::reflink, 1, EOPNOTSUPP},
                       {TcopyStep::copyRange, 1, EXDEV},
                       {TcopyStep::write, 1, 0,
                        [seen = observed, released] {
                            // Reported before the wait begins, so the timer can tell that the copy
                            // has really reached its first block. A pause pressed earlier might be
                            // over before anything was being written.
                            seen->copying.store(true);
                            released.wait_for(std::chrono::seconds(30));
                        }},
                       {TcopyStep::write, 2, 0, countIfPaused},
                       {TcopyStep::write, 3, 0, countIfPaused}});
        std::int64_t now = 0;
        const TprogressClock previous = setProgressClock([&] { return now += 1000; });
        int round = 0;
        QTimer tick;
        // type('C') does not return until the copy is over, so the test acts from this timer,
        // which fires in the event loop the command runs meanwhile. Ticks before the window is up
        // and the first write has begun are not counted as rounds.
        QObject::connect(&tick, &QTimer::timeout, [&] {
            Tprogress* running = Tprogress::current();
            if (running == nullptr || !running->isShown() || !observed->copying.load())
                return;
            ++round;
            if (round == 1) {
                test::sendKey(*running->window(), Qt::Key_P, Qt::ShiftModifier, QStringLiteral("P"));
                // Takes the window's own word for the pause. If P had not worked, the writes would
                // go uncounted, and the Paused label checked by the tests would be missing
                // instead.
                observed->paused.store(running->isPaused());
            } else if (round == 2) {
                // Lets the first block through while the copy is paused. Of the 3 MiB two blocks
                // are left, and writes 2 and 3 are the ones that count themselves. By round 6,
                // four ticks later, neither may have started.
                release.set_value();
            } else if (round == 6) {
                // Stopped before the callback, so that it runs once. The callback has to end the
                // pause or cancel, or the command would not return.
                tick.stop();
                for (const QLabel* label : running->window()->findChildren<QLabel*>()) {
                    // Hidden labels are passed over: a label may exist all the time and be shown
                    // during the pause alone.
                    if (label->isVisible())
                        shownWhilePaused << label->text();
                }
                whilePaused(*running);
            }
        });
        tick.start(1);
        destination("d:\\save");
        type('C');
        setProgressClock(previous);
        setCopyFaults({});
    }

    const std::string bytes = std::string(3u << 20, 'b');
    std::shared_ptr<Tobserved> observed = std::make_shared<Tobserved>();
    QStringList shownWhilePaused;
};

TEST_F(PausedCopyTest, TheCopyHoldsBetweenBlocksUntilResumed)
{
    run([this](Tprogress& running) {
        // The mark is taken back before P resumes the copy, so the writes that rightly follow are
        // not counted as writes during the pause.
        observed->paused.store(false);
        test::sendKey(*running.window(), Qt::Key_P, Qt::ShiftModifier, QStringLiteral("P"));
    });
    EXPECT_TRUE(shownWhilePaused.contains(QStringLiteral("Paused")))
        << shownWhilePaused.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(observed->writesWhilePaused.load(), 0);
    EXPECT_TRUE(tree.read("d/save/big.bin") == bytes);
    EXPECT_TRUE(seam.messages().empty());
}

TEST_F(PausedCopyTest, CancelWhilePausedStopsTheCopyLeavingNothingOfIt)
{
    run([](Tprogress& running) {
        // The button is found by its text, as the window offers no accessor used here. After the
        // click not even a partial big.bin may be left, and the user, who asked for this, gets no
        // message.
        for (QPushButton* button : running.window()->findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("Cancel"))
                button->click();
        }
    });
    EXPECT_TRUE(shownWhilePaused.contains(QStringLiteral("Paused")));
    EXPECT_EQ(observed->writesWhilePaused.load(), 0);
    EXPECT_EQ(namesOnDisk(d("save")), std::set<std::string>{});
    EXPECT_TRUE(seam.messages().empty());
}

// ---- what the image shows, and only that

// The tree was logged; then c:\src was moved away and a link to a directory outside the
// drive, holding files of the same names, took its place.
class SwappedSourceTest : public CopyCommandsTest {
protected:
    void SetUp() override
    {
        CopyCommandsTest::SetUp();
        for (const char* root : {"c/src", "outside"}) {
            // Each file holds the name of its own root, so reading outside/a.txt tells whether the
            // outside file is untouched or was replaced by the one from src.
            tree.write(std::string(root) + "/a.txt", root);
            tree.write(std::string(root) + "/b.txt", root);
        }
        logDrive('D');
    }
    TdiskWindow& swapped()
    {
        // The window and the image are made first, and the swap comes after. The image still takes
        // c:\src for a directory with a.txt and b.txt, and the link leads to files of just these
        // names, so looking at names alone would not reveal the change.
        TdiskWindow& window = fileModeOn("src");
        fs::rename(c("src"), c("moved"));
        fs::create_directory_symlink(tree.file("outside"), c("src"));
        return window;
    }
};

const QString kInconsistent = QStringLiteral(
    "File system is inconsistent with image.\nIt is highly recommended you relog the directory before continuing.");

TEST_F(SwappedSourceTest, NoCommandCopiesOrMovesTheFilesOutsideTheTree)
{
    struct Row {
        const char* what;
        std::function<void()> run;
        bool move;
        bool duplicate;
        int failures;  // "Unable to ..." messages, each answered OK
    };
    // C and M work on the current file and so fail once; the other four take both tagged files and
    // fail twice. The last two also ask about full paths first, which is what the duplicate flag
    // stands for.
    const Row rows[] = {
        {"C", [this] { type('C'); }, false, false, 1},
        {"M", [this] { type('M'); }, true, false, 1},
        {"Ctrl-C", [this] { ctrl('C'); }, false, false, 2},
        {"Ctrl-M", [this] { ctrl('M'); }, true, false, 2},
        {"Alt-c", [this] { alt('c'); }, false, true, 2},
        {"Alt-m", [this] { alt('m'); }, true, true, 2},
    };
    TdiskWindow& window = swapped();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        seam.clear();
        tag(window, {"a.txt", "b.txt"});
        // Makes a.txt the current file for the single-file commands, whatever an earlier row left
        // selected.
        window.files()->select(0);
        destination("d:\\save");
        if (row.duplicate)
            seam.answer(eMA_NO);  // paths relative to c:\src
        for (int failure = 0; failure < row.failures; ++failure)
            seam.answer(eMA_OK);
        row.run();

        const QStringList texts = messageTexts();
        const QString verb = row.move ? QStringLiteral("Unable to move 'c:\\src\\a.txt' to 'd:\\save\\a.txt': ")
                                      : QStringLiteral("Unable to copy 'c:\\src\\a.txt' to 'd:\\save\\a.txt': ");
        // Exactly one warning about the image, also in the rows where two files failed: it is
        // given per command and not per file.
        ASSERT_EQ(texts.count(kInconsistent), 1) << texts.join('|').toStdString();
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return t.startsWith(verb); }))
            << texts.join('|').toStdString();
        EXPECT_EQ(namesOnDisk(d("save")), std::set<std::string>{});
        // For the moves this shows that no source was removed through the link, and for all rows
        // that nothing was written there.
        EXPECT_EQ(tree.read("outside/a.txt"), "outside");
        EXPECT_EQ(tree.read("outside/b.txt"), "outside");
        EXPECT_EQ(fileNames(window), (std::vector<std::string>{"a.txt", "b.txt"}));
    }
}

TEST_F(CopyCommandsTest, ADestinationSwappedForALinkAfterItWasChosenGetsNothing)
{
    tree.write("c/a.txt", "a");
    fs::create_directories(tree.file("elsewhere"));
    logDrive('D');
    TdiskWindow& window = fileModeOn();
    tag(window, {"a.txt"});
    // Chosen and checked; then the directory gives way to a link.
    seam.onDialog([this](QDialog& dialog) {
        dynamic_cast<TsetDestDialog&>(dialog).destinationBox()->setText(QStringLiteral("d:\\save"));
        // The swap happens after OK was accepted and before the command starts copying. A check
        // made when the destination was typed is therefore out of date, and the copy has to notice
        // the link itself.
        const int result = TscriptedSeam::pressOk(dialog);
        fs::rename(d("save"), d("saved"));
        fs::create_directory_symlink(tree.file("elsewhere"), d("save"));
        return result;
    });
    seam.answer(eMA_OK);
    ctrl('C');

    ASSERT_EQ(seam.messages().size(), 2u) << messageTexts().join('|').toStdString();
    EXPECT_TRUE(seam.messages()[0].text.startsWith(QStringLiteral("Unable to copy 'c:\\a.txt' to 'd:\\save\\a.txt': ")));
    EXPECT_EQ(seam.messages()[1].text, kInconsistent);
    // Both places are looked at: the link's target, where a copy following the link would land,
    // and the renamed directory that had been chosen.
    EXPECT_TRUE(fs::is_empty(tree.file("elsewhere")));
    EXPECT_TRUE(fs::is_empty(d("saved")));
}

// ---- a move whose source changes

TEST_F(CopyCommandsTest, AMovedFileThatChangesMeanwhileStaysAndTheUserIsTold)
{
    const std::string original(3u << 20, 'o');
    tree.write("c/data", original);
    // Setting the time two days back makes the later write change it for certain, however coarse
    // the file system's clock is.
    fs::last_write_time(c("data"), fs::file_time_type::clock::now() - std::chrono::hours(48));
    logDrive('D');
    TdiskWindow& window = fileModeOn();
    tag(window, {"data"});
    // Another program writes into the file while the move copies it to another file system.
    const std::string path = c("data");
    // The function runs at the second read, when the first block has already been taken. Mode r+
    // overwrites the first four bytes without changing the size, so the copy holds the old
    // beginning and the size gives nothing away.
    setCopyFaults({{TcopyStep::rename, 1, EXDEV},
                   {TcopyStep::reflink, 1, EOPNOTSUPP},
                   {TcopyStep::copyRange, 1, EXDEV},
                   {TcopyStep::read, 2, 0, [path] {
                        std::FILE* file = std::fopen(path.c_str(), "r+");
                        ASSERT_NE(file, nullptr);
                        std::fputs("NEW!", file);
                        std::fclose(file);
                    }}});
    destination("d:\\save");
    seam.answer(eMA_OK);
    ctrl('M');
    setCopyFaults({});

    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(seam.messages()[0].text,
              QStringLiteral("Unable to move 'c:\\data' to 'd:\\save\\data': the file changed while it was moved."));
    EXPECT_EQ(seam.messages()[0].caption, QStringLiteral("TdiskWindow::moveFile"));
    EXPECT_EQ(seam.messages()[0].buttons, eMB_OKCANCEL);
    // The other program's bytes are what the source must still hold. Had the move finished, they
    // would be lost, since the copy was read before they came.
    EXPECT_EQ(tree.read("c/data").substr(0, 4), "NEW!");
    EXPECT_EQ(namesOnDisk(d("save")), std::set<std::string>{}) << "the copy was dropped";
    EXPECT_EQ(fileNames(window), std::vector<std::string>{"data"});
    EXPECT_TRUE(globals->targetHistory.empty());
}

TEST_F(CopyCommandsTest, AMovedFileGoneOnceItWasCopiedIsMoved)
{
    tree.write("c/data", "moved bytes");
    tree.write("c/other", "stays");
    logDrive('D');
    TdiskWindow& window = fileModeOn();
    tag(window, {"data"});
    const std::string path = c("data");
    // The file vanishes just before the move would remove it. The error is 0, so the real removal
    // runs and finds nothing. As the copy is complete and the source is gone, this is the state a
    // move aims for and no message is due.
    setCopyFaults({{TcopyStep::rename, 1, EXDEV}, {TcopyStep::unlink, 1, 0, [path] { fs::remove(path); }}});
    destination("d:\\save");
    ctrl('M');
    setCopyFaults({});

    EXPECT_TRUE(seam.messages().empty()) << messageTexts().join('|').toStdString();
    EXPECT_EQ(tree.read("d/save/data"), "moved bytes");
    // The list drops data just as after an ordinary move and keeps other, so the window stays in
    // file mode.
    EXPECT_EQ(fileNames(window), std::vector<std::string>{"other"});
    EXPECT_EQ(filesOf(imageDir('D', "d:\\save")), std::set<std::string>{"data"});
}

// ---- the scope is taken before the first question

// Making the destination adds it to the image; the window rebuilds while the dialog is up,
// as it does on its next paint, and its current line goes back to the root.
class CreatedDestinationTest : public CopyCommandsTest {
protected:
    void SetUp() override
    {
        CopyCommandsTest::SetUp();
        tree.write("c/a/1.txt", "1");
        tree.write("c/b/2.txt", "2");
        tree.write("c/b/low/3.txt", "3");
        tree.write("c/c/4.txt", "4");
    }
    // The destination typed, and Yes to creating it.
    void createdAndRebuilt(const std::string& typed, TdiskWindow& window)
    {
        // The window is captured by reference, which holds because the test keeps it open while
        // the command runs. The rebuild comes after OK, when the new directory is already in the
        // image, and before the command gets the dialog's result.
        seam.onDialog([typed, &window](QDialog& dialog) {
            dynamic_cast<TsetDestDialog&>(dialog).destinationBox()->setText(QString::fromStdString(typed));
            const int result = TscriptedSeam::pressOk(dialog);
            window.resyncIfChanged();
            return result;
        });
        // Answers the question whether to create the directory, asked while OK is being pressed
        // inside the handler above.
        seam.answer(eMA_YES);
    }
};

TEST_F(CreatedDestinationTest, DuplicatePathsStaysInTheBranchOfTheLineItStartedOn)
{
    TdiskWindow& window = fileModeOn("b");
    // Files are tagged in every branch. Had the command looked for its branch after the rebuild,
    // it would start from the root and move 1.txt and 4.txt too; the checks on a, c and new would
    // show it.
    for (const char* path : {"c:", "c:\\a", "c:\\b", "c:\\b\\low", "c:\\c"}) {
        for (TfileListIter it(*imageDir('C', path)->pFiles); it; ++it)
            it.current()->tagged = true;
    }
    createdAndRebuilt("c:\\new", window);
    seam.answer(eMA_NO);  // paths relative to c:\b
    alt('m');

    // Relative to c:\b the subdirectory low is kept, so c:\b\low\3.txt becomes c:\new\low\3.txt.
    EXPECT_EQ(tree.read("c/new/2.txt"), "2");
    EXPECT_EQ(tree.read("c/new/low/3.txt"), "3");
    EXPECT_EQ(namesOnDisk(c("a")), std::set<std::string>{"1.txt"});
    EXPECT_EQ(namesOnDisk(c("c")), std::set<std::string>{"4.txt"});
    EXPECT_FALSE(fs::exists(c("new/1.txt")) || fs::exists(c("new/4.txt")));
}

TEST_F(CreatedDestinationTest, ATaggedCopyTakesTheFilesTaggedBeforeItAsked)
{
    TdiskWindow& window = fileModeOn("b");
    // The list is rebuilt before the copying starts, so the command must hold on to the files it
    // found tagged when the key was pressed. The result is 2.txt and nothing else from the tree.
    tag(window, {"2.txt"});
    createdAndRebuilt("c:\\new", window);
    ctrl('C');

    EXPECT_EQ(tree.read("c/new/2.txt"), "2");
    EXPECT_EQ(namesOnDisk(c("new")), std::set<std::string>{"2.txt"});
}

// ---- a disk that does not answer

TEST_F(CopyCommandsTest, ACopyGivenUpStopsThereAndWritesNothingOfThatFile)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        tree.write(std::string("c/") + name, name);
    TdiskWindow& window = fileModeOn();
    tag(window, {"a.txt", "b.txt", "c.txt"});
    destination("d:\\save");
    {
        // The third step is held. The first two go through, so a.txt arrives; b.txt is the one
        // that gets no answer.
        TstalledDisk stalled(3);  // the destination looked at, a.txt copied, then b.txt
        ctrl('C');
        ASSERT_TRUE(stalled.wasHeld());
        ASSERT_EQ(seam.messages().size(), 1u);
        EXPECT_EQ(seam.messages()[0].text,
                  QStringLiteral("Unable to copy 'c:\\b.txt' to 'd:\\save\\b.txt': the disk did not answer."));
        // Just OK, unlike the other failures: there is no going on to the next file. The step
        // count staying at 3 confirms that c.txt was not tried.
        EXPECT_EQ(seam.messages()[0].buttons, eMB_OK);
        EXPECT_EQ(stalled.steps(), 3) << "no file after it";
    }
    // The step that came back late was told to stop: nothing of it is there.
    EXPECT_EQ(namesOnDisk(d("save")), std::set<std::string>{"a.txt"});
    EXPECT_EQ(latestTarget(), "d:\\save");
    // The sources keep their tags, a.txt included, although it was copied.
    EXPECT_EQ(tagsShown(window), (std::vector<std::string>{"*a.txt", "*b.txt", "*c.txt"}));
}

TEST_F(DuplicatePathsTest, MakingATargetDirectoryGivenUpStopsTheCommand)
{
    TdiskWindow& window = fileModeOn("src");
    tagBranch();
    tag(window, {"top.txt"});
    destination("d:\\save");
    seam.answer(eMA_NO);  // relative paths
    {
        // The destination looked at, c:\src\top.txt moved, then d:\save\lib to be made.
        TstalledDisk stalled(3);
        alt('m');
        ASSERT_TRUE(stalled.wasHeld());
        // No question whether to continue, unlike the case where a file blocks the directory: a
        // disk that does not answer ends the command.
        EXPECT_EQ(messageTexts().back(), QStringLiteral("Unable to create destination Directory 'd:\\save\\lib'."));
    }
    // What was done before the stall stands: top.txt is moved and has left the list. The file
    // low.txt was waiting for its directory and stays at its source.
    EXPECT_EQ(tree.read("d/save/top.txt"), "top");
    EXPECT_EQ(tree.read("c/src/lib/low.txt"), "low");
    EXPECT_EQ(fileNames(window), std::vector<std::string>{"skip.txt"});
}

}  // namespace
}  // namespace corvane::testing
