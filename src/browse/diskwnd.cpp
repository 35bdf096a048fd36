/*
 * Shows one disk's image as a directory tree above a strip of files, or in file mode as the file
 * window alone. The tree lines and the file list borrow entries that the image owns, so the window
 * remembers the disk's stamps it last saw and, when the disk's are newer, rebuilds before events
 * that read those entries. Its own commands drop the borrowed pointers before the image changes,
 * mend both lists and then stamp the disk, so that other windows rebuild and this one need not. A
 * rebuild finds its way back through a saved place made of paths and names, since pointers would
 * not outlive the old entries.
 */
#include "browse/diskwnd.h"

#include "browse/filewnd.h"
#include "browse/hintwnd.h"
#include "browse/infownd.h"
#include "browse/listbox.h"
#include "browse/logfeedback.h"
#include "model/listlock.h"
#include "model/dirent.h"
#include "model/disk.h"
#include "model/fileent.h"
#include "model/fileremoval.h"
#include "platform/changestamp.h"
#include "ui/displayfont.h"
#include "ui/globals.h"
#include "ui/hourglass.h"
#include "ui/messages.h"
#include "ui/nametext.h"
#include "ui/progress.h"
#include "ui/syscolours.h"
#include "ui/title.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QTimerEvent>

#include <algorithm>

namespace corvane {

namespace {

constexpr int kBorder = 1;      // the window's border, in pixels
constexpr int kGap = 3;         // between the title and the lists
constexpr int kNameField = 13;  // characters of a tree line's name field
constexpr int kStripLines = 8;  // the file window's height in tree mode

// The windows the paint pass visits: the constructor adds each one and the destructor takes it
// out. As a local static, the vector is built at the first call, whatever the order in which
// source files are initialised.
std::vector<TdiskWindow*>& liveWindows()
{
    static std::vector<TdiskWindow*> windows;
    return windows;
}

// Events after which a window or its children may read the tree lines or the file list.
bool mayReadTheImage(QEvent::Type type)
{
    switch (type) {
    case QEvent::Paint:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::Timer:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return true;
    default:
        return type == fileWndSelChangeMsg() || type == getHelpContextMsg();
    }
}

// Painting happens in passes over every window that needs it; each pass starts with an
// update request or an expose event. Rebuilding before the pass, not in the middle of it,
// keeps a rebuild (which may move and hide children) out of the painting.
class TpaintPassFilter : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Expose) {
            // The loop runs over a copy, so a window that registers during a rebuild does not
            // invalidate the iteration.
            const std::vector<TdiskWindow*> windows = liveWindows();
            for (TdiskWindow* window : windows)
                window->resyncIfChanged();
        }
        // False passes the event on to its receiver; the filter only gets its work in ahead of the
        // painting.
        return false;
    }
};

void installPaintPassFilter()
{
    // The application owns the filter as its child. When the application object goes, the QPointer
    // turns null, and a window made under a new application installs a fresh filter.
    static QPointer<TpaintPassFilter> filter;
    if (!filter.isNull() || qApp == nullptr)
        return;
    filter = new TpaintPassFilter;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

// Changes the letters a to z alone and leaves other bytes, such as those of a multi-byte
// character, as they are. The length therefore stays the same, which updateFileModeTitle needs
// when it joins an upper-cased path to the rest of another.
std::string upperCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return text;
}

// Appends the lines of a directory and every directory below it, in pre-order, setting
// the next-sibling marks of the directories below it.
void appendBranch(std::vector<TdirEntry*>& lines, TdirEntry* top)
{
    // An explicit stack instead of recursion, so deep trees cost no call depth. Subdirectories are
    // pushed last to first, so the first is popped next: for a top with A and B, where A holds A1,
    // the lines come out as top, A, A1, B.
    std::vector<TdirEntry*> pending{top};
    while (!pending.empty()) {
        TdirEntry* dir = pending.back();
        pending.pop_back();
        lines.push_back(dir);
        if (dir->pDirsSorted == nullptr)
            continue;
        const TdirSortedList& subs = *dir->pDirsSorted;
        for (int index = subs.count() - 1; index >= 0; --index) {
            // The mark is set for the directories below top, not for top itself. Callers set that
            // one: rebuildDirList clears it for the root, and insertLines works it out among the
            // inserted siblings.
            subs[index]->hasNextSibling = index + 1 < subs.count() ? 1 : 0;
            pending.push_back(subs[index]);
        }
    }
}

}  // namespace

