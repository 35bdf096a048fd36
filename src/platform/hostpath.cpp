#include "platform/hostpath.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace corvane {

namespace {

// The *at forms of the extended attribute calls work relative to a directory descriptor.
// Kernels before 6.13 lack them; the calls then go through the descriptor's entry in
// /proc, which is short whatever the length of the path it stands for.
#ifdef SYS_getxattrat
constexpr long kGetxattratSyscall = SYS_getxattrat;
#else
constexpr long kGetxattratSyscall = 464;
#endif
#ifdef SYS_setxattrat
constexpr long kSetxattratSyscall = SYS_setxattrat;
#else
constexpr long kSetxattratSyscall = 463;
#endif

struct XattrArgs {
    std::uint64_t value;
    std::uint32_t size;
    std::uint32_t flags;
};

std::atomic<bool> getxattratMissing{false};
std::atomic<bool> setxattratMissing{false};

// The name of `name` inside the directory of descriptor `directory`, through /proc.
std::string procPath(int directory, const char* name)
{
    if (directory == AT_FDCWD)
        return name;
    return "/proc/self/fd/" + std::to_string(directory) + "/" + name;
}

// Where the last name of `path` starts: after the last "/" that a name follows. Slashes
// at the end stay with the last name, which then must be a directory.
std::size_t lastNameStart(std::string_view path)
{
    std::size_t end = path.size();
    while (end > 0 && path[end - 1] == '/')
        --end;
    const std::size_t slash = path.rfind('/', end == 0 ? 0 : end - 1);
    return slash == std::string_view::npos ? 0 : slash + 1;
}

// Opens the directory `path[0, end)` (which ends with "/") for lookups, in pieces of at
// most one call's length, each cut after a "/". -1 with errno when it cannot.
int openLeadingDirectories(std::string_view path, std::size_t end)
{
    int directory = AT_FDCWD;
    std::string piece;
    for (std::size_t start = 0; start < end;) {
        std::size_t length = end - start;
        if (length > kMaxPathInOneCall) {
            const std::size_t slash = path.rfind('/', start + kMaxPathInOneCall - 1);
            if (slash == std::string_view::npos || slash < start) {
                if (directory != AT_FDCWD)
                    close(directory);
                errno = ENAMETOOLONG;
                return -1;
            }
            length = slash + 1 - start;
        }
        piece.assign(path.substr(start, length));
        const int next = openat(directory, piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        const int error = errno;
        if (directory != AT_FDCWD)
            close(directory);
        if (next < 0) {
            errno = error;
            return -1;
        }
        directory = next;
        start += length;
        // A run of slashes cut in two must not start the next piece as an absolute path.
        while (start < end && path[start] == '/')
            ++start;
    }
    return directory;
}

}  // namespace

HostPathAt::HostPathAt(const std::string& hostPath)
    : directory_(AT_FDCWD), name_(hostPath.c_str())
{
    if (hostPath.size() <= kMaxPathInOneCall)
        return;
    const std::size_t nameStart = lastNameStart(hostPath);
    const int directory = openLeadingDirectories(hostPath, nameStart);
    if (directory < 0) {
        error_ = errno;
        return;
    }
    directory_ = directory;
    name_ = hostPath.c_str() + nameStart;
}

HostPathAt::~HostPathAt()
{
    if (directory_ != AT_FDCWD) {
        const int error = errno;  // callers read errno after the object ends
        close(directory_);
        errno = error;
    }
}

int openHostPath(const std::string& path, int flags, unsigned mode)
{
    const HostPathAt at(path);
    if (!at.ok())
        return -1;
    return openat(at.directory(), at.name(), flags | O_CLOEXEC, static_cast<mode_t>(mode));
}

int statHostPath(const std::string& path, struct stat& out, bool followLink)
{
    const HostPathAt at(path);
    if (!at.ok())
        return -1;
    return fstatat(at.directory(), at.name(), &out, followLink ? 0 : AT_SYMLINK_NOFOLLOW);
}

int unlinkHostPath(const std::string& path)
{
    const HostPathAt at(path);
    return at.ok() ? unlinkat(at.directory(), at.name(), 0) : -1;
}

int removeDirectoryHostPath(const std::string& path)
{
    const HostPathAt at(path);
    return at.ok() ? unlinkat(at.directory(), at.name(), AT_REMOVEDIR) : -1;
}

int makeDirectoryHostPath(const std::string& path, unsigned mode)
{
    const HostPathAt at(path);
    return at.ok() ? mkdirat(at.directory(), at.name(), static_cast<mode_t>(mode)) : -1;
}

static_assert(kRenameNoReplace == RENAME_NOREPLACE);

int renameHostPath(const std::string& from, const std::string& to, unsigned flags)
{
    const HostPathAt source(from);
    if (!source.ok())
        return -1;
    const HostPathAt target(to);
    if (!target.ok())
        return -1;
    return renameAt(source.directory(), source.name(), target.directory(), target.name(), flags);
}

int renameAt(int fromDirectory, const char* from, int toDirectory, const char* to, unsigned flags)
{
    return renameat2(fromDirectory, from, toDirectory, to, flags);
}

long getXattrAt(int directory, const char* name, const char* attribute, void* value,
                std::size_t size)
{
    if (!getxattratMissing.load(std::memory_order_relaxed)) {
        XattrArgs args{reinterpret_cast<std::uint64_t>(value), static_cast<std::uint32_t>(size), 0};
        const long length = syscall(kGetxattratSyscall, directory, name, AT_SYMLINK_NOFOLLOW,
                                    attribute, &args, sizeof args);
        // Only "no such attribute" is an answer. A kernel without the call, a sandbox that
        // refuses it, or any other failure of it leaves the question to the older call, so
        // that no stored attribute is lost to where the program runs.
        if (length >= 0 || errno == ENODATA)
            return length;
        if (errno == ENOSYS)
            getxattratMissing.store(true, std::memory_order_relaxed);
    }
    return lgetxattr(procPath(directory, name).c_str(), attribute, value, size);
}

long getHostPathXattr(const std::string& path, const char* attribute, void* value,
                      std::size_t size)
{
    const HostPathAt at(path);
    if (!at.ok())
        return -1;
    if (at.directory() == AT_FDCWD)
        return lgetxattr(at.name(), attribute, value, size);
    return getXattrAt(at.directory(), at.name(), attribute, value, size);
}

int setHostPathXattr(const std::string& path, const char* attribute, const void* value,
                     std::size_t size, int flags)
{
    const HostPathAt at(path);
    if (!at.ok())
        return -1;
    if (at.directory() == AT_FDCWD)
        return lsetxattr(at.name(), attribute, value, size, flags);
    if (!setxattratMissing.load(std::memory_order_relaxed)) {
        XattrArgs args{reinterpret_cast<std::uint64_t>(value), static_cast<std::uint32_t>(size),
                       static_cast<std::uint32_t>(flags)};
        const long result = syscall(kSetxattratSyscall, at.directory(), at.name(),
                                    AT_SYMLINK_NOFOLLOW, attribute, &args, sizeof args);
        if (result >= 0 || errno != ENOSYS)
            return static_cast<int>(result);
        setxattratMissing.store(true, std::memory_order_relaxed);
    }
    return lsetxattr(procPath(at.directory(), at.name()).c_str(), attribute, value, size, flags);
}

}  // namespace corvane
