#include "platform/diskcall.h"

#include <atomic>
#include <deque>
#include <thread>

#include <pthread.h>

namespace corvane {

namespace {

// Helpers stuck inside the kernel are never reused; past this many busy at once, a stalled
// file system has taken enough of them and new calls are refused instead of piling up.
constexpr int kMostBusyHelpers = 128;
// An idle helper ends after this long without work.
constexpr std::chrono::seconds kIdleLife{30};

// The helper threads. They are detached and outlive every caller, so the pool is never
// destroyed: a helper coming back from a call at exit still finds it.
class ThelperPool {
public:
    bool run(std::function<void()> work)
    {
        std::unique_lock lock(mutex);
        if (idle == 0) {
            if (busy >= kMostBusyHelpers)
                return false;
            ++busy;
            lock.unlock();
            std::thread([this, work = std::move(work)]() mutable { serve(std::move(work)); }).detach();
            return true;
        }
        queue.push_back(std::move(work));
        --idle;
        ++busy;
        lock.unlock();
        arrived.notify_one();
        return true;
    }

private:
    void serve(std::function<void()> work)
    {
        for (;;) {
            work();
            work = nullptr;  // what the work captured goes with it, not with the next wait
            std::unique_lock lock(mutex);
            --busy;
            ++idle;
            if (!arrived.wait_for(lock, kIdleLife, [this] { return !queue.empty(); })) {
                --idle;
                return;
            }
            work = std::move(queue.front());
            queue.pop_front();
        }
    }

    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<std::function<void()>> queue;
    int idle = 0;  // waiting for work (the queue's entries are already counted as busy)
    int busy = 0;
};

// Never destroyed, see above. A process forked from this one (a test's death test) has no
// helpers, whatever the pool of its parent counted: it starts a pool of its own.
ThelperPool* helpers = nullptr;

ThelperPool& pool()
{
    static const bool made = [] {
        helpers = new ThelperPool;
        pthread_atfork(nullptr, nullptr, [] { helpers = new ThelperPool; });
        return true;
    }();
    static_cast<void>(made);
    return *helpers;
}

std::atomic<TdiskWaiter*> waiterInForce{nullptr};

}  // namespace

void TcallLatch::open()
{
    {
        const std::lock_guard lock(mutex);
        done = true;
    }
    opened.notify_all();
}

bool TcallLatch::isOpen() const
{
    const std::lock_guard lock(mutex);
    return done;
}

bool TcallLatch::waitFor(std::chrono::milliseconds bound) const
{
    std::unique_lock lock(mutex);
    return opened.wait_for(lock, bound, [this] { return done; });
}

void TcallLatch::wait() const
{
    std::unique_lock lock(mutex);
    opened.wait(lock, [this] { return done; });
}

TdiskCallLabel diskWaitLabel(std::string_view name)
{
    return TdiskCallLabel{"Waiting for '" + std::string(name) + "'"};
}

TdiskWaiter* setDiskWaiter(TdiskWaiter* waiter) { return waiterInForce.exchange(waiter); }

bool runOnDiskHelper(std::function<void()> work) { return pool().run(std::move(work)); }

bool waitForDiskCall(const TcallLatch& latch, const TdiskCallLabel& label)
{
    if (latch.waitFor(kQuickCallBound))
        return true;
    if (TdiskWaiter* waiter = waiterInForce.load())
        return waiter->wait(latch, label);
    latch.wait();
    return true;
}

}  // namespace corvane
