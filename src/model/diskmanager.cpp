/*
 * Keeps the logged disks sorted by drive index and turns path strings into disks and directories
 * of their trees. A path's first letter picks the disk by binary search, then the tree is searched
 * for an exact match among the directories read so far. Refreshing or adding a directory raises
 * the disk's changeStamp before the disk is waited for and again afterwards. The list of possible
 * disks is separate, built from the drive map under a mutex.
 */
#include "model/diskmanager.h"
#include "platform/ascii.h"

#include "model/dirent.h"
#include "model/disk.h"
#include "platform/caseresolve.h"
#include "platform/changestamp.h"
#include "platform/diskcall.h"
#include "platform/dirlist.h"
#include "platform/drives.h"
#include "platform/heap.h"

#include <algorithm>
#include <mutex>
#include <optional>

namespace corvane {

namespace {

// The name on the disk of a directory known by its lower-case name (see caseresolve.h),
// asked on a helper thread; nothing when there is none or the disk did not answer.
std::optional<std::string> onDiskName(const Tdisk& disk, const std::string& parentHostPath,
                                      const std::string& name)
{
    // Both strings are captured by copy, as the helper may outlast this call. A name that is found
    // but is no directory counts as not found.
    std::optional<std::optional<std::string>> asked = callDisk(disk.waitLabel(), [parentHostPath, name] {
        std::optional<std::string> found = findDiskName(parentHostPath, name);
        FileStatus status;
        if (!found || !pathStatus(joinHostName(parentHostPath, *found), status) || !status.isDirectory)
            return std::optional<std::string>();
        return found;
    });
    return asked ? *asked : std::nullopt;
}

// The first directory below `directory`, in pre-order, whose path is `path`.
TdirEntry* findBelow(const TdirEntry* directory, const std::string& path)
{
    // Sub-directories not read yet end the search on this side of the tree, so null means not
    // known, not absent from the disk.
    if (directory->pDirsSorted == nullptr)
        return nullptr;
    for (TdirEntry* child : *directory->pDirsSorted) {
        if (child->path == path)
            return child;
        if (TdirEntry* found = findBelow(child, path))
            return found;
    }
    return nullptr;
}

}  // namespace

TdiskManager::TdiskManager() { disks.reserve(2); }

// Defined here, where Tdisk is complete, because deleting through unique_ptr needs the full type
// and the header only declares it.
TdiskManager::~TdiskManager() = default;

void TdiskManager::add(Tdisk* disk)
{
    // With disks 2 and 4 held, index 3 goes in at position 1 and disk 4 moves to 2, so positions
    // kept from before may be stale.
    const auto at = std::upper_bound(disks.begin(), disks.end(), disk->driveIndex,
                                     [](int index, const auto& other) { return index < other->driveIndex; });
    disks.emplace(at, disk);
}

int TdiskManager::findByIndex(int driveIndex) const
{
    const auto at = std::lower_bound(disks.begin(), disks.end(), driveIndex,
                                     [](const auto& disk, int index) { return disk->driveIndex < index; });
    // lower_bound gives the first disk not below the index, which may be a higher one: with 2 and
    // 4 held, 3 lands on 4 and gives -1.
    if (at == disks.end() || (*at)->driveIndex != driveIndex)
        return -1;
    return static_cast<int>(at - disks.begin());
}

void TdiskManager::release(const Tdisk* disk)
{
    // Compared by letter, so a disk from possibleDisks() may be given. The disk given may also be
    // the one erased, and is not read after that.
    const auto found = std::find_if(disks.begin(), disks.end(),
                                    [&](const auto& d) { return d->driveIndex == disk->driveIndex; });
    if (found == disks.end())
        return;
    if (releaseHook)
        releaseHook(**found);
    disks.erase(found);
    returnFreedMemory();
}

Tdisk* TdiskManager::previous(const Tdisk* disk) const
{
    const int position = findByIndex(disk->driveIndex);
    if (position < 0)
        return nullptr;
    // Position 0 wraps to the last; a single disk is its own neighbour.
    return disks[static_cast<std::size_t>(position == 0 ? count() - 1 : position - 1)].get();
}

Tdisk* TdiskManager::next(const Tdisk* disk) const
{
    const int position = findByIndex(disk->driveIndex);
    if (position < 0)
        return nullptr;
    return disks[static_cast<std::size_t>(position + 1 == count() ? 0 : position + 1)].get();
}

void TdiskManager::touch(const TdirEntry* directory) const
{
    while (directory->pParent != nullptr)
        directory = directory->pParent;
    if (directory->pDisk != nullptr)
        directory->pDisk->changeStamp = nextChangeStamp();
}

TdirEntry* TdiskManager::findDirectory(const Tdisk* disk, const std::string& path) const
{
    TdirEntry* root = disk->pDir;
    if (root == nullptr)
        return nullptr;
    std::string rootPath = root->path;
    if (!rootPath.empty() && rootPath.back() == '\\')
        rootPath.pop_back();
    if (rootPath == path)
        return root;
    return findBelow(root, path);
}

Tdisk* TdiskManager::diskOfPath(const std::string& path) const
{
    if (path.empty())
        return nullptr;
    const int driveIndex = driveIndexOfLetter(lowerAscii(path.front()));
    const int position = driveIndex < 0 ? -1 : findByIndex(driveIndex);
    return position < 0 ? nullptr : disks[static_cast<std::size_t>(position)].get();
}

void TdiskManager::refreshPath(const std::string& path, int recurse) const
{
    Tdisk* disk = diskOfPath(path);
    if (disk == nullptr)
        return;
    disk->changeStamp = nextChangeStamp();
    if (TdirEntry* directory = findDirectory(disk, path))
        directory->refresh(recurse);
    // Windows may have rebuilt while the refresh waited for the disk: they rebuild again.
    disk->changeStamp = nextChangeStamp();
}

void TdiskManager::addDirectory(const std::string& path) const
{
    Tdisk* disk = diskOfPath(path);
    if (disk == nullptr)
        return;
    disk->changeStamp = nextChangeStamp();

    std::string trimmed = path;
    if (!trimmed.empty() && trimmed.back() == '\\')
        trimmed.pop_back();
    const auto split = trimmed.rfind('\\');
    if (split == std::string::npos)
        return;
    const std::string name = trimmed.substr(split + 1);
    TdirEntry* parent = findDirectory(disk, trimmed.substr(0, split));
    if (parent == nullptr || parent->pDirsSorted == nullptr || name.empty())
        return;

    // Chains to the disk are opened by on-disk names, so the entry is made with the disk's
    // spelling and not the path's.
    const auto diskName = onDiskName(*disk, parent->hostPath(), name);
    if (!diskName)
        return;
    parent->addSubDirectory(*diskName);
    disk->changeStamp = nextChangeStamp();  // as after a refresh
}

const std::vector<std::unique_ptr<Tdisk>>& possibleDisks()
{
    static std::mutex mutex;
    static std::vector<std::unique_ptr<Tdisk>> disks;
    static std::optional<std::uint64_t> madeFrom;
    std::lock_guard lock(mutex);
    // Found once per run; only a test that installs another drive map starts it afresh.
    const std::uint64_t generation = driveMapGeneration();
    if (madeFrom == generation)
        return disks;
    disks.clear();
    for (const Tdrive& drive : driveMap().drives())
        disks.push_back(std::make_unique<Tdisk>(drive.driveIndex, drive.hostDir));
    // Set last, so that a build ended by an exception is begun again by the next call.
    madeFrom = generation;
    return disks;
}

bool isPossibleDisk(int driveIndex)
{
    const auto& disks = possibleDisks();
    return std::any_of(disks.begin(), disks.end(),
                       [&](const auto& disk) { return disk->driveIndex == driveIndex; });
}

}  // namespace corvane
