#include "model/logpool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/ascii.h"

namespace corvane {

namespace {

std::atomic<int> chosenWorkers{-1};

// One less than the cores, and one on a machine of one core: the walk lists nothing on its
// own thread, and handing each listing to a helper in turn costs two thread switches a
// directory, where a worker listing ahead costs next to none.
int defaultWorkers()
{
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 1, kMaxLogWorkers);
}

std::size_t roomTaken(const TlistingJob& job) { return job.listing.size() + 1; }

// Makes the jobs of the sub-directories of a listed job and returns them in the order the
// walk reads them: by lower-case name, equal names in listing order.
TlistingJobs makeChildren(TlistingJob& job)
{
    std::vector<std::pair<std::string, std::shared_ptr<TlistingJob>>> named;
    for (std::size_t i = 0; i < job.listing.size(); ++i) {
        const DirectoryRecord record = job.listing[i];
        if (!record.isDirectory)
            continue;
        auto child = std::make_shared<TlistingJob>();
        child->hostPath.reserve(job.hostPath.size() + 1 + record.name.size());
        child->hostPath = job.hostPath;
        if (child->hostPath.empty() || child->hostPath.back() != '/')
            child->hostPath += '/';
        child->hostPath += record.name;
        child->identity = record.identity;
        child->device = job.device;
        named.emplace_back(lowerAscii(record.name), child);
        job.children.push_back(std::move(child));
    }
    std::stable_sort(named.begin(), named.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    TlistingJobs order;
    order.reserve(named.size());
    for (auto& [name, child] : named)
        order.push_back(std::move(child));
    return order;
}

}  // namespace

int logWorkers()
{
    const int chosen = chosenWorkers.load();
    return chosen >= 0 ? chosen : defaultWorkers();
}

void setLogWorkers(int count) { chosenWorkers.store(count < 0 ? -1 : std::min(count, kMaxLogWorkers)); }

// What the pool shares with its workers and with the helpers that list for it.
class TlistingPool::Tshared {
public:
    // A worker's life: it takes the job the walk reads first, as room allows, until the end.
    void work()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            workWaiting.wait(lock, [this] { return quitting || (!queue.empty() && held < room); });
            if (quitting)
                return;
            std::shared_ptr<TlistingJob> job = std::move(queue.back());
            queue.pop_back();
            job->state = TlistingJob::eLJ_LISTING;
            lock.unlock();
            list(*job);
            job.reset();
            lock.lock();
        }
    }

    // Lists a job taken from the queue and queues its sub-directories; without the lock.
    void list(TlistingJob& job)
    {
        job.listing.take(DirectoryHandle::openListed(job.hostPath, job.identity, job.device));
        TlistingJobs order = makeChildren(job);
        {
            const std::lock_guard lock(mutex);
            job.state = TlistingJob::eLJ_DONE;
            if (!quitting)
                takeIn(job, order);
        }
        job.listed.open();
    }

    // With the lock: a listed job's room is taken and its children are queued, the first in
    // the walk's order last, so that it comes out first.
    void takeIn(const TlistingJob& job, TlistingJobs& order)
    {
        held += roomTaken(job);
        queue.insert(queue.end(), std::make_move_iterator(order.rbegin()),
                     std::make_move_iterator(order.rend()));
        if (order.size() == 1)
            workWaiting.notify_one();
        else if (order.size() > 1)
            workWaiting.notify_all();
    }

    // Takes a queued job out of the queue for the caller to have it listed; false when a
    // worker has it already.
    bool claim(const std::shared_ptr<TlistingJob>& job)
    {
        const std::lock_guard lock(mutex);
        if (job->state != TlistingJob::eLJ_QUEUED)
            return false;
        // Most often near the top: the workers go the way the walk goes.
        const auto queued = std::find(queue.rbegin(), queue.rend(), job);
        if (queued != queue.rend())
            queue.erase(std::next(queued).base());
        job->state = TlistingJob::eLJ_LISTING;
        return true;
    }

    // Gives a claimed job back to the workers, first in line.
    void requeue(const std::shared_ptr<TlistingJob>& job)
    {
        {
            const std::lock_guard lock(mutex);
            job->state = TlistingJob::eLJ_QUEUED;
            queue.push_back(job);
        }
        workWaiting.notify_one();
    }

    std::mutex mutex;
    std::condition_variable workWaiting;  // a job queued, room freed, or the end
    TlistingJobs queue;                   // not started, the one the walk reads first last
    std::size_t held = 0;                 // entries of the listings made and not released
    std::size_t room = 0;
    bool quitting = false;
};

TlistingPool::TlistingPool(int workers) : shared(std::make_shared<Tshared>())
{
    for (int i = 0; i < workers; ++i) {
        try {
            std::thread([shared = shared] { shared->work(); }).detach();
        } catch (const std::system_error&) {
            break;  // the walk lists what the workers do not
        }
        ++workerCount;
    }
    shared->room = kRoomPerWorker * static_cast<std::size_t>(std::max(workerCount, 1));
}

TlistingPool::~TlistingPool()
{
    {
        const std::lock_guard lock(shared->mutex);
        shared->quitting = true;
        shared->queue.clear();
    }
    shared->workWaiting.notify_all();
}

void TlistingPool::explore(TlistingJob& job)
{
    TlistingJobs order = makeChildren(job);
    const std::lock_guard lock(shared->mutex);
    job.state = TlistingJob::eLJ_DONE;
    shared->takeIn(job, order);
}

bool TlistingPool::await(const std::shared_ptr<TlistingJob>& job, const TdiskCallLabel& label)
{
    if (shared->claim(job) && !runOnDiskHelper([shared = shared, job] { shared->list(*job); }))
        shared->requeue(job);
    return waitForDiskCall(job->listed, label);
}

void TlistingPool::release(const TlistingJob& job)
{
    {
        const std::lock_guard lock(shared->mutex);
        const bool wasFull = shared->held >= shared->room;
        shared->held -= std::min(shared->held, roomTaken(job));
        if (!wasFull || shared->held >= shared->room)
            return;
    }
    shared->workWaiting.notify_all();
}

}  // namespace corvane
