#include "model/synch.h"

#include <new>
#include <thread>

#include "platform/assertion.h"

namespace corvane {

void TmanualResetEvent::set()
{
    signalled_.store(1);
    signalled_.notify_all();
}

void TmanualResetEvent::reset() { signalled_.store(0); }

void TmanualResetEvent::wait() const
{
    while (signalled_.load() == 0)
        signalled_.wait(0);
}

namespace {
// Each thread's own address: what TrecursiveMutex records as its owner.
const void* currentThreadMark()
{
    thread_local const char mark = 0;
    return &mark;
}

// The read locks this thread holds, with how often it holds each. A thread holds a few at
// a time (a walk of one list while it fills another); beyond the table they are counted
// without their lock, and only then can a write over one's own read go unnoticed.
struct TheldRead {
    const Tsynch* lock;
    std::int32_t count;
};
constexpr int kTrackedReads = 32;
thread_local TheldRead heldReads[kTrackedReads];
thread_local int heldReadCount = 0;
thread_local int untrackedReads = 0;

void noteReadTaken(const Tsynch* lock)
{
    for (int i = 0; i < heldReadCount; ++i) {
        if (heldReads[i].lock == lock) {
            ++heldReads[i].count;
            return;
        }
    }
    if (heldReadCount == kTrackedReads) {
        ++untrackedReads;
        return;
    }
    heldReads[heldReadCount++] = {lock, 1};
}

void noteReadReleased(const Tsynch* lock)
{
    for (int i = 0; i < heldReadCount; ++i) {
        if (heldReads[i].lock != lock)
            continue;
        if (--heldReads[i].count == 0)
            heldReads[i] = heldReads[--heldReadCount];
        return;
    }
    if (untrackedReads > 0)
        --untrackedReads;
}

bool readByThisThread(const Tsynch* lock)
{
    for (int i = 0; i < heldReadCount; ++i) {
        if (heldReads[i].lock == lock)
            return true;
    }
    return false;
}
}  // namespace

bool TrecursiveMutex::heldByThisThread() const
{
    return owner_.load(std::memory_order_relaxed) == currentThreadMark();
}

void TrecursiveMutex::lock()
{
    const void* self = currentThreadMark();
    // Only this thread ever stores its own mark, so a stale read cannot match it.
    if (owner_.load(std::memory_order_relaxed) == self) {
        ++depth_;
        return;
    }
    std::uint32_t seen = 0;
    if (!state_.compare_exchange_strong(seen, 1, std::memory_order_acquire)) {
        if (seen != 2)
            seen = state_.exchange(2, std::memory_order_acquire);
        while (seen != 0) {
            state_.wait(2, std::memory_order_relaxed);
            seen = state_.exchange(2, std::memory_order_acquire);
        }
    }
    owner_.store(self, std::memory_order_relaxed);
    depth_ = 1;
}

void TrecursiveMutex::unlock()
{
    if (--depth_ > 0)
        return;
    owner_.store(nullptr, std::memory_order_relaxed);
    if (state_.exchange(0, std::memory_order_release) == 2)
        state_.notify_one();
}

TmanualResetEvent* Tsynch::createEvent() { return new (std::nothrow) TmanualResetEvent(true); }

Tsynch::Tsynch(EventFactory makeEvent) : noReaders(makeEvent()), valid(noReaders != nullptr ? 1 : 0)
{
}

Tsynch::~Tsynch() { delete noReaders; }

bool Tsynch::heldByThisThread() const
{
    return valid != 0 && (upgrade.heldByThisThread() || readByThisThread(this));
}

std::int32_t Tsynch::readerCount() const
{
    std::lock_guard guard(countGuard);
    return readers;
}

bool Tsynch::lock(TsynchLockType slt)
{
    if (!valid)
        return false;
    if (slt == eSLT_READ) {
        std::lock_guard passGate(gate);
        std::lock_guard guard(countGuard);
        if (++readers == 1)
            noReaders->reset();
        noteReadTaken(this);
        return true;
    }
    CORVANE_ASSERT(slt == eSLT_READPROMOTE || slt == eSLT_WRITE, SYNCH);
    CORVANE_ASSERT(slt != eSLT_WRITE || !readByThisThread(this), SYNCH);
    upgrade.lock();
    if (slt == eSLT_WRITE)
        promote();
    return true;
}

bool Tsynch::promote()
{
    if (!valid)
        return false;
    CORVANE_ASSERT(!readByThisThread(this), SYNCH);
    gate.lock();
    noReaders->wait();
    return true;
}

bool Tsynch::unlock(TsynchLockType slt)
{
    if (!valid)
        return false;
    switch (slt) {
    case eSLT_READ: {
        std::lock_guard guard(countGuard);
        if (--readers == 0)
            noReaders->set();
        noteReadReleased(this);
        return true;
    }
    case eSLT_READPROMOTE:
        upgrade.unlock();
        return true;
    case eSLT_WRITE: {
        // Give the rest of the time slice to a thread that waits for this lock; with no
        // one waiting, as almost always, the yield would only cost a system call.
        const bool othersWait = upgrade.hasWaiters() || gate.hasWaiters();
        upgrade.unlock();
        if (othersWait)
            std::this_thread::yield();
        gate.unlock();
        return true;
    }
    }
    CORVANE_ASSERT(slt == eSLT_READ, SYNCH);
    return false;
}

}  // namespace corvane
