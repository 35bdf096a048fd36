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
}  // namespace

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
        return true;
    }
    CORVANE_ASSERT(slt == eSLT_READPROMOTE || slt == eSLT_WRITE, SYNCH);
    upgrade.lock();
    if (slt == eSLT_WRITE)
        promote();
    return true;
}

bool Tsynch::promote()
{
    if (!valid)
        return false;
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
