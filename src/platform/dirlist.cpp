/*
 * Reads directories and their entries and translates between Unix metadata and a set of attribute
 * bits. Part of those bits follows from the mode, the kind and the name, and the rest may be kept
 * as decimal text in an extended attribute. Listing, single lookups and pathStatus all pass
 * through statusFrom and attributesFor, so they agree on what an entry reads as. Setting
 * attributes uses the same attributesFor beforehand to check that the requested bits would read
 * back exactly, and tries to undo partial changes when a step fails.
 */
#include "platform/dirlist.h"

#include "platform/hostpath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>

namespace corvane {

namespace {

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

// Only regular files and directories can carry user extended attributes.
bool mayHoldXattrs(FileKind kind) { return kind == FileKind::regular || kind == FileKind::directory; }

// Accepts a value only when the whole text is one decimal number that fits 32 bits: "32" passes,
// "32x" and an empty text do not. A failed read's negative length is refused too. After false, out
// may still have been written, so callers must go by the result.
bool parseStoredAttributes(const char* text, long length, std::uint32_t& out)
{
    if (length <= 0)
        return false;
    const auto [end, error] = std::from_chars(text, text + length, out);
    return error == std::errc() && end == text + length;
}

bool isDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

FileStatus statusFrom(const struct stat& st, std::string_view name, bool storedPresent,
                      std::uint32_t stored)
{
    const FileKind kind = kindOf(st.st_mode);
    FileStatus status;
    status.isDirectory = kind == FileKind::directory;
    status.isSymbolicLink = kind == FileKind::symbolicLink;
    // A directory's st_size is not the size of its contents, so 0 is reported.
    status.size = status.isDirectory ? 0 : static_cast<std::uint64_t>(st.st_size);
    status.writeTime = fileTimeFromTimespec(st.st_mtim);
    status.attributes =
        attributesFor(name, kind, (st.st_mode & S_IWUSR) != 0, storedPresent, stored);
    status.identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return status;
}

// Trailing slashes are dropped first: "/a/b//" gives "b". The root "/" gives an empty name. The
// result is a view into path and lives no longer than it.
std::string_view lastComponent(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Opens a directory for reading, or, when it may only be passed through, for passing.
int openDirectoryAt(int parent, const char* path, int extraFlags, bool& readable)
{
    const int flags = O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | extraFlags;
    int fd = openat(parent, path, O_RDONLY | flags);
    // Records the outcome of the first open alone: a descriptor from the O_PATH retry is valid but
    // cannot be listed.
    readable = fd >= 0;
    if (fd < 0 && errno == EACCES)
        fd = openat(parent, path, O_PATH | flags);
    return fd;
}

}  // namespace

// Stored bits can add Hidden and System but cannot take away what the name or kind implies: a
// leading dot means Hidden regardless. Archive is different: without a stored value every
// non-directory has it, and with one the stored bit decides. A writable "a.txt" thus reads as
// Archive with nothing stored, and as no bits at all with a stored 0.
std::uint32_t attributesFor(std::string_view name, FileKind kind, bool ownerWritable,
                            bool storedPresent, std::uint32_t stored)
{
    std::uint32_t attributes = 0;
    if (!ownerWritable)
        attributes |= kAttributeReadOnly;
    if (!name.empty() && name.front() == '.')
        attributes |= kAttributeHidden;
    if (kind == FileKind::special)
        attributes |= kAttributeSystem;
    if (kind == FileKind::directory)
        attributes |= kAttributeDirectory;
    if (storedPresent)
        attributes |= stored & (kAttributeHidden | kAttributeSystem | kAttributeArchive);
    else if (kind != FileKind::directory)
        attributes |= kAttributeArchive;
    return attributes;
}

DirectoryHandle::~DirectoryHandle()
{
    if (fd_ >= 0)
        close(fd_);
}

DirectoryHandle::DirectoryHandle(DirectoryHandle&& other) noexcept { *this = std::move(other); }

DirectoryHandle& DirectoryHandle::operator=(DirectoryHandle&& other) noexcept
{
    if (this == &other)
        return *this;
    // The descriptor held so far would leak if it were overwritten unclosed.
    if (fd_ >= 0)
        close(fd_);
    fd_ = other.fd_;
    readable_ = other.readable_;
    otherFileSystem_ = other.otherFileSystem_;
    device_ = other.device_;
    xattrsSupported_ = other.xattrsSupported_;
    listed_ = other.listed_;
    // The source must forget the descriptor, or its destructor would close it under the new owner.
    other.fd_ = -1;
    other.readable_ = false;
    return *this;
}

// Links in the root path are followed, since no O_NOFOLLOW is passed. On failure the handle comes
// back without a descriptor.
DirectoryHandle DirectoryHandle::openRoot(const std::string& hostDirectory)
{
    DirectoryHandle handle;
    const HostPathAt at(hostDirectory);
    if (!at.ok())
        return handle;
    bool readable = false;
    const int fd = openDirectoryAt(at.directory(), at.name(), 0, readable);
    if (fd < 0)
        return handle;
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        close(fd);
        return handle;
    }
    handle.fd_ = fd;
    handle.readable_ = readable;
    handle.device_ = static_cast<std::uint64_t>(st.st_dev);
    return handle;
}

// Opening "." gives a descriptor with its own read position, which dup would share with the
// original. The caller's descriptor is left alone.
DirectoryHandle DirectoryHandle::reopen(int directory)
{
    DirectoryHandle handle;
    bool readable = false;
    const int fd = openDirectoryAt(directory, ".", 0, readable);
    if (fd < 0)
        return handle;
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        close(fd);
        return handle;
    }
    handle.fd_ = fd;
    handle.readable_ = readable;
    handle.device_ = static_cast<std::uint64_t>(st.st_dev);
    return handle;
}

