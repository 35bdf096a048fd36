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
//
// When a logging reads every level below its start, a pool of workers (model/logpool.h)
// lists the directories below ahead of it, in the order it reads them; the walk builds the
// image from their listings on its own thread, with the same result as when it lists every
// directory itself. A refresh lists on the walk's own thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "model/logpool.h"
#include "model/logprogress.h"
#include "platform/dirlist.h"
#include "platform/dirsnapshot.h"

namespace corvane {

class TdirEntry;

class TlogWalk {
public:
    enum Tmode {
        eLW_LOG,      // TdirEntry::log: read afresh, with the log flags
        eLW_REFRESH,  // TdirEntry::refresh: re-read, keeping known sub-trees
    };

    // `flags` are the log flags for eLW_LOG and `recurse` for eLW_REFRESH. `progress`,
    // when given, hears of every directory read and may stop the walk. `workers` is the
    // size of the pool that lists ahead (0 for none).
    TlogWalk(Tmode mode, int flags, TlogProgress* progress = nullptr, int workers = logWorkers());
    ~TlogWalk();

    // Walks from `start`; 1 when every directory of the walk was read, 0 when the
    // progress stopped it first.
    int run(TdirEntry& start);

    const TlogCounts& counts() const { return totals; }

private:
    using Tjobs = std::vector<std::unique_ptr<TlistingJob>>;

    struct Tpending {
        TdirEntry* dir;
        FileIdentity identity;
        std::unique_ptr<TlistingJob> job;  // when the pool lists it
    };

    // Each false when the directory could not be read (it is left not logged). `children`,
    // when the pool listed the directory, are the jobs of its sub-directories.
    bool read(TdirEntry& dir, const DirectorySnapshot& listing, Tjobs* children);
    bool logDirectory(TdirEntry& dir, const DirectorySnapshot& listing, Tjobs* children);
    bool refreshDirectory(TdirEntry& dir, const DirectorySnapshot& listing);
    // Builds `dir`'s lists from the listing; with `keepKnownDirs` a sub-directory already
    // in the image keeps its entry. The new sub-directories, in name order and with their
    // jobs, go to `found`.
    void readListing(TdirEntry& dir, const DirectorySnapshot& listing, bool keepKnownDirs,
                     Tjobs* children);
    void descendInto(std::vector<Tpending>& children);
    // Reads the next directory of the walk; false when the progress stopped the walk while
    // it waited for the directory's listing.
    bool readNext(Tpending& next);
    void keepUntilThePoolEnds(Tjobs& jobs);
    // Counts a directory read, when it was, and asks the progress whether to go on.
    void report(bool directoryRead);

    Tmode mode;
    int flags;
    TlogProgress* progress;
    int workers;
    TlogCounts totals;
    bool stopAsked = false;
    std::uint64_t device = 0;          // the file system the walk stays on
    std::vector<Tpending> pending;     // directories still to read, the next one last
    std::vector<Tpending> found;       // sub-directories of the directory being read
    DirectorySnapshot ownListing;      // a directory the walk lists itself
    Tjobs untaken;                     // jobs of sub-directories the walk did not read
    // Last, so that it ends first: its workers may still hold jobs of `pending`.
    std::unique_ptr<TlistingPool> pool;
};

}  // namespace corvane
