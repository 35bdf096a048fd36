#pragma once

// Directory listing and attribute queries. A directory is read through a file
// descriptor: entries are examined relative to it without following links, and a
// sub-directory is opened relative to its parent, or by its host path and checked to be
// the directory a listing reported, so that a listing never leaves the file system of the
// drive's root and never follows a symbolic link into a directory. Host paths may have
// any length (platform/hostpath.h).

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/filetime.h"

namespace corvane {

// The attribute bits the program knows.
inline constexpr std::uint32_t kAttributeReadOnly = 0x01;
inline constexpr std::uint32_t kAttributeHidden = 0x02;
inline constexpr std::uint32_t kAttributeSystem = 0x04;
inline constexpr std::uint32_t kAttributeDirectory = 0x10;
inline constexpr std::uint32_t kAttributeArchive = 0x20;

// The extended attribute that keeps the bits the mode cannot hold, as a decimal number.
inline constexpr const char* kAttributesXattrName = "user.corvane.attributes";

// Which file an entry is: its file system and its number there. Two names of one file
// have the same identity, and a name that now leads to another file does not.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// What a listing or a status query tells about one entry. A symbolic link describes
// the link itself and never counts as a directory.
struct FileStatus {
    bool isDirectory = false;
    bool isSymbolicLink = false;
    std::uint64_t size = 0;
    FileTime writeTime = 0;
    std::uint32_t attributes = 0;
    FileIdentity identity;
};

// One entry of a directory listing: its name as the disk reports it, and its status.
struct DirectoryRecord : FileStatus {
    std::string_view name;
};

class DirectoryHandle {
public:
    DirectoryHandle() = default;
    ~DirectoryHandle();
    DirectoryHandle(DirectoryHandle&& other) noexcept;
    DirectoryHandle& operator=(DirectoryHandle&& other) noexcept;
    DirectoryHandle(const DirectoryHandle&) = delete;
    DirectoryHandle& operator=(const DirectoryHandle&) = delete;

    // Opens the root directory of a drive, or any directory at a host path of any length;
    // the path may lead through symbolic links. The root's file system is the one its
    // sub-directories must share.
    static DirectoryHandle openRoot(const std::string& hostDirectory);

    // Opens the directory at a host path of any length that a listing has just reported
    // with `identity`, for a walk that stays on the file system `device`. It is not open
    // when the directory lies on another file system, or when the path now leads to
    // another file (the directory was renamed or replaced, or a symbolic link took its
    // place on the way), so a walk never strays from the tree it listed.
    static DirectoryHandle openListed(const std::string& hostPath, const FileIdentity& identity,
                                      std::uint64_t device);

    // Opens, as a handle of its own, the directory that a descriptor held elsewhere refers
    // to (a DirectoryChain's current directory), to list it or look at its entries.
    static DirectoryHandle reopen(int directory);

    // Opens a sub-directory by its on-disk name. It is not open when the name is not a
    // directory, is a symbolic link, or lies on another file system than this directory.
    // A directory that may be passed through but not read opens for passing only:
    // it lists nothing, but its sub-directories can be queried and opened.
    DirectoryHandle openChild(const std::string& name) const;

    bool isOpen() const { return fd_ >= 0; }
    // Whether the directory's entries can be listed; a directory opened for passing only
    // cannot.
    bool isReadable() const { return fd_ >= 0 && readable_; }
    // Whether the directory was left closed because it lies on another file system (a
    // mount point): it then lists as an empty directory, as another volume would.
    bool isOtherFileSystem() const { return otherFileSystem_; }
    std::uint64_t device() const { return device_; }

    // Calls visit(const DirectoryRecord&) for each entry in the order the file system
    // delivers them; "." and ".." are left out. An entry that vanishes while it is read
    // is left out; a directory that cannot be read yields what was read up to then.
    // Nothing listed is ever opened.
    template <typename Visit>
    void list(Visit&& visit) const
    {
        using VisitType = std::remove_reference_t<Visit>;
        listWith(
            [](void* context, const DirectoryRecord& record) {
                (*static_cast<VisitType*>(context))(record);
            },
            &visit);
    }

    // The status of one entry of this directory, a symbolic link itself; false when it
    // does not exist or cannot be examined.
    bool status(const std::string& name, FileStatus& out) const;

private:
    using RecordVisitor = void (*)(void* context, const DirectoryRecord& record);
    void listWith(RecordVisitor visit, void* context) const;
    std::uint32_t storedAttributes(const char* name, bool& present) const;
    bool fill(const char* name, FileStatus& out) const;

    int fd_ = -1;
    bool readable_ = false;
    bool otherFileSystem_ = false;
    std::uint64_t device_ = 0;
    mutable bool xattrsSupported_ = true;
    mutable bool listed_ = false;
};

// The status of a host path of any length, a symbolic link itself; false when it does
// not exist.
bool pathStatus(const std::string& hostPath, FileStatus& out);

// Combines what the mode says with the bits kept in the extended attribute. `stored`
// is ignored unless `storedPresent`.
enum class FileKind { regular, directory, symbolicLink, special };
std::uint32_t attributesFor(std::string_view name, FileKind kind, bool ownerWritable,
                            bool storedPresent, std::uint32_t stored);

// Gives the entry at a host path of any length the attribute bits read-only, hidden,
// system and archive (the others are ignored), so that a listing reads them back. Read-only
// is the owner's write permission: setting it takes every write bit away, clearing it
// gives the owner the write bit back. Hidden, system and archive, where the name and the
// kind do not decide them, are kept in the extended attribute above; an entry whose bits
// are what it reads as without one carries none. The entry is examined and changed
// through one descriptor, never through a symbolic link.
//
// False, with the entry as it was, when a bit cannot be what is asked (hidden cleared on a
// dot file, system cleared on a device, read-only or a kept bit on a symbolic link, a kept
// bit on a special file) or the system refuses the change (permissions, or a file system
// without extended attributes).
bool setFileAttributes(const std::string& hostPath, std::uint32_t attributes);
// The same for the entry `name` of the open directory `directory`.
bool setFileAttributesAt(int directory, const std::string& name, std::uint32_t attributes);

}  // namespace corvane
