#include "fileops/copycmds.h"

#include "fileops/setdestdialog.h"
#include "fileops/transfer.h"
#include "model/dirent.h"
#include "model/disk.h"
#include "model/diskmanager.h"
#include "model/fileent.h"
#include "model/fileremoval.h"
#include "model/filelist.h"
#include "model/filter.h"
#include "model/listlock.h"
#include "platform/ascii.h"
#include "platform/caseresolve.h"
#include "platform/drives.h"
#include "ui/commands.h"
#include "ui/dialogs.h"
#include "ui/globals.h"
#include "ui/nametext.h"
#include "ui/progress.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace corvane {

namespace {

enum Toperation { eOP_COPY, eOP_MOVE };

// The words of each command's dialogs and windows.
struct Twording {
    const char* oneFile;       // Set Destination, one file
    const char* severalFiles;  // Set Destination, tagged files
    const char* duplicate;     // Set Destination, duplicate paths
    const char* duplicateCaption;
    const char* progress;
    const char* noneTagged;
    const char* noneTaggedCaption;
};

const Twording& wordingOf(Toperation operation)
{
    static const Twording copy{"Copy File To",
                               "Copy Files To",
                               "Duplicate Paths and Copy Files To",
                               "Duplicate Paths and Copy Files",
                               "Copy Files",
                               "No files tagged for copying.",
                               "Copy"};
    static const Twording move{"Move File To",
                               "Move Files To",
                               "Duplicate Paths and Move Files To",
                               "Duplicate Paths and Move Files",
                               "Move Files",
                               "No files tagged for moving.",
                               "Move"};
    return operation == eOP_COPY ? copy : move;
}

QString text(const char* latin) { return QString::fromLatin1(latin); }

// A destination directory as Set Destination hands it back: the program's path ending in
// "\", and the directory on the host.
struct Tdestination {
    std::string path;
    std::string hostPath;
};

// The path without its final "\" ('d:\save\' gives 'd:\save', 'd:\' gives 'd:'), as the
// history and the image name a directory.
std::string withoutFinalBackslash(const std::string& path)
{
    if (!path.empty() && path.back() == '\\')
        return path.substr(0, path.size() - 1);
    return path;
}

TfileResult transferOne(TfileTransfer& transfer, Toperation operation, TfileEntry& file,
                        const TfileTarget& target)
{
    return operation == eOP_COPY ? transfer.copyFile(file, target) : transfer.moveFile(file, target);
}

TdirEntry* imageDirectory(const std::string& path)
{
    if (pGlobals == nullptr || path.empty())
        return nullptr;
    TdiskManager& manager = pGlobals->diskManager;
    const int position = manager.findByIndex(driveIndexOfLetter(upperAscii(path[0])));
    return position < 0 ? nullptr : manager.findDirectory(manager[position], path);
}

// The tagged files of a directory (and, with recurse, of its branch) by directory path
// and on-disk name.
using TtagsByDirectory = std::map<std::string, std::set<std::string>>;

void collectTags(const TdirEntry& dir, bool recurse, TtagsByDirectory& tags)
{
    if (dir.pFiles != nullptr) {
        for (TfileListIter it(*dir.pFiles); it; ++it) {
            if (it.current()->tagged)
                tags[withoutFinalBackslash(dir.path)].insert(it.current()->diskName());
        }
    }
    if (recurse && dir.pDirsSorted != nullptr) {
        for (const TdirEntry* sub : *dir.pDirsSorted)
            collectTags(*sub, true, tags);
    }
}

// Reads a destination directory again in the image (TdiskManager::refreshPath) with the
// tags of the files already there kept.
void refreshKeepingTags(const std::string& path, int recurse)
{
    TtagsByDirectory tags;
    if (const TdirEntry* dir = imageDirectory(path))
        collectTags(*dir, recurse != 0, tags);
    pGlobals->diskManager.refreshPath(path, recurse);
    for (const auto& [dirPath, names] : tags) {
        TdirEntry* dir = imageDirectory(dirPath);
        if (dir == nullptr || dir->pFiles == nullptr)
            continue;
        for (TfileListIter it(*dir->pFiles); it; ++it) {
            if (names.count(it.current()->diskName()) != 0)
                it.current()->tagged = true;
        }
    }
}

// After the files went: the destination is the most recent target directory when a file
// arrived, and is read again in the image when anything landed there.
void noteDestination(TcommandSite& site, const Tdestination& destination, bool anyDone,
                     const TfileTransfer& transfer, int recurse)
{
    const std::string path = withoutFinalBackslash(destination.path);
    if (anyDone)
        pGlobals->targetHistory.add(path);
    if (anyDone || transfer.changedTargets()) {
        refreshKeepingTags(path, recurse);
        site.updateStatistics();
    }
}

struct Ttotals {
    std::int64_t files = 0;
    std::uint64_t bytes = 0;

