/*
 * Implements the client window that holds two disk panes, the statistics and hint windows and the
 * viewer, and switches between them. Keys arrive in PreProcessMsg, which changes the mode, the
 * pane or the disk. setMode shows and hides the children, and applyLayout places them by
 * rectangles from TclientLayout::compute. Mode 1 is one pane with statistics, 2 is two panes, 4 is
 * the viewer, and 3 is a request to return to the last browsing mode. The viewer works on entries
 * borrowed from the disks, so its list has to be let go before a disk is.
 */
#include "app/corvanewnd.h"

#include "app/aboutdialog.h"
#include "app/help.h"
#include "browse/diskready.h"
#include "browse/diskwnd.h"
#include "browse/filewnd.h"
#include "browse/hintwnd.h"
#include "browse/infownd.h"
#include "browse/listbox.h"
#include "browse/logdiskdialog.h"
#include "model/disk.h"
#include "model/diskmanager.h"
#include "model/listlock.h"
#include "platform/drives.h"
#include "ui/dialogs.h"
#include "ui/displayfont.h"
#include "ui/globals.h"
#include "ui/syscolours.h"
#include "view/graphicview.h"
#include "view/viewwnd.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace corvane {

namespace {

constexpr int kSmallWidth = 640;
constexpr int kSmallHeight = 480;

// Null when the settings object does not exist, as callers outside the release hook check.
TdiskManager* diskManager() { return pGlobals != nullptr ? &pGlobals->diskManager : nullptr; }

// Both corners belong to the rectangle, so edges(0, 0, 9, 9) is 10 pixels wide. The offsets of one
// in the layout follow from this.
QRect edges(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

// Computes positions from numbers alone and touches no window. Edges at -1 or at the full width
// push a window's frame just outside the client area.
TclientLayout TclientLayout::compute(int width, int height, std::int32_t mode, bool showHints,
                                     int hintHeight, int infoWidth)
{
    constexpr int b = TcorvaneWindow::kSystemBorder;
    constexpr int bh = TcorvaneWindow::kSystemBorder;
    constexpr int gap = TcorvaneWindow::kGap;
    TclientLayout layout;
    const int hintBottom = height + bh;
    // The + 1 makes the window exactly hintHeight high. The information window is handled the same
    // way: width 1000 and infoWidth 200 give 801 to 1000. applyLayout feeds the current sizes back
    // in, so without this they would drift with each layout.
    layout.hintWindow = edges(-1 - b, hintBottom - hintHeight + 1, width + b, hintBottom);
    const int bottom = showHints ? layout.hintWindow.top() - gap : height - 5;
    layout.infoWindow = edges(width - infoWidth + 1, -1, width, bottom);
    layout.viewWindow = edges(-1 - b, -1, width + b, bottom);
    if (mode == 2) {
        // The left pane gets slightly less than half: at width 1000 its right edge is 1000 * 49 /
        // 100 - 1 = 489, and the right pane starts kGap further on.
        const int split = width * 49 / 100 - 1;
        layout.diskWindow1 = edges(-1, -1, split, bottom);
        layout.diskWindow2 = edges(split + gap, -1, width, bottom);
    } else {
        layout.diskWindow1 = edges(-1, -1, layout.infoWindow.left() - gap, bottom);
        layout.diskWindow2 = layout.diskWindow1;
    }
    return layout;
}

TcorvaneWindow::TcorvaneWindow(QWidget* parent)
    : Twindow(parent), helpFile(pGlobals != nullptr ? pGlobals->helpFile : std::string())
{
    setObjectName(QStringLiteral("TcorvaneWindow"));
    setFocusPolicy(Qt::NoFocus);
    SetupWindow();
}

// The hooks go first, because keys and disk releases would otherwise reach a window being
// destroyed. The help file name was copied in the constructor, so closing help does not depend on
// pGlobals. The global pointers are cleared before the base destructor deletes the child windows
// they point to.
TcorvaneWindow::~TcorvaneWindow()
{
    detachKeyboardHook();
    closeHelp(helpFile);
    if (TdiskManager* manager = diskManager())
        manager->setReleaseHook(nullptr);
    if (pGlobals != nullptr) {
        pGlobals->infoWindow = nullptr;
        pGlobals->hintWindow = nullptr;
    }
}

void TcorvaneWindow::SetupWindow()
{
    attachKeyboardHook(this);

    // The statistics and hint windows come first: the disk windows set them up.
    info = new TinfoWindow(this);
    hints = new ThintWindow(this);
    if (pGlobals != nullptr) {
        pGlobals->infoWindow = info;
        pGlobals->hintWindow = hints;
    }

    Tdisk* disk = new Tdisk(startupDriveIndex());
    disk->log(0x3);
    if (TdiskManager* manager = diskManager()) {
        manager->add(disk);
        // The lambda holds this, so the destructor has to take the hook away.
        manager->setReleaseHook([this](Tdisk& released) { diskReleased(released); });
    }
    // Both panes start on the same disk; the second stays hidden until mode 2.
    diskWindow1 = new TdiskWindow(this, disk);
    diskWindow2 = new TdiskWindow(this, disk);
    diskWindow2->hide();

    viewWindow = new TviewWindow(this);
    viewWindow->setView(TviewWindow::eVM_GRAPHIC, new TgraphicViewWindow(viewWindow));
    viewWindow->hide();
    connect(viewWindow, &TviewWindow::hintModeChosen, hints, &ThintWindow::setMode);
    // Queued: the viewer notices from inside a paint or a key that its entries went.
    connect(viewWindow, &TviewWindow::listWithdrawn, this, &TcorvaneWindow::leaveViewer,
            Qt::QueuedConnection);

    layoutHeights();
    setMode(1);
    info->update(true);
}

// Falls back to the first pane in every other case. That is right in mode 1 too, where setMode has
// swapped the pointers so that the active pane is the first.
TdiskWindow* TcorvaneWindow::currentDiskWindow() const
{
    return mode == 2 && activeDiskWindow == diskWindow2 ? diskWindow2 : diskWindow1;
}

// ---- modes and layout

void TcorvaneWindow::setMode(std::int32_t m)
{
    if (m == 0 || m == mode)
        return;
    bool copying = true;
    // Mode 3 is replaced here and never stored. After modes 2, 4 and 3 in turn, browseMode is
    // still 2, and with copying off the second pane keeps its own place instead of taking over the
    // active one's.
    if (m == 3) {
        m = browseMode;
        copying = false;
    }
    if (m != 1 && m != 2 && m != 4)
        return;
    mode = m;

    // The caller must have filled viewList. This branch leaves browseMode alone, which is what
    // lets mode 3 find its way back.
    if (mode == 4) {
        diskWindow1->hide();
        diskWindow2->hide();
        info->hide();
        viewWindow->show();
        layoutHeights();
        applyLayout();
        viewWindow->showList(&viewList);
        return;
    }
    viewWindow->hide();

    if (mode == 1) {
        // Swaps the pointers, not the windows, so that the pane last in use is the one that stays
        // visible.
        if (activeDiskWindow == diskWindow2 && diskWindow2 != nullptr)
            std::swap(diskWindow1, diskWindow2);
        diskWindow1->show();
        info->show();
        diskWindow2->hide();
        layoutHeights();
        applyLayout();
        // Until the second pane has been active once there is nothing to deactivate; markPassive
        // covers that state.
        if (secondActivated != 0)
            diskWindow2->deactivate();
        diskWindow1->activate();
        if (pGlobals != nullptr)
            pGlobals->otherPaneDir.clear();
        activeDiskWindow = diskWindow1;
        info->update(false);
        browseMode = 1;
        return;
    }

    diskWindow1->show();
    diskWindow2->show();
    info->hide();
    layoutHeights();
    applyLayout();
    // Before any pane has been active the first is chosen.
    TdiskWindow* active = activeDiskWindow == diskWindow2 ? diskWindow2 : diskWindow1;
    TdiskWindow* other = active == diskWindow1 ? diskWindow2 : diskWindow1;
    // Coming from one pane, the other opens as a copy of the active one.
    if (copying) {
        markPassive(*other);
        other->copyStateFrom(*active);
    }
    if (active == diskWindow2 || secondActivated != 0)
        other->deactivate();
    else
        markPassive(*other);
    active->activate();
    if (active == diskWindow2)
        secondActivated = 1;
    // While two panes show, otherPaneDir holds the path of the inactive one; mode 1 clears it.
    if (pGlobals != nullptr)
        other->currentPath(pGlobals->otherPaneDir);
    activeDiskWindow = active;
    browseMode = 2;
}

void TcorvaneWindow::markPassive(TdiskWindow& window)
{
    // Not active and not deactivated yet: drawn like an inactive pane, leaves the keyboard
    // alone, and keeps no saved position.
    window.inactive = 1;
    window.tree()->update();
}

void TcorvaneWindow::layoutHeights()
{
    // The bottom edges follow from the setting when the layout is applied.
    hints->setVisible(pGlobals != nullptr && pGlobals->showHints != 0);
}

void TcorvaneWindow::applyLayout()
{
    const bool showHints = pGlobals != nullptr && pGlobals->showHints != 0;
    const TclientLayout layout = TclientLayout::compute(width(), height(), mode, showHints,
                                                        hints->height(), info->width());
    hints->setGeometry(layout.hintWindow);
    info->setGeometry(layout.infoWindow);
    diskWindow1->setGeometry(layout.diskWindow1);
    diskWindow2->setGeometry(mode == 2 ? layout.diskWindow2 : layout.diskWindow1);
    viewWindow->setGeometry(layout.viewWindow);
}

void TcorvaneWindow::resizeEvent(QResizeEvent* event)
{
    Twindow::resizeEvent(event);
    layoutHeights();
    applyLayout();
}

void TcorvaneWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), systemColour(eSC_APPWORKSPACE));
}

