#pragma once

// A file system that stops answering, for tests. While a host path is stalled, every call of
// the platform layer on it or below it (opening a directory, an attribute query, free space,
// resolving a path; see platform/diskgate.h) waits until the test lets the file system answer
// again, as a network mount does when its server goes away.
//
// A call made on the test's own thread, which plays the program's interface thread, is never
// held: it is counted, so a test of a call that should have gone to a helper fails at once
// instead of hanging. The waiters below stand for the user while a call is awaited.
//
//   StallingDisk disk;
//   disk.stall(tree.root());
//   EXPECT_EQ(diskOf(tree).readiness(), eDR_NO_ANSWER);
//   EXPECT_EQ(disk.callsOnTestThread(), 0);
//   disk.answer();

#include "platform/diskcall.h"
#include "platform/diskgate.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace corvane::testing {

class StallingDisk final : public TdiskGate {
public:
    StallingDisk() : testThread(std::this_thread::get_id()), previous(setDiskGate(this)) {}
    // Lets every held call go; taking the gate out waits until they have left it.
    ~StallingDisk() override
    {
        answer();
        setDiskGate(previous);
    }
    StallingDisk(const StallingDisk&) = delete;
    StallingDisk& operator=(const StallingDisk&) = delete;

    // Calls on `hostPath` and below wait from now on.
    void stall(std::string hostPath)
    {
        const std::lock_guard lock(mutex);
        stalled.push_back(std::move(hostPath));
    }
    // Every call goes on: the held ones and the later ones.
    void answer()
    {
        {
            const std::lock_guard lock(mutex);
            stalled.clear();
        }
        changed.notify_all();
    }
    // Calls on `hostPath` and below take `by` longer, as on a slow link: long enough for
    // every wait for them to go to the waiter.
    void slowDown(std::string hostPath, std::chrono::milliseconds by)
    {
        const std::lock_guard lock(mutex);
        slowed.push_back(std::move(hostPath));
        delay = by;
    }
    // The file system answers once `count` calls wait on it together, and not before.
    void answerOnceHeld(int count)
    {
        const std::lock_guard lock(mutex);
        answerAt = count;
    }

    int held() const
    {
        const std::lock_guard lock(mutex);
        return holding;
    }
    // Calls on a stalled or slowed path that the test's own thread made itself.
    int callsOnTestThread() const
    {
        const std::lock_guard lock(mutex);
        return onTestThread;
    }

    void pass(std::string_view hostPath) override
    {
        std::unique_lock lock(mutex);
        const bool slow = isBelow(slowed, hostPath);
        if (!slow && !isStalled(hostPath))
            return;
        if (std::this_thread::get_id() == testThread) {
            ++onTestThread;
            return;
        }
        if (slow) {
            const std::chrono::milliseconds wait = delay;
            lock.unlock();
            std::this_thread::sleep_for(wait);
            lock.lock();
        }
        if (!isStalled(hostPath))
            return;
        ++holding;
        if (answerAt > 0 && holding >= answerAt)
            stalled.clear();
        changed.notify_all();
        changed.wait(lock, [&] { return !isStalled(hostPath); });
        --holding;
    }

private:
    static bool isBelow(const std::vector<std::string>& roots, std::string_view path)
    {
        return std::any_of(roots.begin(), roots.end(), [&](const std::string& root) {
            return path.starts_with(root) && (path.size() == root.size() || path[root.size()] == '/');
        });
    }
    bool isStalled(std::string_view path) const { return isBelow(stalled, path); }

    const std::thread::id testThread;
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> stalled;
    std::vector<std::string> slowed;
    std::chrono::milliseconds delay{0};
    int holding = 0;
    int answerAt = 0;
    int onTestThread = 0;
    TdiskGate* previous = nullptr;
};

// A user who gives a wait up once the file system holds a call back and the awaited call
// has not come back within a moment more; a wait for a call that answers is waited out. It
// keeps what each wait said.
class GivingUpOnStall final : public TdiskWaiter {
public:
    static constexpr std::chrono::milliseconds kPatience{250};

    explicit GivingUpOnStall(const StallingDisk& disk) : disk(disk), previous(setDiskWaiter(this)) {}
    ~GivingUpOnStall() override { setDiskWaiter(previous); }
    GivingUpOnStall(const GivingUpOnStall&) = delete;
    GivingUpOnStall& operator=(const GivingUpOnStall&) = delete;

    bool wait(const TcallLatch& latch, const TdiskCallLabel& label) override
    {
        {
            const std::lock_guard lock(mutex);
            said.push_back(label.text);
        }
        for (;;) {
            if (latch.waitFor(std::chrono::milliseconds(10)))
                return true;
            if (disk.held() > 0 && !latch.waitFor(kPatience))
                return false;
        }
    }
    std::vector<std::string> labels() const
    {
        const std::lock_guard lock(mutex);
        return said;
    }

private:
    const StallingDisk& disk;
    mutable std::mutex mutex;
    std::vector<std::string> said;
    TdiskWaiter* previous = nullptr;
};

// A waiter that waits until the call is done, as a patient user does, after letting the
// test act as the program's events would meanwhile.
class PatientWaiter final : public TdiskWaiter {
public:
    explicit PatientWaiter(std::function<void()> meanwhile)
        : meanwhile(std::move(meanwhile)), previous(setDiskWaiter(this))
    {
    }
    ~PatientWaiter() override { setDiskWaiter(previous); }
    PatientWaiter(const PatientWaiter&) = delete;
    PatientWaiter& operator=(const PatientWaiter&) = delete;

    bool wait(const TcallLatch& latch, const TdiskCallLabel&) override
    {
        meanwhile();
        latch.wait();
        return true;
    }

private:
    std::function<void()> meanwhile;
    TdiskWaiter* previous = nullptr;
};

}  // namespace corvane::testing
