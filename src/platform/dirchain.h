#pragma once

// DirectoryChain: the directories from a drive's root down to the one being worked in,
// each opened relative to the one above it by its on-disk name, without following a
// symbolic link and without crossing into another mount. Entries are made and removed
// relative to the open directory, so however the tree changes meanwhile (a directory
// replaced by a link, a file system mounted on one), work done through a chain stays on
// the directories it entered.
//
//   DirectoryChain chain;
//   if (chain.openRoot("/srv/data") == 0 && chain.enter("photos") == 0)
//       chain.removeFile("old.jpg");
//
// A chain keeps a bounded number of descriptors open whatever its depth: directories far
// above the current one are closed and, when the chain leaves back up to them, opened
// again through ".." and checked to be the very directory that was entered from.
//
// A directory that may be searched but not read (a drop box) is opened for passing
// through: entries are made, removed and opened in it, and the chain enters below it, but
// its own entries cannot be flushed to the disk through it.
//
// Names are single on-disk names: a name holding "/", and "." or "..", is refused with
// EINVAL. Every call returns 0 or the error number of the failure.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace corvane {

class DirectoryChain {
public:
    // The most directories kept open at once.
    static constexpr std::size_t kMaxOpen = 64;

    DirectoryChain() = default;
    ~DirectoryChain();
    DirectoryChain(const DirectoryChain&) = delete;
    DirectoryChain& operator=(const DirectoryChain&) = delete;

    // Starts afresh at a drive's root, its host directory: a host path of any length,
    // which may lead through links. The root's mount is the only one the chain enters.
    // A directory that is not in the image, such as a destination typed by the user, is
    // opened as a root of its own.
    int openRoot(const std::string& hostDirectory);

    // Enters the sub-directory of that on-disk name of the current directory. ELOOP or
    // ENOTDIR when it is a symbolic link or no directory, EXDEV when it lies on another
    // mount (a mount point).
    int enter(const std::string& name);
    // Goes back to the directory above. ESTALE when that directory can no longer be
    // reached as the one entered from (it was moved away meanwhile); the chain is then
    // left where it was.
    int leave();

    // Removes an entry of the current directory that is no directory: a file, a special
    // file, or a symbolic link (never what it points to).
    int removeFile(const std::string& name) const;
    // Removes an empty sub-directory of the current directory.
    int removeDirectory(const std::string& name) const;
    // Makes a sub-directory of the current directory (mode 0777 less the umask).
    int makeDirectory(const std::string& name) const;

    // The directories entered below the root; 0 at the root, -1 before openRoot succeeded.
    int depth() const { return static_cast<int>(levels.size()) - 1; }

    // The descriptor of the current directory, for calls relative to it (-1 before
    // openRoot succeeded). It stays the chain's: valid until the chain moves or ends.
    int directory() const { return currentFd(); }

private:
    struct Level {
        int fd = -1;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
    };

    int currentFd() const { return levels.empty() ? -1 : levels.back().fd; }
    void closeAll();
    // Closes the open directory nearest the root when more than kMaxOpen are open.
    void closeFarthest();

    std::vector<Level> levels;
    std::size_t firstOpen = 0;   // levels before it have been closed
    std::uint64_t mountId = 0;   // the root's mount, 0 when the system does not tell
    std::uint64_t device = 0;    // the root's file system
};

}  // namespace corvane