DirectoryHandle DirectoryHandle::openListed(const std::string& hostPath,
                                            const FileIdentity& identity, std::uint64_t device)
{
    DirectoryHandle handle;
    // The identity seen when listing already tells of another file system, so nothing needs
    // opening to refuse it.
    if (identity.device != device) {
        handle.otherFileSystem_ = true;
        return handle;
    }
    const HostPathAt at(hostPath);
    if (!at.ok())
        return handle;
    bool readable = false;
    const int fd = openDirectoryAt(at.directory(), at.name(), O_NOFOLLOW, readable);
    if (fd < 0)
        return handle;
    struct stat st {};
    // The path may name something else by now. Comparing the device and inode of the opened
    // descriptor ensures that the handle is the directory that was listed.
    if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_dev) != identity.device ||
        static_cast<std::uint64_t>(st.st_ino) != identity.inode) {
        close(fd);
        return handle;
    }
    handle.fd_ = fd;
    handle.readable_ = readable;
    handle.device_ = identity.device;
    return handle;
}

DirectoryHandle DirectoryHandle::openChild(const std::string& name) const
{
    DirectoryHandle handle;
    if (fd_ < 0)
        return handle;
    bool readable = false;
    const int fd = openDirectoryAt(fd_, name.c_str(), O_NOFOLLOW, readable);
    if (fd < 0)
        return handle;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
        close(fd);
        return handle;
    }
    // A mount point is told apart from other failures by otherFileSystem_, while the handle itself
    // stays closed.
    if (static_cast<std::uint64_t>(st.st_dev) != device_) {
        close(fd);
        handle.otherFileSystem_ = true;
        return handle;
    }
    handle.fd_ = fd;
    handle.readable_ = readable;
    handle.device_ = device_;
    // The child is on the same file system, so what was learned about extended attributes there
    // holds for it as well.
    handle.xattrsSupported_ = xattrsSupported_;
    return handle;
}

std::uint32_t DirectoryHandle::storedAttributes(const char* name, bool& present) const
{
    present = false;
    if (!xattrsSupported_)
        return 0;
    // A 32-bit number takes at most 10 decimal digits, so a valid value fits with room to spare.
    char text[24];
    const long length = getXattrAt(fd_, name, kAttributesXattrName, text, sizeof text);
    if (length < 0) {
        // Once the file system reports no support, later lookups through this handle skip the
        // call, which spares a failing call for each remaining entry.
        if (errno == ENOTSUP)
            xattrsSupported_ = false;
        return 0;
    }
    std::uint32_t stored = 0;
    present = parseStoredAttributes(text, length, stored);
    return stored;
}

