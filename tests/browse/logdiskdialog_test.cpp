/*
 * Checks how a disk is picked by drive letter and logged through the select dialog, and what
 * becomes of that disk when its drive is missing, silent or given up on. The fixture builds a
 * drive map over a scratch tree, so results depend on known directories rather than on the host's
 * drives. Tests pick a method, fill the edit and press OK, then compare the chosen pointer, the
 * disk manager's contents and the extent of the tree in memory. Prompts and modal runs go through
 * the scripted seam, whose answers and handlers must be queued before the call that needs them.
 * The later fixture shows the dialog with focus so that real key and mouse events reach it.
 */
#include "browse/diskready.h"
#include "browse/logdiskdialog.h"

#include "model/dirent.h"
#include "model/disk.h"
#include "model/diskmanager.h"
#include "model/filelist.h"
#include "platform/drives.h"
#include "platform/settingsfolder.h"
#include "ui/globals.h"
#include "ui/keylayer.h"

#include "support/keysender.h"
#include "support/scratchdir.h"
#include "support/scriptedseam.h"
#include "support/stallingdisk.h"
#include "ui/diskwait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <memory>

namespace corvane {
namespace {

using testing::ScratchDir;
namespace fs = std::filesystem;

int drive(char letter) { return driveIndexOfLetter(letter); }

// Drives C: and D: on a scratch tree, X: mapped to a directory that does not exist, no
// H:; and the settings object in the same tree.
class LogDiskDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the settings object gets its folder in the scratch tree, so that TearDown
        // can put the earlier one back for later tests.
        previousFolder = settingsFolder();
        dir.write("c/top.txt", "t");
        dir.write("c/sub/inner/deep.txt", "d");
        dir.write("d/file.txt", "f");
        TdriveSources sources;
        // The mount list is empty, and the next two paths are not created in the scratch tree,
        // which leaves drives.ini as the source of the letters the tests expect.
        sources.mountInfo = dir.write("mountinfo", "");
        sources.sysBlock = dir.file("sys");
        sources.byLabel = dir.file("labels");
        // An empty value and a dead path differ: H= leaves the letter out of the possible disks,
        // while X= keeps it there although its directory does not exist.
        sources.iniFile = dir.write("drives.ini", "[Drives]\nC=" + dir.file("c") + "\nD=" +
                                                      dir.file("d") + "\nH=\nX=" +
                                                      dir.file("gone") + "\n");
        installDriveMap(TdriveMap::build(sources));
        globals = std::make_unique<Tglobals>(dir.file("settings"));
        // Turned off so that a typed letter waits for OK. Tests of the quick behaviour switch it
        // on themselves.
        globals->quickDialogs = 0;
    }
    void TearDown() override
    {
        // The settings object owns the disk manager and goes first, while the scratch tree still
        // exists; the folder is restored after it.
        globals.reset();
        setSettingsFolder(previousFolder);
    }

    TdiskManager& manager() { return globals->diskManager; }
    // Looks the disk up in the manager on each call, so null means that the manager holds no disk
    // for that letter. Tests use this to see whether a disk was released.
    Tdisk* logged(char letter)
    {
        const int position = manager().findByIndex(drive(letter));
        return position < 0 ? nullptr : manager()[position];
    }

    // Declared first and therefore destroyed last, after the members that may still refer to paths
    // in it.
    ScratchDir dir;
    std::string previousFolder;
    std::unique_ptr<Tglobals> globals;
    TscriptedSeam seam;
};

// How much of drive C: is in memory, as "root files / sub's directories / inner's files".
std::string extentOf(const Tdisk& disk)
{
    const TdirEntry* root = disk.pDir;
    if (root == nullptr)
        return "no tree";
    // Exactly one directory is required, as drive C: has only sub under its root. A second one
    // would give "no sub" and not a partial extent.
    const TdirEntry* sub = root->pDirsSorted != nullptr && root->pDirsSorted->count() == 1
                               ? (*root->pDirsSorted)[0]
                               : nullptr;
    if (sub == nullptr)
        return "no sub";
    const TdirEntry* inner = sub->pDirsSorted != nullptr && sub->pDirsSorted->count() == 1
                                 ? (*sub->pDirsSorted)[0]
                                 : nullptr;
    // Null pFiles means that the files were not read, which is distinct from a list that was read
    // and is empty. Root Only on C: gives "files - -": top.txt's list is there, sub is known, but
    // nothing below it.
    std::string extent = root->pFiles != nullptr ? "files" : "-";
    extent += inner != nullptr ? " inner" : " -";
    extent += inner != nullptr && inner->pFiles != nullptr ? " files" : " -";
    return extent;
}

