#include "model/logpool.h"

#include <algorithm>
#include <atomic>
#include <system_error>

#include "platform/ascii.h"

namespace corvane {

namespace {

std::atomic<int> chosenWorkers{-1};

int defaultWorkers()
{
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 0, kMaxLogWorkers);
}

std::size_t roomTaken(const TlistingJob& job) { return job.listing.size() + 1; }

}  // namespace

int logWorkers()
{
    const int chosen = chosenWorkers.load();
    return chosen >= 0 ? chosen : defaultWorkers();
}

void setLogWorkers(int count) { chosenWorkers.store(count < 0 ? -1 : std::min(count, kMaxLogWorkers)); }

TlistingPool::TlistingPool(int workers)
{
    threads.reserve(static_cast<std::size_t>(std::max(workers, 0)));
    for (int i = 0; i < workers; ++i) {
        try {
            threads.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            break;  // the walk lists what the workers do not
        }
    }
    room = kRoomPerWorker * std::max<std::size_t>(threads.size(), 1);
}

TlistingPool::~TlistingPool()
{
    {
        std::lock_guard lock(mutex);
        quitting = true;
        queue.clear();
    }
    workWaiting.notify_all();
    for (std::thread& thread : threads)
        thread.join();
}

void TlistingPool::explore(TlistingJob& job)
{
    const std::vector<TlistingJob*> order = makeChildren(job);
    std::lock_guard lock(mutex);
    job.state = TlistingJob::eLJ_DONE;
    held += roomTaken(job);
    queue.insert(queue.end(), order.rbegin(), order.rend());
    wakeWorkers(order.size());
}

bool TlistingPool::await(TlistingJob& job, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex);
    if (job.state == TlistingJob::eLJ_QUEUED) {
        // Most often near the top: the workers go the way the walk goes.
        const auto queued = std::find(queue.rbegin(), queue.rend(), &job);
        if (queued != queue.rend())
            queue.erase(std::next(queued).base());
        job.state = TlistingJob::eLJ_LISTING;
        lock.unlock();
        list(job);
        return true;
    }
    awaited = &job;
    const bool done = listed.wait_for(lock, timeout, [&] { return job.state == TlistingJob::eLJ_DONE; });
    awaited = nullptr;
    return done;
}

void TlistingPool::release(const TlistingJob& job)
{
    {
        std::lock_guard lock(mutex);
        const bool wasFull = held >= room;
        held -= std::min(held, roomTaken(job));
        if (!wasFull || held >= room)
            return;
    }
    workWaiting.notify_all();
}

void TlistingPool::list(TlistingJob& job)
{
    job.listing.take(DirectoryHandle::openListed(job.hostPath, job.identity, job.device));
    const std::vector<TlistingJob*> order = makeChildren(job);
    std::lock_guard lock(mutex);
    job.state = TlistingJob::eLJ_DONE;
    held += roomTaken(job);
    // The first in the walk's order last, so that it comes out first.
    queue.insert(queue.end(), order.rbegin(), order.rend());
    wakeWorkers(order.size());
    if (&job == awaited)
        listed.notify_one();
}

std::vector<TlistingJob*> TlistingPool::makeChildren(TlistingJob& job)
{
    std::vector<std::pair<std::string, TlistingJob*>> named;
    for (std::size_t i = 0; i < job.listing.size(); ++i) {
        const DirectoryRecord record = job.listing[i];
        if (!record.isDirectory)
            continue;
        auto child = std::make_unique<TlistingJob>();
        child->hostPath.reserve(job.hostPath.size() + 1 + record.name.size());
        child->hostPath = job.hostPath;
        if (child->hostPath.empty() || child->hostPath.back() != '/')
            child->hostPath += '/';
        child->hostPath += record.name;
        child->identity = record.identity;
        child->device = job.device;
        named.emplace_back(lowerAscii(record.name), child.get());
        job.children.push_back(std::move(child));
    }
    // The walk's order: by lower-case name, equal names in listing order.
    std::stable_sort(named.begin(), named.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TlistingJob*> order;
    order.reserve(named.size());
    for (const auto& [name, child] : named)
        order.push_back(child);
    return order;
}

void TlistingPool::wakeWorkers(std::size_t jobs)
{
    if (jobs == 1)
        workWaiting.notify_one();
    else if (jobs > 1)
        workWaiting.notify_all();
}

void TlistingPool::work()
{
    std::unique_lock lock(mutex);
    for (;;) {
        workWaiting.wait(lock, [this] { return quitting || (!queue.empty() && held < room); });
        if (quitting)
            return;
        TlistingJob* job = queue.back();
        queue.pop_back();
        job->state = TlistingJob::eLJ_LISTING;
        lock.unlock();
        list(*job);
        lock.lock();
    }
}

}  // namespace corvane
