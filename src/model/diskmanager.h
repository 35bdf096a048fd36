#pragma once

// TdiskManager: the logged disks, sorted by drive letter, at most one per letter; it owns
// them and with them their trees. The possible disks: every letter of the drive map, found
// once per run.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvane {

class TdirEntry;
class Tdisk;

class TdiskManager {
public:
    TdiskManager();
    ~TdiskManager();
    TdiskManager(const TdiskManager&) = delete;
    TdiskManager& operator=(const TdiskManager&) = delete;

    int count() const { return static_cast<int>(disks.size()); }
    Tdisk* operator[](int position) const { return disks[static_cast<std::size_t>(position)].get(); }

    // Takes the disk over, in letter order (after any disk of an equal letter).
    void add(Tdisk* disk);
    // The position of the logged disk of a drive index, or -1.
    int findByIndex(int driveIndex) const;
    // Removes the logged disk of the given disk's letter and deletes it with its tree.
    void release(const Tdisk* disk);
    // Called with a disk about to be released, so that a window showing it can let go.
    void setReleaseHook(std::function<void(Tdisk&)> hook) { releaseHook = std::move(hook); }
    // The disk before or after the given one in letter order, wrapping around; null when
    // the given disk's letter is not logged.
    Tdisk* previous(const Tdisk* disk) const;
    Tdisk* next(const Tdisk* disk) const;

    // Marks the disk of a directory's tree as changed.
    void touch(const TdirEntry* directory) const;
    // The directory of the disk's tree whose path is exactly `path` (lower case, no
    // trailing '\'; the root is 'c:'), or null. Only directories read so far are searched.
    TdirEntry* findDirectory(const Tdisk* disk, const std::string& path) const;
    // Re-reads a directory of a logged disk (the disk of the path's letter), marking the
    // disk as changed; nothing when no disk of that letter is logged.
    void refreshPath(const std::string& path, int recurse) const;
    // Makes a directory just created known below its parent, read with its files, when
    // the parent's sub-directories have been read.
    void addDirectory(const std::string& path) const;

private:
    Tdisk* diskOfPath(const std::string& path) const;

    std::vector<std::unique_ptr<Tdisk>> disks;
    std::function<void(Tdisk&)> releaseHook;
};

// The disks of every drive letter of the drive map, in letter order, for their letters
// only: they are never logged. Found on first use.
const std::vector<std::unique_ptr<Tdisk>>& possibleDisks();
bool isPossibleDisk(int driveIndex);

}  // namespace corvane