// Builds the children first, then fills them from the image inside a TrepairScope. activePane has
// to be set before the first refresh, because inFileMode compares against it. The event filter on
// the three children gives the window the chance to catch up with the image before a child handles
// a paint, a key or a click.
TdiskWindow::TdiskWindow(QWidget* parent, Tdisk* shown) : Twindow(parent), disk(shown)
{
    setObjectName(QStringLiteral("TdiskWindow"));
    // The client window decides which disk window has the keyboard; a click does not.
    setFocusPolicy(Qt::NoFocus);
    liveWindows().push_back(this);
    installPaintPassFilter();

    title = new Ttitle(this);
    title->setLabel(QStringLiteral("Directory:"));
    treeList = new TlistBox(this, displayLineHeight());
    treeList->setObjectName(QString::number(kTreeListId));
    treeList->setDrawItem([this](QPainter& painter, int index, const QRect& rect, bool selected) {
        drawTreeLine(painter, index, rect, selected);
    });
    connect(treeList, &TlistBox::selectionChanged, this, &TdiskWindow::treeSelectionChanged);
    connect(treeList, &TlistBox::doubleClicked, this, &TdiskWindow::treeDoubleClicked);
    connect(treeList, &TlistBox::gotFocus, this, [this] { setFocus(Qt::OtherFocusReason); });
    fileWindow = new TfileWindow(this, &fileList);
    connect(treeList, &TlistBox::moved, this, &TdiskWindow::noteTreePlace);
    for (QObject* child : {static_cast<QObject*>(title), static_cast<QObject*>(treeList),
                           static_cast<QObject*>(fileWindow)})
        child->installEventFilter(this);

    activePane = treeList;
    {
        TrepairScope scope(*this);
        // At least 1, because 0 is the mark for "must rebuild" in waitsToRebuild. A disk whose
        // stamp is still 0 gives 1 here, and 0 > 1 is false, so the freshly built window counts as
        // in step.
        seenStamp = disk != nullptr ? std::max<std::uint64_t>(disk->changeStamp, 1) : 0;
        seenMarks = disk != nullptr ? disk->marksStamp : 0;
        rebuildDirList();
        treeList->setCurrentIndex(0);
        treeList->setTopIndex(0);
        updateTreeTitle();
        refreshFileList();
    }
    if (pGlobals != nullptr && pGlobals->hintWindow != nullptr)
        pGlobals->hintWindow->setMode(2);
    takeFocus(this);
    hintTimer = startTimer(kHintTimerMs);
}

TdiskWindow::~TdiskWindow()
{
    ++repairing;  // nothing is rebuilt any more
    // The children read fileList and pDirList: they go before those members do.
    delete fileWindow;
    delete treeList;
    delete title;
    auto& windows = liveWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
}

// ---- what other windows call

void TdiskWindow::setDisk(Tdisk* newDisk)
{
    disk = newDisk;
    // Zero makes waitsToRebuild true whatever stamp the new disk carries, so the lists are rebuilt
    // even when its stamp is older than the one seen on the previous disk.
    seenStamp = 0;
    seenMarks = disk != nullptr ? disk->marksStamp : 0;
    if (disk != nullptr) {
        resyncIfChanged();
        return;
    }
    // No disk: nothing of any image is kept.
    TrepairScope scope(*this);
    // The modes go first, so that later steps do not treat the emptied list as a branch or
    // whole-disk listing. The lines and the files are then dropped without reading the entries
    // they pointed to.
    branchMode = showAll = taggedOnly = 0;
    pDirList.clear();
    adjustItemCount();
    {
        TlistLock write(fileList, eSLT_WRITE);
        fileList.flush();
    }
    setFileMode(false);
    fileWindow->setNotice(TfileWindow::eFN_NOT_LOGGED, false);
    title->setText(QString());
}

void TdiskWindow::activate()
{
    // For a window that was inactive, this runs while it still counts as such: a rebuild then
    // leaves the statistics alone, and they are pointed once, at the end.
    resyncIfChanged();
    inactive = 0;
    // The current line changes its look with the active state: drawTreeLine highlights it in the
    // active window and puts "<<" after it in an inactive one.
    treeList->redrawItem(treeList->currentIndex());
    setFocus(Qt::OtherFocusReason);
    // The focus arrives later when the frame is not the active window yet.
    pointStatisticsOnFocus();
}

void TdiskWindow::deactivate()
{
    // Up to date first, so that the place it keeps while inactive is a place of the image.
    resyncIfChanged();
    inactive = 1;
    treeList->redrawItem(treeList->currentIndex());
}

// Makes this window show the same disk, place, mode, filter and sort order as the other. The other
// window catches up first, because its line numbers are copied as they are and fit only when both
// windows have built their lines from the same image. The sort order and filter come before
// setDisk, whose rebuild already uses them.
void TdiskWindow::copyStateFrom(TdiskWindow& other)
{
    other.resyncIfChanged();
    {
        TrepairScope scope(*this);
        sortCriteria = other.sortCriteria;
        filter.set(other.filter.spec());
    }
    setDisk(other.disk);
    TrepairScope scope(*this);
    // The top line is set both before and after the selection, since selecting a line may scroll
    // the list to bring it into view; the second call restores the other window's scroll position.
    treeList->setTopIndex(other.treeList->topIndex());
    treeList->setCurrentIndex(other.treeList->currentIndex());
    treeList->setTopIndex(other.treeList->topIndex());
    if (!other.inFileMode()) {
        resetToTree();
        return;
    }
    // The flags are copied before refreshFileList, which reads them to choose what to list. Scroll
    // position and current file come after it, because the refresh selects file 0.
    branchMode = other.branchMode;
    showAll = other.showAll;
    taggedOnly = other.taggedOnly;
    setFileMode(true);
    refreshFileList();
    updateTreeTitle();
    updateFileModeTitle();
    fileWindow->scrollTo(other.fileWindow->topLine());
    fileWindow->select(other.fileWindow->currentLine());
}

