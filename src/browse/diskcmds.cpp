// The disk window's commands: the keys it takes ahead of its children, and the tree-mode
// keys that log, release, list and tag.

#include "browse/diskwnd.h"

#include "browse/filesortdialog.h"
#include "browse/filespecdialog.h"
#include "browse/filewnd.h"
#include "browse/infownd.h"
#include "browse/listbox.h"
#include "browse/logfeedback.h"
#include "model/listlock.h"
#include "model/dirent.h"
#include "model/disk.h"
#include "model/fileent.h"
#include "platform/ascii.h"
#include "platform/changestamp.h"
#include "ui/dialogs.h"
#include "ui/globals.h"
#include "ui/hourglass.h"
#include "ui/nametext.h"
#include "ui/progress.h"

namespace corvane {

namespace {

TinfoWindow* statisticsWindow() { return pGlobals != nullptr ? pGlobals->infoWindow : nullptr; }

// Sets or clears the tag of every file of the list; the statistics follow file by file.
void setTags(TfileList& files, bool tag)
{
    TinfoWindow* info = statisticsWindow();
    for (TfileListIter it(files); it; ++it) {
        TfileEntry& file = *it.current();
        if (file.tagged == tag)
            continue;
        file.tagged = tag;
        if (info != nullptr)
            info->noteTagChange(file);
    }
}

}  // namespace

// ---- keys

const std::vector<TdiskWindow::TkeyBinding>& TdiskWindow::keyMap()
{
    using W = TdiskWindow;
    // Lower-case letters and digits jump to the next directory of that first character in
    // tree mode (jumpTo); in file mode they belong to the file window.
    static const std::vector<TkeyBinding> map = {
        // Ahead of everything, in both modes.
        {keyDown(eVK_F3), eKS_AHEAD, [](W& w) { w.relog(); }},
        {keyDown(eVK_F5), eKS_AHEAD, eCMD_COMPARE_DIRECTORIES},
        {ctrlLetter('F'), eKS_AHEAD, [](W& w) { w.previousFilter(); }},
        {typed('F'), eKS_AHEAD, [](W& w) { w.chooseFilter(); }},
        {altLetter('s'), eKS_AHEAD, [](W& w) { w.chooseSortCriteria(); }},
        // Ahead of the file window, in file mode.
        {keyDown(eVK_ESCAPE), eKS_AHEAD_FILE, [](W& w) { w.resetToTree(); }},
        {typed(eVK_RETURN), eKS_AHEAD_FILE, [](W& w) { w.resetToTree(); }},
        {typed('C'), eKS_AHEAD_FILE, eCMD_COPY_FILE},
        {typed('M'), eKS_AHEAD_FILE, eCMD_MOVE_FILE},
        {typed('D'), eKS_AHEAD_FILE, eCMD_DELETE_FILE},
        {ctrlLetter('C'), eKS_AHEAD_FILE, eCMD_COPY_TAGGED},
        {ctrlLetter('M'), eKS_AHEAD_FILE, eCMD_MOVE_TAGGED},
        {ctrlLetter('D'), eKS_AHEAD_FILE, eCMD_DELETE_TAGGED},
        {altLetter('c'), eKS_AHEAD_FILE, eCMD_DUPLICATE_COPY},
        {altLetter('m'), eKS_AHEAD_FILE, eCMD_DUPLICATE_MOVE},
        // Tree mode, after the client window has seen the key.
        {keyDown(eVK_UP), eKS_TREE, [](W& w) { w.treeList->handleKey(eVK_UP); }},
        {keyDown(eVK_DOWN), eKS_TREE, [](W& w) { w.treeList->handleKey(eVK_DOWN); }},
        {keyDown(eVK_PRIOR), eKS_TREE, [](W& w) { w.treeList->handleKey(eVK_PRIOR); }},
        {keyDown(eVK_NEXT), eKS_TREE, [](W& w) { w.treeList->handleKey(eVK_NEXT); }},
        {keyDown(eVK_HOME), eKS_TREE, [](W& w) { w.treeList->handleKey(eVK_HOME); }},
        {keyDown(eVK_END), eKS_TREE, [](W& w) { w.treeList->handleKey(eVK_END); }},
        {typed(eVK_RETURN), eKS_TREE, [](W& w) { w.enterPressed(); }},
        {typed('+'), eKS_TREE, [](W& w) { w.logFilesIfNotLogged(); }},
        {typed('*'), eKS_TREE, [](W& w) { w.logBranch(); }},
        {typed('-'), eKS_TREE, [](W& w) { w.releaseBranch(); }},
        {typed('B'), eKS_TREE, [](W& w) { w.showBranch(false); }},
        {typed('D'), eKS_TREE, eCMD_DELETE_DIRECTORY},
        {typed('M'), eKS_TREE, eCMD_MAKE_DIRECTORY},
        {typed('S'), eKS_TREE, [](W& w) { w.showWholeDisk(false); }},
        {typed('T'), eKS_TREE, [](W& w) { w.tagListAndStep(true); }},
        {typed('U'), eKS_TREE, [](W& w) { w.tagListAndStep(false); }},
        {typed('V'), eKS_TREE, eCMD_SET_VOLUME_LABEL},
        {ctrlLetter('B'), eKS_TREE, [](W& w) { w.showBranch(true); }},
        {ctrlLetter('S'), eKS_TREE, [](W& w) { w.showWholeDisk(true); }},
        {ctrlLetter('T'), eKS_TREE, [](W& w) { w.tagBranch(true); }},
        {ctrlLetter('U'), eKS_TREE, [](W& w) { w.tagBranch(false); }},
        {altLetter('d'), eKS_TREE, eCMD_DELETE_BRANCH},
    };
    return map;
}

bool TdiskWindow::runKey(const TkeyMsg& msg, TkeyStage stage)
{
    for (const TkeyBinding& binding : keyMap()) {
        if (binding.stage != stage || !binding.chord.matches(msg))
            continue;
        if (binding.own != nullptr)
            binding.own(*this);
        else
            runCommand(binding.command);
        return true;
    }
    return false;
}

void TdiskWindow::runCommand(Tcommand command)
{
    if (pGlobals == nullptr)
        return;
    pGlobals->commands.run(command, *this);
    if (droppedFiles == 0)
        return;
    // The operation dropped files without finishing their removal (its TfileRemoval took
    // them out of their directories as it ended): the window rebuilds from the image.
    droppedFiles = 0;
    if (disk != nullptr)
        disk->changeStamp = nextChangeStamp();
}

bool TdiskWindow::PreProcessMsg(const TkeyMsg& msg)
{
    // A key meant for what the window showed before the image changed is not applied to
    // the rebuilt display, nor to one that still waits to be rebuilt.
    if (resyncIfChanged() != 0 || waitsToRebuild())
        return true;
    if (runKey(msg, eKS_AHEAD))
        return true;
    return inFileMode() && runKey(msg, eKS_AHEAD_FILE);
}

void TdiskWindow::EvKeyDown(const TkeyMsg& msg)
{
    if (inFileMode())
        fileWindow->EvKeyDown(msg);  // the file window moves its own current line
    else
        runKey(msg, eKS_TREE);
}

void TdiskWindow::EvChar(const TkeyMsg& msg)
{
    // In file mode the file window has the keyboard; its characters are its own.
    if (inFileMode())
        return;
    const std::uint32_t key = msg.key;
    if (!msg.ctrl && ((key >= 'a' && key <= 'z') || (key >= '0' && key <= '9'))) {
        jumpTo(static_cast<char>(key));
        return;
    }
    runKey(msg, eKS_TREE);
}

void TdiskWindow::EvSysChar(const TkeyMsg& msg)
{
    if (!inFileMode())
        runKey(msg, eKS_TREE);
}

void TdiskWindow::EvSysKeyDown(const TkeyMsg& msg)
{
    // Alt+Tab and Alt+Esc belong to the window system; Alt+F4 closes the frame.
    if (msg.key == eVK_F4)
        Twindow::EvSysKeyDown(msg);
}

void TdiskWindow::updateStatistics()
{
    if (TinfoWindow* info = statisticsWindow())
        info->update(false);
}

// ---- logging and releasing

void TdiskWindow::enterPressed()
{
    TdirEntry* dir = currentDir();
    if (dir == nullptr)
        return;
    if (lockedCount(fileList) > 0) {
        setFileMode(true);
        fileWindow->select(0);
        pointStatistics(dir, false);
        return;
    }
    logFilesIfNotLogged();
}

void TdiskWindow::logFilesIfNotLogged()
{
    const TdirEntry* dir = currentDir();
    if (dir == nullptr || dir->pFiles != nullptr)
        return;
    logCurrentDir(false);  // takes the new stamp itself
    pointStatistics(disk->pDir, true);
}

void TdiskWindow::logBranch()
{
    if (currentDir() == nullptr)
        return;
    logCurrentDir(true);
    pointStatistics(disk->pDir, true);
}

void TdiskWindow::releaseBranch()
{
    const int line = currentLine();
    TdirEntry* dir = currentDir();
    if (dir == nullptr || dir->pDirsSorted == nullptr)
        return;
    TrepairScope scope(*this);
    removeSubLines(line);
    adjustItemCount();
    treeList->update();
    // The file list borrows entries that are about to go.
    {
        TlistLock write(fileList, eSLT_WRITE);
        fileList.flush();
    }
    // A leaf whose files are not logged: neither list is kept.
    dir->forgetBranch();
    treeList->setCurrentIndex(line);
    refreshFileList();
    pointStatistics(disk->pDir, true);
    markImageRepaired();
}

void TdiskWindow::relog()
{
    const int line = currentLine();
    TdirEntry* dir = currentDir();
    if (dir == nullptr)
        return;
    TrepairScope scope(*this);
    forgetWhatTheLoggingReplaces(line);
    TlogFeedback feedback(this, dir->path);
    dir->refresh(0, &feedback);
    markImageRepaired();
    rebuildDirList();
    treeList->setCurrentIndex(line);
    refreshFileList();
    if (!inFileMode()) {
        treeList->update();
    } else if (lockedCount(fileList) == 0) {
        resetToTree();  // nothing is left to act on in file mode
        return;
    } else {
        updateFileModeTitle();
    }
    updateStatistics();
}

// ---- lists of several directories

void TdiskWindow::showBranch(bool tagged)
{
    TdirEntry* dir = currentDir();
    if (dir == nullptr || !branchHasFiles(*dir, tagged))
        return;
    if (showSeveralDirectories(tagged, false))
        pointStatistics(dir, true);
}

void TdiskWindow::showWholeDisk(bool tagged)
{
    const TdirEntry* root = disk != nullptr ? disk->pDir : nullptr;
    if (root == nullptr || !branchHasFiles(*root, tagged))
        return;
    showSeveralDirectories(tagged, true);
}

bool TdiskWindow::showSeveralDirectories(bool tagged, bool wholeDisk)
{
    branchMode = 1;
    taggedOnly = tagged ? 1 : 0;
    showAll = wholeDisk ? 1 : 0;
    bool stopped = false;
    {
        const TdirEntry* top = wholeDisk ? disk->pDir : currentDir();
        Tprogress progress(this, QStringLiteral("Listing Files"));
        progress.setText(0, QStringLiteral("Listing the files of '") +
                                nameText(upperAscii(top->path)) + QStringLiteral("'"));
        progress.setText(1, [this] {
            return QString::fromStdString(formatGroupedNumber(lockedCount(fileList), 18)).trimmed() +
                   QStringLiteral(" files listed");
        });
        listing = &progress;
        refreshFileList();
        listing = nullptr;
        stopped = progress.stopRequested();
    }
    // Files found only below a directory whose own files are not logged are not listed.
    if (stopped || lockedCount(fileList) == 0) {
        branchMode = taggedOnly = showAll = 0;
        refreshFileList();
        return false;
    }
    setFileMode(true);
    updateFileModeTitle();
    return true;
}

// ---- tags

void TdiskWindow::tagListAndStep(bool tag)
{
    const int line = currentLine();
    if (line < 0)
        return;
    setTags(fileList, tag);
    markMarksRepaired();
    if (line + 1 < static_cast<int>(pDirList.size())) {
        treeList->setCurrentIndex(line + 1);
        treeSelectionChanged();
    } else {
        fileWindow->update();
    }
    updateStatistics();
}

void TdiskWindow::tagBranch(bool tag)
{
    const int line = currentLine();
    const TdirEntry* dir = currentDir();
    if (dir == nullptr || dir->pFiles == nullptr)
        return;
    for (TfileListIter it(fileList); it; ++it)
        it.current()->tagged = tag;
    fileWindow->update();
    // The lines of the branch follow the directory's line, each deeper than it.
    for (std::size_t below = static_cast<std::size_t>(line) + 1;
         below < pDirList.size() && pDirList[below]->level > dir->level; ++below) {
        TfileList* files = pDirList[below]->pFiles;
        if (files == nullptr)
            continue;
        for (TfileListIter it(*files); it; ++it) {
            if (passesFilter(*it.current()))
                it.current()->tagged = tag;
        }
    }
    if (TinfoWindow* info = statisticsWindow())
        info->tagsChanged();
    markMarksRepaired();
}

// ---- filter and sort

void TdiskWindow::chooseFilter()
{
    std::string spec;
    TfileSpecDialog dialog(this, spec);
    if (execDialog(dialog) == QDialog::Accepted)
        applyFilter(spec);
}

void TdiskWindow::previousFilter()
{
    if (pGlobals == nullptr || pGlobals->fileSpecHistory.empty())
        return;
    Thistory& history = pGlobals->fileSpecHistory;
    if (filter.spec().empty()) {
        applyFilter(history.head()->value);
        return;
    }
    if (history.head()->pNext == nullptr)
        return;
    // A copy: adding it again moves the entry.
    const std::string previous = history.head()->pNext->value;
    if (applyFilter(previous))
        history.add(previous);
}

bool TdiskWindow::applyFilter(const std::string& spec)
{
    if (spec == filter.spec())
        return true;
    // A history file edited by hand may hold what the File Filter dialog refuses.
    Tfilter scratch;
    if (!scratch.set(spec)) {
        messageBox(this, QStringLiteral("Invalid File Specification"), QStringLiteral("Error"),
                   eMI_STOP);
        return false;
    }
    filter.set(spec);
    refreshFileList();
    updateStatistics();
    if (!inFileMode())
        return true;
    if (lockedCount(fileList) == 0)
        resetToTree();
    else
        updateFileModeTitle();
    return true;
}

void TdiskWindow::chooseSortCriteria()
{
    TsortCriteria chosen = sortCriteria;
    TfileSortDialog dialog(this, chosen);
    if (execDialog(dialog) != QDialog::Accepted)
        return;
    ThourGlass hourGlass;
    sortCriteria = chosen;
    fileList.sort(sortCriteria, true);
    fileWindow->select(0);
    fileWindow->update();
    updateFileModeTitle();
}

}  // namespace corvane
