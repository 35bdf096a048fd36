#pragma once

// A disk that stops answering, for the tests of the file operations: one chosen step of
// the commands is held on its helper thread (the steps' seam, fileops/diskreach.h) while
// the program's own waiter waits for it with the event loop running; once the progress
// window is up, Cancel is pressed, as a person would. The held step goes on when the test
// lets it, and the test waits for it to end before the scratch tree goes.
//
//   TstalledDisk stalled(2);   // the second step does not answer
//   ctrl('D');                 // ...the command gives up there
//   stalled.letItAnswer();     // optional: the step then runs, as the disk comes back

#include "fileops/diskreach.h"
#include "ui/diskwait.h"
#include "ui/progress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

namespace corvane::testing {

class TstalledDisk {
public:
    explicit TstalledDisk(int stalledStep = 1)
        : shared(std::make_shared<Tshared>()),
          previousClock(setProgressClock([this] { return tick(); }))
    {
        shared->stalledStep = stalledStep;
        shared->released = shared->release.get_future().share();
        setDiskStepSeam([shared = shared](const std::function<void()>& step) {
            if (++shared->steps != shared->stalledStep) {
                step();
                return;
            }
            shared->held.store(true);
            shared->released.wait();
            step();
            shared->done.set_value();
        });
    }
    ~TstalledDisk()
    {
        letItAnswer();
        setDiskStepSeam({});
        setProgressClock(previousClock);
    }
    TstalledDisk(const TstalledDisk&) = delete;
    TstalledDisk& operator=(const TstalledDisk&) = delete;

    // Whether the chosen step was reached and held.
    bool wasHeld() const { return shared->held.load(); }
    // The steps begun so far.
    int steps() const { return shared->steps.load(); }

    // Lets the held step run, and waits until it has.
    void letItAnswer()
    {
        if (!shared->held.load() || answered)
            return;
        answered = true;
        shared->release.set_value();
        EXPECT_EQ(shared->done.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    }

private:
    struct Tshared {
        int stalledStep = 1;
        std::atomic<int> steps{0};
        std::atomic<bool> held{false};
        std::promise<void> release;
        std::shared_future<void> released;
        std::promise<void> done;
    };

    // Every reading of the progress clock is a second later; once the held step waits and
    // a progress window is up, its Cancel is pressed.
    std::int64_t tick()
    {
        now += 1000;
        Tprogress* progress = Tprogress::current();
        if (shared->held.load() && progress != nullptr && progress->isShown())
            progress->requestStop();
        return now;
    }

    std::shared_ptr<Tshared> shared;
    TprogressClock previousClock;
    TeventLoopDiskWaiter waiter;
    std::int64_t now = 0;
    bool answered = false;
};

}  // namespace corvane::testing