// Fills target with the current file or with the tagged files of the list. It returns 0 and leaves
// target alone unless this is the active window in file mode. A result of 1 does not promise a
// file: with three files listed and none tagged, a tagged request returns 1 and adds nothing.
int TdiskWindow::collectFiles(TfileList& target, bool tagged, bool* severalDirectories)
{
    resyncIfChanged();
    if (!inFileMode() || inactive != 0)
        return 0;
    if (severalDirectories != nullptr)
        *severalDirectories = showAll != 0 || branchMode != 0;
    if (!tagged) {
        if (TfileEntry* file = fileWindow->currentFile()) {
            TlistLock write(target, eSLT_WRITE);
            target.add(file);
        }
        return 1;
    }
    TlistLock write(target, eSLT_WRITE);
    for (TfileListIter it(fileList); it; ++it) {
        if (it.current()->tagged)
            target.add(it.current());
    }
    return 1;
}

// Leaves path as it was when no directory is current, so a caller keeps its earlier value;
// syncDiskCurrentDir relies on this to preserve the disk's last directory.
void TdiskWindow::currentPath(std::string& path)
{
    resyncIfChanged();
    if (const TdirEntry* dir = currentDir())
        path = dir->path;
}

void TdiskWindow::syncDiskCurrentDir()
{
    resyncIfChanged();
    if (disk == nullptr)
        return;
    currentPath(disk->currentDir);
}

// True when the borrowed entries may be out of date: seen 7 against a disk stamp of 9 waits, 9
// against 9 does not. Changed marks count only for a tagged-only list, where a tag decides which
// files belong; other lists just need a repaint.
bool TdiskWindow::waitsToRebuild() const
{
    return disk != nullptr && (seenStamp == 0 || disk->changeStamp > seenStamp ||
                               (taggedOnly != 0 && disk->marksStamp > seenMarks));
}

// Returns 1 only when it rebuilt, which PreProcessMsg uses to swallow a key aimed at the old
// display. A 0 does not mean the window is up to date: a repair or a running command may have put
// the rebuild off, so callers about to read entries also ask waitsToRebuild.
int TdiskWindow::resyncIfChanged()
{
    if (disk == nullptr || repairing > 0)
        return 0;
    if (!waitsToRebuild()) {
        if (disk->marksStamp > seenMarks) {
            seenMarks = disk->marksStamp;
            fileWindow->update();  // marks only: the same files, drawn again
        }
        return 0;
    }
    // A command of this thread walks or changes fileList: rebuilding it now would pull it
    // from under the command, or wait for the command's own read lock forever.
    if (droppedFiles > 0 || fileList.heldByThisThread())
        return 0;
    TrepairScope scope(*this);
    // Both stamps are taken before the rebuild, so a change stamped while it runs stays newer than
    // what was seen and brings another rebuild.
    seenStamp = std::max<std::uint64_t>(disk->changeStamp, 1);
    seenMarks = disk->marksStamp;
    const TpanePlace place = saved;
    // While this is set, placeCanBeNoted refuses, so the signals that the list box and file window
    // send during the rebuild cannot overwrite saved with passing positions. The two notes after
    // it record where the window really ended up.
    restoring = true;
    rebuildDirList();
    returnTo(place);
    restoring = false;
    noteTreePlace();
    noteFilePlace();
    // The active window's statistics may count entries of the old image, or another disk.
    if (inactive == 0 && isVisible())
        pointStatisticsOnFocus();
    treeList->update();
    fileWindow->update();
    return 1;
}

bool TdiskWindow::placeCanBeNoted() const
{
    // Out of step, the lines and the list may point at freed entries; while rebuilding,
    // they pass through places that are not the window's.
    return disk != nullptr && !restoring && !waitsToRebuild();
}

// Keeps copies of the strings rather than the entry's address, because the place is used after the
// entry may have been freed and read again as a new one.
void TdiskWindow::noteTreePlace()
{
    if (!placeCanBeNoted())
        return;
    saved.topIndex = std::max(0, treeList->topIndex());
    const TdirEntry* dir = currentDir();
    saved.path = dir != nullptr ? dir->path : std::string();
    saved.hostPath = dir != nullptr ? dir->hostPath() : std::string();
}

void TdiskWindow::noteFilePlace()
{
    if (!placeCanBeNoted())
        return;
    saved.fileTopIndex = fileWindow->topLine();
    saved.fileIndex = fileWindow->currentLine();
    const TfileEntry* file = fileWindow->currentFile();
    saved.fileName = file != nullptr ? std::string(file->name()) : std::string();
    saved.fileHostPath = file != nullptr ? file->hostPath() : std::string();
}

// Puts the window back where place says, or on the root line when that directory is gone. The mode
// flags are still those from before the rebuild, so refreshFileList makes the same kind of listing
// again. File mode survives only if the directory was found and the list has files; otherwise a
// window with any mode still set falls back to the tree.
void TdiskWindow::returnTo(const TpanePlace& place)
{
    const int line = lineOf(place);
    treeList->setTopIndex(line >= 0 ? place.topIndex : 0);
    treeList->setCurrentIndex(std::max(line, 0));  // scrolls the line into view
    updateTreeTitle();
    refreshFileList();
    if (line >= 0 && inFileMode() && lockedCount(fileList) > 0) {
        fileWindow->scrollTo(place.fileTopIndex);
        fileWindow->select(fileLineOf(place));  // scrolls the file into view
        updateFileModeTitle();
    } else if (inFileMode() || branchMode != 0 || showAll != 0 || taggedOnly != 0) {
        resetToTree();
    }
}

