#include "platform/filecopy.h"

#include "platform/copyfaults.h"
#include "platform/dirlist.h"
#include "platform/hostpath.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>
#include <vector>

namespace corvane {

namespace {

// Blocks of the in-kernel copy, and of reads and writes when it is not to be had: large
// enough to cost few calls, small enough to notice a stop request soon.
constexpr std::size_t kKernelBlock = 16u << 20;
constexpr std::size_t kBufferBlock = 1u << 20;
constexpr int kTemporaryNameAttempts = 100;

class Tdescriptor {
public:
    Tdescriptor() = default;
    explicit Tdescriptor(int fd) : fd(fd) {}
    ~Tdescriptor() { reset(); }
    Tdescriptor(const Tdescriptor&) = delete;
    Tdescriptor& operator=(const Tdescriptor&) = delete;

    int get() const { return fd; }
    bool isOpen() const { return fd >= 0; }
    void reset(int next = -1)
    {
        if (fd >= 0)
            ::close(fd);
        fd = next;
    }
    // Closes, reporting a failure of the last writes that the system reports only now.
    int close() { return ::close(std::exchange(fd, -1)); }

private:
    int fd = -1;
};

// One system call of a step, unless the fault seam fails it first.
template <typename Call>
auto stepCall(TcopyStep step, Call call) -> decltype(call())
{
    if (const int error = injectedCopyFault(step)) {
        errno = error;
        return -1;
    }
    return call();
}

TcopyResult failure(TcopyStep step, int error) { return {TcopyStatus::failed, step, error}; }
TcopyResult success() { return {TcopyStatus::done, TcopyStep::openSource, 0}; }

bool stopRequested(const TcopyControl* control)
{
    return control != nullptr && control->stop.load(std::memory_order_relaxed);
}

void addBytes(TcopyControl* control, std::uint64_t bytes)
{
    if (control != nullptr)
        control->bytesDone.fetch_add(bytes, std::memory_order_relaxed);
}

// Errors that say a way of copying is not to be had here, rather than that the disk
// failed: the copy goes on the next way.
bool cannotCloneHere(int error)
{
    return error == EOPNOTSUPP || error == ENOTTY || error == EXDEV || error == EINVAL ||
           error == ENOSYS || error == EBADF;
}
bool cannotCopyInKernelHere(int error)
{
    return error == EXDEV || error == ENOSYS || error == EINVAL || error == EOPNOTSUPP ||
           error == EBADF;
}

// The directory that holds a target, and the target's name in it. Everything written for
// the target is written relative to it, so that the temporary file and the target are
// one directory and one file system.
struct TtargetDirectory {
    Tdescriptor fd;
    std::string name;
    bool flushable = false;  // opened for reading, so its entries can be flushed
};

int openTargetDirectory(const std::string& target, TtargetDirectory& out)
{
    const std::size_t slash = target.rfind('/');
    if (slash == std::string::npos || slash + 1 == target.size())
        return EINVAL;
    out.name = target.substr(slash + 1);
    const std::string parent = slash == 0 ? std::string("/") : target.substr(0, slash);
    int fd = openHostPath(parent, O_RDONLY | O_DIRECTORY);
    out.flushable = fd >= 0;
    if (fd < 0 && errno == EACCES)
        fd = openHostPath(parent, O_PATH | O_DIRECTORY);
    if (fd < 0)
        return errno;
    out.fd.reset(fd);
    return 0;
}

std::string temporaryName(int attempt)
{
    static std::atomic<unsigned> counter{0};
    const auto now = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    char name[64];
    std::snprintf(name, sizeof name, ".corvane-%d-%llx-%x-%d.tmp", static_cast<int>(getpid()),
                  now & 0xffffffffULL, counter.fetch_add(1), attempt);
    return name;
}

// A temporary entry of the target's directory that is removed unless it was renamed
// over the target.
class Ttemporary {
public:
    explicit Ttemporary(TtargetDirectory& directory) : directory(directory) {}
    ~Ttemporary()
    {
        file.reset();
        if (!name.empty())
            unlinkat(directory.fd.get(), name.c_str(), 0);
    }
    Ttemporary(const Ttemporary&) = delete;
    Ttemporary& operator=(const Ttemporary&) = delete;

