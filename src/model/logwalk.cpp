/*
 * Reads directories from disk into the in-memory tree, either logging them anew or refreshing
 * those already logged. The start directory is listed by walking down from the drive's root; those
 * below it wait on the stack `pending`, and a directory just read puts its sub-directories on top,
 * which gives a depth-first walk in name order. Listings are made on helper or pool threads, while
 * the tree is changed on the calling thread alone. What is taken out of the tree is held in
 * `removed`, and the start's former content in `before`, until the walk ends, so that a logging
 * given up can be undone.
 */
#include "model/logwalk.h"

#include <algorithm>
#include <new>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "model/dirent.h"
#include "model/disk.h"
#include "model/fileent.h"
#include "model/filelist.h"
#include "platform/assertion.h"

namespace corvane {

namespace {

bool nameBefore(const TdirEntry* a, const TdirEntry* b) { return a->name < b->name; }

// How many files of one directory are read between two reports.
constexpr std::uint64_t kFilesPerReport = 4096;

// How the start of a walk is reached: the drive's host directory, then the on-disk names
// from the root down, opened one at a time, so that no symbolic link and no other file
// system is entered on the way.
struct TpathFromRoot {
    std::string rootHost;
    std::vector<std::string> names;
};

// Nothing for a tree without a disk.
std::optional<TpathFromRoot> pathFromRoot(const TdirEntry& dir)
{
    std::vector<const TdirEntry*> chain;
    for (const TdirEntry* entry = &dir; entry != nullptr; entry = entry->pParent)
        chain.push_back(entry);
    const Tdisk* owner = chain.back()->pDisk;
    if (owner == nullptr)
        return std::nullopt;
    TpathFromRoot path{owner->hostDirectory, {}};
    // Goes from the top down and skips the root, whose place `rootHost` takes: a start at
    // c:\work\src gives "work" and "src", and the root itself gives no names.
    for (auto entry = chain.rbegin() + 1; entry != chain.rend(); ++entry)
        path.names.push_back((*entry)->diskName);
    return path;
}

// The start directory's listing, with the file system of the drive's root (0 when the root
// did not open).
struct TstartListing {
    DirectorySnapshot listing;
    std::uint64_t rootDevice = 0;
};

// Takes every entry out of a file list without deleting it; the list then counts as
// unsorted.
void takeFiles(TfileList& list, std::vector<std::unique_ptr<TfileEntry>>& into)
{
    list.lock(eSLT_WRITE);
    for (int i = 0; i < list.count(); ++i)
        into.emplace_back(list[i]);
    // The pointers have their new owners by now, so the list must not delete them when it is
    // flushed. Ownership is switched on again for the files added later.
    list.ownsEntries = false;
    list.flush();
    list.ownsEntries = true;
    list.unlock(eSLT_WRITE);
}

// Made on a helper thread: it holds two descriptors at most.
TstartListing listFromRoot(const TpathFromRoot& path)
{
    TstartListing start;
    DirectoryHandle directory = DirectoryHandle::openRoot(path.rootHost);
    if (directory.isOpen())
        start.rootDevice = directory.device();
    // Stops at the first name that does not open; the listing is then taken from that unopened
    // handle.
    for (auto name = path.names.begin(); name != path.names.end() && directory.isOpen(); ++name)
        directory = directory.openChild(*name);
    start.listing.take(directory);
    return start;
}

const char* operationOf(TlogWalk::Tmode mode)
{
    return mode == TlogWalk::eLW_REFRESH ? "TdirEntry::refresh" : "TdirEntry::log";
}

}  // namespace

// A negative worker count becomes 0, which means no pool.
TlogWalk::TlogWalk(Tmode walkMode, int walkFlags, TlogProgress* walkProgress, int walkWorkers)
    : mode(walkMode), flags(walkFlags), progress(walkProgress), workers(std::max(walkWorkers, 0))
{
}

TlogWalk::~TlogWalk() = default;

int TlogWalk::run(TdirEntry& start)
{
    Tdisk* owner = start.disk();
    label = owner != nullptr ? owner->waitLabel() : diskWaitLabel(start.path);
    TlistingJob first;
    if (const std::optional<TpathFromRoot> path = pathFromRoot(start)) {
        // The lambda holds its own copy of the path, because the helper may still be running after
        // the wait was given up.
        std::optional<TstartListing> listed = callDisk(label, [path = *path] { return listFromRoot(path); });
        // Nothing in the tree has changed yet, so there is nothing to bring back.
        if (!listed) {
            if (progress != nullptr)
                progress->listingGivenUp(start.path, operationOf(mode));
            return 0;
        }
        if (listed->rootDevice != 0)
            owner->deviceId = listed->rootDevice;
        first.listing = std::move(listed->listing);
    }
    // Listings further down are held to the file system of the start directory, not to that of the
    // drive's root.
    device = first.listing.device();
    // Must come before the first read, which replaces or empties the start's lists. A refresh
    // keeps no such copy: what it has updated stays updated.
    if (mode != eLW_REFRESH)
        keepStart(start);
    if (mode != eLW_REFRESH && (flags & 0x4) != 0 && workers > 0) {
        first.hostPath = start.hostPath();
        first.device = device;
        pool = std::make_unique<TlistingPool>(workers);
        // Needs the listing, host path and device set above, and fills `first.children`, from
        // which the read below takes its jobs. Called before that read, so that the workers list
        // ahead while the start goes into the tree.
        pool->explore(first);
    }
    report(read(start, first.listing, &first.children));
    // The room given back is computed from the listing's size, so this precedes the clear: with
    // 500 entries it returns 501, after a clear it would return 1.
    if (pool != nullptr)
        pool->release(first);
    first.listing.clear();
    while (!pending.empty() && !stopAsked) {
        Tpending next = std::move(pending.back());
        pending.pop_back();
        if (!readNext(next)) {
            pending.push_back(std::move(next));  // not reached: left as it was
            break;
        }
    }
    pool.reset();
    if (givenUp) {
        if (mode != eLW_REFRESH)
            bringBackStart(start);
        // Told once the image is whole again: the progress may let windows repaint.
        if (progress != nullptr)
            progress->listingGivenUp(givenUpPath, operationOf(mode));
    }
    // Entries still in `pending` may belong to what is deleted here; from now on only its
    // emptiness is looked at.
    removed = {};
    before = {};
    // 1 when no directory is left to read, 0 after a stop or a wait given up. A stop asked for
    // during the very last directory still gives 1.
    return pending.empty() ? 1 : 0;
}

bool TlogWalk::readNext(Tpending& next)
{
    // Without a pool there is no job, and the directory is listed now, on a helper.
    if (next.job == nullptr) {
        const std::optional<DirectorySnapshot> listing = listBelow(*next.dir, next.identity);
        if (!listing)
            return giveUp(*next.dir);
        report(read(*next.dir, *listing, nullptr));
        return true;
    }
    if (!pool->await(next.job, label))
        return giveUp(*next.dir);
    TlistingJob& job = *next.job;
    report(read(*next.dir, job.listing, &job.children));
    pool->release(job);
    return true;
}

std::optional<DirectorySnapshot> TlogWalk::listBelow(const TdirEntry& dir, const FileIdentity& identity)
{
    // Captures copies and not the walk itself, so a helper that answers late does not reach into
    // it.
    return callDisk(label, [hostPath = dir.hostPath(), identity, device = device] {
        DirectorySnapshot listing;
        listing.take(DirectoryHandle::openListed(hostPath, identity, device));
        return listing;
    });
}

bool TlogWalk::giveUp(const TdirEntry& dir)
{
    stopAsked = true;
    givenUp = true;
    givenUpPath = dir.path;
    return false;
}

void TlogWalk::report(bool directoryRead)
{
    // A directory that could not be read is not counted, but the progress is still asked whether
    // to go on.
    if (directoryRead)
        ++totals.directories;
    if (progress != nullptr && !progress->advance(totals))
        stopAsked = true;
}

// Empties the lists but leaves the list objects in place, so the directory still counts as logged.
// forgetLists takes the objects too, and the null left behind is what marks a directory as not
// logged.
void TlogWalk::releaseLists(TdirEntry& dir)
{
    if (dir.pDirsSorted == nullptr)
        return;
    dir.pDirsSorted->detachIf([](const TdirEntry&) { return true; },
                              [this](TdirEntry* sub) { removed.directories.emplace_back(sub); });
    emptyFiles(dir);
}

void TlogWalk::forgetLists(TdirEntry& dir)
{
    if (dir.pDirsSorted != nullptr)
        removed.directoryLists.emplace_back(std::exchange(dir.pDirsSorted, nullptr));
    if (dir.pFiles != nullptr)
        removed.fileLists.emplace_back(std::exchange(dir.pFiles, nullptr));
}

void TlogWalk::emptyFiles(TdirEntry& dir)
{
    if (dir.pFiles != nullptr)
        takeFiles(*dir.pFiles, removed.files);
}

void TlogWalk::keepStart(TdirEntry& start)
{
    // Here the list objects move out whole and the read makes new ones. In the other case they
    // stay and only their entries move, so the two flags record which lists existed.
    if (mode == eLW_AFRESH) {
        before.directoryList.reset(std::exchange(start.pDirsSorted, nullptr));
        before.fileList.reset(std::exchange(start.pFiles, nullptr));
        return;
    }
    before.hadDirectories = start.pDirsSorted != nullptr;
    before.hadFiles = start.pFiles != nullptr;
    if (start.pDirsSorted == nullptr)
        return;
    start.pDirsSorted->detachIf([](const TdirEntry&) { return true; },
                                [this](TdirEntry* sub) { before.directories.emplace_back(sub); });
    if (start.pFiles != nullptr)
        takeFiles(*start.pFiles, before.files);
}

void TlogWalk::bringBackStart(TdirEntry& start)
{
    if (mode == eLW_AFRESH) {
        forgetLists(start);
        start.pDirsSorted = before.directoryList.release();
        start.pFiles = before.fileList.release();
        return;
    }
    // What the walk read goes first, then the lists the start did not have before, and last the
    // kept entries return. A wait is given up here only below a start that was itself logged, so a
    // list that existed before is still there to take them.
    releaseLists(start);
    if (!before.hadDirectories && start.pDirsSorted != nullptr)
        removed.directoryLists.emplace_back(std::exchange(start.pDirsSorted, nullptr));
    if (!before.hadFiles && start.pFiles != nullptr)
        removed.fileLists.emplace_back(std::exchange(start.pFiles, nullptr));
    for (std::unique_ptr<TdirEntry>& sub : before.directories) {
        const bool pDirsSortedGrew = start.pDirsSorted->append(sub.release());
        CORVANE_ASSERT(pDirsSortedGrew, DIRENT);
    }
    if (start.pDirsSorted != nullptr)
        start.pDirsSorted->settle();
    if (start.pFiles == nullptr)
        return;
    start.pFiles->lock(eSLT_WRITE);
    for (std::unique_ptr<TfileEntry>& file : before.files)
        start.pFiles->add(file.release());
    start.pFiles->unlock(eSLT_WRITE);
}

bool TlogWalk::read(TdirEntry& dir, const DirectorySnapshot& listing, TlistingJobs* children)
{
    return mode == eLW_REFRESH ? refreshDirectory(dir, listing) : logDirectory(dir, listing, children);
}

bool TlogWalk::logDirectory(TdirEntry& dir, const DirectorySnapshot& listing, TlistingJobs* children)
{
    if (!listing.isReadable() && !listing.isOtherFileSystem()) {
        forgetLists(dir);
        return false;
    }
    releaseLists(dir);
    if (dir.pDirsSorted == nullptr) {
        dir.pDirsSorted = new (std::nothrow) TdirSortedList;
        TdirSortedList* pDirsSorted = dir.pDirsSorted;
        CORVANE_ASSERT(pDirsSorted, DIRENT);
    }
    // Without 0x2 and without an existing file list, the listing's files are neither added nor
    // counted.
    if (dir.pFiles == nullptr && (flags & 0x2) != 0) {
        dir.pFiles = new (std::nothrow) TfileList(10);
        TfileList* pFiles = dir.pFiles;
        CORVANE_ASSERT(pFiles, DIRENT);
    }
    readListing(dir, listing, false, children);
    // `found` was filled by readListing. Without 0x4 the sub-directories stand in the tree unread.
    if ((flags & 0x4) != 0)
        descendInto(found);
    return true;
}

bool TlogWalk::refreshDirectory(TdirEntry& dir, const DirectorySnapshot& listing)
{
    if (dir.pDirsSorted == nullptr)
        return false;
    if (!listing.isReadable() && !listing.isOtherFileSystem()) {
        forgetLists(dir);
        return false;
    }
    // A sub-directory that is gone, or is no longer a directory there, has vanished. The
    // others that were read before are refreshed in turn, as the listing found them.
    std::unordered_map<std::string_view, FileIdentity> directories;
    for (std::size_t i = 0; i < listing.size(); ++i) {
        const DirectoryRecord record = listing[i];
        if (record.isDirectory)
            directories.emplace(record.name, record.identity);
    }
    std::vector<Tpending> known;
    // Runs before readListing, which adds only directories the list does not hold. With a, b, c in
    // the list and b, c, d on disk, a is detached, b and c stay, and d is added afterwards but not
    // descended into, as it is not in `known`.
    dir.pDirsSorted->detachIf(
        [&](TdirEntry& sub) {
            const auto listed = directories.find(sub.diskName);
            if (listed == directories.end())
                return true;
            if (sub.pDirsSorted != nullptr)
                known.push_back({&sub, listed->second, nullptr});
            return false;
        },
        [this](TdirEntry* vanished) { removed.directories.emplace_back(vanished); });
    emptyFiles(dir);
    readListing(dir, listing, true, nullptr);
    if (flags != 0)
        descendInto(known);
    return true;
}

void TlogWalk::readListing(TdirEntry& dir, const DirectorySnapshot& listing, bool keepKnownDirs,
                           TlistingJobs* children)
{
    found.clear();
    std::size_t directoriesListed = 0;
    // The files go in under one write lock per few thousand, not one per file.
    TfileList* files = dir.pFiles;
    if (files != nullptr)
        files->lock(eSLT_WRITE);
    for (std::size_t i = 0; i < listing.size(); ++i) {
        const DirectoryRecord record = listing[i];
        if (!record.isDirectory) {
            if (files != nullptr) {
                dir.addFile(record);
                // The count runs over the whole walk, so reports fall at 4096, 8192 and so on,
                // whichever directory is being read. A stop asked for here only sets `stopAsked`;
                // this loop still finishes the directory.
                if (++totals.files % kFilesPerReport == 0) {
                    // Told with the list unlocked, so that a repaint meanwhile may read it.
                    files->unlock(eSLT_WRITE);
                    report(false);
                    files->lock(eSLT_WRITE);
                }
            }
            continue;
        }
        // The pool made a job for each sub-directory of the listing, in listing order.
        std::shared_ptr<TlistingJob> job;
        if (children != nullptr && directoriesListed < children->size())
            job = std::move((*children)[directoriesListed]);
        // Counts directories alone: in a listing of file, directory, file, directory, the second
        // directory takes job 1.
        ++directoriesListed;
        TdirEntry* pDir = new (std::nothrow) TdirEntry(&dir, record.name, dir.level + 1, nullptr);
        CORVANE_ASSERT(pDir != 0, DIRENT);
        // The entry is built first because the lookup needs both its names. If the directory is
        // already known, no list owns the new entry, so it is deleted here.
        if (keepKnownDirs && dir.pDirsSorted->findOnDisk(pDir->name, pDir->diskName) >= 0) {
            delete pDir;
            continue;
        }
        found.push_back({pDir, record.identity, std::move(job)});
    }
    // In name order, as the sorted list will hold them; equal names keep their order.
    std::stable_sort(found.begin(), found.end(),
                     [](const Tpending& a, const Tpending& b) { return nameBefore(a.dir, b.dir); });
    // The sorted list owns the entries from here on; `found` keeps plain pointers, with the jobs,
    // for descendInto.
    for (const Tpending& sub : found) {
        const bool pDirsSortedGrew = dir.pDirsSorted->append(sub.dir);
        CORVANE_ASSERT(pDirsSortedGrew, DIRENT);
    }
    dir.pDirsSorted->settle();
    dir.pDirsSorted->shrinkToFit();
    if (files != nullptr) {
        files->shrinkToFit();
        files->unlock(eSLT_WRITE);
    }
}

void TlogWalk::descendInto(std::vector<Tpending>& children)
{
    // Pushed in reverse because run takes from the back: a, b, c go in as c, b, a, so a is read
    // first, and its own sub-directories land above b and are read before it.
    pending.insert(pending.end(), std::make_move_iterator(children.rbegin()),
                   std::make_move_iterator(children.rend()));
    children.clear();
}

}  // namespace corvane