// An empty path means no directory was noted. Both paths have to agree, since the saved place may
// come from another disk after setDisk.
int TdiskWindow::lineOf(const TpanePlace& place) const
{
    if (place.path.empty())
        return -1;
    // A directory read again is a new entry with the same path and host path.
    for (std::size_t line = 0; line < pDirList.size(); ++line) {
        const TdirEntry& dir = *pDirList[line];
        if (dir.path == place.path && dir.hostPath() == place.hostPath)
            return static_cast<int>(line);
    }
    return -1;
}

int TdiskWindow::fileLineOf(const TpanePlace& place)
{
    // A file read again is a new entry with the same host path.
    TlistLock read(fileList, eSLT_READ);
    for (int index = 0; index < fileList.count(); ++index) {
        const TfileEntry& file = *fileList[index];
        if (file.name() == place.fileName && file.hostPath() == place.fileHostPath)
            return index;
    }
    // The file is gone: its old index stands in for it. With a, b, c listed and b current at index
    // 1, losing b returns 1, which is now c.
    return place.fileIndex;
}

// ---- the tree lines and the file list

int TdiskWindow::currentLine() const
{
    // The index is checked against pDirList rather than trusted to the list box, as the two can
    // differ between a change of the lines and adjustItemCount.
    const int line = treeList->currentIndex();
    return line >= 0 && line < static_cast<int>(pDirList.size()) ? line : -1;
}

TdirEntry* TdiskWindow::currentDir() const
{
    const int line = currentLine();
    return line >= 0 ? pDirList[static_cast<std::size_t>(line)] : nullptr;
}

bool TdiskWindow::inFileMode() const { return activePane == fileWindow; }

void TdiskWindow::rebuildDirList()
{
    pDirList.clear();
    if (disk != nullptr && disk->pDir != nullptr) {
        // The root has no siblings, and appendBranch leaves the mark of its top directory to the
        // caller.
        disk->pDir->hasNextSibling = 0;
        appendBranch(pDirList, disk->pDir);
    }
    adjustItemCount();
}

void TdiskWindow::removeSubLines(int line)
{
    if (line < 0 || line >= static_cast<int>(pDirList.size()))
        return;
    const std::int32_t level = pDirList[static_cast<std::size_t>(line)]->level;
    const auto first = pDirList.begin() + line + 1;
    const auto end = std::find_if(first, pDirList.end(),
                                  [&](const TdirEntry* dir) { return dir->level <= level; });
    pDirList.erase(first, end);
}

// Puts the branches of dirs right below line. The caller must have removed that line's old
// sub-lines first, as logCurrentDir does, or they would stand in the tree beside the new ones.
void TdiskWindow::insertLines(int line, const TdirSortedList& dirs)
{
    std::vector<TdirEntry*> lines;
    for (int index = 0; index < dirs.count(); ++index) {
        dirs[index]->hasNextSibling = index + 1 < dirs.count() ? 1 : 0;
        appendBranch(lines, dirs[index]);
    }
    const auto at = pDirList.begin() + std::clamp(line + 1, 0, static_cast<int>(pDirList.size()));
    pDirList.insert(at, lines.begin(), lines.end());
}

// Has to follow a change of pDirList, so that the list box and the vector agree on the number of
// lines.
void TdiskWindow::adjustItemCount() { treeList->setCount(static_cast<int>(pDirList.size())); }

// Tells other windows on the disk that tags changed, after this one has already dealt with its own
// display. If it had missed an earlier change of marks, seenMarks stays behind, and the next
// resync still repaints or rebuilds.
void TdiskWindow::markMarksRepaired()
{
    if (disk == nullptr)
        return;
    const bool inStep = seenMarks >= disk->marksStamp;
    disk->marksStamp = nextChangeStamp();
    if (inStep)
        seenMarks = disk->marksStamp;
}

void TdiskWindow::markImageRepaired()
{
    if (disk == nullptr)
        return;
    // A window that has not caught up with another window's change yet still rebuilds.
    const bool inStep = seenStamp != 0 && seenStamp >= disk->changeStamp;
    // An example: with seen and disk both at 5 and a new stamp of 9, both become 9, and only other
    // windows rebuild. With seen 5 and disk 7, seen stays 5, so this window rebuilds too and picks
    // up the change it had missed.
    disk->changeStamp = nextChangeStamp();
    if (inStep)
        seenStamp = disk->changeStamp;
}

bool TdiskWindow::passesFilter(const TfileEntry& entry) const
{
    return filter.matchAll() || filter.match(entry.name());
}

