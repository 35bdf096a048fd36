/*
 * Walks down and up a directory tree through open descriptors and changes entries relative to the
 * current one. openRoot records the file system and mount that every later enter is compared with.
 * Each level remembers its device and inode, so leave can recognise a directory whose descriptor
 * was closed to save descriptors. The open levels form one unbroken run from firstOpen to the
 * last, and the last is the current directory.
 */
#include "platform/dirchain.h"

#include "platform/hostpath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace corvane {

namespace {

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;
// O_PATH needs no read permission on the directory itself, yet the descriptor still serves as the
// base of the *at calls.
constexpr int kPassingFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// Opens a directory for reading, or, when it may only be passed through (search
// permission without read permission, as in a drop box), for passing: entries are made,
// opened and removed in it all the same.
int openDirectory(int parent, const char* path, int extraFlags)
{
    const int fd = openat(parent, path, kDirectoryFlags | extraFlags);
    // Only a refused permission is worth a second try; other errors go to the caller in errno.
    if (fd >= 0 || errno != EACCES)
        return fd;
    return openat(parent, path, kPassingFlags | extraFlags);
}

struct Where {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t mountId = 0;  // 0 when the system does not report it
};

int whereIs(int fd, Where& out)
{
    struct statx st {};
    // The empty path with AT_EMPTY_PATH asks about the descriptor itself, so no name is looked up
    // again.
    if (statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_MNT_ID, &st) != 0)
        return errno;
    // Packs both halves into one number: major 8, minor 1 becomes 0x800000001.
    out.device = (static_cast<std::uint64_t>(st.stx_dev_major) << 32) | st.stx_dev_minor;
    out.inode = st.stx_ino;
    out.mountId = (st.stx_mask & STATX_MNT_ID) != 0 ? st.stx_mnt_id : 0;
    return 0;
}

// One name of the directory itself: never a path, never the directory or its parent.
bool isPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

DirectoryChain::~DirectoryChain() { closeAll(); }

void DirectoryChain::closeAll()
{
    for (Level& level : levels) {
        if (level.fd >= 0)
            close(level.fd);
    }
    levels.clear();
    firstOpen = 0;
}

int DirectoryChain::openRoot(const std::string& hostDirectory)
{
    // The old chain goes first, so a failed openRoot leaves the chain empty and not on its former
    // root.
    closeAll();
    int fd = openHostPath(hostDirectory, kDirectoryFlags);
    if (fd < 0 && errno == EACCES)
        fd = openHostPath(hostDirectory, kPassingFlags);
    if (fd < 0)
        return errno;
    Where where;
    if (const int error = whereIs(fd, where); error != 0) {
        close(fd);
        return error;
    }
    device = where.device;
    mountId = where.mountId;
    levels.push_back({fd, where.device, where.inode});
    return 0;
}

int DirectoryChain::enter(const std::string& name)
{
    if (levels.empty())
        return EBADF;
    if (!isPlainName(name))
        return EINVAL;
    const int fd = openDirectory(currentFd(), name.c_str(), O_NOFOLLOW);
    if (fd < 0)
        return errno;
    Where where;
    int error = whereIs(fd, where);
    // The device alone would miss a bind mount of the same file system, which differs only in its
    // mount id. When no mount id was reported for the root, the device is all there is to compare.
    if (error == 0 && (where.device != device || (mountId != 0 && where.mountId != mountId)))
        error = EXDEV;
    if (error != 0) {
        close(fd);
        return error;
    }
    levels.push_back({fd, where.device, where.inode});
    closeFarthest();
    return 0;
}

void DirectoryChain::closeFarthest()
{
    // Closing one level is enough because enter adds one at a time. With the root and 64
    // directories below it, 65 are open, so the root is closed and firstOpen becomes 1.
    if (levels.size() - firstOpen <= kMaxOpen)
        return;
    close(levels[firstOpen].fd);
    levels[firstOpen].fd = -1;
    ++firstOpen;
}

int DirectoryChain::leave()
{
    // There is nothing above the root, and an unopened chain has no level at all.
    if (levels.size() < 2)
        return EINVAL;
    Level& above = levels[levels.size() - 2];
    if (above.fd < 0) {
        // Closed on the way down: ".." of the current directory must be that directory.
        const int fd = openDirectory(currentFd(), "..", O_NOFOLLOW);
        if (fd < 0)
            return errno;
        Where where;
        int error = whereIs(fd, where);
        // If the current directory was moved, its ".." is a different directory, and going on
        // there would work in a place the chain never entered.
        if (error == 0 && (where.device != above.device || where.inode != above.inode))
            error = ESTALE;
        if (error != 0) {
            close(fd);
            return error;
        }
        above.fd = fd;
        // The reopened level is now the open one nearest the root, which keeps the open run
        // unbroken.
        firstOpen = levels.size() - 2;
    }
    // The current directory is given up only once the one above is open, so the failures before
    // this point leave the chain unchanged.
    close(levels.back().fd);
    levels.pop_back();
    return 0;
}

int DirectoryChain::removeFile(const std::string& name) const
{
    if (levels.empty())
        return EBADF;
    if (!isPlainName(name))
        return EINVAL;
    // Without AT_REMOVEDIR, unlinkat refuses directories and removes a link itself.
    return unlinkat(currentFd(), name.c_str(), 0) == 0 ? 0 : errno;
}

int DirectoryChain::removeDirectory(const std::string& name) const
{
    if (levels.empty())
        return EBADF;
    if (!isPlainName(name))
        return EINVAL;
    return unlinkat(currentFd(), name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

int DirectoryChain::makeDirectory(const std::string& name) const
{
    if (levels.empty())
        return EBADF;
    if (!isPlainName(name))
        return EINVAL;
    return mkdirat(currentFd(), name.c_str(), 0777) == 0 ? 0 : errno;
}

}  // namespace corvane