    // Makes the entry with `make(name)`, a fresh name each time the name is taken.
    template <typename Make>
    int create(Make make)
    {
        for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
            std::string candidate = temporaryName(attempt);
            const int result = stepCall(TcopyStep::openTemporary, [&] { return make(candidate); });
            if (result >= 0) {
                name = std::move(candidate);
                return result;
            }
            if (errno != EEXIST)
                return -1;
        }
        errno = EEXIST;
        return -1;
    }

    // Renames the entry over the target; afterwards there is nothing left to remove.
    TcopyResult renameOverTarget(TcopyTarget mode)
    {
        const int dir = directory.fd.get();
        const unsigned flags = mode == TcopyTarget::create ? RENAME_NOREPLACE : 0;
        int result = stepCall(TcopyStep::rename, [&] {
            return renameat2(dir, name.c_str(), dir, directory.name.c_str(), flags);
        });
        if (result != 0 && errno == EINVAL && flags != 0) {
            // A file system that cannot refuse to replace: look first.
            struct stat existing {};
            if (fstatat(dir, directory.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0)
                return failure(TcopyStep::rename, EEXIST);
            result = renameat(dir, name.c_str(), dir, directory.name.c_str());
        }
        if (result != 0)
            return failure(TcopyStep::rename, errno);
        name.clear();
        return success();
    }

    const std::string& entryName() const { return name; }

    Tdescriptor file;

private:
    TtargetDirectory& directory;
    std::string name;
};

std::vector<char>& copyBuffer()
{
    thread_local std::vector<char> buffer(kBufferBlock);
    return buffer;
}

TcopyResult writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = stepCall(TcopyStep::write, [&] { return ::write(fd, data, size); });
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return failure(TcopyStep::write, errno);
        if (written == 0)
            return failure(TcopyStep::write, ENOSPC);
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return success();
}

// Reads and writes from the descriptors' positions to the end of the source.
TcopyResult copyByBuffer(int source, int target, TcopyControl* control)
{
    std::vector<char>& buffer = copyBuffer();
    for (;;) {
        if (stopRequested(control))
            return {TcopyStatus::cancelled, TcopyStep::read, ECANCELED};
        const ssize_t got =
            stepCall(TcopyStep::read, [&] { return ::read(source, buffer.data(), buffer.size()); });
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return failure(TcopyStep::read, errno);
        if (got == 0)
            return success();
        const TcopyResult written = writeAll(target, buffer.data(), static_cast<std::size_t>(got));
        if (!written.ok())
            return written;
        addBytes(control, static_cast<std::uint64_t>(got));
    }
}

// The bytes of the source into the (empty) target: cloned where the file system can,
// else copied in the kernel, else read and written.
TcopyResult copyContents(int source, int target, std::uint64_t size, TcopyControl* control)
{
    if (size > 0) {
        if (stepCall(TcopyStep::reflink, [&] { return ioctl(target, FICLONE, source); }) == 0) {
            addBytes(control, size);
            return success();
        }
        if (!cannotCloneHere(errno))
            return failure(TcopyStep::reflink, errno);
    }
    std::uint64_t copied = 0;
    for (;;) {
        if (stopRequested(control))
            return {TcopyStatus::cancelled, TcopyStep::copyRange, ECANCELED};
        const ssize_t moved = stepCall(TcopyStep::copyRange, [&] {
            return copy_file_range(source, nullptr, target, nullptr, kKernelBlock, 0);
        });
        if (moved > 0) {
            copied += static_cast<std::uint64_t>(moved);
            addBytes(control, static_cast<std::uint64_t>(moved));
            // The size the file had when it was opened: a copy of what was there then.
            if (size > 0 && copied >= size)
                return success();
            continue;
        }
        if (moved == 0 && copied >= size)
            return success();
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved < 0 && !cannotCopyInKernelHere(errno))
            return failure(TcopyStep::copyRange, errno);
        // Not to be had here, or it stopped short of the size: reads and writes go on
        // from where it stopped and find the true end.
        return copyByBuffer(source, target, control);
    }
}

