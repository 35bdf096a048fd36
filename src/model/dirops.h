#pragma once

// The directory operations on the disk, done through the image: making a directory below
// one of the image, removing an empty one, and deleting a whole branch. Each reaches its
// directories through a DirectoryChain opened from the drive's root down by the on-disk
// names the image holds, so no symbolic link and no other mount is ever entered, whatever
// changed on the disk since it was logged. None of them changes the image; the callers
// repair it after what succeeded.
//
// The work on the disk can be made on another thread than the image is read on: a route
// (TchainRoute) is what the image says of a directory, as a value, and the functions that
// take one read nothing else.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

class DirectoryChain;
class TdirEntry;
class TfileEntry;

// The way to a directory from its drive's root: the root's host directory and the on-disk
// names below it, from the top down.
struct TchainRoute {
    std::string rootHost;
    std::vector<std::string> names;

    friend bool operator==(const TchainRoute&, const TchainRoute&) = default;
};

// The route to a directory of the image, by the on-disk names it holds; an empty rootHost
// for a tree without a disk.
TchainRoute routeTo(const TdirEntry& directory);

// Opens a chain along a route: the root, then each name in turn. 0 or the error number.
int openChain(const TchainRoute& route, DirectoryChain& chain);

// Opens a chain at a directory of the image: its drive's root, then each on-disk name
// down to it. 0 or the error number.
int openChainAt(const TdirEntry& directory, DirectoryChain& chain);

// Whether an error of reaching an entry says that the disk no longer holds what the image
// does: a directory on the way or the entry itself gone, no longer a directory (a symbolic
// link or a file in its place), on another mount, or moved away.
bool isImageMismatch(int error);

// Makes the sub-directory of that on-disk name below the directory a route leads to. 0 or
// the error number (EINVAL for a name that is no single name).
int makeDirectoryAlong(const TchainRoute& parent, const std::string& name);
int makeDirectoryIn(const TdirEntry& parent, const std::string& name);

// Removes the empty sub-directory of that on-disk name of the directory a route leads to.
// 0 or the error number.
int removeDirectoryAlong(const TchainRoute& parent, const std::string& name);
// Removes a directory of the image itself from the disk when it is empty there; the root
// of a drive is never removed (EBUSY).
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
// The deletion is planned from the image first; its work on the disk then goes in parts
// of at most entriesPerPart entries, a part ending early once a directory is gone, every
// part made by the caller's `call` (see run), which may hand it to another thread: a part
// owns all it touches and reads nothing of the image.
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
        eBD_GIVEN_UP,          // a part of the work was given up (the disk did not answer)
    };

    struct Tprogress {
        std::uint64_t files = 0;  // removed so far
        std::uint64_t dirs = 0;
        const TdirEntry* directory = nullptr;  // the directory being worked in
    };
    // Called before the work starts and after each part of it; false stops the deletion,
    // leaving what is removed removed.
    using Tstep = std::function<bool(const Tprogress& progress)>;

    // What one part of the work did: the entries it got through, and the error number of
    // the one it stopped at (0 when it got through all it was given).
    struct Tpart {
        std::size_t done = 0;
        int error = 0;
    };
    // Makes one part of the work: runs it (here, or on another thread) and gives back its
    // answer, or nothing when it was given up.
    using Tcall = std::function<std::optional<Tpart>(std::function<Tpart()> work)>;

    static constexpr std::size_t kEntriesPerPart = 256;

    explicit TbranchDeletion(Tstep step = {}, std::size_t entriesPerPart = kEntriesPerPart)
        : step(std::move(step)), entriesPerPart(entriesPerPart)
    {
    }

    // Deletes the branch, every part made on this thread.
    Toutcome run(const TdirEntry& directory);
    // Deletes the branch, every part made through `call`.
    Toutcome run(const TdirEntry& directory, const Tcall& call);

    const Tprogress& progress() const { return counts; }
    const TfileEntry* failedFile() const { return badFile; }
    const TdirEntry* failedDirectory() const { return badDirectory; }
    // The system's error number of the failure; 0 when nothing failed on the disk.
    int error() const { return errorNumber; }

private:
    struct Tplan;
    // What an entry of the plan stands for in the image: where the deletion works while it
    // is made, and what a failure of it is told as.
    struct Tblame {
        const TdirEntry* where = nullptr;
        const TdirEntry* directory = nullptr;  // a failure is the directory's
        const TfileEntry* file = nullptr;      // or, when set, the file's
    };

    void planBranch(const TdirEntry& directory);
    void count(std::size_t first, std::size_t end);
    Toutcome fail(std::size_t at, int error);
    bool proceed() const { return !step || step(counts); }

    Tstep step;
    std::size_t entriesPerPart;
    std::shared_ptr<Tplan> plan;
    std::vector<Tblame> blames;  // what each entry of the plan stands for in the image
    Tprogress counts;
    const TfileEntry* badFile = nullptr;
    const TdirEntry* badDirectory = nullptr;
    int errorNumber = 0;
};

}  // namespace corvane