// The glyphs are rebuilt before the repaint is requested, so that the new palette applies to both.
void TcorvaneWindow::changeEvent(QEvent* event)
{
    Twindow::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && pGlobals != nullptr) {
        pGlobals->rebuildGlyphs();
        update();
    }
}

// The window does not keep the focus it is given, for instance at the start, but passes it to the
// viewer or the active pane.
void TcorvaneWindow::focusInEvent(QFocusEvent* event)
{
    Twindow::focusInEvent(event);
    if (mode == 4)
        viewWindow->setFocus(Qt::OtherFocusReason);
    else if (activeDiskWindow != nullptr)
        activeDiskWindow->setFocus(Qt::OtherFocusReason);
}

// ---- keys

bool TcorvaneWindow::PreProcessMsg(const TkeyMsg& msg)
{
    // Mode changes, disk changes and the file display keys work only while browsing. True reports
    // a key as dealt with; false leaves it to others.
    const bool browsing = mode == 1 || mode == 2;
    switch (msg.kind) {
    case eKM_SYSKEYDOWN:
        if (msg.key == eVK_CONTROL) {
            hints->setMode(1);  // Ctrl went down while Alt is held: the banner
            return true;
        }
        if (msg.key == eVK_F1 && !msg.ctrl) {
            toggleHints();
            return true;
        }
        if (msg.key == eVK_F10 && msg.ctrl) {
            restoreSmallFrame();
            return true;
        }
        return false;
    case eKM_SYSCHAR:
        if (msg.key == 'a') {
            showAboutDialog(this);
            return true;
        }
        if (msg.key == 'f' && browsing) {
            cycleFileDisplay();
            return true;
        }
        return false;
    case eKM_KEYDOWN:
        if (msg.key == eVK_F8 && browsing) {
            setMode(mode == 1 ? 2 : 1);
            return true;
        }
        if (msg.key == eVK_TAB && mode == 2) {
            switchPane();
            return true;
        }
        if (msg.key == eVK_ESCAPE && mode == 4) {
            leaveViewer();
            return true;
        }
        return false;
    case eKM_CHAR:
        break;
    }
    // With Ctrl a letter arrives as its control code: Ctrl+L is 'L' with Ctrl noted.
    const std::uint32_t letter = msg.ctrl ? msg.key + 64 : msg.key;
    // Ctrl+Q arrives as 17, and 17 + 64 is 'Q', so it leaves the viewer just as Q does. In
    // browsing, the same letter closes the frame.
    if (mode == 4) {
        if (letter != 'Q')
            return false;
        leaveViewer();
        return true;
    }
    if (!browsing)
        return false;
    if (!msg.ctrl && (msg.key == ',' || msg.key == '<' || msg.key == '.' || msg.key == '>')) {
        showOtherDisk(msg.key == '.' || msg.key == '>');
        return true;
    }
    // Ctrl chooses the tagged files instead of the current one. The result is passed on, as the
    // key is not used when neither pane answers.
    if (letter == 'V')
        return viewFiles(msg.ctrl);
    if (letter == 'L') {
        logDisk();
        return true;
    }
    if (letter == 'Q') {
        window()->close();
        return true;
    }
    return false;
}

