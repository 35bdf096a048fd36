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
    case eSLT_WRITE:
        upgrade.unlock();
        std::this_thread::yield();
        gate.unlock();
        return true;
    }
    CORVANE_ASSERT(slt == eSLT_READ, SYNCH);
    return false;
}

}  // namespace corvane
