#pragma once

// TlogWalk: reads a directory of the image from the disk and, when asked, every directory
// below it, in pre-order: each directory, then its sub-directories in name order.
//
// A walk holds a bounded number of descriptors whatever the depth of the tree: each
// directory is opened, read and closed before the next, and a directory below the start
// is opened afresh by its host path (in pieces when it is too long for one call) and
// checked to be the very directory its parent's listing reported. A directory that cannot
// be opened or read is left not logged, never shown as empty; one on another file system
// (a mount point) reads as an empty directory.

#include <cstdint>
#include <vector>

#include "model/logprogress.h"
#include "platform/dirlist.h"

namespace corvane {

class TdirEntry;

class TlogWalk {
public:
    enum Tmode {
        eLW_LOG,      // TdirEntry::log: read afresh, with the log flags
        eLW_REFRESH,  // TdirEntry::refresh: re-read, keeping known sub-trees
    };

    // `flags` are the log flags for eLW_LOG and `recurse` for eLW_REFRESH. `progress`,
    // when given, hears of every directory read and may stop the walk.
    TlogWalk(Tmode mode, int flags, TlogProgress* progress = nullptr);

    // Walks from `start`; 1 when every directory of the walk was read, 0 when the
    // progress stopped it first.
    int run(TdirEntry& start);

    const TlogCounts& counts() const { return totals; }

private:
    struct Tpending {
        TdirEntry* dir;
        FileIdentity identity;
    };

    // Each false when the directory could not be read (it is left not logged).
    bool read(TdirEntry& dir, const DirectoryHandle& directory);
    bool logDirectory(TdirEntry& dir, const DirectoryHandle& directory);
    bool refreshDirectory(TdirEntry& dir, const DirectoryHandle& directory);
    // Lists the directory into `dir`'s lists; with `keepKnownDirs` a sub-directory already
    // in the image keeps its entry. The new sub-directories, in name order, go to `found`.
    void readListing(TdirEntry& dir, const DirectoryHandle& directory, bool keepKnownDirs);
    void descendInto(const std::vector<Tpending>& children);
    void fileRead();
    // Counts a directory read, when it was, and asks the progress whether to go on.
    void report(bool directoryRead);

    Tmode mode;
    int flags;
    TlogProgress* progress;
    TlogCounts totals;
    bool stopAsked = false;
    std::uint64_t device = 0;          // the file system the walk stays on
    std::vector<Tpending> pending;     // directories still to read, the next one last
    std::vector<Tpending> found;       // sub-directories of the directory being read
};

}  // namespace corvane
