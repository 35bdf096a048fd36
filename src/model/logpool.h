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

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dirlist.h"
#include "platform/dirsnapshot.h"

namespace corvane {

// One directory to list, and its listing once made.
struct TlistingJob {
    enum Tstate { eLJ_QUEUED, eLJ_LISTING, eLJ_DONE };

    std::string hostPath;
    FileIdentity identity;
    std::uint64_t device = 0;  // the file system the walk stays on
    DirectorySnapshot listing;
    // Once listed: one job per sub-directory of the listing, in listing order.
    std::vector<std::unique_ptr<TlistingJob>> children;
    Tstate state = eLJ_QUEUED;  // guarded by the pool
};

// The number of workers a logging uses; 0 lists every directory on the logging's own thread.
// By default one less than the machine's cores, at most kMaxLogWorkers.
int logWorkers();
// Sets it for the loggings that start from now on; a negative count restores the default.
void setLogWorkers(int count);
inline constexpr int kMaxLogWorkers = 8;

class TlistingPool {
public:
    static constexpr std::size_t kRoomPerWorker = 16384;

    // Starts up to `workers` threads (fewer when the system refuses more).
    explicit TlistingPool(int workers);
    // Drops the jobs not started and waits for those being listed.
    ~TlistingPool();
    TlistingPool(const TlistingPool&) = delete;
    TlistingPool& operator=(const TlistingPool&) = delete;

    int workers() const { return static_cast<int>(threads.size()); }

    // Takes a directory the caller has listed: its sub-directories are listed from now on.
    void explore(TlistingJob& job);
    // Waits at most `timeout` for the listing of a job the pool made; one that no worker
    // has started is listed at once on the caller's thread. True when it is listed.
    bool await(TlistingJob& job, std::chrono::milliseconds timeout);
    // The caller is done with the listing of `job`: its room goes back to the workers.
    void release(const TlistingJob& job);

private:
    void work();
    // Lists the job and queues its sub-directories; called without the lock.
    void list(TlistingJob& job);
    // Makes the jobs of the sub-directories of a listed job and returns them in the order
    // the walk reads them.
    static std::vector<TlistingJob*> makeChildren(TlistingJob& job);
    // With the lock, after `jobs` were queued.
    void wakeWorkers(std::size_t jobs);

    std::mutex mutex;
    std::condition_variable workWaiting;  // a job queued, room freed, or the end
    std::condition_variable listed;       // the awaited job is done
    std::vector<TlistingJob*> queue;      // not started, the one the walk reads first last
    const TlistingJob* awaited = nullptr;
    std::size_t held = 0;                 // entries of the listings made and not released
    std::size_t room = 0;
    bool quitting = false;
    std::vector<std::thread> threads;
};

}  // namespace corvane