// The program's stored attribute of the source, onto the target. A target file system
// that keeps no extended attributes keeps none of it.
TcopyResult copyStoredAttribute(int source, int target)
{
    char value[64];
    const ssize_t length = fgetxattr(source, kAttributesXattrName, value, sizeof value);
    if (length < 0) {
        if (errno == ENODATA || errno == ENOTSUP || errno == ERANGE)
            return success();
        return failure(TcopyStep::setAttributes, errno);
    }
    if (stepCall(TcopyStep::setAttributes, [&] {
            return fsetxattr(target, kAttributesXattrName, value, static_cast<std::size_t>(length), 0);
        }) != 0 &&
        errno != ENOTSUP)
        return failure(TcopyStep::setAttributes, errno);
    return success();
}

bool flushes(TcopyTarget mode, bool forMove) { return forMove || mode == TcopyTarget::replace; }

// The bytes, permission bits, stored attribute and times of the source into the open
// target, flushed to the disk when asked.
TcopyResult fillTarget(int input, const struct stat& status, int output, bool flush, TcopyControl* control)
{
    TcopyResult result = copyContents(input, output, static_cast<std::uint64_t>(status.st_size), control);
    if (!result.ok())
        return result;
    if (stepCall(TcopyStep::setPermissions, [&] { return fchmod(output, status.st_mode & 0777); }) != 0)
        return failure(TcopyStep::setPermissions, errno);
    result = copyStoredAttribute(input, output);
    if (!result.ok())
        return result;
    const timespec times[2] = {status.st_atim, status.st_mtim};
    if (stepCall(TcopyStep::setTimes, [&] { return futimens(output, times); }) != 0)
        return failure(TcopyStep::setTimes, errno);
    if (flush && stepCall(TcopyStep::flush, [&] { return fsync(output); }) != 0)
        return failure(TcopyStep::flush, errno);
    return success();
}

// A new target is first an unnamed file of the target's directory (O_TMPFILE), given its
// name by a link once it is complete: nothing is ever left behind, and the directory sees
// one new entry instead of a temporary one, a rename and a removal, which makes copying
// many small files several times cheaper. Where the file system has no unnamed files, or
// /proc is not there to link one, a named temporary file stands in.
bool canLinkUnnamedFiles()
{
    static const bool procMounted = access("/proc/self/fd", X_OK) == 0;
    return procMounted;
}

// Kernels that let a process link the unnamed files it made through their descriptor
// spare the walk through /proc; learnt from the first link.
std::atomic<bool> descriptorLinksRefused{false};

int linkUnnamed(int fd, int dir, const std::string& name)
{
    if (!descriptorLinksRefused.load(std::memory_order_relaxed)) {
        if (linkat(fd, "", dir, name.c_str(), AT_EMPTY_PATH) == 0)
            return 0;
        if (errno != ENOENT && errno != EPERM)
            return -1;
        descriptorLinksRefused.store(true, std::memory_order_relaxed);
    }
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    return linkat(AT_FDCWD, self, dir, name.c_str(), AT_SYMLINK_FOLLOW);
}

