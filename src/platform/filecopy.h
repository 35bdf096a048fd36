#pragma once

// Copying and moving one file so that no failure can lose or damage the user's data.
//
// Every step is done relative to the directories the caller hands in, as open
// descriptors (from a DirectoryChain, platform/dirchain.h) with one on-disk name in each:
// the source is examined and opened without following a link, the target is made,
// linked, renamed and removed inside its directory. However the tree changes meanwhile (a
// directory replaced by a symbolic link, say), the work stays on those directories.
//
// A copy is written as an unnamed file of the target's directory and gets a name only
// once it is complete, with the source's permission bits, its access and last-write times
// (to the nanosecond) and the program's stored attribute. A new target is linked under its
// name; an existing one is replaced by linking the complete file, flushed to the disk
// first, under a temporary name and renaming that over it at once, so that a crash leaves
// the old file or the new one, never neither, and a copy killed part-way leaves nothing.
// Where the file system has no unnamed files, a named temporary file stands in, removed on
// any failure. On any failure the source and an existing target stay exactly as they
// were. The bytes go through the file system's own cloning where it has it, else the
// in-kernel copy, else reads and writes; of a sparse file only the data is copied, so the
// copy keeps its holes. A source that ends before the size it had when it was opened has
// changed while it was copied, and the copy fails.
//
// Only regular files are copied by content, examined before they are opened (a FIFO or a
// device is never opened); a symbolic link is copied as the link itself. A move is one
// rename on one file system; across file systems it is the copy above, flushed, followed
// by the removal of the source once the copy is safely on the disk, and only while the
// source is still the file that was copied.
//
// The functions may run on a helper thread; they touch nothing but the files and the
// descriptors they are given, which stay the caller's: none is ever closed here.

#include "platform/filetime.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>

namespace corvane {

// An entry reached through the directory that holds it: an open descriptor of that
// directory, borrowed from the caller, and the entry's on-disk name there. The name is one
// name: one holding "/", and "." or "..", is refused with EINVAL.
struct TentryAt {
    int directory = -1;
    std::string name;
};

// The steps of a copy or a move. Each is one kind of system call; a test can make a
// chosen call of a step fail (platform/copyfaults.h).
enum class TcopyStep : std::uint8_t {
    openSource,
    openTemporary,  // making the temporary file (or link) in the target's directory
    reflink,        // cloning the source's blocks
    copyRange,      // the in-kernel copy
    read,
    write,
    flush,          // the temporary file, or the target's directory, to the disk
    setPermissions,
    setTimes,
    setAttributes,  // the stored attribute
    rename,         // the temporary file over the target or linked under its name, or the
                    // move itself
    unlink,         // the source, after a move across file systems
    count
};

enum class TcopyStatus {
    done,           // the target holds the file; after a move the source is gone
    failed,         // nothing changed: the source and any existing target are as they were
    cancelled,      // stopped on request; nothing changed
    sourceKept,     // a move across file systems copied the file but could not remove the source
    sourceChanged,  // the source changed while it was copied: it ended before the size it
                    // had when it was opened, or, for a move, its size or times changed or
                    // its name came to lead to another file. The copy was dropped and the
                    // source stays as it now is; so does an existing target, unless the
                    // change came in the moment the copy took its place
    notRegular,     // the source is a directory, FIFO, socket or device: nothing was opened
};

struct TcopyResult {
    TcopyStatus status = TcopyStatus::failed;
    TcopyStep step = TcopyStep::openSource;  // where it failed
    int error = 0;                           // the system's error number, 0 when none

    bool ok() const { return status == TcopyStatus::done; }
};

// Shared with whoever watches a copy from another thread: the bytes copied so far (of
// the file in progress), a request to pause and a request to stop. Both are honoured
// between blocks: a paused copy holds there until the pause is withdrawn or a stop is
// asked for.
struct TcopyControl {
    std::atomic<std::uint64_t> bytesDone{0};
    std::atomic<bool> pause{false};
    std::atomic<bool> stop{false};
};

// How an existing target is treated.
enum class TcopyTarget {
    create,   // the target must not exist; if one appears meanwhile the copy fails (EEXIST)
    replace,  // an existing target is replaced as one step
};

// Copies the file (or symbolic link) `source` to `target`.
TcopyResult copyFileAt(const TentryAt& source, const TentryAt& target, TcopyTarget mode,
                       TcopyControl* control = nullptr);

// Moves the file (or symbolic link) `source` to `target`.
TcopyResult moveFileAt(const TentryAt& source, const TentryAt& target, TcopyTarget mode,
                       TcopyControl* control = nullptr);

// What a copy or a move must know of an entry before it starts, and what the question
// about replacing it shows, from one look at it (a link is not followed).
struct ThostFileFacts {
    int error = ENOENT;  // 0 when the entry is there, else why it could not be looked at
    bool copyable = false;  // a regular file or a symbolic link
    std::uint64_t size = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    unsigned mode = 0;           // the permission bits (07777)
    FileTime writeTime = 0;
    std::uint32_t attributes = 0;  // the program's attribute bits, as a listing reads them

    bool exists() const { return error == 0; }
    // Device and inode: no spelling of a path (letter case, "..", a hard link) escapes it.
    bool isSameFileAs(const ThostFileFacts& other) const
    {
        return exists() && other.exists() && device == other.device && inode == other.inode;
    }
};
ThostFileFacts fileFactsAt(const TentryAt& entry);

// Clears the program's read-only bit of a file whose permission bits are `mode` (its
// facts' mode), giving its owner write permission; restorePermissionsAt puts `mode` back
// afterwards. A symbolic link is neither changed nor followed. False, with errno set,
// when the permissions cannot be changed.
bool clearReadOnlyAt(const TentryAt& entry, unsigned mode);
bool restorePermissionsAt(const TentryAt& entry, unsigned mode);

// The same by host path, for callers that hold no directory: the directories on the way
// to the entry are followed as the path names them.
TcopyResult copyHostFile(const std::string& source, const std::string& target, TcopyTarget mode,
                         TcopyControl* control = nullptr);
TcopyResult moveHostFile(const std::string& source, const std::string& target, TcopyTarget mode,
                         TcopyControl* control = nullptr);
ThostFileFacts hostFileFacts(const std::string& hostPath);
bool clearReadOnly(const std::string& hostPath, unsigned& previousMode);
bool restorePermissions(const std::string& hostPath, unsigned mode);

// The system's text for an error number ("No space left on device").
std::string systemErrorText(int error);

}  // namespace corvane