TEST_F(LogDiskDialogTest, OpensWithItsControlsTheStripsAndRootTree)
{
    // Added as D then C, yet the strip must read " C D ", so the order comes from the letters and
    // not from the order of adding.
    manager().add(new Tdisk(drive('D')));
    manager().add(new Tdisk(drive('C')));
    Tdisk* chosen = nullptr;
    TlogDiskDialog dialog(nullptr, &chosen);
    dialog.setup();

    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select Disk To Log"));
    EXPECT_EQ(dialog.loggedDisksStrip()->text(), QStringLiteral(" C D "));
    EXPECT_EQ(dialog.possibleDisksStrip()->text(), QStringLiteral(" C D X "));
    EXPECT_EQ(dialog.loggedDisksStrip()->alignment(), Qt::AlignCenter);
    EXPECT_TRUE(dialog.methodButton(TlogDiskDialog::eID_ROOT_TREE)->isChecked());
    EXPECT_TRUE(dialog.diskEdit()->text().isEmpty());

    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    for (const QGroupBox* group : dialog.findChildren<QGroupBox*>())
        texts << group->title();
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        texts << button->text();
    for (const char* expected : {"Select Disk:", "Logged Disks", "Possible Disks", "Log Method",
                                 "&Root Tree", "Root &Only", "&Tree Only", "&Full Disk", "&As Is",
                                 "OK", "Cancel"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(expected))) << expected;

    TlogDiskDialog empty(nullptr, &chosen);
    // Released after the dialog is constructed but before its setup(), so the strip has to reflect
    // the manager as it stands at setup. With no disks a single space remains.
    globals->diskManager.release(logged('C'));
    globals->diskManager.release(logged('D'));
    empty.setup();
    EXPECT_EQ(empty.loggedDisksStrip()->text(), QStringLiteral(" "));
}

TEST_F(LogDiskDialogTest, EachMethodLogsTheDiskAfresh)
{
    struct Case {
        int method;
        const char* typed;
        const char* extent;
    };
    // The order matters because all cases share one manager. Tree Only follows Root Only, so its
    // "- inner -" also proves that the root files read by the earlier case are gone. The lower and
    // upper case letters must lead to the same result.
    const Case cases[] = {
        {TlogDiskDialog::eID_ROOT_TREE, "c", "- - -"},
        {TlogDiskDialog::eID_ROOT_ONLY, "c", "files - -"},
        {TlogDiskDialog::eID_ROOT_ONLY, "C", "files - -"},
        {TlogDiskDialog::eID_TREE_ONLY, "c", "- inner -"},
        {TlogDiskDialog::eID_FULL_DISK, "c", "files inner files"},
    };
    for (const Case& c : cases) {
        Tdisk* chosen = nullptr;
        TlogDiskDialog dialog(nullptr, &chosen);
        dialog.setup();
        dialog.methodButton(c.method)->click();
        dialog.diskEdit()->setText(QString::fromLatin1(c.typed));
        ASSERT_TRUE(dialog.pressOk()) << c.method;
        ASSERT_EQ(chosen, logged('C'));
        EXPECT_EQ(extentOf(*chosen), c.extent) << c.method << " " << c.typed;
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    // Five loggings of C: leave one disk, so logging again reuses or replaces the entry and adds
    // no duplicate.
    EXPECT_EQ(manager().count(), 1);
}

TEST_F(LogDiskDialogTest, RootOnlyThenCThroughTheSeamLogsWithFlags2)
{
    Tdisk* chosen = nullptr;
    TlogDiskDialog dialog(nullptr, &chosen);
    // Runs while the dialog is executing, and its return value becomes the outcome. The test does
    // not call setup() itself, so the controls used here must have been made by the time the
    // handler runs.
    seam.onDialog([](QDialog& d) {
        auto& log = dynamic_cast<TlogDiskDialog&>(d);
        log.methodButton(TlogDiskDialog::eID_ROOT_ONLY)->click();
        log.diskEdit()->setText(QStringLiteral("c"));
        return TscriptedSeam::pressOk(d);
    });
    EXPECT_EQ(execDialog(dialog), QDialog::Accepted);
    ASSERT_EQ(seam.dialogs().size(), 1u);
    EXPECT_EQ(seam.dialogs()[0].className, QStringLiteral("corvane::TlogDiskDialog"));
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->driveIndex, drive('C'));
    EXPECT_EQ(extentOf(*chosen), "files - -");
    EXPECT_GT(chosen->changeStamp, 0u);
    EXPECT_TRUE(seam.messages().empty());
}