void TcorvaneWindow::EvHelpRequested() { runHelpRequest(this); }

// The old pane is deactivated before the new one is activated, and the path of the pane being left
// becomes otherPaneDir.
void TcorvaneWindow::switchPane()
{
    if (activeDiskWindow == diskWindow1) {
        diskWindow1->deactivate();
        diskWindow2->activate();
        secondActivated = 1;
        if (pGlobals != nullptr)
            diskWindow1->currentPath(pGlobals->otherPaneDir);
        activeDiskWindow = diskWindow2;
        return;
    }
    if (secondActivated != 0)
        diskWindow2->deactivate();
    diskWindow1->activate();
    if (pGlobals != nullptr)
        diskWindow2->currentPath(pGlobals->otherPaneDir);
    activeDiskWindow = diskWindow1;
}

bool TcorvaneWindow::viewFiles(bool tagged)
{
    // empty() clears the list here; it is not a test.
    viewList.empty();
    bool several = false;
    // The second pane is asked only when the first returns 0. A pane can answer and still add
    // nothing, which leads to the message below and counts as a handled key.
    if (diskWindow1->collectFiles(viewList, tagged, &several) == 0 &&
        diskWindow2->collectFiles(viewList, tagged, &several) == 0)
        return false;
    viewList.severalDirectories = several;
    if (lockedCount(viewList) == 0) {
        messageBox(this, QStringLiteral("No files tagged for viewing."), QStringLiteral("View"),
                   eMI_INFORMATION);
        return true;
    }
    viewList.noteSources();
    setMode(4);
    return true;
}

