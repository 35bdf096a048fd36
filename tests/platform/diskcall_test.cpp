// Calls on a file system made on helper threads with a bound: results come back, a call
// given up leaves its helper to finish alone, and a stuck helper is never reused.

#include "platform/diskcall.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace corvane {
namespace {

// A waiter that gives up at once, as a user pressing Cancel would.
class GivingUp final : public TdiskWaiter {
public:
    bool wait(const TcallLatch&, const TdiskCallLabel& label) override
    {
        // Keeps the label so that a test can check what the user would have been told; returning
        // false gives the call up.
        asked = label.text;
        return false;
    }
    std::string asked;
};

// Puts a waiter in force for one scope and restores the previous one at its end, also when a
// failed assertion leaves the test early. The waiter has to be declared before this object so that
// it outlives it.
class WaiterInForce {
public:
    explicit WaiterInForce(TdiskWaiter* waiter) : previous(setDiskWaiter(waiter)) {}
    ~WaiterInForce() { setDiskWaiter(previous); }

private:
    TdiskWaiter* previous;
};

TEST(DiskCall, GivesTheWorksResultOrTrueForWorkWithoutOne)
{
    const std::optional<int> answer = callDisk({"answer"}, [] { return 42; });
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, 42);

    bool ran = false;
    // The work runs on a helper thread, so the flag is atomic and shared by ownership, not by a
    // reference to the test's stack.
    auto flag = std::make_shared<std::atomic<bool>>(false);
    ran = callDisk({"void"}, [flag] { flag->store(true); });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(flag->load());
}

TEST(DiskCall, WithoutAWaiterASlowCallIsWaitedFor)
{
    const std::optional<int> answer = callDisk({"slow"}, [] {
        // Three times the quick bound, so the answer cannot arrive within the short first wait.
        std::this_thread::sleep_for(kQuickCallBound * 3);
        return 7;
    });
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, 7);
}

TEST(DiskCall, AGivenUpCallFinishesAloneAndTheNextRunsOnAnotherHelper)
{
    GivingUp waiter;
    const WaiterInForce inForce(&waiter);
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    auto finished = std::make_shared<std::atomic<bool>>(false);

    // The work may still run after callDisk has returned, so it captures copies and no references
    // to local variables.
    const std::optional<int> stuck = callDisk({"Waiting for 'S:'"}, [released, finished] {
        released.wait();
        finished->store(true);
        return 1;
    });
    EXPECT_FALSE(stuck.has_value());
    EXPECT_EQ(waiter.asked, "Waiting for 'S:'");

    // The first helper is still inside its call: this one needs another.
    const std::optional<int> next = callDisk({"next"}, [] { return 2; });
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(*next, 2);
    // Still false after the second call has answered, so that call cannot have waited for the
    // first helper.
    EXPECT_FALSE(finished->load());

    // Without this the helper would stay blocked for good; the loop then shows that the abandoned
    // work runs to its end.
    release->set_value();
    while (!finished->load())
        std::this_thread::yield();
}

TEST(DiskCall, CallsStartedTogetherAreWaitedForUnderOneDeadline)
{
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    const TdiskCall<int> quick([] { return 1; });
    const TdiskCall<int> stalled([released] {
        released.wait();
        return 2;
    });
    // One point in time for both waits: the second gets what the first has left of the 100 ms, not
    // another 100 ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    EXPECT_TRUE(quick.waitUntil(deadline));
    EXPECT_EQ(quick.result(), 1);
    EXPECT_FALSE(stalled.waitUntil(deadline));
    EXPECT_FALSE(stalled.finished());

    release->set_value();
    // A wait that ran out does not cancel the call, so a later wait still gets its result. The 30
    // seconds are an upper limit, not a delay.
    EXPECT_TRUE(stalled.waitUntil(std::chrono::steady_clock::now() + std::chrono::seconds(30)));
    EXPECT_EQ(stalled.result(), 2);
}

TEST(DiskCall, ABoundedCallEndsByItselfOnceItsBoundHasPassed)
{
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    // Without a waiter the wait blocks, up to the bound.
    const std::optional<int> stuck =
        callDiskWithin({"stuck"}, std::chrono::milliseconds(50), [released] {
            released.wait();
            return 1;
        });
    EXPECT_FALSE(stuck.has_value());
    // Slower than the quick bound but far inside its own, so it must be waited for.
    const std::optional<int> slow = callDiskWithin({"slow"}, std::chrono::seconds(30), [] {
        std::this_thread::sleep_for(kQuickCallBound * 3);
        return 2;
    });
    ASSERT_TRUE(slow.has_value()) << "an answer within the bound counts";
    EXPECT_EQ(*slow, 2);
    release->set_value();
}

TEST(DiskCall, ABoundedCallCanBeGivenUpBeforeItsBound)
{
    GivingUp waiter;
    const WaiterInForce inForce(&waiter);
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    // With a bound of an hour, the test can end soon only because the waiter gives up.
    const std::optional<int> stuck =
        callDiskWithin({"Waiting for 'S:'"}, std::chrono::hours(1), [released] {
            released.wait();
            return 1;
        });
    EXPECT_FALSE(stuck.has_value());
    EXPECT_EQ(waiter.asked, "Waiting for 'S:'");
    release->set_value();
}

TEST(DiskCall, AWaitForANameSaysWhatItWaitsFor)
{
    EXPECT_EQ(diskWaitLabel("S:").text, "Waiting for 'S:'");
}

}  // namespace
}  // namespace corvane