TEST_F(LogDiskDialogTest, ALoggedDiskWithAsIsKeepsItsTree)
{
    auto* c = new Tdisk(drive('C'));
    manager().add(c);
    ASSERT_EQ(c->log(0x1), 1);
    const TdirEntry* tree = c->pDir;
    const auto stamp = c->changeStamp;
    // Made after logging as a tell-tale: a fresh read would find sub and later, two directories,
    // where the kept image has one.
    fs::create_directories(dir.file("c/later"));

    Tdisk* chosen = nullptr;
    TlogDiskDialog dialog(nullptr, &chosen);
    dialog.setup();
    dialog.methodButton(TlogDiskDialog::eID_AS_IS)->click();
    dialog.diskEdit()->setText(QStringLiteral("c"));
    ASSERT_TRUE(dialog.pressOk());
    EXPECT_EQ(chosen, c);
    EXPECT_EQ(c->pDir, tree);
    EXPECT_EQ(c->pDir->pDirsSorted->count(), 1) << "nothing was read again";
    EXPECT_EQ(c->changeStamp, stamp);
}

TEST_F(LogDiskDialogTest, AsIsOnADiskWithoutATreeReadsItsRootAsRootTree)
{
    // No disk is in the manager yet, so there is no tree to keep. As Is must then read something,
    // and the extent matches that of Root Tree.
    Tdisk* chosen = nullptr;
    TlogDiskDialog dialog(nullptr, &chosen);
    dialog.setup();
    dialog.methodButton(TlogDiskDialog::eID_AS_IS)->click();
    dialog.diskEdit()->setText(QStringLiteral("c"));
    ASSERT_TRUE(dialog.pressOk());
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(extentOf(*chosen), "- - -");
}

TEST_F(LogDiskDialogTest, AnEmptyEditKeepsTheDialogOpen)
{
    Tdisk* chosen = nullptr;
    TlogDiskDialog dialog(nullptr, &chosen);
    dialog.setup();
    EXPECT_FALSE(dialog.pressOk());
    EXPECT_EQ(chosen, nullptr);
    EXPECT_EQ(manager().count(), 0);
}

TEST_F(LogDiskDialogTest, CancelCreatesNothing)
{
    Tdisk* chosen = nullptr;
    TlogDiskDialog dialog(nullptr, &chosen);
    seam.onDialog([](QDialog& d) {
        // Typing a valid letter must not create the disk by itself; with QuickDialogs off that
        // waits for OK.
        dynamic_cast<TlogDiskDialog&>(d).diskEdit()->setText(QStringLiteral("d"));
        return TscriptedSeam::pressCancel(d);
    });
    EXPECT_EQ(execDialog(dialog), QDialog::Rejected);
    EXPECT_EQ(chosen, nullptr);
    EXPECT_EQ(manager().count(), 0);
}

TEST_F(LogDiskDialogTest, DecliningTheNotReadyPromptReleasesTheDiskAndKeepsTheDialogOpen)
{
    Tdisk* chosen = nullptr;
    TlogDiskDialog dialog(nullptr, &chosen);
    dialog.setup();
    dialog.diskEdit()->setText(QStringLiteral("x"));
    // Yes repeats the check, which fails again as the directory is still missing; No ends it. Two
    // answers therefore mean two prompts.
    seam.answer(eMA_YES);
    seam.answer(eMA_NO);
    EXPECT_FALSE(dialog.pressOk());

    ASSERT_EQ(seam.messages().size(), 2u) << "Yes asks again";
    for (const TmessageRequest& request : seam.messages()) {
        EXPECT_EQ(request.text, QStringLiteral("There is no disk in drive X:.\nDo you wish to try again?"));
        EXPECT_EQ(request.caption, QStringLiteral("No disk present."));
        EXPECT_EQ(request.icon, eMI_QUESTION);
        EXPECT_EQ(request.buttons, eMB_YESNO);
        EXPECT_EQ(request.owner, &dialog);
    }
    EXPECT_EQ(chosen, nullptr);
    EXPECT_EQ(logged('X'), nullptr);
    // The refused letter stays selected, so the next key typed replaces it.
    EXPECT_EQ(dialog.diskEdit()->selectedText(), QStringLiteral("x"));
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    // A new dialog confirms that the released disk is not offered as logged either.
    TlogDiskDialog again(nullptr, &chosen);
    again.setup();
    EXPECT_EQ(again.loggedDisksStrip()->text(), QStringLiteral(" "));
}