void TcorvaneWindow::leaveViewer()
{
    // The viewer's listWithdrawn signal is queued, so it can arrive after the viewer has already
    // been left.
    if (mode != 4)
        return;
    // The list borrows entries of the image; it holds none while the disk windows run.
    viewWindow->closeList();
    viewList.empty();
    setMode(3);
}

void TcorvaneWindow::showOtherDisk(bool next)
{
    TdiskManager* manager = diskManager();
    TdiskWindow* current = currentDiskWindow();
    if (manager == nullptr || current->disk == nullptr)
        return;
    // Has the pane pass its directory to the disk before another disk takes its place.
    current->syncDiskCurrentDir();
    Tdisk* candidate = next ? manager->next(current->disk) : manager->previous(current->disk);
    if (candidate == nullptr)
        return;
    // Declining releases the candidate; the release hook moves any window off it.
    if (promptUntilReady(this, *manager, candidate))
        current->setDisk(candidate);
    // A release during the prompt can leave a pane without a disk, so this runs whatever the
    // answer was.
    showStartupDiskWhereNoneIsShown();
    current->setFocus(Qt::OtherFocusReason);
}

void TcorvaneWindow::logDisk()
{
    TdiskWindow* current = currentDiskWindow();
    current->syncDiskCurrentDir();
    Tdisk* chosen = nullptr;
    TlogDiskDialog dialog(this, &chosen);
    // chosen stays null unless the dialog sets it, so a cancelled dialog keeps the pane's disk.
    if (execDialog(dialog) == QDialog::Accepted && chosen != nullptr)
        current->setDisk(chosen);
    showStartupDiskWhereNoneIsShown();
    current->setFocus(Qt::OtherFocusReason);
}