// -1 when the file system makes no unnamed files: the caller takes a named one.
int copyToUnnamed(int input, const struct stat& status, TtargetDirectory& directory, bool flush,
                  TcopyControl* control, TcopyResult& result)
{
    const int dir = directory.fd.get();
    Tdescriptor output(stepCall(TcopyStep::openTemporary, [&] {
        return openat(dir, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
    }));
    if (!output.isOpen()) {
        if (errno == EOPNOTSUPP || errno == EISDIR)
            return -1;
        result = failure(TcopyStep::openTemporary, errno);
        return 0;
    }
    result = fillTarget(input, status, output.get(), flush, control);
    if (!result.ok())
        return 0;  // closing the file frees it
    if (stepCall(TcopyStep::rename, [&] { return linkUnnamed(output.get(), dir, directory.name); }) != 0) {
        result = failure(TcopyStep::rename, errno);
        return 0;
    }
    if (output.close() != 0) {
        // The last writes failed after all: the name goes again.
        result = failure(TcopyStep::write, errno);
        unlinkat(dir, directory.name.c_str(), 0);
    }
    return 0;
}

TcopyResult copyRegular(const std::string& source, TtargetDirectory& directory, TcopyTarget mode,
                        bool forMove, TcopyControl* control)
{
    Tdescriptor input(stepCall(TcopyStep::openSource, [&] {
        return openHostPath(source, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    }));
    if (!input.isOpen())
        return failure(TcopyStep::openSource, errno);
    struct stat status {};
    if (fstat(input.get(), &status) != 0)
        return failure(TcopyStep::openSource, errno);
    if (!S_ISREG(status.st_mode))
        return {TcopyStatus::notRegular, TcopyStep::openSource, EINVAL};
    const bool flush = flushes(mode, forMove);

    if (mode == TcopyTarget::create && canLinkUnnamedFiles()) {
        TcopyResult result;
        if (copyToUnnamed(input.get(), status, directory, flush, control, result) == 0)
            return result;
    }

    Ttemporary temporary(directory);
    const int dir = directory.fd.get();
    temporary.file.reset(temporary.create([&](const std::string& name) {
        return openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    }));
    if (!temporary.file.isOpen())
        return failure(TcopyStep::openTemporary, errno);
    const TcopyResult result = fillTarget(input.get(), status, temporary.file.get(), flush, control);
    if (!result.ok())
        return result;
    if (temporary.file.close() != 0)
        return failure(TcopyStep::write, errno);
    return temporary.renameOverTarget(mode);
}

TcopyResult copyLink(const std::string& source, const struct stat& known, TtargetDirectory& directory,
                     TcopyTarget mode)
{
    std::string text(static_cast<std::size_t>(known.st_size > 0 ? known.st_size : 64) + 1, '\0');
    for (;;) {
        const HostPathAt at(source);
        const ssize_t length = readlinkat(at.directory(), at.name(), text.data(), text.size());
        if (length < 0)
            return failure(TcopyStep::openSource, at.ok() ? errno : at.error());
        if (static_cast<std::size_t>(length) < text.size()) {
            text.resize(static_cast<std::size_t>(length));
            break;
        }
        text.resize(text.size() * 2);
    }
    Ttemporary temporary(directory);
    const int dir = directory.fd.get();
    if (temporary.create([&](const std::string& name) { return symlinkat(text.c_str(), dir, name.c_str()); }) < 0)
        return failure(TcopyStep::openTemporary, errno);
    const timespec times[2] = {known.st_atim, known.st_mtim};
    if (stepCall(TcopyStep::setTimes, [&] {
            return utimensat(dir, temporary.entryName().c_str(), times, AT_SYMLINK_NOFOLLOW);
        }) != 0)
        return failure(TcopyStep::setTimes, errno);
    return temporary.renameOverTarget(mode);
}

// A move on one file system: one rename. -1 with errno EXDEV when the two lie on two.
int renameInPlace(const std::string& source, const std::string& target, TcopyTarget mode)
{
    const unsigned flags = mode == TcopyTarget::create ? RENAME_NOREPLACE : 0;
    const int result = stepCall(TcopyStep::rename, [&] { return renameHostPath(source, target, flags); });
    if (result == 0 || errno != EINVAL || flags == 0)
        return result;
    // A file system that cannot refuse to replace: look first.
    struct stat existing {};
    if (statHostPath(target, existing) == 0) {
        errno = EEXIST;
        return -1;
    }
    return renameHostPath(source, target, 0);
}

TcopyResult copyEntry(const std::string& source, const std::string& target, TcopyTarget mode,
                      bool forMove, TcopyControl* control)
{
    struct stat known {};
    if (statHostPath(source, known) != 0)
        return failure(TcopyStep::openSource, errno);
    if (!S_ISREG(known.st_mode) && !S_ISLNK(known.st_mode))
        return {TcopyStatus::notRegular, TcopyStep::openSource, EINVAL};
    TtargetDirectory directory;
    if (const int error = openTargetDirectory(target, directory))
        return failure(TcopyStep::openTemporary, error);
    TcopyResult result = S_ISLNK(known.st_mode) ? copyLink(source, known, directory, mode)
                                                : copyRegular(source, directory, mode, forMove, control);
    if (result.ok() && forMove && directory.flushable &&
        stepCall(TcopyStep::flush, [&] { return fsync(directory.fd.get()); }) != 0)
        return {TcopyStatus::sourceKept, TcopyStep::flush, errno};
    return result;
}

}  // namespace

TcopyResult copyHostFile(const std::string& source, const std::string& target, TcopyTarget mode,
                         TcopyControl* control)
{
    return copyEntry(source, target, mode, false, control);
}

TcopyResult moveHostFile(const std::string& source, const std::string& target, TcopyTarget mode,
                         TcopyControl* control)
{
    struct stat known {};
    if (statHostPath(source, known) != 0)
        return failure(TcopyStep::openSource, errno);
    if (!S_ISREG(known.st_mode) && !S_ISLNK(known.st_mode))
        return {TcopyStatus::notRegular, TcopyStep::openSource, EINVAL};
    if (renameInPlace(source, target, mode) == 0) {
        addBytes(control, static_cast<std::uint64_t>(known.st_size));
        return success();
    }
    if (errno != EXDEV)
        return failure(TcopyStep::rename, errno);

    TcopyResult copied = copyEntry(source, target, mode, true, control);
    if (!copied.ok())
        return copied;
    if (stepCall(TcopyStep::unlink, [&] { return unlinkHostPath(source); }) != 0)
        return {TcopyStatus::sourceKept, TcopyStep::unlink, errno};
    return copied;
}

ThostFileFacts hostFileFacts(const std::string& hostPath)
{
    ThostFileFacts facts;
    struct stat status {};
    if (statHostPath(hostPath, status) != 0) {
        facts.error = errno != 0 ? errno : ENOENT;
        return facts;
    }
    facts.error = 0;
    facts.copyable = S_ISREG(status.st_mode) || S_ISLNK(status.st_mode);
    facts.size = static_cast<std::uint64_t>(status.st_size);
    facts.device = static_cast<std::uint64_t>(status.st_dev);
    facts.inode = static_cast<std::uint64_t>(status.st_ino);
    return facts;
}

bool isSameHostFile(const std::string& first, const std::string& second)
{
    return hostFileFacts(first).isSameFileAs(hostFileFacts(second));
}

bool clearReadOnly(const std::string& hostPath, unsigned& previousMode)
{
    struct stat status {};
    if (statHostPath(hostPath, status) != 0)
        return false;
    previousMode = status.st_mode & 07777;
    return restorePermissions(hostPath, previousMode | S_IWUSR);
}

bool restorePermissions(const std::string& hostPath, unsigned mode)
{
    const HostPathAt at(hostPath);
    if (!at.ok()) {
        errno = at.error();
        return false;
    }
    return fchmodat(at.directory(), at.name(), mode, 0) == 0;
}

std::string systemErrorText(int error)
{
    char buffer[256];
    return strerror_r(error, buffer, sizeof buffer);
}

}  // namespace corvane