TEST_F(LogDiskDialogTest, TheNotReadyPromptPassesOnceTheDiskIsThere)
{
    auto* x = new Tdisk(drive('X'));
    manager().add(x);
    // Created after the drive map was built, so readiness must be judged from the directory as it
    // is now. No answer is queued because no prompt is expected.
    fs::create_directories(dir.file("gone"));
    EXPECT_TRUE(promptUntilReady(nullptr, manager(), x));
    EXPECT_TRUE(seam.messages().empty());
    EXPECT_EQ(logged('X'), x);
}

TEST_F(LogDiskDialogTest, ADriveThatDoesNotAnswerAsksWhetherToTryAgainAndLogsOnceItAnswers)
{
    testing::StallingDisk stalls;
    // Refers to stalls and so must be declared after it, to be destroyed first.
    const testing::GivingUpOnStall user(stalls);
    stalls.stall(dir.file("d"));
    Tdisk* chosen = nullptr;
    TlogDiskDialog dialog(nullptr, &chosen);
    dialog.setup();
    dialog.methodButton(TlogDiskDialog::eID_ROOT_ONLY)->click();
    dialog.diskEdit()->setText(QStringLiteral("d"));
    seam.answer(eMA_YES);
    seam.answer(eMA_NO);
    EXPECT_FALSE(dialog.pressOk());

    ASSERT_EQ(seam.messages().size(), 2u) << "Yes asks again";
    for (const TmessageRequest& request : seam.messages()) {
        EXPECT_EQ(request.text, QStringLiteral("Drive D: does not answer.\nDo you wish to try again?"));
        EXPECT_EQ(request.caption, QStringLiteral("Drive not answering."));
        EXPECT_EQ(request.icon, eMI_QUESTION);
        EXPECT_EQ(request.buttons, eMB_YESNO);
        EXPECT_EQ(request.owner, &dialog);
    }
    EXPECT_EQ(chosen, nullptr);
    EXPECT_EQ(logged('D'), nullptr) << "a disk made for the switch alone goes";
    EXPECT_EQ(dialog.diskEdit()->selectedText(), QStringLiteral("d"));

    // Once the drive answers it logs as any drive does.
    stalls.answer();
    // Drops the two earlier prompts, so that the empty check below speaks for the second attempt
    // alone. The edit and the method keep their values, and OK is simply pressed again.
    seam.clear();
    ASSERT_TRUE(dialog.pressOk());
    ASSERT_EQ(chosen, logged('D'));
    ASSERT_NE(chosen->pDir, nullptr);
    ASSERT_NE(chosen->pDir->pFiles, nullptr);
    EXPECT_EQ(chosen->pDir->pFiles->count(), 1);
    EXPECT_TRUE(seam.messages().empty());
    // Covers both attempts: the reads of the drive must not run on the test's own thread, where a
    // stall would block it.
    EXPECT_EQ(stalls.callsOnTestThread(), 0);
}

TEST_F(LogDiskDialogTest, ALoggedDriveThatStopsAnsweringKeepsItsImageWhenTheSwitchIsGivenUp)
{
    auto* d = new Tdisk(drive('D'));
    manager().add(d);
    // Logged before the stall begins, so the disk has an image to lose. That is the difference
    // from a disk without a tree, which leaves the manager when the user gives up.
    ASSERT_EQ(d->log(0x2), 1);
    const TdirEntry* root = d->pDir;
    testing::StallingDisk stalls;
    const testing::GivingUpOnStall user(stalls);
    stalls.stall(dir.file("d"));
    seam.answer(eMA_NO);
    EXPECT_FALSE(promptUntilReady(nullptr, manager(), d));
    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(logged('D'), d);
    EXPECT_EQ(d->pDir, root);
    EXPECT_EQ(d->pDir->pFiles->count(), 1);
}