// Drops what this window and its children hold of the disk while the disk still exists: first the
// viewer's list, then the statistics, then the panes.
void TcorvaneWindow::diskReleased(Tdisk& released)
{
    if (viewList.holdsFilesOf(released)) {
        viewWindow->closeList();
        viewList.empty();
        if (mode == 4)
            setMode(3);
    }
    if (info->disk == &released) {
        info->disk = nullptr;
        info->dir = nullptr;
    }
    // next() comes back to the same disk when it is the only one. The panes then get null until
    // showStartupDiskWhereNoneIsShown fills them.
    Tdisk* replacement = diskManager()->next(&released);
    if (replacement == &released)
        replacement = nullptr;
    for (TdiskWindow* window : {diskWindow1, diskWindow2}) {
        if (window != nullptr && window->disk == &released)
            window->setDisk(replacement);
    }
}

void TcorvaneWindow::showStartupDiskWhereNoneIsShown()
{
    TdiskManager* manager = diskManager();
    if (manager == nullptr || (diskWindow1->disk != nullptr && diskWindow2->disk != nullptr))
        return;
    const int index = startupDriveIndex();
    Tdisk* disk = nullptr;
    // A startup drive already in the manager is used again, so no second Tdisk is made for it; a
    // negative position means it is not there.
    if (const int position = manager->findByIndex(index); position >= 0) {
        disk = (*manager)[position];
    } else {
        disk = new Tdisk(index);
        disk->log(0x3);
        manager->add(disk);
    }
    for (TdiskWindow* window : {diskWindow1, diskWindow2}) {
        if (window->disk == nullptr)
            window->setDisk(disk);
    }
    info->update(false);
}

void TcorvaneWindow::cycleFileDisplay()
{
    if (pGlobals == nullptr)
        return;
    // Steps through 0, 1 and 2, so 2 goes back to 0. The added 3 brings a negative stored value
    // into range: -2 gives -1, then 2.
    pGlobals->fileDisplay = ((pGlobals->fileDisplay + 1) % 3 + 3) % 3;
    diskWindow1->files()->update();
    if (mode == 2)
        diskWindow2->files()->update();
}

void TcorvaneWindow::toggleHints()
{
    if (pGlobals == nullptr)
        return;
    // Any value but 0 counts as shown, so it turns to 0 first.
    pGlobals->showHints = pGlobals->showHints != 0 ? 0 : 1;
    layoutHeights();
    applyLayout();
}

void TcorvaneWindow::restoreSmallFrame()
{
    QWidget* frame = window();
    // Leaves the maximised state before the size is set. On a screen with 1920 by 1080 available
    // at the origin, the 640 by 480 frame lands at 640, 300; with no screen it stays at 0, 0.
    frame->showNormal();
    const QScreen* screen = frame->screen() != nullptr ? frame->screen()
                                                       : QGuiApplication::primaryScreen();
    QRect area(0, 0, kSmallWidth, kSmallHeight);
    if (screen != nullptr)
        area.moveCenter(screen->availableGeometry().center());
    frame->setGeometry(area);
}

}  // namespace corvane
