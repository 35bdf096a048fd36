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
// Every listing is made on a helper thread and waited for through the bounded-call waiter
// (platform/diskcall.h), since a file system may stop answering: the user-interface thread
// keeps its events going meanwhile and may give the wait up. The walk then ends there and
// tells its progress, leaving the image as it was: nothing changes before the start's
// listing has come, and a logging given up below its start brings back what the start held
// (everything it read lies below the start). A refresh given up below its start leaves the
// directories it had not reached as they were, as a stopped refresh does.
//
// Since windows may repaint while a listing is awaited, and may then have taken pointers to
// what the walk is about to replace, what the walk removes from the image is kept until it
// ends; its callers mark the image changed afterwards, before anything reads it again.
//
// When a logging reads every level below its start, a pool of workers (model/logpool.h)
// lists the directories below ahead of it, in the order it reads them; the walk builds the
// image from their listings on its own thread, with the same result as when it lists every
// directory itself. A refresh lists each directory in turn.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/logpool.h"
#include "model/logprogress.h"
#include "platform/dirlist.h"
#include "platform/dirsnapshot.h"
#include "platform/diskcall.h"

namespace corvane {

class TdirEntry;
class TdirSortedList;
class TfileEntry;
class TfileList;

class TlogWalk {
public:
    enum Tmode {
        eLW_LOG,      // TdirEntry::log: read afresh, with the log flags
        eLW_AFRESH,   // the same, but the start directory's lists go as a whole first
        eLW_REFRESH,  // TdirEntry::refresh: re-read, keeping known sub-trees
    };

    // `flags` are the log flags for eLW_LOG and eLW_AFRESH and `recurse` for eLW_REFRESH.
    // `progress`, when given, hears of every directory read and may stop the walk.
    // `workers` is the size of the pool that lists ahead (0 for none).
    TlogWalk(Tmode mode, int flags, TlogProgress* progress = nullptr, int workers = logWorkers());
    ~TlogWalk();

    // Walks from `start`; 1 when every directory of the walk was read, 0 when the
    // progress stopped it first or a listing was given up.
    int run(TdirEntry& start);

    const TlogCounts& counts() const { return totals; }

private:
    struct Tpending {
        TdirEntry* dir;
        FileIdentity identity;
        std::shared_ptr<TlistingJob> job;  // when the pool lists it
    };

    // Each false when the directory could not be read (it is left not logged). `children`,
    // when the pool listed the directory, are the jobs of its sub-directories.
    bool read(TdirEntry& dir, const DirectorySnapshot& listing, TlistingJobs* children);
    bool logDirectory(TdirEntry& dir, const DirectorySnapshot& listing, TlistingJobs* children);
    bool refreshDirectory(TdirEntry& dir, const DirectorySnapshot& listing);
    // Builds `dir`'s lists from the listing; with `keepKnownDirs` a sub-directory already
    // in the image keeps its entry. The new sub-directories, in name order and with their
    // jobs, go to `found`.
    void readListing(TdirEntry& dir, const DirectorySnapshot& listing, bool keepKnownDirs,
                     TlistingJobs* children);
    void descendInto(std::vector<Tpending>& children);
    // Reads the next directory of the walk; false when its listing was given up.
    bool readNext(Tpending& next);
    // A directory below the start, listed on a helper; nothing when the wait was given up.
    std::optional<DirectorySnapshot> listBelow(const TdirEntry& dir, const FileIdentity& identity);
    // Ends the walk before `dir`, whose listing was given up; false.
    bool giveUp(const TdirEntry& dir);
    // Counts a directory read, when it was, and asks the progress whether to go on.
    void report(bool directoryRead);

    // What the walk takes out of the image, kept until it ends (see above).
    void releaseLists(TdirEntry& dir);
    void forgetLists(TdirEntry& dir);
    void emptyFiles(TdirEntry& dir);
    // A logging keeps what its start held until the walk is done, and brings it back when
    // a listing below is given up.
    void keepStart(TdirEntry& start);
    void bringBackStart(TdirEntry& start);

    Tmode mode;
    int flags;
    TlogProgress* progress;
    int workers;
    TlogCounts totals;
    bool stopAsked = false;
    bool givenUp = false;
    std::string givenUpPath;           // the directory whose listing was given up
    std::uint64_t device = 0;          // the file system the walk stays on
    TdiskCallLabel label;              // what a wait for a listing says
    std::vector<Tpending> pending;     // directories still to read, the next one last
    std::vector<Tpending> found;       // sub-directories of the directory being read
    struct Tremoved {
        std::vector<std::unique_ptr<TdirEntry>> directories;  // each with its sub-tree
        std::vector<std::unique_ptr<TfileEntry>> files;
        std::vector<std::unique_ptr<TdirSortedList>> directoryLists;
        std::vector<std::unique_ptr<TfileList>> fileLists;
    } removed;
    // What the start held: its lists whole for eLW_AFRESH, its entries for eLW_LOG.
    struct TstartBefore {
        std::unique_ptr<TdirSortedList> directoryList;
        std::unique_ptr<TfileList> fileList;
        bool hadDirectories = false;
        bool hadFiles = false;
        std::vector<std::unique_ptr<TdirEntry>> directories;
        std::vector<std::unique_ptr<TfileEntry>> files;
    } before;
    std::unique_ptr<TlistingPool> pool;
};

}  // namespace corvane