bool DirectoryHandle::fill(const char* name, FileStatus& out) const
{
    struct stat st {};
    // A link is described itself and not its target. The call also fails when the entry has gone
    // since it was listed.
    if (fstatat(fd_, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    bool present = false;
    const std::uint32_t stored =
        mayHoldXattrs(kindOf(st.st_mode)) ? storedAttributes(name, present) : 0;
    out = statusFrom(st, name, present, stored);
    return true;
}

bool DirectoryHandle::status(const std::string& name, FileStatus& out) const
{
    return fd_ >= 0 && fill(name.c_str(), out);
}

void DirectoryHandle::listWith(RecordVisitor visit, void* context) const
{
    // A descriptor opened only for passing cannot be read.
    if (fd_ < 0 || !readable_)
        return;
    // A directory listed before is read again from its start.
    if (listed_ && lseek(fd_, 0, SEEK_SET) != 0)
        return;
    listed_ = true;
    // The kernel writes dirent64 records straight into the buffer, and their 64-bit fields need
    // this alignment.
    alignas(8) char buffer[32768];
    // One record is reused for every visit, so a visitor must copy what it wants to keep.
    DirectoryRecord record;
    for (;;) {
        const ssize_t length = getdents64(fd_, buffer, sizeof buffer);
        // Zero marks the end of the directory; an error ends the listing in the same way.
        if (length <= 0)
            return;
        for (ssize_t offset = 0; offset < length;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
            // Records vary in length. The offset moves on before the entry is examined, so
            // skipping an entry cannot repeat it.
            offset += entry->d_reclen;
            if (isDotOrDotDot(entry->d_name) || !fill(entry->d_name, record))
                continue;
            record.name = entry->d_name;
            visit(context, record);
        }
    }
}

bool pathStatus(const std::string& hostPath, FileStatus& out)
{
    struct stat st {};
    if (statHostPath(hostPath, st) != 0)
        return false;
    std::uint32_t stored = 0;
    bool present = false;
    // Other kinds are not asked at all and count as having nothing stored.
    if (mayHoldXattrs(kindOf(st.st_mode))) {
        char text[24];
        const long length = getHostPathXattr(hostPath, kAttributesXattrName, text, sizeof text);
        present = parseStoredAttributes(text, length, stored);
    }
    out = statusFrom(st, lastComponent(hostPath), present, stored);
    return true;
}

namespace {

constexpr std::uint32_t kKeptBits = kAttributeHidden | kAttributeSystem | kAttributeArchive;
constexpr std::uint32_t kSettableBits = kAttributeReadOnly | kKeptBits;
// Read-only clears the write bit for owner, group and others, whereas making an entry writable
// gives it back to the owner alone.
constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

// One entry held by an O_PATH descriptor, which a symbolic link does not lead past. Calls
// that take no such descriptor reach that very entry through its name in /proc.
class EntryDescriptor {
public:
    EntryDescriptor(int directory, const char* name)
        : fd(openat(directory, name, O_PATH | O_NOFOLLOW | O_CLOEXEC)),
          procPath("/proc/self/fd/" + std::to_string(fd))
    {
    }
    ~EntryDescriptor()
    {
        if (fd >= 0)
            close(fd);
    }
    EntryDescriptor(const EntryDescriptor&) = delete;
    EntryDescriptor& operator=(const EntryDescriptor&) = delete;

    bool status(struct stat& out) const { return fd >= 0 && fstat(fd, &out) == 0; }
    // fchmod does not accept an O_PATH descriptor, hence the /proc path. The mask drops the file
    // type bits that come along in st_mode.
    bool setMode(mode_t mode) const { return chmod(procPath.c_str(), mode & 07777) == 0; }

    // The bits kept in the extended attribute; nothing when it holds none.
    std::optional<std::uint32_t> keptBits() const
    {
        char text[24];
        std::uint32_t value = 0;
        if (!parseStoredAttributes(text, getxattr(procPath.c_str(), kAttributesXattrName, text, sizeof text),
                                   value))
            return std::nullopt;
        return value;
    }
    // An empty optional asks for removal, and an attribute that was absent already (ENODATA)
    // counts as success.
    bool keep(std::optional<std::uint32_t> bits) const
    {
        if (!bits)
            return removexattr(procPath.c_str(), kAttributesXattrName) == 0 || errno == ENODATA;
        const std::string text = std::to_string(*bits);
        // The digits are stored without a terminating zero, which parseStoredAttributes would
        // reject as trailing text.
        return setxattr(procPath.c_str(), kAttributesXattrName, text.data(), text.size(), 0) == 0;
    }

private:
    // Must stay declared before procPath: members are initialised in declaration order, and
    // procPath is built from fd.
    int fd;
    std::string procPath;
};

}  // namespace

bool setFileAttributes(const std::string& hostPath, std::uint32_t attributes)
{
    const HostPathAt at(hostPath);
    return at.ok() && setFileAttributesAt(at.directory(), at.name(), attributes);
}

// Works in two stages: first it decides whether the wanted bits can be represented and refuses
// before touching anything, then it changes the extended attribute and the mode. Bits outside
// kSettableBits are ignored.
bool setFileAttributesAt(int directory, const std::string& entryName, std::uint32_t attributes)
{
    const EntryDescriptor entry(directory, entryName.c_str());
    struct stat st {};
    if (!entry.status(st))
        return false;
    const FileKind kind = kindOf(st.st_mode);
    const std::string_view name = lastComponent(entryName);
    const std::uint32_t wanted = attributes & kSettableBits;
    const bool writable = (wanted & kAttributeReadOnly) == 0;
    // A link's own permissions cannot change: it always reads as writable.
    if (kind == FileKind::symbolicLink && !writable)
        return false;

    // The bits must be what the entry reads as, either without a kept attribute (which is
    // then removed) or with one.
    const std::uint32_t expected = wanted | (kind == FileKind::directory ? kAttributeDirectory : 0);
    std::optional<std::uint32_t> kept;
    // For a writable "a.txt", wanting Archive matches with nothing kept, so kept stays empty.
    // Wanting no bits does not match, so a 0 is kept. For ".x" without Hidden neither way matches
    // and the call fails, because the name itself makes it hidden.
    if (attributesFor(name, kind, writable, false, 0) != expected) {
        if (!mayHoldXattrs(kind) || attributesFor(name, kind, writable, true, wanted & kKeptBits) != expected)
            return false;
        kept = wanted & kKeptBits;
    }

    const mode_t oldMode = st.st_mode;
    // For example 0664 made read-only becomes 0444, and 0444 made writable becomes 0644.
    const mode_t newMode = writable ? (oldMode | S_IWUSR) : (oldMode & ~kWriteBits);
    const std::optional<std::uint32_t> oldKept =
        mayHoldXattrs(kind) ? entry.keptBits() : std::optional<std::uint32_t>();
    // An absent attribute and a kept 0 are different states here, since they read differently for
    // Archive.
    if (kept != oldKept) {
        // Changing an extended attribute takes write permission on the entry.
        const bool opened = (oldMode & S_IWUSR) == 0;
        // Owner write permission is lent for the time of the change.
        if (opened && !entry.setMode(oldMode | S_IWUSR))
            return false;
        if (!entry.keep(kept)) {
            if (opened)
                entry.setMode(oldMode);
            return false;
        }
        // When the mode is to end as it began, the lent permission is taken back here, because the
        // mode step below is skipped. Otherwise that step sets the final mode.
        if (opened && newMode == oldMode && !entry.setMode(oldMode)) {
            entry.keep(oldKept);
            return false;
        }
    }
    if (newMode != oldMode && !entry.setMode(newMode)) {
        // The attribute is put back before the mode, while a lent write permission is still in
        // place.
        entry.keep(oldKept);
        entry.setMode(oldMode);
        return false;
    }
    return true;
}

}  // namespace corvane
