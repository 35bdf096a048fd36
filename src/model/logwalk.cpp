#include "model/logwalk.h"

#include <algorithm>
#include <new>
#include <string_view>
#include <unordered_map>

#include "model/dirent.h"
#include "model/filelist.h"
#include "platform/assertion.h"

namespace corvane {

namespace {

bool nameBefore(const TdirEntry* a, const TdirEntry* b) { return a->name < b->name; }

// How many files of one directory are read between two reports.
constexpr std::uint64_t kFilesPerReport = 4096;

// How long the walk waits for a listing before it lets the progress see that it still runs.
constexpr std::chrono::milliseconds kWaitSlice{20};

}  // namespace

TlogWalk::TlogWalk(Tmode walkMode, int walkFlags, TlogProgress* walkProgress, int walkWorkers)
    : mode(walkMode), flags(walkFlags), progress(walkProgress), workers(std::max(walkWorkers, 0))
{
}

TlogWalk::~TlogWalk() = default;

int TlogWalk::run(TdirEntry& start)
{
    TlistingJob first;
    {
        const DirectoryHandle directory = start.openDirectory();
        device = directory.device();
        first.listing.take(directory);
    }
    if (mode == eLW_LOG && (flags & 0x4) != 0 && workers > 0) {
        first.hostPath = start.hostPath();
        first.device = device;
        pool = std::make_unique<TlistingPool>(workers);
        pool->explore(first);
    }
    report(read(start, first.listing, &first.children));
    if (pool != nullptr)
        pool->release(first);
    keepUntilThePoolEnds(first.children);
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
    ownListing.clear();
    return pending.empty() ? 1 : 0;
}

bool TlogWalk::readNext(Tpending& next)
{
    if (next.job == nullptr) {
        ownListing.take(DirectoryHandle::openListed(next.dir->hostPath(), next.identity, device));
        report(read(*next.dir, ownListing, nullptr));
        return true;
    }
    TlistingJob& job = *next.job;
    while (!pool->await(job, kWaitSlice)) {
        if (progress != nullptr && !progress->advance(totals)) {
            stopAsked = true;
            return false;
        }
    }
    report(read(*next.dir, job.listing, &job.children));
    pool->release(job);
    keepUntilThePoolEnds(job.children);
    return true;
}

void TlogWalk::keepUntilThePoolEnds(Tjobs& jobs)
{
    // A job the walk did not take over may still be queued or listed.
    for (std::unique_ptr<TlistingJob>& job : jobs) {
        if (job != nullptr)
            untaken.push_back(std::move(job));
    }
}

void TlogWalk::report(bool directoryRead)
{
    if (directoryRead)
        ++totals.directories;
    if (progress != nullptr && !progress->advance(totals))
        stopAsked = true;
}

bool TlogWalk::read(TdirEntry& dir, const DirectorySnapshot& listing, Tjobs* children)
{
    return mode == eLW_LOG ? logDirectory(dir, listing, children) : refreshDirectory(dir, listing);
}

bool TlogWalk::logDirectory(TdirEntry& dir, const DirectorySnapshot& listing, Tjobs* children)
{
    if (!listing.isReadable() && !listing.isOtherFileSystem()) {
        dir.forget();
        return false;
    }
    dir.release();
    if (dir.pDirsSorted == nullptr) {
        dir.pDirsSorted = new (std::nothrow) TdirSortedList;
        TdirSortedList* pDirsSorted = dir.pDirsSorted;
        CORVANE_ASSERT(pDirsSorted, DIRENT);
    }
    if (dir.pFiles == nullptr && (flags & 0x2) != 0) {
        dir.pFiles = new (std::nothrow) TfileList(10);
        TfileList* pFiles = dir.pFiles;
        CORVANE_ASSERT(pFiles, DIRENT);
    }
    readListing(dir, listing, false, children);
    if ((flags & 0x4) != 0)
        descendInto(found);
    return true;
}

bool TlogWalk::refreshDirectory(TdirEntry& dir, const DirectorySnapshot& listing)
{
    if (dir.pDirsSorted == nullptr)
        return false;
    if (!listing.isReadable() && !listing.isOtherFileSystem()) {
        dir.forget();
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
    dir.pDirsSorted->deleteIf([&](TdirEntry& sub) {
        const auto listed = directories.find(sub.diskName);
        if (listed == directories.end())
            return true;
        if (sub.pDirsSorted != nullptr)
            known.push_back({&sub, listed->second, nullptr});
        return false;
    });
    if (dir.pFiles != nullptr)
        dir.emptyFiles();
    readListing(dir, listing, true, nullptr);
    if (flags != 0)
        descendInto(known);
    return true;
}

void TlogWalk::readListing(TdirEntry& dir, const DirectorySnapshot& listing, bool keepKnownDirs,
                           Tjobs* children)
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
        std::unique_ptr<TlistingJob> job;
        if (children != nullptr && directoriesListed < children->size())
            job = std::move((*children)[directoriesListed]);
        ++directoriesListed;
        TdirEntry* pDir = new (std::nothrow) TdirEntry(&dir, record.name, dir.level + 1, nullptr);
        CORVANE_ASSERT(pDir != 0, DIRENT);
        if (keepKnownDirs && dir.pDirsSorted->findOnDisk(pDir->name, pDir->diskName) >= 0) {
            delete pDir;
            continue;
        }
        found.push_back({pDir, record.identity, std::move(job)});
    }
    // In name order, as the sorted list will hold them; equal names keep their order.
    std::stable_sort(found.begin(), found.end(),
                     [](const Tpending& a, const Tpending& b) { return nameBefore(a.dir, b.dir); });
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
    pending.insert(pending.end(), std::make_move_iterator(children.rbegin()),
                   std::make_move_iterator(children.rend()));
    children.clear();
}

}  // namespace corvane
