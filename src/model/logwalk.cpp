#include "model/logwalk.h"

#include <algorithm>
#include <new>

#include "model/dirent.h"
#include "model/filelist.h"
#include "platform/assertion.h"

namespace corvane {

namespace {

bool nameBefore(const TdirEntry* a, const TdirEntry* b) { return a->name < b->name; }

// How many files of one directory are read between two reports.
constexpr std::uint64_t kFilesPerReport = 4096;

}  // namespace

TlogWalk::TlogWalk(Tmode walkMode, int walkFlags, TlogProgress* walkProgress)
    : mode(walkMode), flags(walkFlags), progress(walkProgress)
{
}

int TlogWalk::run(TdirEntry& start)
{
    {
        const DirectoryHandle directory = start.openDirectory();
        device = directory.device();
        report(read(start, directory));
    }
    while (!pending.empty() && !stopAsked) {
        const Tpending next = pending.back();
        pending.pop_back();
        report(read(*next.dir,
                    DirectoryHandle::openListed(next.dir->hostPath(), next.identity, device)));
    }
    return pending.empty() ? 1 : 0;
}

void TlogWalk::report(bool directoryRead)
{
    if (directoryRead)
        ++totals.directories;
    if (progress != nullptr && !progress->advance(totals))
        stopAsked = true;
}

void TlogWalk::fileRead()
{
    ++totals.files;
    if (totals.files % kFilesPerReport == 0 && progress != nullptr && !progress->advance(totals))
        stopAsked = true;
}

bool TlogWalk::read(TdirEntry& dir, const DirectoryHandle& directory)
{
    return mode == eLW_LOG ? logDirectory(dir, directory) : refreshDirectory(dir, directory);
}

bool TlogWalk::logDirectory(TdirEntry& dir, const DirectoryHandle& directory)
{
    if (!directory.isReadable() && !directory.isOtherFileSystem()) {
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
    readListing(dir, directory, false);
    if ((flags & 0x4) != 0)
        descendInto(found);
    return true;
}

bool TlogWalk::refreshDirectory(TdirEntry& dir, const DirectoryHandle& directory)
{
    if (dir.pDirsSorted == nullptr)
        return false;
    if (!directory.isReadable() && !directory.isOtherFileSystem()) {
        dir.forget();
        return false;
    }
    // A sub-directory that is gone, or is no longer a directory there, has vanished. The
    // others that were read before are refreshed in turn, as the query found them.
    std::vector<Tpending> known;
    dir.pDirsSorted->deleteIf([&](TdirEntry& sub) {
        FileStatus status;
        if (!directory.status(sub.diskName, status) || !status.isDirectory)
            return true;
        if (sub.pDirsSorted != nullptr)
            known.push_back({&sub, status.identity});
        return false;
    });
    if (dir.pFiles != nullptr)
        dir.emptyFiles();
    readListing(dir, directory, true);
    if (flags != 0)
        descendInto(known);
    return true;
}

void TlogWalk::readListing(TdirEntry& dir, const DirectoryHandle& directory, bool keepKnownDirs)
{
    found.clear();
    directory.list([&](const DirectoryRecord& record) {
        if (!record.isDirectory) {
            if (dir.pFiles != nullptr) {
                dir.addFile(record);
                fileRead();
            }
            return;
        }
        TdirEntry* pDir = new (std::nothrow) TdirEntry(&dir, record.name, dir.level + 1, nullptr);
        CORVANE_ASSERT(pDir != 0, DIRENT);
        if (keepKnownDirs && dir.pDirsSorted->findOnDisk(pDir->name, pDir->diskName) >= 0) {
            delete pDir;
            return;
        }
        found.push_back({pDir, record.identity});
    });
    // In name order, as the sorted list will hold them; equal names keep their order.
    std::stable_sort(found.begin(), found.end(),
                     [](const Tpending& a, const Tpending& b) { return nameBefore(a.dir, b.dir); });
    for (const Tpending& sub : found) {
        const bool pDirsSortedGrew = dir.pDirsSorted->append(sub.dir);
        CORVANE_ASSERT(pDirsSortedGrew, DIRENT);
    }
    dir.pDirsSorted->settle();
    dir.pDirsSorted->shrinkToFit();
    if (dir.pFiles != nullptr) {
        dir.pFiles->lock(eSLT_WRITE);
        dir.pFiles->shrinkToFit();
        dir.pFiles->unlock(eSLT_WRITE);
    }
}

void TlogWalk::descendInto(const std::vector<Tpending>& children)
{
    pending.insert(pending.end(), children.rbegin(), children.rend());
}

}  // namespace corvane