void TdiskWindow::refreshFileList()
{
    // Refills the list from the current directory, its branch or the whole disk, as the mode flags
    // say, then sorts it and selects file 0. The write lock for the flush ends with its block,
    // because addFilesOf takes the lock again for each directory.
    ThourGlass hourGlass;
    TrepairScope scope(*this);
    {
        TlistLock write(fileList, eSLT_WRITE);
        fileList.flush();
    }
    TdirEntry* current = currentDir();
    TdirEntry* root = disk != nullptr ? disk->pDir : nullptr;
    if (showAll == 0) {
        if (current != nullptr)
            addDirectoryFiles(*current);
    } else if (root != nullptr) {
        // addDirectoryFiles stops at a directory whose files are not logged. When that is the
        // root, it would list nothing, so each of its subdirectories is tried as a top of its own.
        if (root->pFiles != nullptr) {
            addDirectoryFiles(*root);
        } else if (root->pDirsSorted != nullptr) {
            for (TdirEntry* sub : *root->pDirsSorted)
                addDirectoryFiles(*sub);
        }
    }
    fileList.sort(sortCriteria);

    if (lockedCount(fileList) > 0) {
        fileWindow->setNotice(TfileWindow::eFN_FILES, branchMode != 0);
        fileWindow->select(0);
        return;
    }
    if (showAll != 0) {
        fileWindow->setNotice(TfileWindow::eFN_FILES, branchMode != 0);  // an empty list
        return;
    }
    // The notice tells three kinds of empty list apart: files not logged, a logged directory with
    // no files, and files that were all held back. A directory with five files of which none
    // passes the filter gives eFN_NO_MATCH.
    std::int32_t notice = TfileWindow::eFN_NOT_LOGGED;
    if (current != nullptr && current->pFiles != nullptr)
        notice = lockedCount(*current->pFiles) == 0 ? TfileWindow::eFN_EMPTY
                                                    : TfileWindow::eFN_NO_MATCH;
    fileWindow->setNotice(notice, false);
}

// Walks from top with a stack, but goes below it only in branch mode. A stop asked for through
// listing leaves the list partly filled; showSeveralDirectories sees the request afterwards,
// clears the modes and refreshes.
void TdiskWindow::addDirectoryFiles(const TdirEntry& top)
{
    std::vector<const TdirEntry*> pending{&top};
    while (!pending.empty()) {
        if (listing != nullptr && !listing->poll())
            return;
        const TdirEntry* dir = pending.back();
        pending.pop_back();
        // A directory whose files are not logged also cuts off the directories below it.
        if (dir->pFiles == nullptr)
            continue;
        addFilesOf(*dir);
        if (branchMode == 0 || dir->pDirsSorted == nullptr)
            continue;
        const TdirSortedList& subs = *dir->pDirsSorted;
        for (int index = subs.count() - 1; index >= 0; --index)
            pending.push_back(subs[index]);
    }
}

// The caller has checked that pFiles is not null. The lock covers one directory at a time, so it
// is free again when addDirectoryFiles polls the progress window, whose text counts this same
// list.
void TdiskWindow::addFilesOf(const TdirEntry& dir)
{
    TlistLock write(fileList, eSLT_WRITE);
    for (TfileListIter it(*dir.pFiles); it; ++it) {
        TfileEntry* file = it.current();
        if (taggedOnly != 0 && !file->tagged)
            continue;
        if (!passesFilter(*file))
            continue;
        fileList.add(file);
    }
}

// Ends at the first file that would count, so the order of the walk does not matter. Unlike
// addDirectoryFiles, it also looks below directories whose files are not logged, so a true result
// can still lead to an empty listing.
bool TdiskWindow::branchHasFiles(const TdirEntry& top, bool tagged) const
{
    std::vector<const TdirEntry*> pending{&top};
    while (!pending.empty()) {
        const TdirEntry* dir = pending.back();
        pending.pop_back();
        if (dir->pFiles != nullptr) {
            for (TfileListIter it(*dir->pFiles); it; ++it) {
                const TfileEntry& file = *it.current();
                if ((!tagged || file.tagged) && passesFilter(file))
                    return true;
            }
        }
        if (dir->pDirsSorted != nullptr) {
            for (TdirEntry* sub : *dir->pDirsSorted)
                pending.push_back(sub);
        }
    }
    return false;
}

bool TdiskWindow::anyTagged()
{
    for (TfileListIter it(fileList); it; ++it) {
        if (it.current()->tagged)
            return true;
    }
    return false;
}

// Reads the current directory, or its whole branch, into the image. The lines below it and the
// borrowed files are dropped before the reading and built again after it; dir itself stays valid
// throughout, as its own line and entry are kept. Only once lines, list and stamp agree does
// feedback get the result.
void TdiskWindow::logCurrentDir(bool branch)
{
    const int line = currentLine();
    if (line < 0)
        return;
    TrepairScope scope(*this);
    TdirEntry* dir = pDirList[static_cast<std::size_t>(line)];
    forgetWhatTheLoggingReplaces(line);
    TlogFeedback feedback(this, dir->path);
    const int result = dir->log(branch ? 0x6 : 0x2, &feedback);
    if (dir->pDirsSorted != nullptr)
        insertLines(line, *dir->pDirsSorted);
    adjustItemCount();
    treeList->update();
    refreshFileList();
    // Entries below the directory were replaced: other windows showing the disk rebuild.
    markImageRepaired();
    feedback.finish(result);
}

void TdiskWindow::forgetWhatTheLoggingReplaces(int line)
{
    // The progress window lets windows repaint while the directory is read: none may
    // reach an entry the reading replaces. This window drops its lines below the
    // directory and the files it borrows; the others rebuild from the new stamp.
    removeSubLines(line);
    adjustItemCount();
    {
        TlistLock write(fileList, eSLT_WRITE);
        fileList.flush();
    }
    markImageRepaired();
}

// ---- the command site

QWidget* TdiskWindow::dialogOwner()
{
    return inFileMode() ? static_cast<QWidget*>(fileWindow) : this;
}

std::string TdiskWindow::otherPaneDirectory() const
{
    return pGlobals != nullptr ? pGlobals->otherPaneDir : std::string();
}

