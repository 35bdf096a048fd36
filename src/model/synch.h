#pragma once

// Tsynch: the reader-writer lock with an upgrade path that guards every file list.
// Readers only count themselves; a writer closes `gate` to new readers and waits until
// the counted readers have left. One read-promote or write holder exists at a time.
//
// Each thread also notes the read locks it holds, so that asking for writing over one's
// own read lock (which would wait for itself forever) stops the program with a SYNCH
// assertion instead.

#include <atomic>
#include <cstdint>
#include <mutex>

namespace corvane {

enum TsynchLockType : int {
    eSLT_READ = 0,
    eSLT_READPROMOTE = 1,
    eSLT_WRITE = 2,
};

// A manual-reset event: stays signalled until reset, and wakes every waiter when set.
class TmanualResetEvent {
public:
    explicit TmanualResetEvent(bool signalled) : signalled_(signalled ? 1u : 0u) {}

    void set();
    void reset();
    void wait() const;
    bool isSet() const { return signalled_.load() != 0; }

private:
    std::atomic<std::uint32_t> signalled_;
};

// A recursive mutex of 16 bytes: every file list carries three of them, and the image
// holds one file list per directory. Uncontended locking is one atomic operation; a
// waiter sleeps in the kernel until the holder releases.
class TrecursiveMutex {
public:
    TrecursiveMutex() = default;
    TrecursiveMutex(const TrecursiveMutex&) = delete;
    TrecursiveMutex& operator=(const TrecursiveMutex&) = delete;

    void lock();
    void unlock();
    // Whether another thread is waiting for it.
    bool hasWaiters() const { return state_.load(std::memory_order_relaxed) == 2; }
    // Whether the calling thread holds it.
    bool heldByThisThread() const;

private:
    std::atomic<std::uint32_t> state_{0};  // 0 free, 1 held, 2 held with waiters
    std::uint32_t depth_ = 0;               // how often the owner holds it
    std::atomic<const void*> owner_{nullptr};
};

class Tsynch {
public:
    // Makes the `noReaders` event, initially signalled; null when it cannot be made.
    using EventFactory = TmanualResetEvent* (*)();
    static TmanualResetEvent* createEvent();

    explicit Tsynch(EventFactory makeEvent = &Tsynch::createEvent);
    ~Tsynch();
    Tsynch(const Tsynch&) = delete;
    Tsynch& operator=(const Tsynch&) = delete;

    bool lock(TsynchLockType slt);
    bool unlock(TsynchLockType slt);
    bool promote();

    // Whether the calling thread holds the lock in any mode: a window does not rebuild a
    // list that a command of its own thread holds.
    bool heldByThisThread() const;

    // State of the lock, for callers that check it (and for tests).
    bool isValid() const { return valid != 0; }
    std::int32_t readerCount() const;
    bool noReadersSignalled() const { return noReaders != nullptr && noReaders->isSet(); }

private:
    TrecursiveMutex gate;
    TrecursiveMutex upgrade;
    mutable TrecursiveMutex countGuard;
    TmanualResetEvent* noReaders = nullptr;
    std::int32_t readers = 0;
    int valid = 0;
};

}  // namespace corvane
