#pragma once

// The directory operations on the disk, done through the image: making a directory below
// one of the image, removing an empty one, and deleting a whole branch. Each reaches its
// directories through a DirectoryChain opened from the drive's root down by the on-disk
// names the image holds, so no symbolic link and no other mount is ever entered, whatever
// changed on the disk since it was logged. None of them changes the image; the callers
// repair it after what succeeded.

#include <cstdint>
#include <functional>
#include <string>

namespace corvane {

class DirectoryChain;
class TdirEntry;
class TfileEntry;

// Opens a chain at a directory of the image: its drive's root, then each on-disk name
// down to it. 0 or the error number.
int openChainAt(const TdirEntry& directory, DirectoryChain& chain);

// Makes the sub-directory of that on-disk name below a directory of the image. 0 or the
// error number (EINVAL for a name that is no single name).
int makeDirectoryIn(const TdirEntry& parent, const std::string& name);

// Removes the directory itself from the disk when it is empty there. 0 or the error
// number; the root of a drive is never removed (EBUSY).
int removeEmptyDirectory(const TdirEntry& directory);

// Whether a branch may be deleted, looked at in the image alone, depth first: every
// directory's sub-directories and files must be logged, and no file read-only, hidden or
// system. The first directory found wanting decides.
enum TbranchCheck { eBC_DELETABLE, eBC_NOT_LOGGED, eBC_PROTECTED_FILES };
TbranchCheck checkBranch(const TdirEntry& directory);

// Deletes from the disk everything the image knows below a directory, depth first: for
// each sub-directory its own branch, then the sub-directory itself; then the directory's
// files. Only what the image lists is removed: a file made after logging stays, and the
// directory holding it then cannot be removed. A symbolic link is removed as an entry,
// never followed; a directory that is no longer a directory there (replaced by a link,
// say) or lies on another mount is not entered, and the deletion stops there. A
// directory listed as empty is removed without being entered, so a mount point is never
// looked into.
//
// The image is not changed: the caller reads the directory again afterwards.
class TbranchDeletion {
public:
    enum Toutcome {
        eBD_DONE,
        eBD_FILE_FAILED,       // failedFile could not be removed
        eBD_DIRECTORY_FAILED,  // failedDirectory could not be emptied or entered
        eBD_NOT_LOGGED,        // the branch was not completely logged
        eBD_STOPPED,           // the step function asked to stop
    };

    struct Tprogress {
        std::uint64_t files = 0;  // removed so far
        std::uint64_t dirs = 0;
        const TdirEntry* directory = nullptr;  // the directory being emptied
    };
    // Called before each directory is entered and after each entry removed; false stops
    // the deletion, leaving what is removed removed.
    using Tstep = std::function<bool(const Tprogress& progress)>;

    explicit TbranchDeletion(Tstep step = {}) : step(std::move(step)) {}

    Toutcome run(const TdirEntry& directory);

    const Tprogress& progress() const { return counts; }
    const TfileEntry* failedFile() const { return badFile; }
    const TdirEntry* failedDirectory() const { return badDirectory; }
    // The system's error number of the failure; 0 when nothing failed on the disk.
    int error() const { return errorNumber; }

private:
    struct Tframe {
        const TdirEntry* dir;
        int nextSub;
    };

    Toutcome removeFiles(const DirectoryChain& chain, const TdirEntry& dir);
    Toutcome failDirectory(const TdirEntry& dir, int error);
    bool proceed() const { return !step || step(counts); }

    Tstep step;
    Tprogress counts;
    const TfileEntry* badFile = nullptr;
    const TdirEntry* badDirectory = nullptr;
    int errorNumber = 0;
};

}  // namespace corvane
