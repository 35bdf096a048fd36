// The client window: the layout of the main screen, single and split mode, switching panes
// and disks, the log dialog and the keys that belong to no single window.

#include "app/corvanewnd.h"

#include "app/frame.h"
#include "browse/diskwnd.h"
#include "browse/filewnd.h"
#include "browse/hintwnd.h"
#include "browse/infownd.h"
#include "browse/logdiskdialog.h"
#include "model/dirent.h"
#include "model/disk.h"
#include "model/fileent.h"
#include "platform/drives.h"
#include "support/keysender.h"
#include "support/scratchdir.h"
#include "support/scriptedseam.h"
#include "ui/globals.h"
#include "ui/keylayer.h"
#include "ui/messages.h"
#include "ui/title.h"
#include "view/textview.h"
#include "view/viewwnd.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include <filesystem>

#include <unistd.h>

namespace corvane {
namespace {

using testing::ScratchDir;

// Drive indexes count from A as 0, so T is 19, U is 20 and V is 21.
constexpr int kDriveT = 'T' - 'A';
constexpr int kDriveU = 'U' - 'A';
constexpr int kDriveV = 'V' - 'A';

// Starts the whole frame on a private drive map: T holds two directories and a root file, U one
// directory, V nothing at all. Tests drive it with keys and then read the state of the client, the
// globals and the widgets.
class ClientWindowTest : public ::testing::Test {
protected:
    // The order matters: the drive map and the working directory must be set before the client is
    // created, because the start-up disk is chosen and read from them.
    void SetUp() override
    {
        registerMessages();
        installKeyLayer();
        drives.write("t/alpha/a.txt", "a");
        drives.write("t/beta/b.txt", "b");
        drives.write("t/root.txt", "r");
        drives.write("u/other/c.txt", "c");
        TdriveSources sources;
        // No test writes this file, so the letters come from drives.ini alone and not from the
        // mounts of the machine running the test.
        sources.mountInfo = drives.file("no-mountinfo");
        // The folder named for V is never created, which gives the tests a drive that is mapped
        // but not ready.
        sources.iniFile = drives.write("drives.ini", "[Drives]\nT=" + drives.file("t") +
                                                         "\nU=" + drives.file("u") +
                                                         "\nV=" + drives.file("v") + "\n");
        installDriveMap(TdriveMap::build(sources));
        // The start-up drive is the one holding the working directory.
        previousDirectory = std::filesystem::current_path();
        // alpha lies below the folder mapped to T, so T becomes the start-up drive.
        std::filesystem::current_path(drives.file("t/alpha"));

        globals = std::make_unique<Tglobals>(settings.path().string());
        frame = std::make_unique<TcorvaneFrameWindow>();
        // Not deleted here: the frame becomes the client's parent and destroys it with itself.
        client = new TcorvaneWindow;
        frame->setClientWindow(client);
        frame->resize(1000, 700);
        // A fatal failure in SetUp makes the test body be skipped, so no test runs its keys
        // against a window without focus.
        ASSERT_TRUE(test::showWithFocus(*frame, client->diskWindow1));
    }

    // Undoes SetUp in reverse. The windows go before the globals they work with, and the working
    // directory moves out of the scratch folder while that folder still exists.
    void TearDown() override
    {
        frame.reset();
        globals.reset();
        std::filesystem::current_path(previousDirectory);
        installDriveMap(TdriveMap());
    }

    // Keys enter at the frame. Character keys also carry their text, and Ctrl keys the control
    // character: L is the 12th letter, so Ctrl+L sends 0x0c.
    void press(int key, Qt::KeyboardModifiers modifiers = {}, const QString& text = {})
    {
        test::sendKey(*frame, key, modifiers, text);
    }

    // A disk of the map, read like the start-up drive, among the logged disks.
    Tdisk* logDisk(int driveIndex)
    {
        // The disk manager keeps this pointer, so tests never delete the disk. Once the manager
        // has released it, the returned pointer may only be used for disks known to be gone, not
        // read through.
        auto* disk = new Tdisk(driveIndex);
        disk->log(0x3);
        globals->diskManager.add(disk);
        return disk;
    }

    // Turns the out parameter into a return value for use inside expectations. Paths come back
    // with a small drive letter, as in "t:\beta", while the title strip shows "T:\".
    std::string pathOf(TdiskWindow* window)
    {
        std::string path;
        window->currentPath(path);
        return path;
    }