TdirEntry* TdiskWindow::lineDir(int line) const
{
    return line >= 0 && line < lineCount() ? pDirList[static_cast<std::size_t>(line)] : nullptr;
}

// Calls treeSelectionChanged itself, so the title and the file list follow the new line without
// depending on a signal from the list box.
void TdiskWindow::selectLine(int line)
{
    if (line < 0 || line >= lineCount())
        return;
    treeList->setCurrentIndex(line);
    treeSelectionChanged();
}

void TdiskWindow::repaintTree() { treeList->update(); }

int TdiskWindow::currentFileIndex() const { return fileWindow->currentLine(); }

TfileEntry* TdiskWindow::currentFile() const { return fileWindow->currentFile(); }

void TdiskWindow::makeCurrent(int index) { fileWindow->select(index); }

void TdiskWindow::redrawFile(int index) { fileWindow->redrawLine(index); }

void TdiskWindow::repaintFiles() { fileWindow->update(); }

// A negative index means the file has no line to redraw; the statistics are told all the same.
void TdiskWindow::noteTagChange(TfileEntry& file, int index)
{
    if (index >= 0)
        fileWindow->redrawLine(index);
    if (TinfoWindow* info = pGlobals != nullptr ? pGlobals->infoWindow : nullptr)
        info->noteTagChange(file);
    fileWindow->noteMarksChange(&file);
}

// A null argument stands for this window's own disk. Another disk gets a plain new stamp, because
// seenMarks follows this window's disk and says nothing about that one.
void TdiskWindow::noteMarksChange(Tdisk* changed)
{
    Tdisk* marked = changed != nullptr ? changed : disk;
    if (marked == nullptr)
        return;
    fileWindow->update();
    if (marked == disk)
        markMarksRepaired();
    else
        marked->marksStamp = nextChangeStamp();
    if (TinfoWindow* info = pGlobals != nullptr ? pGlobals->infoWindow : nullptr)
        info->tagsChanged();
}

// The single-file form of the removal: drop, then finish. An operation on many files shares one
// TfileRemoval across its drops and finishes once, so the image is stamped and the statistics are
// counted a single time.
void TdiskWindow::removeFileEntry(TfileEntry& file, int index)
{
    TfileRemoval gone;
    dropFileEntry(file, index, gone);
    finishRemoval(gone);
}

void TdiskWindow::dropFileEntry(TfileEntry& file, int index, TfileRemoval& gone)
{
    gone.add(&file);
    // While this is above zero, resyncIfChanged does not rebuild, so the list a running command
    // walks stays in place. finishRemoval clears it, or runCommand does when the command ended
    // without finishing.
    ++droppedFiles;
    if (index < 0)
        return;  // finishRemoval finds it
    {
        TlistLock write(fileList, eSLT_WRITE);
        // The index is believed only while it still names this file. If the list has shifted
        // since, nothing is taken out here, and finishRemoval removes the entry by searching for
        // it.
        if (index >= fileList.count() || fileList[index] != &file)
            return;
        fileList.removeAt(index, false);
    }
    // Every line from index on shows another file now.
    fileWindow->setNotice(TfileWindow::eFN_FILES, branchMode != 0);
    fileWindow->select(index);
}

// The order matters: the entries leave fileList before commit, so the list points at nothing the
// image gives up, and the stamp comes after the image has changed. The current line is read first,
// because it is set again by number once the list is shorter. An emptied list ends file mode.
void TdiskWindow::finishRemoval(TfileRemoval& gone)
{
    if (gone.empty())
        return;
    const int current = fileWindow->currentLine();
    {
        TlistLock write(fileList, eSLT_WRITE);
        gone.removeFrom(fileList);
    }
    gone.commit();
    // Cleared here so that runCommand finds nothing left over and does not stamp the disk for a
    // full rebuild.
    droppedFiles = 0;
    markImageRepaired();
    if (lockedCount(fileList) == 0) {
        resetToTree();
    } else {
        fileWindow->setNotice(TfileWindow::eFN_FILES, branchMode != 0);
        fileWindow->scrollTo(fileWindow->topLine());
        fileWindow->select(current);
    }
    updateStatistics();
}

// ---- modes and titles

void TdiskWindow::setFileMode(bool on)
{
    // activePane changes before layoutChildren, which reads it through inFileMode. The branch,
    // tagged and whole-disk flags are left to the callers.
    if (on) {
        activePane = fileWindow;
        treeList->hide();
    } else {
        activePane = treeList;
        treeList->show();
    }
    layoutChildren();
    takeFocus(on ? static_cast<QWidget*>(fileWindow) : this);
}

void TdiskWindow::resetToTree()
{
    // The flags are cleared before treeSelectionChanged, so its refresh lists the current
    // directory alone.
    branchMode = taggedOnly = showAll = 0;
    setFileMode(false);
    treeSelectionChanged();
    pointStatistics(disk != nullptr ? disk->pDir : nullptr, true);
}

void TdiskWindow::takeFocus(QWidget* target)
{
    // A window that is not the active one, or not shown, leaves the keyboard where it is.
    if (inactive == 0 && isVisible())
        target->setFocus(Qt::OtherFocusReason);
}

// Without a current directory the old title stays. Only the first character is raised: c:\docs
// shows as C:\docs.
void TdiskWindow::updateTreeTitle()
{
    const TdirEntry* dir = currentDir();
    if (dir == nullptr)
        return;
    std::string path = dir->path;
    if (!path.empty())
        path[0] = upperCase(path.substr(0, 1))[0];
    title->setText(nameText(path));
}

