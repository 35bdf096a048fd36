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

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace corvane {

namespace {

// Blocks of the in-kernel copy, and of reads and writes when it is not to be had: large
// enough to cost few calls, small enough to notice a stop request soon.
constexpr std::size_t kKernelBlock = 16u << 20;
constexpr std::size_t kBufferBlock = 1u << 20;
constexpr int kTemporaryNameAttempts = 100;
// How often a paused copy looks whether it may go on.
constexpr std::chrono::milliseconds kPausedLook{10};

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

// Before each block: holds while a pause is asked for, then tells whether to stop.
bool stopsBeforeBlock(const TcopyControl* control)
{
    if (control == nullptr)
        return false;
    // In order: a watcher that asks for a stop and then withdraws the pause is seen to stop.
    while (control->pause.load() && !control->stop.load())
        std::this_thread::sleep_for(kPausedLook);
    return control->stop.load();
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

// One name of a directory: never a path, never the directory itself or its parent.
bool isPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// 0 when the entry can be worked on as given, else the error number.
int entryError(const TentryAt& entry)
{
    if (entry.directory < 0)
        return EBADF;
    return isPlainName(entry.name) ? 0 : EINVAL;
}

// Whether /proc is there to reach a file through its descriptor.
bool procMounted()
{
    static const bool mounted = access("/proc/self/fd", X_OK) == 0;
    return mounted;
}

std::string descriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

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
    explicit Ttemporary(int directory) : directory(directory) {}
    ~Ttemporary()
    {
        file.reset();
        if (!name.empty())
            unlinkat(directory, name.c_str(), 0);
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
    TcopyResult renameOverTarget(const std::string& target, TcopyTarget mode)
    {
        const unsigned flags = mode == TcopyTarget::create ? RENAME_NOREPLACE : 0;
        int result = stepCall(TcopyStep::rename, [&] {
            return renameat2(directory, name.c_str(), directory, target.c_str(), flags);
        });
        if (result != 0 && errno == EINVAL && flags != 0) {
            // A file system that cannot refuse to replace: look first.
            struct stat existing {};
            if (fstatat(directory, target.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0)
                return failure(TcopyStep::rename, EEXIST);
            result = renameat(directory, name.c_str(), directory, target.c_str());
        }
        if (result != 0)
            return failure(TcopyStep::rename, errno);
        name.clear();
        return success();
    }

    const std::string& entryName() const { return name; }

    Tdescriptor file;

private:
    int directory;
    std::string name;
};

std::vector<char>& copyBuffer()
{
    thread_local std::vector<char> buffer(kBufferBlock);
    return buffer;
}

TcopyResult writeAll(int fd, const char* data, std::size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t written =
            stepCall(TcopyStep::write, [&] { return ::pwrite(fd, data, size, offset); });
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return failure(TcopyStep::write, errno);
        if (written == 0)
            return failure(TcopyStep::write, ENOSPC);
        data += written;
        size -= static_cast<std::size_t>(written);
        offset += written;
    }
    return success();
}

// Reads up to `length` bytes of the source at `offset` and writes them at the same offset
// of the target: the bytes moved (0 where the source ends), or -1 with `result` set.
ssize_t copyBlockByBuffer(int source, int target, off_t offset, std::size_t length, TcopyResult& result)
{
    std::vector<char>& buffer = copyBuffer();
    const std::size_t want = std::min(length, buffer.size());
    ssize_t got = -1;
    do {
        got = stepCall(TcopyStep::read, [&] { return ::pread(source, buffer.data(), want, offset); });
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        result = failure(TcopyStep::read, errno);
        return -1;
    }
    result = writeAll(target, buffer.data(), static_cast<std::size_t>(got), offset);
    return result.ok() ? got : -1;
}

ssize_t copyBlockInKernel(int source, int target, off_t offset, std::size_t length)
{
    ssize_t moved = -1;
    do {
        loff_t in = offset;
        loff_t out = offset;
        moved = stepCall(TcopyStep::copyRange,
                         [&] { return copy_file_range(source, &in, target, &out, length, 0); });
    } while (moved < 0 && errno == EINTR);
    return moved;
}

TcopyResult changedWhileCopied(TcopyStep step) { return {TcopyStatus::sourceChanged, step, 0}; }

// The bytes of the source from `from` up to `to` at the same offsets of the target: in the
// kernel while it can, else by reads and writes. A source that ends before `to` changed
// while it was copied.
TcopyResult copySpan(int source, int target, off_t from, off_t to, TcopyControl* control)
{
    bool inKernel = true;
    while (from < to) {
        if (stopsBeforeBlock(control))
            return {TcopyStatus::cancelled, TcopyStep::read, ECANCELED};
        const auto left = static_cast<std::uint64_t>(to - from);
        ssize_t moved = -1;
        if (inKernel) {
            moved = copyBlockInKernel(source, target, from, std::min<std::uint64_t>(left, kKernelBlock));
            if (moved < 0 && !cannotCopyInKernelHere(errno))
                return failure(TcopyStep::copyRange, errno);
            // Not to be had here, or it found no more bytes: reads go on from here and
            // find out where the source ends.
            if (moved <= 0) {
                inKernel = false;
                continue;
            }
        } else {
            TcopyResult result;
            moved = copyBlockByBuffer(source, target, from, std::min<std::uint64_t>(left, kBufferBlock), result);
            if (moved < 0)
                return result;
            if (moved == 0)
                return changedWhileCopied(TcopyStep::read);
        }
        from += moved;
        addBytes(control, static_cast<std::uint64_t>(moved));
    }
    return success();
}

// Everything the source holds from `from` on, by reads and writes: for a file whose size
// says nothing of its contents (those of /proc report none).
TcopyResult copyToTheEnd(int source, int target, off_t from, TcopyControl* control)
{
    for (;;) {
        if (stopsBeforeBlock(control))
            return {TcopyStatus::cancelled, TcopyStep::read, ECANCELED};
        TcopyResult result;
        const ssize_t moved = copyBlockByBuffer(source, target, from, kBufferBlock, result);
        if (moved <= 0)
            return moved < 0 ? result : success();
        from += moved;
        addBytes(control, static_cast<std::uint64_t>(moved));
    }
}

// Whether the file has fewer blocks than its size takes: it has holes, which a copy of
// every byte would fill with blocks of zeros.
bool hasHoles(const struct stat& status) { return status.st_blocks * 512 < status.st_size; }

// The data of a sparse source, region by region as the file system reports them, at the
// same offsets of the target, whose holes stay holes; then the target's size. A file
// system that cannot tell its holes reports all of the file as data.
TcopyResult copyDataRegions(int source, int target, off_t size, TcopyControl* control)
{
    off_t offset = 0;
    while (offset < size) {
        off_t data = lseek(source, offset, SEEK_DATA);
        if (data < 0 && errno != ENXIO)
            return failure(TcopyStep::read, errno);
        // ENXIO: nothing but a hole up to the end, unless the file now ends before it.
        if (data < 0 && lseek(source, 0, SEEK_END) < size)
            return changedWhileCopied(TcopyStep::read);
        data = data < 0 ? size : std::min(data, size);
        addBytes(control, static_cast<std::uint64_t>(data - offset));
        if (data == size)
            break;
        const off_t hole = lseek(source, data, SEEK_HOLE);
        if (hole < 0)
            return errno == ENXIO ? changedWhileCopied(TcopyStep::read) : failure(TcopyStep::read, errno);
        const off_t end = std::min(hole, size);
        const TcopyResult result = copySpan(source, target, data, end, control);
        if (!result.ok())
            return result;
        offset = end;
    }
    if (stepCall(TcopyStep::write, [&] { return ftruncate(target, size); }) != 0)
        return failure(TcopyStep::write, errno);
    return success();
}

// The bytes the source had when it was opened into the (empty) target: cloned where the
// file system can (which keeps holes), else copied in the kernel, else read and written;
// of a file with holes only its data.
TcopyResult copyContents(int source, int target, const struct stat& status, TcopyControl* control)
{
    if (status.st_size == 0)
        return copyToTheEnd(source, target, 0, control);
    if (stepCall(TcopyStep::reflink, [&] { return ioctl(target, FICLONE, source); }) == 0) {
        addBytes(control, static_cast<std::uint64_t>(status.st_size));
        return success();
    }
    if (!cannotCloneHere(errno))
        return failure(TcopyStep::reflink, errno);
    if (hasHoles(status))
        return copyDataRegions(source, target, status.st_size, control);
    return copySpan(source, target, 0, status.st_size, control);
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

// The bytes, permission bits, stored attribute and times of the source into the open
// target, flushed to the disk when asked.
TcopyResult fillTarget(int input, const struct stat& status, int output, bool flush, TcopyControl* control)
{
    TcopyResult result = copyContents(input, output, status, control);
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
    return linkat(AT_FDCWD, descriptorPath(fd).c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW);
}

// A source examined before anything reads it: what it is, through a descriptor that
// leads to the entry itself (O_PATH, a link not followed), and only for a regular file a
// descriptor to read it, opened from that very entry.
struct TopenedSource {
    Tdescriptor entry;
    Tdescriptor contents;
    struct stat status {};

    bool isLink() const { return S_ISLNK(status.st_mode); }
};

TcopyResult openSource(const TentryAt& source, TopenedSource& out)
{
    out.entry.reset(stepCall(TcopyStep::openSource, [&] {
        return openat(source.directory, source.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    }));
    if (!out.entry.isOpen())
        return failure(TcopyStep::openSource, errno);
    if (fstat(out.entry.get(), &out.status) != 0)
        return failure(TcopyStep::openSource, errno);
    if (out.isLink())
        return success();
    if (!S_ISREG(out.status.st_mode))
        return {TcopyStatus::notRegular, TcopyStep::openSource, EINVAL};
    constexpr int kReadFlags = O_RDONLY | O_NOCTTY | O_CLOEXEC;
    if (procMounted()) {
        out.contents.reset(open(descriptorPath(out.entry.get()).c_str(), kReadFlags));
    } else {
        // Without /proc the name is opened again, and must still be that file.
        out.contents.reset(openat(source.directory, source.name.c_str(), kReadFlags | O_NOFOLLOW | O_NONBLOCK));
        struct stat opened {};
        if (out.contents.isOpen() && (fstat(out.contents.get(), &opened) != 0 ||
                                      opened.st_dev != out.status.st_dev || opened.st_ino != out.status.st_ino)) {
            out.contents.reset();
            errno = ENOENT;
        }
    }
    if (!out.contents.isOpen())
        return failure(TcopyStep::openSource, errno);
    out.entry.reset();
    return success();
}

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// A move across file systems removes its source only when it is still the file that was
// copied: its name leads to the file that was opened, and that file has the size, the
// last-write and the status-change time it had then (writing, truncating, setting its
// times back, linking or renaming it all change the last). One look at the name tells it
// all, since it reaches the file itself. A source that is gone has nothing left to
// remove: the move is done.
class TsourceWatch {
public:
    enum class Tstate { unchanged, gone, changed, unknown };

    TsourceWatch(const TentryAt& source, const struct stat& copied) : source(source), copied(copied) {}

    Tstate look()
    {
        struct stat now {};
        if (fstatat(source.directory, source.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
            lookError = errno;
            return lookError == ENOENT ? Tstate::gone : Tstate::unknown;
        }
        const bool same = now.st_dev == copied.st_dev && now.st_ino == copied.st_ino &&
                          now.st_size == copied.st_size && sameTime(now.st_mtim, copied.st_mtim) &&
                          sameTime(now.st_ctim, copied.st_ctim);
        return same ? Tstate::unchanged : Tstate::changed;
    }

    // Once the copy is written, before it takes the target's place: a source that changed
    // meanwhile leaves the target as it was. `written` is the copy's status.
    TcopyResult beforePlacing(const struct stat& written)
    {
        copy = {static_cast<std::uint64_t>(written.st_dev), static_cast<std::uint64_t>(written.st_ino)};
        const Tstate state = look();
        if (state == Tstate::changed)
            return changedWhileCopied(TcopyStep::rename);
        goneBeforePlacing = state == Tstate::gone;
        return success();
    }

    // Removes the source once the copy has its place, unless it changed.
    TcopyResult removeSource(const TentryAt& target)
    {
        if (goneBeforePlacing)
            return success();
        switch (look()) {
        case Tstate::gone:
            return success();
        case Tstate::unknown:
            return {TcopyStatus::sourceKept, TcopyStep::unlink, lookError};
        case Tstate::changed:
            removeCopy(target);
            return changedWhileCopied(TcopyStep::unlink);
        case Tstate::unchanged:
            break;
        }
        if (stepCall(TcopyStep::unlink, [&] { return unlinkat(source.directory, source.name.c_str(), 0); }) != 0 &&
            errno != ENOENT)
            return {TcopyStatus::sourceKept, TcopyStep::unlink, errno};
        return success();
    }

private:
    // The target's name goes only while it still leads to the copy.
    void removeCopy(const TentryAt& target) const
    {
        struct stat now {};
        if (fstatat(target.directory, target.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            FileIdentity{static_cast<std::uint64_t>(now.st_dev), static_cast<std::uint64_t>(now.st_ino)} == copy)
            unlinkat(target.directory, target.name.c_str(), 0);
    }

    const TentryAt& source;
    struct stat copied;
    FileIdentity copy;
    bool goneBeforePlacing = false;
    int lookError = 0;
};

// The copy's bytes and the rest written, a moved source still the file copied.
TcopyResult writeCopy(int input, const struct stat& status, int output, bool flush, TsourceWatch* watch,
                      TcopyControl* control)
{
    const TcopyResult result = fillTarget(input, status, output, flush, control);
    if (!result.ok() || watch == nullptr)
        return result;
    struct stat written {};
    if (fstat(output, &written) != 0)
        return failure(TcopyStep::write, errno);
    return watch->beforePlacing(written);
}

// The complete unnamed file under the target's name, where none is there yet.
TcopyResult linkAsTarget(Tdescriptor& output, const TentryAt& target)
{
    const int dir = target.directory;
    if (stepCall(TcopyStep::rename, [&] { return linkUnnamed(output.get(), dir, target.name); }) != 0)
        return failure(TcopyStep::rename, errno);
    if (output.close() != 0) {
        // The last writes failed after all: the name goes again.
        const int error = errno;
        unlinkat(dir, target.name.c_str(), 0);
        return failure(TcopyStep::write, error);
    }
    return success();
}

// The complete unnamed file in the target's place: no link replaces a name, so it is
// linked under a temporary name first and that is renamed over the target at once.
TcopyResult linkOverTarget(Tdescriptor& output, const TentryAt& target)
{
    const int dir = target.directory;
    Ttemporary temporary(dir);
    if (temporary.create([&](const std::string& name) { return linkUnnamed(output.get(), dir, name); }) < 0)
        return failure(TcopyStep::openTemporary, errno);
    if (output.close() != 0)
        return failure(TcopyStep::write, errno);
    return temporary.renameOverTarget(target.name, TcopyTarget::replace);
}

// A copy is first an unnamed file of the target's directory (O_TMPFILE) and gets a name
// only once it is complete (and flushed, when it replaces a file): a copy that fails, or
// a process killed part-way, leaves nothing behind. A new target is linked under its
// name, so the directory sees one new entry instead of a temporary one, a rename and a
// removal, which makes copying many small files several times cheaper. -1 when the file
// system makes no unnamed files: the caller takes a named one.
int copyToUnnamed(int input, const struct stat& status, const TentryAt& target, TcopyTarget mode, bool flush,
                  TsourceWatch* watch, TcopyControl* control, TcopyResult& result)
{
    Tdescriptor output(stepCall(TcopyStep::openTemporary, [&] {
        return openat(target.directory, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
    }));
    if (!output.isOpen()) {
        if (errno == EOPNOTSUPP || errno == EISDIR)
            return -1;
        result = failure(TcopyStep::openTemporary, errno);
        return 0;
    }
    result = writeCopy(input, status, output.get(), flush, watch, control);
    if (!result.ok())
        return 0;  // closing the file frees it
    result = mode == TcopyTarget::create ? linkAsTarget(output, target) : linkOverTarget(output, target);
    return 0;
}

TcopyResult copyRegular(const TopenedSource& source, const TentryAt& target, TcopyTarget mode,
                        TsourceWatch* watch, TcopyControl* control)
{
    const int input = source.contents.get();
    const bool flush = watch != nullptr || mode == TcopyTarget::replace;
    if (procMounted()) {
        TcopyResult result;
        if (copyToUnnamed(input, source.status, target, mode, flush, watch, control, result) == 0)
            return result;
    }

    const int dir = target.directory;
    Ttemporary temporary(dir);
    temporary.file.reset(temporary.create([&](const std::string& name) {
        return openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    }));
    if (!temporary.file.isOpen())
        return failure(TcopyStep::openTemporary, errno);
    const TcopyResult result = writeCopy(input, source.status, temporary.file.get(), flush, watch, control);
    if (!result.ok())
        return result;
    if (temporary.file.close() != 0)
        return failure(TcopyStep::write, errno);
    return temporary.renameOverTarget(target.name, mode);
}

TcopyResult copyLink(const TopenedSource& source, const TentryAt& target, TcopyTarget mode, TsourceWatch* watch)
{
    const struct stat& known = source.status;
    std::string text(static_cast<std::size_t>(known.st_size > 0 ? known.st_size : 64) + 1, '\0');
    for (;;) {
        const ssize_t length = readlinkat(source.entry.get(), "", text.data(), text.size());
        if (length < 0)
            return failure(TcopyStep::openSource, errno);
        if (static_cast<std::size_t>(length) < text.size()) {
            text.resize(static_cast<std::size_t>(length));
            break;
        }
        text.resize(text.size() * 2);
    }
    const int dir = target.directory;
    Ttemporary temporary(dir);
    if (temporary.create([&](const std::string& name) { return symlinkat(text.c_str(), dir, name.c_str()); }) < 0)
        return failure(TcopyStep::openTemporary, errno);
    const char* made = temporary.entryName().c_str();
    const timespec times[2] = {known.st_atim, known.st_mtim};
    if (stepCall(TcopyStep::setTimes, [&] { return utimensat(dir, made, times, AT_SYMLINK_NOFOLLOW); }) != 0)
        return failure(TcopyStep::setTimes, errno);
    if (watch != nullptr) {
        struct stat written {};
        if (fstatat(dir, made, &written, AT_SYMLINK_NOFOLLOW) != 0)
            return failure(TcopyStep::openTemporary, errno);
        const TcopyResult unchanged = watch->beforePlacing(written);
        if (!unchanged.ok())
            return unchanged;
    }
    return temporary.renameOverTarget(target.name, mode);
}

TcopyResult copyOpened(const TopenedSource& source, const TentryAt& target, TcopyTarget mode, TsourceWatch* watch,
                       TcopyControl* control)
{
    return source.isLink() ? copyLink(source, target, mode, watch)
                           : copyRegular(source, target, mode, watch, control);
}

TcopyResult copyEntry(const TentryAt& source, const TentryAt& target, TcopyTarget mode, TcopyControl* control)
{
    TopenedSource opened;
    const TcopyResult result = openSource(source, opened);
    return result.ok() ? copyOpened(opened, target, mode, nullptr, control) : result;
}

// A move on one file system: one rename. -1 with errno EXDEV when the two lie on two.
int renameEntry(const TentryAt& source, const TentryAt& target, TcopyTarget mode)
{
    const unsigned flags = mode == TcopyTarget::create ? RENAME_NOREPLACE : 0;
    const int result = stepCall(TcopyStep::rename, [&] {
        return renameat2(source.directory, source.name.c_str(), target.directory, target.name.c_str(), flags);
    });
    if (result == 0 || errno != EINVAL || flags == 0)
        return result;
    // A file system that cannot refuse to replace: look first.
    struct stat existing {};
    if (fstatat(target.directory, target.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return renameat(source.directory, source.name.c_str(), target.directory, target.name.c_str());
}

// The copy, flushed with its directory entry, then the removal of the source.
TcopyResult moveAcross(const TentryAt& source, const TentryAt& target, TcopyTarget mode, TcopyControl* control)
{
    TopenedSource opened;
    TcopyResult result = openSource(source, opened);
    if (!result.ok())
        return result;
    TsourceWatch watch(source, opened.status);
    result = copyOpened(opened, target, mode, &watch, control);
    if (!result.ok())
        return result;
    // A directory opened only for passing through cannot be flushed.
    if (stepCall(TcopyStep::flush, [&] { return fsync(target.directory); }) != 0 && errno != EBADF &&
        errno != EINVAL)
        return {TcopyStatus::sourceKept, TcopyStep::flush, errno};
    return watch.removeSource(target);
}

TcopyResult moveEntry(const TentryAt& source, const TentryAt& target, TcopyTarget mode, TcopyControl* control)
{
    struct stat known {};
    if (fstatat(source.directory, source.name.c_str(), &known, AT_SYMLINK_NOFOLLOW) != 0)
        return failure(TcopyStep::openSource, errno);
    if (!S_ISREG(known.st_mode) && !S_ISLNK(known.st_mode))
        return {TcopyStatus::notRegular, TcopyStep::openSource, EINVAL};
    if (renameEntry(source, target, mode) == 0) {
        addBytes(control, static_cast<std::uint64_t>(known.st_size));
        return success();
    }
    if (errno != EXDEV)
        return failure(TcopyStep::rename, errno);
    return moveAcross(source, target, mode, control);
}

FileKind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return FileKind::regular;
    if (S_ISDIR(mode))
        return FileKind::directory;
    if (S_ISLNK(mode))
        return FileKind::symbolicLink;
    return FileKind::special;
}

// The program's bits kept in the extended attribute of a regular file or a directory.
bool storedAttributes(int directory, const char* name, std::uint32_t& out)
{
    char text[24];
    const long length = getXattrAt(directory, name, kAttributesXattrName, text, sizeof text);
    if (length <= 0)
        return false;
    const auto [end, error] = std::from_chars(text, text + length, out);
    return error == std::errc() && end == text + length;
}

// `name` may be a whole path where `directory` is the working directory's marker.
ThostFileFacts factsOf(int directory, const char* name)
{
    ThostFileFacts facts;
    struct stat status {};
    if (fstatat(directory, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        facts.error = errno != 0 ? errno : ENOENT;
        return facts;
    }
    facts.error = 0;
    facts.copyable = S_ISREG(status.st_mode) || S_ISLNK(status.st_mode);
    facts.size = static_cast<std::uint64_t>(status.st_size);
    facts.device = static_cast<std::uint64_t>(status.st_dev);
    facts.inode = static_cast<std::uint64_t>(status.st_ino);
    facts.mode = status.st_mode & 07777;
    facts.writeTime = fileTimeFromTimespec(status.st_mtim);
    const FileKind kind = kindOf(status.st_mode);
    std::uint32_t stored = 0;
    const bool present = (kind == FileKind::regular || kind == FileKind::directory) &&
                         storedAttributes(directory, name, stored);
    const char* slash = std::strrchr(name, '/');
    facts.attributes =
        attributesFor(slash != nullptr ? slash + 1 : name, kind, (status.st_mode & S_IWUSR) != 0, present, stored);
    return facts;
}

int changeMode(int directory, const char* name, unsigned mode)
{
    return fchmodat(directory, name, mode, AT_SYMLINK_NOFOLLOW);
}

// The directory that holds a host path's last name, opened for the At forms, and that
// name. It is opened for reading where it may be, so that its entries can be flushed.
class ThostEntry {
public:
    explicit ThostEntry(const std::string& hostPath)
    {
        const std::size_t slash = hostPath.rfind('/');
        if (slash == std::string::npos || slash + 1 == hostPath.size()) {
            errorNumber = EINVAL;
            return;
        }
        at.name = hostPath.substr(slash + 1);
        const std::string parent = slash == 0 ? std::string("/") : hostPath.substr(0, slash);
        int fd = openHostPath(parent, O_RDONLY | O_DIRECTORY);
        if (fd < 0 && errno == EACCES)
            fd = openHostPath(parent, O_PATH | O_DIRECTORY);
        if (fd < 0) {
            errorNumber = errno;
            return;
        }
        directory.reset(fd);
        at.directory = fd;
    }

    int error() const { return errorNumber; }
    const TentryAt& entry() const { return at; }

private:
    Tdescriptor directory;
    TentryAt at;
    int errorNumber = 0;
};

// A host path as a source: the path itself where it fits one call, so that no directory
// needs opening.
TentryAt sourceAt(const HostPathAt& at) { return {at.directory(), at.name()}; }

}  // namespace

TcopyResult copyFileAt(const TentryAt& source, const TentryAt& target, TcopyTarget mode, TcopyControl* control)
{
    if (const int error = entryError(source))
        return failure(TcopyStep::openSource, error);
    if (const int error = entryError(target))
        return failure(TcopyStep::openTemporary, error);
    return copyEntry(source, target, mode, control);
}

TcopyResult moveFileAt(const TentryAt& source, const TentryAt& target, TcopyTarget mode, TcopyControl* control)
{
    if (const int error = entryError(source))
        return failure(TcopyStep::openSource, error);
    if (const int error = entryError(target))
        return failure(TcopyStep::rename, error);
    return moveEntry(source, target, mode, control);
}

ThostFileFacts fileFactsAt(const TentryAt& entry)
{
    if (const int error = entryError(entry)) {
        ThostFileFacts facts;
        facts.error = error;
        return facts;
    }
    return factsOf(entry.directory, entry.name.c_str());
}

bool clearReadOnlyAt(const TentryAt& entry, unsigned mode)
{
    return restorePermissionsAt(entry, mode | S_IWUSR);
}

bool restorePermissionsAt(const TentryAt& entry, unsigned mode)
{
    if (const int error = entryError(entry)) {
        errno = error;
        return false;
    }
    return changeMode(entry.directory, entry.name.c_str(), mode) == 0;
}

TcopyResult copyHostFile(const std::string& source, const std::string& target, TcopyTarget mode,
                         TcopyControl* control)
{
    const HostPathAt from(source);
    if (!from.ok())
        return failure(TcopyStep::openSource, from.error());
    const ThostEntry to(target);
    if (to.error() != 0)
        return failure(TcopyStep::openTemporary, to.error());
    return copyEntry(sourceAt(from), to.entry(), mode, control);
}

TcopyResult moveHostFile(const std::string& source, const std::string& target, TcopyTarget mode,
                         TcopyControl* control)
{
    const HostPathAt from(source);
    if (!from.ok())
        return failure(TcopyStep::openSource, from.error());
    const ThostEntry to(target);
    if (to.error() != 0)
        return failure(TcopyStep::rename, to.error());
    return moveEntry(sourceAt(from), to.entry(), mode, control);
}

ThostFileFacts hostFileFacts(const std::string& hostPath)
{
    const HostPathAt at(hostPath);
    if (!at.ok()) {
        ThostFileFacts facts;
        facts.error = at.error();
        return facts;
    }
    return factsOf(at.directory(), at.name());
}

bool clearReadOnly(const std::string& hostPath, unsigned& previousMode)
{
    const HostPathAt at(hostPath);
    const ThostFileFacts facts = at.ok() ? factsOf(at.directory(), at.name()) : ThostFileFacts{at.error()};
    if (!facts.exists()) {
        errno = facts.error;
        return false;
    }
    previousMode = facts.mode;
    return changeMode(at.directory(), at.name(), facts.mode | S_IWUSR) == 0;
}

bool restorePermissions(const std::string& hostPath, unsigned mode)
{
    const HostPathAt at(hostPath);
    if (!at.ok()) {
        errno = at.error();
        return false;
    }
    return changeMode(at.directory(), at.name(), mode) == 0;
}

std::string systemErrorText(int error)
{
    char buffer[256];
    return strerror_r(error, buffer, sizeof buffer);
}

}  // namespace corvane