    // Both scratch folders are declared before the globals and the frame, so they are destroyed
    // after them.
    ScratchDir settings;
    ScratchDir drives;
    std::filesystem::path previousDirectory;
    std::unique_ptr<Tglobals> globals;
    std::unique_ptr<TcorvaneFrameWindow> frame;
    // Owned by the frame and dangling once TearDown has reset it.
    TcorvaneWindow* client = nullptr;
};

// One input and the rectangles expected for it. A rectangle that the mode or the hint setting does
// not use stays empty and is not compared.
struct TlayoutCase {
    std::int32_t mode;
    bool showHints;
    QRect disk1, disk2, info, hint;
};

// Borders at the screen's edge are pushed just outside the client area, and neighbours keep a gap.
// In single mode the disk window ends at 847 and the statistics start at 851, leaving columns 848
// to 850 free; 851 to 1000 is the 150 pixels asked for.
TEST(ClientLayout, PlacesTheWindowsEdgeToEdgeWithThreePixelsBetween)
{
    // 1000 x 700 pixels, a hint window 50 high and a statistics window 150 wide.
    const auto edges = [](int left, int top, int right, int bottom) {
        // QRect built from two points includes both corners, so right is left + width - 1. The
        // hint window from 652 to 701 is therefore 50 high.
        return QRect(QPoint(left, top), QPoint(right, bottom));
    };
    // Without hints the windows end at 700 - 5 = 695. With hints they end at 652 - 4 = 648, which
    // again leaves three rows free. The split panes differ in width: -1 to 489 is 491 pixels, 493
    // to 1000 is 508.
    const TlayoutCase cases[] = {
        {1, false, edges(-1, -1, 847, 695), {}, edges(851, -1, 1000, 695), {}},
        {1, true, edges(-1, -1, 847, 648), {}, edges(851, -1, 1000, 648), edges(-2, 652, 1001, 701)},
        {2, false, edges(-1, -1, 489, 695), edges(493, -1, 1000, 695), {}, {}},
        {2, true, edges(-1, -1, 489, 648), edges(493, -1, 1000, 648), {}, edges(-2, 652, 1001, 701)},
    };
    for (const TlayoutCase& test : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << test.mode << " hints " << test.showHints);
        const TclientLayout layout = TclientLayout::compute(1000, 700, test.mode, test.showHints, 50, 150);
        EXPECT_EQ(layout.diskWindow1, test.disk1);
        // The second pane and the statistics take turns on the right side, so only the one
        // belonging to the mode is checked.
        if (test.mode == 1) {
            EXPECT_EQ(layout.infoWindow, test.info);
        } else {
            EXPECT_EQ(layout.diskWindow2, test.disk2);
        }
        if (test.showHints) {
            EXPECT_EQ(layout.hintWindow, test.hint);
        }
        // Checked for hidden hints too: the layout gives the hint rectangle its height whether or
        // not it is shown.
        EXPECT_EQ(layout.hintWindow.height(), 50);
    }
    // The viewer spans the width, its side borders just outside, down to the same bottom.
    EXPECT_EQ(TclientLayout::compute(1000, 700, 4, false, 50, 150).viewWindow, edges(-2, -1, 1001, 695));
    // From -2 to 1001 the viewer is 1004 wide, two columns beyond the client area on each side.
    EXPECT_EQ(TclientLayout::compute(1000, 700, 4, true, 50, 150).viewWindow, edges(-2, -1, 1001, 648));
}

// Ties the computed layout to the real widgets. All the windows exist from the start; the mode and
// the hint setting decide only which of them are visible.
TEST_F(ClientWindowTest, StartsWithOneDiskWindowOnTheCurrentDriveAndTheStatisticsBesideIt)
{
    EXPECT_EQ(client->mode, 1);
    ASSERT_EQ(globals->diskManager.count(), 1);
    Tdisk* disk = globals->diskManager[0];
    EXPECT_EQ(disk->driveIndex, kDriveT);
    EXPECT_EQ(client->diskWindow1->disk, disk);
    EXPECT_EQ(client->activeDiskWindow, client->diskWindow1);
    EXPECT_TRUE(client->diskWindow1->isVisible());
    EXPECT_FALSE(client->diskWindow2->isVisible());
    EXPECT_TRUE(client->infoWindow()->isVisible());
    EXPECT_FALSE(client->hintWindow()->isVisible());
    EXPECT_EQ(globals->infoWindow, client->infoWindow());
    EXPECT_EQ(globals->hintWindow, client->hintWindow());
    // The root was read with its sub-directories and files.
    EXPECT_NE(disk->pDir->pFiles, nullptr);
    // The root itself, alpha and beta.
    EXPECT_EQ(client->diskWindow1->pDirList.size(), 3u);
    EXPECT_EQ(client->diskWindow1->titleStrip()->text(), "T:\\");
    EXPECT_EQ(client->infoWindow()->fieldText(TinfoWindow::eIF_DRIVE), "T: ");
    // Only root.txt counts: a.txt and b.txt lie in sub-directories whose files have not been read
    // yet.
    EXPECT_EQ(client->infoWindow()->loggedFiles, 1);

    const int width = client->width();
    const int height = client->height();
    const QRect info = client->infoWindow()->geometry();
    // One column past the last visible one, as in the layout test, since the last visible column
    // is width - 1.
    EXPECT_EQ(info.right(), width);
    EXPECT_EQ(info.top(), -1);
    EXPECT_EQ(info.bottom(), height - 5);
    EXPECT_EQ(client->diskWindow1->geometry(),
              QRect(QPoint(-1, -1), QPoint(info.left() - 4, height - 5)));
    EXPECT_EQ(findHelpContext(QApplication::focusWidget(), client), 140u);
}

// Splitting copies the state of the only pane to the right one and leaves the left active. Joining
// keeps whichever pane is active, here the left.
TEST_F(ClientWindowTest, F8SplitsOnTheSameDirectoryAndJoinsToTheActivePane)
{
    // A small letter jumps to the directory starting with it, so the split begins away from the
    // root and the copied position can be told from a default.
    press(Qt::Key_B, {}, "b");  // beta
    ASSERT_EQ(pathOf(client->diskWindow1), "t:\\beta");
    press(Qt::Key_F8);
    EXPECT_EQ(client->mode, 2);
    TdiskWindow* left = client->diskWindow1;
    TdiskWindow* right = client->diskWindow2;
    EXPECT_TRUE(right->isVisible());
    EXPECT_FALSE(client->infoWindow()->isVisible());
    EXPECT_EQ(right->disk, left->disk);
    EXPECT_EQ(pathOf(right), "t:\\beta");
    EXPECT_EQ(client->activeDiskWindow, left);
    EXPECT_EQ(right->inactive, 1);
    EXPECT_EQ(QApplication::focusWidget(), left);
    // While split, this global holds the directory of the pane that is not active.
    EXPECT_EQ(globals->otherPaneDir, "t:\\beta");
    EXPECT_EQ(left->geometry().right() + 4, right->geometry().left());
    EXPECT_EQ(right->geometry().right(), client->width());

    // Tab makes the right pane the active one; the other pane's directory follows.
    press(Qt::Key_Up);
    // Up moved the left pane from beta to alpha. Tab makes the left the other pane, so the global
    // changes to alpha although the right pane still stands on beta.
    press(Qt::Key_Tab);
    EXPECT_EQ(client->activeDiskWindow, right);
    EXPECT_EQ(left->inactive, 1);
    EXPECT_EQ(right->inactive, 0);
    EXPECT_EQ(globals->otherPaneDir, "t:\\alpha");
    EXPECT_EQ(QApplication::focusWidget(), right);
    press(Qt::Key_Tab);
    EXPECT_EQ(client->activeDiskWindow, left);
    EXPECT_EQ(right->inactive, 1);
    // The inactive right pane still has its own position on record, untouched by the moves in the
    // left one.
    EXPECT_EQ(right->saved.path, "t:\\beta");

    press(Qt::Key_F8);
    EXPECT_EQ(client->mode, 1);
    EXPECT_EQ(client->diskWindow1, left);
    EXPECT_FALSE(right->isVisible());
    EXPECT_TRUE(client->infoWindow()->isVisible());
    // With one pane there is no other directory, and the global must not keep the old one.
    EXPECT_TRUE(globals->otherPaneDir.empty());
}

// After a join diskWindow1 is the window that remains, so the member can change from one widget to
// the other. Tests and callers that mean a certain widget must keep their own pointer, as this one
// does with right.
TEST_F(ClientWindowTest, JoiningWithTheRightPaneActiveKeepsItAsTheOnlyWindow)
{
    press(Qt::Key_F8);
    TdiskWindow* right = client->diskWindow2;
    press(Qt::Key_Tab);
    // End goes to the last directory, beta, so the two panes differ before the join.
    press(Qt::Key_End);
    ASSERT_EQ(pathOf(right), "t:\\beta");
    press(Qt::Key_F8);
    EXPECT_EQ(client->mode, 1);
    EXPECT_EQ(client->diskWindow1, right);
    EXPECT_TRUE(right->isVisible());
    EXPECT_FALSE(client->diskWindow2->isVisible());
    EXPECT_EQ(client->activeDiskWindow, right);
    EXPECT_EQ(QApplication::focusWidget(), right);

    // Splitting again: the new right pane starts where the only pane is.
    press(Qt::Key_F8);
    EXPECT_EQ(client->diskWindow1, right);
    EXPECT_EQ(pathOf(client->diskWindow2), "t:\\beta");
}

TEST_F(ClientWindowTest, AltFCyclesTheFileDisplayAndAltF1TogglesTheHints)
{
    // The cycle has three values and the starting one comes from the settings, so the expected
    // values are relative: a start of 1 gives 2, 0, 1.
    const std::int32_t start = globals->fileDisplay;
    std::vector<std::int32_t> seen;
    for (int step = 0; step < 3; ++step) {
        press(Qt::Key_F, Qt::AltModifier, "f");
        seen.push_back(globals->fileDisplay);
    }
    EXPECT_EQ(seen, (std::vector<std::int32_t>{(start + 1) % 3, (start + 2) % 3, start}));

    press(Qt::Key_F1, Qt::AltModifier);
    EXPECT_EQ(globals->showHints, 1);
    const QRect hint = client->hintWindow()->geometry();
    EXPECT_TRUE(client->hintWindow()->isVisible());
    // Same arithmetic as the layout test: a height of 700 puts the bottom at 701, and the windows
    // above stop four less than the hint window's top.
    EXPECT_EQ(hint.bottom(), client->height() + 1);
    EXPECT_EQ(hint.height(), client->hintWindow()->height());
    EXPECT_EQ(client->diskWindow1->geometry().bottom(), hint.top() - 4);
    EXPECT_EQ(client->infoWindow()->geometry().bottom(), hint.top() - 4);
    press(Qt::Key_F1, Qt::AltModifier);
    EXPECT_EQ(globals->showHints, 0);
    EXPECT_FALSE(client->hintWindow()->isVisible());
    EXPECT_EQ(client->diskWindow1->geometry().bottom(), client->height() - 5);
}

TEST_F(ClientWindowTest, AltAOpensTheAboutBoxInTreeModeFileModeAndEitherPane)
{
    TscriptedSeam seam;
    const auto altA = [&] {
        // The answer must be in place before the key is sent, because the dialog runs and closes
        // inside press.
        seam.onDialog(TscriptedSeam::pressOk);
        press(Qt::Key_A, Qt::AltModifier, "a");
    };
    altA();
    press(Qt::Key_Return, {}, "\r");
    ASSERT_TRUE(client->diskWindow1->inFileMode());
    altA();
    press(Qt::Key_F8);
    press(Qt::Key_Tab);
    altA();
    press(Qt::Key_A, Qt::AltModifier | Qt::ShiftModifier, "A");  // lower case only
    // Three runs, one for each altA: in the tree, in the file list and in the right pane. The
    // shifted key adds none.
    ASSERT_EQ(seam.dialogs().size(), 3u);
    for (const TscriptedSeam::TdialogRun& run : seam.dialogs()) {
        EXPECT_EQ(run.className, "corvane::TaboutDialog");
        EXPECT_EQ(run.caption, "About");
    }
    EXPECT_TRUE(client->diskWindow1->inFileMode());  // the keys changed nothing else
    EXPECT_EQ(client->mode, 2);
}

TEST_F(ClientWindowTest, CtrlAltF10GivesTheFrameA640By480RectangleInTheMiddle)
{
    // Starting maximised shows that the key first leaves that state, since a maximised frame would
    // not take the new size.
    frame->showMaximized();
    QApplication::processEvents();
    press(Qt::Key_F10, Qt::ControlModifier | Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_EQ(frame->size(), QSize(640, 480));
    EXPECT_EQ(frame->geometry().center(), frame->screen()->availableGeometry().center());
}

// Each event carries the modifiers held at that moment: Ctrl arrives with both, and its release
// leaves Alt. Both keys are let go so that neither stays held.
TEST_F(ClientWindowTest, CtrlPressedWithAltHeldShowsTheBanner)
{
    test::holdKey(*frame, Qt::Key_Alt, Qt::AltModifier);
    test::holdKey(*frame, Qt::Key_Control, Qt::AltModifier | Qt::ControlModifier);
    EXPECT_EQ(client->hintWindow()->hintMode(), 1);
    test::releaseKey(*frame, Qt::Key_Control, Qt::AltModifier);
    test::releaseKey(*frame, Qt::Key_Alt);
}

// The logged disks form a ring, here T then U. Period goes T to U and wraps to T, comma wraps from
// T back to U, and ">", the shifted period, leads on to T again.
TEST_F(ClientWindowTest, CommasAndPeriodsStepThroughTheLoggedDisks)
{
    Tdisk* t = client->diskWindow1->disk;
    Tdisk* u = logDisk(kDriveU);
    press(Qt::Key_Period, {}, ".");
    EXPECT_EQ(client->diskWindow1->disk, u);
    EXPECT_EQ(client->diskWindow1->titleStrip()->text(), "U:\\");
    EXPECT_EQ(client->infoWindow()->fieldText(TinfoWindow::eIF_DRIVE), "U: ");
    press(Qt::Key_Period, {}, ".");  // wraps around
    EXPECT_EQ(client->diskWindow1->disk, t);
    press(Qt::Key_Comma, {}, ",");
    EXPECT_EQ(client->diskWindow1->disk, u);
    press(Qt::Key_Greater, Qt::ShiftModifier, ">");
    EXPECT_EQ(client->diskWindow1->disk, t);
    EXPECT_EQ(t->currentDir, "t:\\");
}

// The next disk is tried before the window leaves the shown one. Declining the retry drops V from
// the logged disks, and the window stays on T as if no key had been pressed.
TEST_F(ClientWindowTest, DecliningTheNotReadyPromptKeepsTheShownDiskAndReleasesTheOther)
{
    TscriptedSeam seam;
    Tdisk* t = client->diskWindow1->disk;
    logDisk(kDriveV);  // its directory does not exist: never ready
    // Queued before the key, because the prompt is answered while press is still running.
    seam.answer(eMA_NO);
    press(Qt::Key_Period, {}, ".");
    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(seam.messages()[0].text, "There is no disk in drive V:.\nDo you wish to try again?");
    EXPECT_EQ(seam.messages()[0].caption, "No disk present.");
    EXPECT_EQ(client->diskWindow1->disk, t);
    ASSERT_EQ(globals->diskManager.count(), 1);
    EXPECT_EQ(globals->diskManager[0], t);
}

// Releasing a disk affects each pane that shows it, not just the one that asked. The right pane
// shows U while the left, on T, triggers the release.
TEST_F(ClientWindowTest, AReleasedDiskShownByTheOtherPaneGivesWayToTheNextLoggedDisk)
{
    TscriptedSeam seam;
    Tdisk* t = client->diskWindow1->disk;
    Tdisk* u = logDisk(kDriveU);
    press(Qt::Key_F8);
    press(Qt::Key_Tab);
    press(Qt::Key_Period, {}, ".");
    ASSERT_EQ(client->diskWindow2->disk, u);
    press(Qt::Key_Tab);

    // U goes away; asking for it from the left pane and declining releases it.
    std::filesystem::remove_all(drives.file("u"));
    seam.answer(eMA_NO);
    press(Qt::Key_Period, {}, ".");
    EXPECT_EQ(globals->diskManager.count(), 1);
    EXPECT_EQ(client->diskWindow1->disk, t);
    EXPECT_EQ(client->diskWindow2->disk, t);
    EXPECT_EQ(client->diskWindow2->pDirList.size(), 3u);
    // Makes the right pane paint from its new disk, so that leftovers of the released one would
    // show up here.
    client->diskWindow2->update();
    QApplication::processEvents();
}

// The window cannot be without a disk: when the last one is released, the start-up drive is logged
// again as a new object. It is T because the working directory is still below it.
TEST_F(ClientWindowTest, WhenTheOnlyDiskIsReleasedTheStartUpDriveIsReadAfresh)
{
    TscriptedSeam seam;
    Tdisk* t = client->diskWindow1->disk;
    Tdisk* u = logDisk(kDriveU);
    press(Qt::Key_Period, {}, ".");
    ASSERT_EQ(client->diskWindow1->disk, u);
    // From here on t points to a released disk and must not be used, which is why the end of the
    // test compares with fresh.
    globals->diskManager.release(t);  // nothing shows T: nothing moves
    EXPECT_EQ(client->diskWindow1->disk, u);

    std::filesystem::remove_all(drives.file("u"));
    seam.answer(eMA_NO);
    press(Qt::Key_Period, {}, ".");  // U is the only disk: it is its own next one
    ASSERT_EQ(globals->diskManager.count(), 1);
    Tdisk* fresh = globals->diskManager[0];
    EXPECT_EQ(fresh->driveIndex, kDriveT);
    EXPECT_EQ(client->diskWindow1->disk, fresh);
    // The second pane is hidden but follows as well, since the next split will show it.
    EXPECT_EQ(client->diskWindow2->disk, fresh);
    EXPECT_EQ(client->diskWindow1->pDirList.size(), 3u);
    EXPECT_EQ(client->infoWindow()->disk, fresh);
}

// The hardest case for a release: a visible pane in file mode, a hidden pane and the statistics
// all refer to U, and the statistics even to a sub-directory of it.
TEST_F(ClientWindowTest, ADiskReleasedWhileBothPanesAndTheStatisticsShowItLeavesNothingBehind)
{
    TscriptedSeam seam;
    Tdisk* t = client->diskWindow1->disk;
    Tdisk* u = logDisk(kDriveU);
    press(Qt::Key_Period, {}, ".");
    ASSERT_EQ(client->diskWindow1->disk, u);
    press(Qt::Key_Down);  // U:\other
    press(Qt::Key_Plus, {}, "+");
    press(Qt::Key_Return, {}, "\r");
    ASSERT_TRUE(client->diskWindow1->inFileMode());
    // Splitting and joining at once leaves the hidden second pane with U too.
    press(Qt::Key_F8);  // the right pane takes the same state
    press(Qt::Key_F8);
    ASSERT_EQ(client->diskWindow2->disk, u);
    ASSERT_EQ(client->infoWindow()->disk, u);
    ASSERT_NE(client->infoWindow()->dir, u->pDir);  // U:\other itself

    // Logging U again finds it gone; declining the prompt releases it.
    std::filesystem::remove_all(drives.file("u"));
    globals->quickDialogs = 0;
    seam.onDialog([](QDialog& dialog) {
        // The cast to a reference throws if some other dialog opens, so the script cannot fill in
        // the wrong one.
        dynamic_cast<TlogDiskDialog&>(dialog).diskEdit()->setText(QStringLiteral("u"));
        return TscriptedSeam::pressOk(dialog);
    });
    // This answers the prompt that follows the dialog, once U turns out to be missing.
    seam.answer(eMA_NO);
    press(Qt::Key_L, Qt::ShiftModifier, "L");
    ASSERT_EQ(globals->diskManager.count(), 1);
    EXPECT_EQ(client->diskWindow1->disk, t);
    EXPECT_EQ(client->diskWindow2->disk, t);
    EXPECT_EQ(client->infoWindow()->disk, t);

    // Painting and keys in both modes read only the image that is there (the sanitizer
    // build reports any read of the released one).
    frame->repaint();
    // Moves in the left pane, splits, moves in the right pane, returns and joins, so both panes
    // walk their lists after the release.
    for (int key : {Qt::Key_Down, Qt::Key_F8, Qt::Key_Tab, Qt::Key_Down, Qt::Key_Tab, Qt::Key_F8})
        press(key);
    press(Qt::Key_Return, {}, "\r");
    press(Qt::Key_T, Qt::ShiftModifier, "T");
    frame->repaint();
    QApplication::processEvents();
    EXPECT_EQ(client->infoWindow()->disk, t);
}

// Choosing a drive not yet logged adds its disk, giving T and U, and shows it with the focus back
// in the same window. Cancelling leaves the shown disk alone.
TEST_F(ClientWindowTest, TheLogDialogShowsTheChosenDiskInTheCurrentWindow)
{
    TscriptedSeam seam;
    seam.onDialog([](QDialog& dialog) {
        auto& log = dynamic_cast<TlogDiskDialog&>(dialog);
        log.diskEdit()->setText(QStringLiteral("u"));
        return TscriptedSeam::pressOk(dialog);
    });
    globals->quickDialogs = 0;
    press(Qt::Key_L, Qt::ShiftModifier, "L");
    ASSERT_EQ(seam.dialogs().size(), 1u);
    ASSERT_EQ(globals->diskManager.count(), 2);
    EXPECT_EQ(client->diskWindow1->disk->driveIndex, kDriveU);
    EXPECT_EQ(client->diskWindow1->titleStrip()->text(), "U:\\");
    EXPECT_EQ(QApplication::focusWidget(), client->diskWindow1);

    seam.onDialog(TscriptedSeam::pressCancel);
    press(Qt::Key_L, Qt::ControlModifier, "\x0c");  // Ctrl+L
    EXPECT_EQ(seam.dialogs().size(), 2u);
    EXPECT_EQ(client->diskWindow1->disk->driveIndex, kDriveU);
}

// ---- viewing

class ClientViewingTest : public ClientWindowTest {
protected:
    // The root's files in the file list of the active disk window.
    void intoRootFiles()
    {
        // Home selects the root wherever the tree stood, and Return enters its file list. The
        // check looks at diskWindow1, so use this in single mode.
        press(Qt::Key_Home);
        press(Qt::Key_Return, {}, "\r");
        ASSERT_TRUE(client->diskWindow1->inFileMode());
    }
    TviewWindow* viewer() const { return client->viewWindow; }
    TtextViewWindow* textView() const { return client->viewWindow->textView(); }

    // In place for each viewing test, so an empty message or dialog list proves that none was
    // shown.
    TscriptedSeam seam;
};

TEST_F(ClientViewingTest, VShowsTheCurrentFileInTheViewerAndEscGoesBack)
{
    intoRootFiles();
    press(Qt::Key_V, Qt::ShiftModifier, "V");
    ASSERT_EQ(client->mode, 4);
    EXPECT_TRUE(viewer()->isVisible());
    EXPECT_FALSE(client->diskWindow1->isVisible());
    EXPECT_FALSE(client->infoWindow()->isVisible());
    // The layout test's viewer rectangle in terms of the real client size: a width of 1000 gives
    // 1001 on the right.
    EXPECT_EQ(viewer()->geometry(), QRect(QPoint(-2, -1), QPoint(client->width() + 1, client->height() - 5)));
    EXPECT_EQ(viewer()->titleStrip()->text(), "t:\\root.txt");
    EXPECT_EQ(QApplication::focusWidget(), textView());
    EXPECT_EQ(client->hintWindow()->hintMode(), 8);
    EXPECT_EQ(findHelpContext(QApplication::focusWidget(), client), 160u);

    press(Qt::Key_Escape);
    EXPECT_EQ(client->mode, 1);
    EXPECT_FALSE(viewer()->isVisible());
    EXPECT_TRUE(client->diskWindow1->isVisible());
    EXPECT_TRUE(client->infoWindow()->isVisible());
    // Leaving the viewer must drop its entry and empty the list, because both refer to file
    // entries of a disk that may be released later.
    EXPECT_EQ(textView()->entry(), nullptr);
    EXPECT_EQ(client->viewList.count(), 0);
    // Viewing began in the file list, so the focus returns there and not to the tree.
    EXPECT_EQ(QApplication::focusWidget(), client->diskWindow1->files());
    EXPECT_TRUE(seam.messages().empty());
}

// Ctrl+V works on tagged files, not on the current one: with nothing tagged it only reports that
// and stays in the disk window. After "T" has tagged root.txt the same key opens the viewer.
TEST_F(ClientViewingTest, CtrlVViewsTheTaggedFilesOrSaysThereAreNone)
{
    intoRootFiles();
    press(Qt::Key_V, Qt::ControlModifier, "\x16");
    EXPECT_EQ(client->mode, 1);
    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(seam.messages()[0].text, "No files tagged for viewing.");
    EXPECT_EQ(seam.messages()[0].caption, "View");
    EXPECT_EQ(seam.messages()[0].icon, eMI_INFORMATION);

    press(Qt::Key_T, Qt::ShiftModifier, "T");
    press(Qt::Key_V, Qt::ControlModifier, "\x16");
    ASSERT_EQ(client->mode, 4);
    ASSERT_EQ(client->viewList.count(), 1);
    EXPECT_EQ(client->viewList[0]->name(), "root.txt");
    EXPECT_FALSE(client->viewList.severalDirectories);
}

TEST_F(ClientViewingTest, VInTheTreeIsNotAViewingKey)
{
    press(Qt::Key_V, Qt::ShiftModifier, "V");
    EXPECT_EQ(client->mode, 1);
    EXPECT_TRUE(seam.messages().empty());
}

// In mode 4 the client leaves its browsing keys alone, and keys with two meanings go to the text
// view. Each key pressed here would change something checked below if it still acted on the disk
// windows.
TEST_F(ClientViewingTest, TheBrowsingKeysRestWhileViewingAndQGoesBackInsteadOfQuitting)
{
    intoRootFiles();
    const std::int32_t fileDisplay = globals->fileDisplay;
    press(Qt::Key_V, Qt::ShiftModifier, "V");
    ASSERT_EQ(client->mode, 4);
    press(Qt::Key_F8);
    press(Qt::Key_Comma, {}, ",");
    press(Qt::Key_Period, {}, ".");
    press(Qt::Key_F, Qt::AltModifier, "f");
    press(Qt::Key_V, Qt::ShiftModifier, "V");
    EXPECT_EQ(client->mode, 4);
    EXPECT_FALSE(client->diskWindow2->isVisible());
    EXPECT_EQ(globals->fileDisplay, fileDisplay);
    EXPECT_EQ(client->viewList.count(), 1);
    // "L" and Tab belong to the text view here: line numbers and the tab size.
    press(Qt::Key_L, Qt::ShiftModifier, "L");
    press(Qt::Key_Tab, {}, "\t");
    EXPECT_TRUE(textView()->lineNumbersShown());
    EXPECT_EQ(textView()->tabSize(), 8);
    // "L" switched the line numbers on and did not open the log dialog.
    EXPECT_TRUE(seam.dialogs().empty());

    press(Qt::Key_Q, Qt::ShiftModifier, "Q");
    EXPECT_EQ(client->mode, 1);
    EXPECT_TRUE(frame->isVisible());
    // Viewing again starts afresh at the first file, in the text view.
    press(Qt::Key_V, Qt::ShiftModifier, "V");
    EXPECT_EQ(client->mode, 4);
    EXPECT_EQ(viewer()->mode, TviewWindow::eVM_TEXT);
    // Ctrl+Q, like "Q", only closes the viewer; quitting takes the same key again from the disk
    // window.
    press(Qt::Key_Q, Qt::ControlModifier, "\x11");
    EXPECT_EQ(client->mode, 1);
    EXPECT_TRUE(frame->isVisible());
}

// The viewed entries belong to the disk, so its release has to end the viewing and clear the list
// rather than leave the viewer holding them.
TEST_F(ClientViewingTest, ReleasingTheDiskOfTheViewedFilesEndsTheViewing)
{
    Tdisk* u = logDisk(kDriveU);
    press(Qt::Key_Period, {}, ".");
    ASSERT_EQ(client->diskWindow1->disk, u);
    press(Qt::Key_Down);                    // other
    press(Qt::Key_Return, {}, "\r");        // its files are read
    press(Qt::Key_Return, {}, "\r");        // into them
    press(Qt::Key_V, Qt::ShiftModifier, "V");
    ASSERT_EQ(client->mode, 4);
    ASSERT_EQ(viewer()->titleStrip()->text(), "u:\\other\\c.txt");

    globals->diskManager.release(u);
    EXPECT_EQ(client->mode, 1);
    EXPECT_EQ(textView()->entry(), nullptr);
    EXPECT_EQ(client->viewList.count(), 0);
    // Lets waiting paints and posted events run after the release, when nothing may refer to U any
    // more.
    QApplication::processEvents();
}

TEST_F(ClientWindowTest, QAndCtrlQQuitAtOnceButLowerCaseQJumps)
{
    press(Qt::Key_Q, {}, "q");
    EXPECT_TRUE(frame->isVisible());
    press(Qt::Key_Q, Qt::ShiftModifier, "Q");
    EXPECT_FALSE(frame->isVisible());

    // Quitting closes the frame without destroying it, so the same object can be shown again for
    // the second key.
    ASSERT_TRUE(test::showWithFocus(*frame, client->diskWindow1));
    press(Qt::Key_Q, Qt::ControlModifier, "\x11");
    EXPECT_FALSE(frame->isVisible());
}

}  // namespace
}  // namespace corvane