void TdiskWindow::updateFileModeTitle()
{
    if (!inFileMode() || (showAll == 0 && branchMode == 0))
        return;
    const TfileEntry* file = fileWindow->currentFile();
    if (file == nullptr || file->pDir == nullptr)
        return;
    const std::string& fileDir = file->pDir->path;
    if (showAll != 0) {
        title->setText(nameText(upperCase(fileDir)));
        return;
    }
    const TdirEntry* line = currentDir();
    if (line == nullptr)
        return;
    // The part shared with the tree's directory is shown in capitals and the rest as it is: with
    // the line at c:\a and a file in c:\a\sub, cut is 4 and the title reads C:\A\sub. The minimum
    // keeps substr within a shorter path.
    const std::size_t cut = std::min(line->path.size(), fileDir.size());
    title->setText(nameText(upperCase(line->path) + fileDir.substr(cut)));
}

void TdiskWindow::treeSelectionChanged()
{
    updateTreeTitle();
    refreshFileList();
}

void TdiskWindow::treeDoubleClicked()
{
    const TdirEntry* dir = currentDir();
    if (dir != nullptr && dir->pDirsSorted == nullptr)
        logCurrentDir(false);
}

// ---- statistics

void TdiskWindow::pointStatistics(TdirEntry* dir, bool wholeBranch)
{
    // The statistics window is handed pointers to this window's filter and to entries of the
    // image, not copies. That is why a rebuild in the active, visible window points it again.
    TinfoWindow* info = pGlobals != nullptr ? pGlobals->infoWindow : nullptr;
    if (info == nullptr)
        return;
    info->disk = disk;
    info->dir = dir;
    info->filter = &filter;
    info->wholeBranch = wholeBranch ? 1 : 0;
    info->update(false);
}

// A branch or single-directory listing counts the current directory; tree mode and a whole-disk
// listing count from the root.
void TdiskWindow::pointStatisticsOnFocus()
{
    if (showAll == 0 && inFileMode())
        pointStatistics(currentDir(), branchMode != 0);
    else
        pointStatistics(disk != nullptr ? disk->pDir : nullptr, true);
}

// ---- drawing

void TdiskWindow::drawTreeLine(QPainter& painter, int index, const QRect& rect, bool selected)
{
    if (index < 0 || index >= static_cast<int>(pDirList.size()))
        return;
    const TdirEntry& dir = *pDirList[static_cast<std::size_t>(index)];
    const int charWidth = displayCharWidth();
    const int lineHeight = displayLineHeight();
    const int baseLine = rect.top() + displayAscent();
    painter.setFont(displayFont());
    painter.setPen(systemColour(eSC_WINDOWTEXT));

    int x = rect.left();
    painter.drawText(x, baseLine, QString::fromLatin1(dir.pFiles == nullptr ? "+" : " "));
    x += charWidth;

    // A selected line loses its highlight when the file window is the active pane or this window
    // is inactive; "<<" then marks it instead.
    const bool highlighted = selected && activePane == treeList && inactive == 0;
    QString name;
    int nameX = x;
    if (dir.level == 0) {
        name = QChar::fromLatin1(disk != nullptr ? disk->letter() : 'c') + QStringLiteral(":") +
               nameText(dir.name);
    } else if (pGlobals != nullptr) {
        // Each level takes three characters. For level 3 with characters 8 pixels wide, the loop
        // looks at the parent for column 1 and the grandparent for column 0, the directory's own
        // glyph goes at x + 48 and the name at x + 72. The root gets no column, as the count falls
        // below 0 first.
        const int column = 3 * charWidth;
        int ancestorColumn = dir.level - 2;
        for (const TdirEntry* ancestor = dir.pParent; ancestor != nullptr && ancestorColumn >= 0;
             ancestor = ancestor->pParent, --ancestorColumn) {
            if (ancestor->hasNextSibling != 0)
                painter.drawPixmap(x + ancestorColumn * column, rect.top(), pGlobals->verticalGlyph);
        }
        painter.drawPixmap(x + (dir.level - 1) * column, rect.top(),
                           dir.hasNextSibling != 0 ? pGlobals->teeGlyph : pGlobals->cornerGlyph);
        nameX = x + dir.level * column;
        name = nameText(dir.name);
    }

    // The name field is 13 characters wide, or as wide as a longer name. The highlight
    // covers it and "<<" follows it; when the name runs past the window, "<<" keeps its
    // place at the right edge and the name stops before it.
    const int nameWidth = QFontMetrics(displayFont()).horizontalAdvance(name);
    const int field = std::max(kNameField * charWidth, nameWidth);
    if (selected && highlighted) {
        painter.fillRect(nameX, rect.top(), field, lineHeight, systemColour(eSC_HIGHLIGHT));
        painter.setPen(systemColour(eSC_HIGHLIGHTTEXT));
    } else if (selected) {
        // With the right edge at pixel 199 and characters 8 wide, edge is 184. A short name at 30
        // puts the marker at 30 + 104 = 134, while a 200-pixel name is held to 184. The marker is
        // drawn before the clip is set, since the clip ends where the marker begins.
        const int edge = rect.right() + 1 - 2 * charWidth;
        const int markerX = std::max(nameX, std::min(nameX + field, edge));
        painter.drawText(markerX, baseLine, QStringLiteral("<<"));
        painter.setClipRect(rect.left(), rect.top(), markerX - rect.left(), rect.height());
    }
    painter.drawText(nameX, baseLine, name);
}

void TdiskWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), systemColour(eSC_APPWORKSPACE));
    painter.setPen(systemColour(eSC_WINDOWTEXT));
    // An outline one pixel wide reaches one pixel past the rectangle's width and height, so the
    // rectangle is made smaller by one to keep the right and bottom lines inside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---- layout

void TdiskWindow::layoutChildren()
{
    // An example for tree mode: a window 400 high with a title of 20 and lines of 16 gives below =
    // 24, a strip of 130 from 269, and room for 242, of which the tree takes 240, or 15 lines. In
    // a low window the strip starts right under the title and the tree gets no height. QRect's
    // bottom is the last pixel inside, hence the + 1.
    const QRect inside = rect().adjusted(kBorder, kBorder, -kBorder, -kBorder);
    const int titleHeight = title->sizeHint().height();
    title->setGeometry(inside.left(), inside.top(), inside.width(), titleHeight);
    const int below = inside.top() + titleHeight + kGap;
    if (inFileMode()) {
        fileWindow->setGeometry(inside.left(), below, inside.width(),
                                std::max(0, inside.bottom() + 1 - below));
        return;
    }
    const int stripHeight = kStripLines * displayLineHeight() + 2 * kBorder;
    const int stripTop = std::max(below, inside.bottom() + 1 - stripHeight);
    fileWindow->setGeometry(inside.left(), stripTop, inside.width(), inside.bottom() + 1 - stripTop);
    // The tree shows whole lines only; what is left under its last line is background.
    const int room = std::max(0, stripTop - kGap - below);
    treeList->setGeometry(inside.left(), below, inside.width(), room - room % displayLineHeight());
}

// The children may have become lower, so the pane in use is scrolled to its current line, which
// might otherwise have fallen out of view.
void TdiskWindow::resizeEvent(QResizeEvent* event)
{
    Twindow::resizeEvent(event);
    layoutChildren();
    if (inFileMode())
        fileWindow->scrollTo(fileWindow->currentLine());
    else
        treeList->setTopIndex(treeList->currentIndex());
    update();
}

// ---- messages and keys

bool TdiskWindow::event(QEvent* event)
{
    if (mayReadTheImage(event->type()))
        resyncIfChanged();
    // The title follows the current file, which may be gone until the rebuild.
    if (event->type() == fileWndSelChangeMsg() && waitsToRebuild())
        return true;
    return Twindow::event(event);
}

// Sees the children's events before they do. The title may paint at any time, since it holds text
// it was given and no entries of the image.
bool TdiskWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (mayReadTheImage(event->type()))
        resyncIfChanged();
    // What the tree and the file window would draw may be gone until the rebuild: they
    // keep what they showed.
    if (event->type() == QEvent::Paint && watched != title && waitsToRebuild())
        return true;
    return Twindow::eventFilter(watched, event);
}

void TdiskWindow::focusInEvent(QFocusEvent* event)
{
    // The file window handles the keyboard in file mode, so focus that arrives here is passed on
    // to it.
    Twindow::focusInEvent(event);
    if (inFileMode())
        fileWindow->setFocus(Qt::OtherFocusReason);
    pointStatisticsOnFocus();
}

void TdiskWindow::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != hintTimer) {
        Twindow::timerEvent(event);
        return;
    }
    const QWidget* focus = QApplication::focusWidget();
    ThintWindow* hints = pGlobals != nullptr ? pGlobals->hintWindow : nullptr;
    if (hints == nullptr || (focus != this && focus != fileWindow))
        return;
    const bool ctrl = ctrlHeld();
    const bool alt = altHeld();
    // The tree uses modes 2 to 4 and the file window 5 to 7: plain, with Ctrl, with Alt. Ctrl held
    // over the files gives 6; both keys together give 1 in either pane. Focus anywhere else leaves
    // the hints untouched.
    const std::int32_t base = focus == fileWindow ? 5 : 2;
    if (ctrl && alt)
        hints->setMode(1);
    else
        hints->setMode(base + (ctrl ? 1 : alt ? 2 : 0));
}

void TdiskWindow::EvGetHelpContext(std::uint32_t& context)
{
    context = inFileMode() ? kFileHelpContext : kTreeHelpContext;
}

void TdiskWindow::EvFileWndSelChange() { updateFileModeTitle(); }

void TdiskWindow::jumpTo(char first)
{
    const int count = static_cast<int>(pDirList.size());
    const int start = treeList->currentIndex() + 1;
    const auto matches = [&](int line) {
        const TdirEntry& dir = *pDirList[static_cast<std::size_t>(line)];
        return dir.level > 0 && !dir.name.empty() && dir.name.front() == first;
    };
    int found = -1;
    for (int line = start; line < count && found < 0; ++line) {
        if (matches(line))
            found = line;
    }
    for (int line = 0; start > 0 && line < count && found < 0; ++line) {
        if (matches(line))
            found = line;
    }
    if (found < 0 || found == treeList->currentIndex())
        return;
    treeList->setCurrentIndex(found);
    treeSelectionChanged();
}

}  // namespace corvane
