#include "platform/diskcall.h"

#include <atomic>
#include <deque>
#include <thread>

#include <pthread.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace corvane {

namespace {

// Helpers stuck inside the kernel are never reused; past this many busy at once, a stalled
// file system has taken enough of them and new calls are refused instead of piling up.
constexpr int kMostBusyHelpers = 128;
// An idle helper ends after this long without work.
constexpr std::chrono::seconds kIdleLife{30};
// How long a helper that finished a call, and a thread waiting for one, look for the next
// step before they sleep. A loop over many files hands its helper a call every few
// microseconds; sleeping and being woken would cost several times the work.
constexpr std::chrono::microseconds kHelperSpin{100};
constexpr std::chrono::microseconds kWaiterSpin{50};

void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// Spins until `ready` holds or `bound` has passed; whether it holds.
template <typename Ready>
bool spinUntil(Ready ready, std::chrono::nanoseconds bound)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    for (unsigned round = 1;; ++round) {
        if (ready())
            return true;
        relax();
        if (round % 64 == 0 && std::chrono::steady_clock::now() >= end)
            return ready();
    }
}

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
        pending.store(static_cast<int>(queue.size()), std::memory_order_release);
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
            lock.unlock();
            spinUntil([this] { return pending.load(std::memory_order_acquire) > 0; }, kHelperSpin);
            lock.lock();
            if (!arrived.wait_for(lock, kIdleLife, [this] { return !queue.empty(); })) {
                --idle;
                return;
            }
            work = std::move(queue.front());
            queue.pop_front();
            pending.store(static_cast<int>(queue.size()), std::memory_order_release);
        }
    }

    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<std::function<void()>> queue;
    std::atomic<int> pending{0};  // the queue's length, for helpers that spin without the lock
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
        // Under the lock, so that a waiter between its check and its sleep is not missed.
        const std::lock_guard lock(mutex);
        done.store(true, std::memory_order_release);
    }
    opened.notify_all();
}

bool TcallLatch::isOpen() const { return done.load(std::memory_order_acquire); }

bool TcallLatch::spinFor(std::chrono::nanoseconds bound) const
{
    return spinUntil([this] { return isOpen(); }, std::min<std::chrono::nanoseconds>(bound, kWaiterSpin));
}

bool TcallLatch::waitFor(std::chrono::milliseconds bound) const
{
    if (spinFor(bound))
        return true;
    std::unique_lock lock(mutex);
    return opened.wait_for(lock, bound, [this] { return isOpen(); });
}

void TcallLatch::wait() const
{
    if (spinFor(kWaiterSpin))
        return;
    std::unique_lock lock(mutex);
    opened.wait(lock, [this] { return isOpen(); });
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
