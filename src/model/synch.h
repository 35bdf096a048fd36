#pragma once

// Tsynch: the reader-writer lock with an upgrade path that guards every file list.
// Readers only count themselves; a writer closes `gate` to new readers and waits until
// the counted readers have left. One read-promote or write holder exists at a time.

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

    // State of the lock, for callers that check it (and for tests).
    bool isValid() const { return valid != 0; }
    std::int32_t readerCount() const;
    bool noReadersSignalled() const { return noReaders != nullptr && noReaders->isSet(); }

private:
    std::recursive_mutex gate;
    std::recursive_mutex upgrade;
    mutable std::recursive_mutex countGuard;
    TmanualResetEvent* noReaders = nullptr;
    std::int32_t readers = 0;
    int valid = 0;
};

}  // namespace corvane
