#include "fileops/copycmds.h"

#include "fileops/diskreach.h"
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
#include "platform/dirchain.h"
#include "platform/dirlist.h"
#include "platform/drives.h"
#include "ui/commands.h"
#include "ui/dialogs.h"
#include "ui/globals.h"
#include "ui/nametext.h"
#include "ui/progress.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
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
    const char* oneFileProgress;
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
                               "Copy File",
                               "No files tagged for copying.",
                               "Copy"};
    static const Twording move{"Move File To",
                               "Move Files To",
                               "Duplicate Paths and Move Files To",
                               "Duplicate Paths and Move Files",
                               "Move Files",
                               "Move File",
                               "No files tagged for moving.",
                               "Move"};
    return operation == eOP_COPY ? copy : move;
}

QString text(const char* latin) { return QString::fromLatin1(latin); }

// A destination directory as Set Destination hands it back: the program's path ending in
// "\", and the way to it from its drive's root.
struct Tdestination {
    std::string path;
    TchainRoute route;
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
// arrived, and is read again in the image when anything landed there. After the user gave
// up waiting for the disk it is not read again, since the disk may not answer that either:
// the image stays as it was.
void noteDestination(TcommandSite& site, const Tdestination& destination, bool anyDone,
                     const TfileTransfer& transfer, int recurse, bool gaveUp = false)
{
    const std::string path = withoutFinalBackslash(destination.path);
    if (anyDone)
        pGlobals->targetHistory.add(path);
    if (gaveUp || transfer.gaveUp())
        return;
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

// ---- one file

void transferCurrentFile(TcommandSite& site, Toperation operation)
{
    TfileEntry* file = site.currentFile();
    if (file == nullptr || file->pDir == nullptr)
        return;
    const int index = site.currentFileIndex();
    const Twording& words = wordingOf(operation);
    QWidget* owner = site.dialogOwner();
    std::string destination;
    std::string name(file->name());
    TsetDestDialog dialog(owner, text(words.oneFile), file->pDir->path, destination, name);
    if (execDialog(dialog) != QDialog::Accepted)
        return;
    const Tdestination chosen{destination, dialog.destinationRoute()};

    TdirectoryReach reach;
    Tprogress progress(owner, text(words.oneFileProgress));
    TfileTransfer transfer(owner, false, progress, reach, 1, file->size);
    const TfileResult result =
        transferOne(transfer, operation, *file, targetIn(chosen.path, reach.target(chosen.route), *file, name));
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
    chosen.route = dialog.destinationRoute();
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

// The tagged files of the file list in list order, each with its place there. They are
// taken before anything is asked: making the destination changes the image, and the window
// may then show another list by the time the files go.
struct TtaggedFile {
    TfileEntry* file;
    int index;
};

std::vector<TtaggedFile> taggedFiles(TfileList& files, Ttotals& totals)
{
    std::vector<TtaggedFile> tagged;
    for (TfileListIter it(files); it; ++it) {
        if (it.current()->tagged) {
            tagged.push_back({it.current(), it.index()});
            totals.add(*it.current());
        }
    }
    return tagged;
}

// The place of a tagged file in the list now, -1 when the list no longer holds it there;
// `removed` files before it have left the list since it was taken.
int placeNow(TfileList& files, const TtaggedFile& tagged, int removed)
{
    const int index = tagged.index - removed;
    return lockedEntry(files, index) == tagged.file ? index : -1;
}

void copyTagged(TcommandSite& site)
{
    if (refuseWithoutTags(site, eOP_COPY) || site.currentDir() == nullptr)
        return;
    TfileList& files = site.shownFiles();
    Ttotals totals;
    const std::vector<TtaggedFile> tagged = taggedFiles(files, totals);
    Tdestination chosen;
    bool autoOverwrite = false;
    if (!askDestination(site, wordingOf(eOP_COPY).severalFiles, site.currentDir()->path, chosen,
                        autoOverwrite))
        return;
    QWidget* owner = site.dialogOwner();
    TdirectoryReach reach;
    const TreachedDirectory target = reach.target(chosen.route);
    Tprogress progress(owner, text(wordingOf(eOP_COPY).progress));
    TfileTransfer transfer(owner, autoOverwrite, progress, reach, totals.files, totals.bytes);
    bool anyDone = false;
    {
        // Copying changes nothing in the image until the end: the list is held for reading
        // throughout, so the window keeps it as it is.
        TlistLock read(files, eSLT_READ);
        for (const TtaggedFile& one : tagged) {
            if (const int index = placeNow(files, one, 0); index >= 0)
                site.makeCurrent(index);
            TfileEntry& file = *one.file;
            const TfileResult result =
                transfer.copyFile(file, targetIn(chosen.path, target, file, std::string(file.name())));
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
    TfileList& files = site.shownFiles();
    Ttotals totals;
    const std::vector<TtaggedFile> tagged = taggedFiles(files, totals);
    Tdestination chosen;
    bool autoOverwrite = false;
    if (!askDestination(site, wordingOf(eOP_MOVE).severalFiles, site.currentDir()->path, chosen,
                        autoOverwrite))
        return;
    QWidget* owner = site.dialogOwner();
    TdirectoryReach reach;
    const TreachedDirectory target = reach.target(chosen.route);
    Tprogress progress(owner, text(wordingOf(eOP_MOVE).progress));
    TfileTransfer transfer(owner, autoOverwrite, progress, reach, totals.files, totals.bytes);
    bool anyDone = false;
    TfileRemoval gone;
    int removed = 0;  // files that left the list at their place
    for (const TtaggedFile& one : tagged) {
        const int index = placeNow(files, one, removed);
        if (index >= 0)
            site.makeCurrent(index);
        TfileEntry& file = *one.file;
        const TfileResult result =
            transfer.moveFile(file, targetIn(chosen.path, target, file, std::string(file.name())));
        if (result == TfileResult::eFR_STOP)
            break;
        if (result != TfileResult::eFR_DONE)
            continue;
        anyDone = true;
        // A file moved leaves the list at once; the files after it move up.
        site.dropFileEntry(file, index, gone);
        if (index >= 0)
            ++removed;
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

// The on-disk names from below `cut` down to `dir`: the directories that stand for `dir`
// below the destination.
std::vector<std::string> namesBelow(const TdirEntry& dir, const TdirEntry* cut)
{
    std::vector<std::string> names;
    for (const TdirEntry* entry = &dir; entry != nullptr && entry != cut && entry->pParent != nullptr;
         entry = entry->pParent)
        names.push_back(entry->diskName);
    std::reverse(names.begin(), names.end());
    return names;
}

// What making a target directory came to: the way to it, and which of its levels were
// made (from firstMade on, made of them).
struct TpathMade {
    int error = 0;
    TchainRoute route;
    std::size_t firstMade = 0;
    std::size_t made = 0;
};

// On the helper thread: each name below the destination is entered as the destination
// already spells it (in any letter case) when it is there, else made as given.
TpathMade makeLevels(const TchainRoute& destination, const std::vector<std::string>& names)
{
    TpathMade result;
    result.route = destination;
    DirectoryChain chain;
    if ((result.error = openChain(destination, chain)) != 0)
        return result;
    for (const std::string& name : names) {
        const std::string onDisk = findDiskName(DirectoryHandle::reopen(chain.directory()), name).value_or(name);
        int error = chain.enter(onDisk);
        if (error == ENOENT) {
            error = chain.makeDirectory(onDisk);
            if (error == 0) {
                if (result.made++ == 0)
                    result.firstMade = result.route.names.size() - destination.names.size();
                error = chain.enter(onDisk);
            }
        }
        if (error != 0) {
            result.error = error;
            return result;
        }
        result.route.names.push_back(onDisk);
    }
    return result;
}

// Makes sure the target directory `path` exists below the destination, as the directories
// `names` below it; every level made becomes known to the image. The way to it; nothing
// when a level is a file or cannot be made, or when the user gave up waiting (then
// `gaveUp` is set).
std::optional<TchainRoute> makePath(const Tdestination& destination, const std::string& path,
                                    const std::vector<std::string>& names, bool& gaveUp)
{
    if (names.empty())
        return destination.route;
    const std::optional<TpathMade> made =
        diskStep(path, [route = destination.route, names] { return makeLevels(route, names); });
    gaveUp = !made;
    if (!made)
        return std::nullopt;
    // The levels made, parents first, by their paths in the program's form.
    std::string levelPath = withoutFinalBackslash(destination.path);
    for (std::size_t level = 0; level < made->firstMade + made->made; ++level) {
        levelPath += '\\' + lowerAscii(names[level]);
        if (level >= made->firstMade)
            pGlobals->diskManager.addDirectory(levelPath);
    }
    if (made->error != 0)
        return std::nullopt;
    return made->route;
}

void duplicatePaths(TcommandSite& site, Toperation operation)
{
    const Twording& words = wordingOf(operation);
    if (refuseWithoutTags(site, operation))
        return;
    TdirEntry* top = site.currentDir();
    if (top == nullptr)
        return;
    // The scope, before anything is asked: making the destination changes the image, and
    // the window may then show other lines by the time the files go.
    const std::vector<TdirEntry*> dirs = branchLines(site);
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

    Ttotals totals;
    for (TdirEntry* dir : dirs) {
        if (dir->pFiles == nullptr)
            continue;
        for (TfileListIter it(*dir->pFiles); it; ++it) {
            if (isDuplicated(site, *it.current()))
                totals.add(*it.current());
        }
    }
    TdirectoryReach reach;
    Tprogress progress(owner, text(words.progress));
    TfileTransfer transfer(owner, autoOverwrite, progress, reach, totals.files, totals.bytes);
    TfileRemoval gone;
    bool anyDone = false;
    bool stopped = false;
    bool gaveUp = false;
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
        const std::string target = destination + dir->path.substr(std::min(cutLength, dir->path.size()));
        const std::optional<TchainRoute> route = makePath(chosen, target, namesBelow(*dir, cutDir), gaveUp);
        if (!route) {
            const QString unable = QStringLiteral("Unable to create destination Directory '") +
                                   nameText(withoutFinalBackslash(target)) + QStringLiteral("'.");
            if (gaveUp) {
                messageBox(owner, unable, text(words.duplicateCaption), eMI_STOP);
                break;
            }
            stopped = messageBox(owner, unable + QStringLiteral("\nWould you like to continue?"),
                                 text(words.duplicateCaption), eMI_QUESTION, eMB_YESNO) != eMA_YES;
            continue;
        }
        const TreachedDirectory reached = reach.target(*route);
        for (; it; ++it) {
            TfileEntry* file = it.current();
            if (!isDuplicated(site, *file))
                continue;
            const TfileResult result = transferOne(transfer, operation, *file,
                                                   targetIn(target, reached, *file, std::string(file->name())));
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
    noteDestination(site, chosen, anyDone, transfer, 1, gaveUp);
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