// With the program's own waiter nobody needs to press anything: the drive's bound ends the
// wait, and the events went on meanwhile.
TEST_F(LogDiskDialogTest, TheWaitForADriveThatDoesNotAnswerEndsByItself)
{
    testing::StallingDisk stalls;
    const TeventLoopDiskWaiter waiter;
    stalls.stall(dir.file("d"));
    auto* d = new Tdisk(drive('D'));
    manager().add(d);
    // Counts timer events, which arrive only if an event loop runs during the wait. A blocking
    // wait would leave it at 0.
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(50);
    seam.answer(eMA_NO);
    EXPECT_FALSE(promptUntilReady(nullptr, manager(), d));
    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(seam.messages()[0].caption, QStringLiteral("Drive not answering."));
    EXPECT_GT(ticks, 0) << "the events stopped while the drive was awaited";
    // Asked of the manager and not through d, since the disk had no tree and is expected to be
    // gone by now.
    EXPECT_EQ(logged('D'), nullptr);
}

TEST_F(LogDiskDialogTest, QuickDialogsConfirmOnOneTypedLetter)
{
    globals->quickDialogs = 1;
    Tdisk* chosen = nullptr;
    TlogDiskDialog dialog(nullptr, &chosen);
    seam.onDialog([](QDialog& d) {
        auto& log = dynamic_cast<TlogDiskDialog&>(d);
        // The method has to be picked first: with QuickDialogs on, setting the letter accepts the
        // dialog at once, and a later choice would come too late.
        log.methodButton(TlogDiskDialog::eID_FULL_DISK)->click();
        log.diskEdit()->setText(QStringLiteral("C"));
        return log.result();
    });
    EXPECT_EQ(execDialog(dialog), QDialog::Accepted);
    ASSERT_EQ(chosen, logged('C'));
    EXPECT_EQ(extentOf(*chosen), "files inner files");
}

// Adds a visible, focused dialog and the key layer to the base fixture, for behaviour that setting
// the text directly would not exercise.
class ShownLogDiskDialogTest : public LogDiskDialogTest {
protected:
    void SetUp() override
    {
        // Must come first, as the dialog needs the drive map and the settings object.
        LogDiskDialogTest::SetUp();
        ASSERT_TRUE(installKeyLayer());
        dialog = std::make_unique<TlogDiskDialog>(nullptr, &chosen);
        dialog->setup();
        ASSERT_TRUE(test::showWithFocus(*dialog, dialog->diskEdit()));
    }
    void TearDown() override
    {
        // Destroyed before the base TearDown removes the settings object and the disks that the
        // dialog works with.
        dialog.reset();
        LogDiskDialogTest::TearDown();
    }

    // The dialog holds this variable's address, so it is declared ahead of the dialog and outlives
    // it.
    Tdisk* chosen = nullptr;
    std::unique_ptr<TlogDiskDialog> dialog;
};

TEST_F(ShownLogDiskDialogTest, TypingALetterThatIsNoPossibleDiskIsRefused)
{
    // Q is not among C, D and X, so the key must leave the edit empty and bring one message. The D
    // that follows is accepted and the message count stays at 1.
    test::sendKey(*dialog, Qt::Key_Q, {}, "q");
    EXPECT_TRUE(dialog->diskEdit()->text().isEmpty());
    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(seam.messages()[0].text, QStringLiteral("Invalid character in input"));

    test::sendKey(*dialog, Qt::Key_D, Qt::ShiftModifier, "D");
    EXPECT_EQ(dialog->diskEdit()->text(), QStringLiteral("D"));
    EXPECT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(manager().count(), 0) << "without QuickDialogs the letter waits for OK";
}

TEST_F(ShownLogDiskDialogTest, ClickingAMethodGivesTheFocusBackToTheEdit)
{
    // On the round indicator at the left: a radio button takes clicks on its indicator and text.
    QRadioButton* button = dialog->methodButton(TlogDiskDialog::eID_TREE_ONLY);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    QApplication::processEvents();
    EXPECT_TRUE(dialog->methodButton(TlogDiskDialog::eID_TREE_ONLY)->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), dialog->diskEdit());
}

TEST_F(ShownLogDiskDialogTest, WithQuickDialogsTheTypedLetterLogsAtOnce)
{
    // Set after the dialog was built and shown, so the option must be read when the letter arrives
    // and not at setup. No method is clicked, hence the extent of the default Root Tree.
    globals->quickDialogs = 1;
    test::sendKey(*dialog, Qt::Key_C, {}, "c");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    ASSERT_EQ(chosen, logged('C'));
    EXPECT_EQ(extentOf(*chosen), "- - -");
}

}  // namespace
}  // namespace corvane
