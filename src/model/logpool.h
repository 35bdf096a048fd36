#pragma once

// TlistingPool: a few worker threads that list directories ahead of a logging. Handed a
// directory already listed, the pool lists its sub-directories, theirs in turn, and so on,
// in the order the walk reads them (each directory, then its sub-directories in name
// order), as far ahead as its room allows. A worker opens each directory by its host path,
// checked as DirectoryHandle::openListed checks it, lists it with every entry examined,
// and keeps the result in the directory's job. The workers touch nothing else: the walk
// alone builds the image from the listings, on its own thread.
//
// Each worker holds the descriptors of one directory at a time (at most three, at any depth
// and path length), so the pool needs a bounded number whatever the tree. The listings made
// and not yet read hold at most about kRoomPerWorker entries per worker.
//
// A worker inside a listing that does not answer (a network mount whose server went away)
// cannot be interrupted, so nobody waits for the workers: the walk waits for one listing at
// a time through the bounded-call waiter (platform/diskcall.h) and may give it up, and the
// pool ends without joining them. The jobs and the pool's state are shared with the
// workers, so a worker that comes back late touches nothing freed, and then leaves.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dirlist.h"
#include "platform/dirsnapshot.h"
#include "platform/diskcall.h"

namespace corvane {

struct TlistingJob;
using TlistingJobs = std::vector<std::shared_ptr<TlistingJob>>;

// One directory to list, and its listing once made.
struct TlistingJob {
    enum Tstate { eLJ_QUEUED, eLJ_LISTING, eLJ_DONE };

    std::string hostPath;
    FileIdentity identity;
    std::uint64_t device = 0;  // the file system the walk stays on
    DirectorySnapshot listing;
    // Once listed: one job per sub-directory of the listing, in listing order.
    TlistingJobs children;
    Tstate state = eLJ_QUEUED;  // guarded by the pool
    TcallLatch listed;          // opens once the listing and the children are made
};

// The number of workers a logging of a whole branch uses; with 0 the walk has each directory
// listed in turn on a helper, as a refresh does. By default one less than the machine's
// cores, at least 1 and at most kMaxLogWorkers.
int logWorkers();
// Sets it for the loggings that start from now on; a negative count restores the default.
void setLogWorkers(int count);
inline constexpr int kMaxLogWorkers = 8;

class TlistingPool {
public:
    static constexpr std::size_t kRoomPerWorker = 16384;

    // Starts up to `workers` threads (fewer when the system refuses more).
    explicit TlistingPool(int workers);
    // Drops the jobs not started; the workers leave once they are done with theirs.
    ~TlistingPool();
    TlistingPool(const TlistingPool&) = delete;
    TlistingPool& operator=(const TlistingPool&) = delete;

    int workers() const { return workerCount; }

    // Takes a directory the caller has listed: its sub-directories are listed from now on.
    void explore(TlistingJob& job);
    // Waits for the listing of a job the pool made, through the waiter in force with
    // `label`; one that no worker has started is handed to a helper thread at once. True
    // once it is listed, false when the wait was given up.
    bool await(const std::shared_ptr<TlistingJob>& job, const TdiskCallLabel& label);
    // The caller is done with the listing of `job`: its room goes back to the workers.
    void release(const TlistingJob& job);

private:
    class Tshared;

    std::shared_ptr<Tshared> shared;
    int workerCount = 0;
};

}  // namespace corvane
