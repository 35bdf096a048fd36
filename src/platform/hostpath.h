#pragma once

// Host paths of any length. The system takes at most 4,095 bytes of path in one call; a
// longer path is reached by opening the directories on its way in pieces that each fit
// one call, from the start of the path down, holding at most two descriptors at a time,
// and then acting relative to the directory that holds the last name. A path that fits
// takes the one call it always took.
//
// Every operation on an entry of the image goes through here (or through a reader or a
// directory handle built on it), so an entry deep below a drive's root is opened, examined,
// renamed or removed like any other. For a system call without a wrapper below, HostPathAt
// gives the directory and name pair that its *at form takes.
//
// The functions return what the system call returns: -1 with errno set on failure, and
// ENAMETOOLONG only when a single name is longer than the system allows.

#include <cstddef>
#include <string>

struct stat;

namespace corvane {

// The longest path one system call takes, without its terminating zero.
inline constexpr std::size_t kMaxPathInOneCall = 4095;

// The directory that holds a path's last name and that name. For a path that fits one
// call the directory is the working directory's marker and the name the whole path; for a
// longer one the directory is opened here (for lookups only, O_PATH) and closed with the
// object. The path must outlive the object.
class HostPathAt {
public:
    explicit HostPathAt(const std::string& hostPath);
    ~HostPathAt();
    HostPathAt(const HostPathAt&) = delete;
    HostPathAt& operator=(const HostPathAt&) = delete;

    // False when a directory on the way could not be opened; errno then says why, and
    // every call below fails with it.
    bool ok() const { return error_ == 0; }
    int error() const { return error_; }
    int directory() const { return directory_; }
    const char* name() const { return name_; }

private:
    int directory_;
    const char* name_;
    int error_ = 0;
};

// open(2): `flags` and `mode` as there (O_CLOEXEC is added).
int openHostPath(const std::string& path, int flags, unsigned mode = 0);
// lstat(2), or stat(2) with `followLink`.
int statHostPath(const std::string& path, struct stat& out, bool followLink = false);
int unlinkHostPath(const std::string& path);
int removeDirectoryHostPath(const std::string& path);
int makeDirectoryHostPath(const std::string& path, unsigned mode);
// renameat2(2): `flags` 0 replaces an existing target, RENAME_NOREPLACE (kRenameNoReplace)
// refuses to, failing with EEXIST.
inline constexpr unsigned kRenameNoReplace = 1;
int renameHostPath(const std::string& from, const std::string& to, unsigned flags = 0);
// renameat2(2) between entries of open directories, for callers that hold them.
int renameAt(int fromDirectory, const char* from, int toDirectory, const char* to, unsigned flags = 0);
// lgetxattr(2) and lsetxattr(2): the attribute of the entry itself, a link not followed.
long getHostPathXattr(const std::string& path, const char* attribute, void* value,
                      std::size_t size);
int setHostPathXattr(const std::string& path, const char* attribute, const void* value,
                     std::size_t size, int flags = 0);

// lgetxattr(2) for the entry `name` of the directory `directory`, which must be an open
// descriptor of a directory; used by listings, which hold one.
long getXattrAt(int directory, const char* name, const char* attribute, void* value,
                std::size_t size);

}  // namespace corvane