    void add(const TfileEntry& file)
    {
        ++files;
        bytes += file.size;
    }
};

Ttotals taggedTotals(TfileList& files)
{
    Ttotals totals;
    for (TfileListIter it(files); it; ++it) {
        if (it.current()->tagged)
            totals.add(*it.current());
    }
    return totals;
}

// ---- one file

void transferCurrentFile(TcommandSite& site, Toperation operation)
{
    TfileEntry* file = site.currentFile();
    if (file == nullptr || file->pDir == nullptr)
        return;
    const Twording& words = wordingOf(operation);
    QWidget* owner = site.dialogOwner();
    std::string destination;
    std::string name(file->name());
    TsetDestDialog dialog(owner, text(words.oneFile), file->pDir->path, destination, name);
    if (execDialog(dialog) != QDialog::Accepted)
        return;
    const Tdestination chosen{destination, dialog.destinationHostPath()};

    const int index = site.currentFileIndex();
    Tprogress progress(owner, text(words.progress));
    TfileTransfer transfer(owner, false, &progress, 1, file->size);
    const TfileResult result =
        transferOne(transfer, operation, *file, targetIn(chosen.path, chosen.hostPath, *file, name));
    if (operation == eOP_MOVE && result == TfileResult::eFR_DONE)
        site.removeFileEntry(*file, index);
    noteDestination(site, chosen, result == TfileResult::eFR_DONE, transfer, 0);
}

// ---- the tagged files

bool askDestination(TcommandSite& site, const char* caption, const std::string& source,
                    Tdestination& chosen, bool& autoOverwrite)
{
    autoOverwrite = false;
    TsetDestDialog dialog(site.dialogOwner(), text(caption), source, chosen.path, autoOverwrite);
    if (execDialog(dialog) != QDialog::Accepted)
        return false;
    chosen.hostPath = dialog.destinationHostPath();
    return true;
}

bool refuseWithoutTags(TcommandSite& site, Toperation operation)
{
    if (site.anyTagged())
        return false;
    const Twording& words = wordingOf(operation);
    messageBox(site.dialogOwner(), text(words.noneTagged), text(words.noneTaggedCaption), eMI_STOP);
    return true;
}

void copyTagged(TcommandSite& site)
{
    if (refuseWithoutTags(site, eOP_COPY) || site.currentDir() == nullptr)
        return;
    Tdestination chosen;
    bool autoOverwrite = false;
    if (!askDestination(site, wordingOf(eOP_COPY).severalFiles, site.currentDir()->path, chosen,
                        autoOverwrite))
        return;
    QWidget* owner = site.dialogOwner();
    TfileList& files = site.shownFiles();
    const Ttotals totals = taggedTotals(files);
    Tprogress progress(owner, text(wordingOf(eOP_COPY).progress));
    TfileTransfer transfer(owner, autoOverwrite, &progress, totals.files, totals.bytes);
    bool anyDone = false;
    {
        // Copying changes nothing in the image until the end: the list is held for reading
        // throughout.
        for (TfileListIter it(files); it; ++it) {
            TfileEntry* file = it.current();
            if (!file->tagged)
                continue;
            site.makeCurrent(it.index());
            const TfileResult result = transfer.copyFile(
                *file, targetIn(chosen.path, chosen.hostPath, *file, std::string(file->name())));
            anyDone = anyDone || result == TfileResult::eFR_DONE;
            if (result == TfileResult::eFR_STOP)
                break;
        }
    }
    site.makeCurrent(0);
    noteDestination(site, chosen, anyDone, transfer, 0);
}

void moveTagged(TcommandSite& site)
{
    if (refuseWithoutTags(site, eOP_MOVE) || site.currentDir() == nullptr)
        return;
    Tdestination chosen;
    bool autoOverwrite = false;
    if (!askDestination(site, wordingOf(eOP_MOVE).severalFiles, site.currentDir()->path, chosen,
                        autoOverwrite))
        return;
    QWidget* owner = site.dialogOwner();
    TfileList& files = site.shownFiles();
    const Ttotals totals = taggedTotals(files);
    Tprogress progress(owner, text(wordingOf(eOP_MOVE).progress));
    TfileTransfer transfer(owner, autoOverwrite, &progress, totals.files, totals.bytes);
    bool anyDone = false;
    TfileRemoval gone;
    // A file moved leaves the list at once, so the list is read one entry at a time.
    for (int index = 0; TfileEntry* file = lockedEntry(files, index);) {
        if (!file->tagged) {
            ++index;
            continue;
        }
        site.makeCurrent(index);
        const TfileResult result = transfer.moveFile(
            *file, targetIn(chosen.path, chosen.hostPath, *file, std::string(file->name())));
        if (result == TfileResult::eFR_STOP)
            break;
        if (result == TfileResult::eFR_DONE) {
            anyDone = true;
            site.dropFileEntry(*file, index, gone);  // the files after it moved up
        } else {
            ++index;
        }
    }
    site.finishRemoval(gone);
    if (lockedCount(files) > 0) {
        site.makeCurrent(0);
        site.refreshFileList();
    }
    noteDestination(site, chosen, anyDone, transfer, 0);
}

// ---- duplicate paths

bool passes(const TcommandSite& site, const TfileEntry& file)
{
    const Tfilter& filter = site.fileFilter();
    return filter.matchAll() || filter.match(file.name());
}

bool isDuplicated(const TcommandSite& site, const TfileEntry& file)
{
    return file.tagged && passes(site, file);
}

// The directories of the branch of the current tree line, in display order: the line
// itself and the lines after it that are deeper.
std::vector<TdirEntry*> branchLines(TcommandSite& site)
{
    std::vector<TdirEntry*> dirs;
    const int first = site.currentLine();
    TdirEntry* top = site.lineDir(first);
    if (top == nullptr)
        return dirs;
    dirs.push_back(top);
    for (int line = first + 1; line < site.lineCount(); ++line) {
        TdirEntry* dir = site.lineDir(line);
        if (dir == nullptr || dir->level <= top->level)
            break;
        dirs.push_back(dir);
    }
    return dirs;
}

// The host directory that stands for `dir` below the destination: the on-disk names from
// below `cut` down to `dir`, each taken as the destination already spells it when it is
// there, else as the source spells it.
std::string hostBelow(const std::string& destinationHost, const TdirEntry& dir, const TdirEntry* cut)
{
    std::vector<std::string> names;
    for (const TdirEntry* entry = &dir; entry != nullptr && entry != cut && entry->pParent != nullptr;
         entry = entry->pParent)
        names.push_back(entry->diskName);
    std::string host = destinationHost;
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        host = joinHostName(host, findDiskName(host, *name).value_or(*name));
    return host;
}

void duplicatePaths(TcommandSite& site, Toperation operation)
{
    const Twording& words = wordingOf(operation);
    if (refuseWithoutTags(site, operation))
        return;
    TdirEntry* top = site.currentDir();
    if (top == nullptr)
        return;
    Tdestination chosen;
    bool autoOverwrite = false;
    if (!askDestination(site, words.duplicate, top->path, chosen, autoOverwrite))
        return;
    QWidget* owner = site.dialogOwner();

    bool fullPaths = top->pParent == nullptr;
    if (!fullPaths) {
        const TmessageAnswer answer =
            messageBox(owner, QStringLiteral("Do you wish to use the full source paths?"),
                       text(words.duplicateCaption), eMI_QUESTION, eMB_YESNOCANCEL);
        if (answer == eMA_CANCEL)
            return;
        fullPaths = answer == eMA_YES;
    }
    const std::string destination = withoutFinalBackslash(chosen.path);
    const std::size_t cutLength = fullPaths ? 2 : top->path.size();
    const TdirEntry* cutDir = fullPaths ? nullptr : top;

    const std::vector<TdirEntry*> dirs = branchLines(site);
    Ttotals totals;
    for (TdirEntry* dir : dirs) {
        if (dir->pFiles == nullptr)
            continue;
        for (TfileListIter it(*dir->pFiles); it; ++it) {
            if (isDuplicated(site, *it.current()))
                totals.add(*it.current());
        }
    }
    Tprogress progress(owner, text(words.progress));
    TfileTransfer transfer(owner, autoOverwrite, &progress, totals.files, totals.bytes);
    TfileRemoval gone;
    bool anyDone = false;
    bool stopped = false;
    for (TdirEntry* dir : dirs) {
        if (stopped)
            break;
        if (dir->pFiles == nullptr)
            continue;
        // The directory's list is held for reading while its files go; a file moved
        // leaves it only after the walk (TfileRemoval).
        TfileListIter it(*dir->pFiles);
        while (it && !isDuplicated(site, *it.current()))
            ++it;
        if (!it)
            continue;
        std::string target = destination + dir->path.substr(std::min(cutLength, dir->path.size()));
        const std::string targetHost = hostBelow(chosen.hostPath, *dir, cutDir);
        if (!makePath(target, targetHost)) {
            const QString question = QStringLiteral("Unable to create destination Directory '") +
                                     nameText(withoutFinalBackslash(target)) +
                                     QStringLiteral("'.\nWould you like to continue?");
            stopped = messageBox(owner, question, text(words.duplicateCaption), eMI_QUESTION, eMB_YESNO) !=
                      eMA_YES;
            continue;
        }
        for (; it; ++it) {
            TfileEntry* file = it.current();
            if (!isDuplicated(site, *file))
                continue;
            const TfileResult result = transferOne(
                transfer, operation, *file, targetIn(target, targetHost, *file, std::string(file->name())));
            if (result == TfileResult::eFR_STOP) {
                stopped = true;
                break;
            }
            if (result != TfileResult::eFR_DONE)
                continue;
            anyDone = true;
            if (operation == eOP_MOVE)
                site.dropFileEntry(*file, -1, gone);
        }
    }
    if (operation == eOP_MOVE) {
        site.finishRemoval(gone);
        if (lockedCount(site.shownFiles()) > 0)
            site.makeCurrent(0);
    }
    noteDestination(site, chosen, anyDone, transfer, 1);
    if (operation == eOP_MOVE)
        site.refreshFileList();
}

}  // namespace

void copyCurrentFile(TcommandSite& site) { transferCurrentFile(site, eOP_COPY); }
void moveCurrentFile(TcommandSite& site) { transferCurrentFile(site, eOP_MOVE); }
void copyTaggedFiles(TcommandSite& site) { copyTagged(site); }
void moveTaggedFiles(TcommandSite& site) { moveTagged(site); }
void duplicatePathsAndCopy(TcommandSite& site) { duplicatePaths(site, eOP_COPY); }
void duplicatePathsAndMove(TcommandSite& site) { duplicatePaths(site, eOP_MOVE); }

}  // namespace corvane
