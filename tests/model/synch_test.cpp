/*
 * Runs threads into a lock that knows read, write and read-promote, and watches through futures
 * whether each step gets past it. A step expected to block is let go before its test ends, because
 * the future of std::async waits for its task when destroyed and would hang the test. Other tests
 * stay on one thread to check the reader count, the signal for no readers and the record of who
 * holds the lock. The death tests check that misuse ends the program with a message naming the
 * module SYNCH.
 */
#include "model/synch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace corvane {
namespace {

using namespace std::chrono_literals;

// How long a step may take before it counts as blocked. Long enough that a step that
// can go on finishes on a loaded machine; blocked steps are released afterwards.
constexpr auto kBlocked = 200ms;
constexpr auto kFinishes = 10s;

// A true answer takes the whole 200 ms; false comes as soon as the step is done.
bool isBlocked(const std::future<void>& step) { return step.wait_for(kBlocked) == std::future_status::timeout; }
bool finishes(const std::future<void>& step) { return step.wait_for(kFinishes) == std::future_status::ready; }

// A thread that takes a read lock and holds it until told to let go.
class Reader {
public:
    explicit Reader(Tsynch& lock)
        : thread_([&lock, this] {
              lock.lock(eSLT_READ);
              holding_.set_value();
              release_.get_future().wait();
              lock.unlock(eSLT_READ);
          })
    {
        // The constructor returns once the read lock is held, so a test can start its writer next
        // without guessing how long the thread needs.
        holding_.get_future().wait();
    }
    // Letting go must come before the join, or the join would wait for a thread that is itself
    // waiting for release_.
    ~Reader()
    {
        letGo();
        thread_.join();
    }
    void letGo()
    {
        // A promise may be set once, and a second set_value throws. The exchange lets a test call
        // letGo() early and the destructor call it again.
        if (!released_.exchange(true))
            release_.set_value();
    }

private:
    std::promise<void> holding_;
    std::promise<void> release_;
    std::atomic<bool> released_{false};
    // Declared last, so the promises and the flag are constructed before the thread starts to use
    // them.
    std::thread thread_;
};

TEST(Tsynch, ReadLocksCountAndTheLastUnlockSignalsNoReaders)
{
    Tsynch lock;
    ASSERT_TRUE(lock.isValid());
    // A new lock starts out signalled; the first reader clears the signal and the last one to
    // leave sets it again.
    EXPECT_TRUE(lock.noReadersSignalled());
    EXPECT_TRUE(lock.lock(eSLT_READ));
    EXPECT_TRUE(lock.lock(eSLT_READ));
    EXPECT_EQ(lock.readerCount(), 2);
    EXPECT_FALSE(lock.noReadersSignalled());
    EXPECT_TRUE(lock.unlock(eSLT_READ));
    EXPECT_FALSE(lock.noReadersSignalled());
    EXPECT_TRUE(lock.unlock(eSLT_READ));
    EXPECT_EQ(lock.readerCount(), 0);
    EXPECT_TRUE(lock.noReadersSignalled());
}

TEST(Tsynch, WriterWaitsForAReaderAndNewReadersWaitBehindTheWriter)
{
    Tsynch lock;
    Reader first(lock);

    auto writer = std::async(std::launch::async, [&] {
        lock.lock(eSLT_WRITE);
        std::this_thread::sleep_for(50ms);
        lock.unlock(eSLT_WRITE);
    });
    // Establishes that the writer is already waiting before the second reader starts; otherwise
    // that reader could get in ahead of it.
    EXPECT_TRUE(isBlocked(writer));

    std::atomic<bool> secondRead{false};
    auto second = std::async(std::launch::async, [&] {
        lock.lock(eSLT_READ);
        secondRead = true;
        lock.unlock(eSLT_READ);
    });
    // Only a read lock is held at this point, and that alone would admit another reader; it is the
    // waiting writer that keeps this one out.
    EXPECT_TRUE(isBlocked(second)) << "a new reader passed a waiting writer";

    // This frees the whole queue: the writer gets in once the first reader has left, and the
    // second reader follows.
    first.letGo();
    EXPECT_TRUE(finishes(writer));
    EXPECT_TRUE(finishes(second));
    EXPECT_TRUE(secondRead);
    EXPECT_EQ(lock.readerCount(), 0);
}

TEST(Tsynch, ReaderWaitsWhileAWriterHoldsTheLock)
{
    Tsynch lock;
    ASSERT_TRUE(lock.lock(eSLT_WRITE));
    auto reader = std::async(std::launch::async, [&] {
        lock.lock(eSLT_READ);
        lock.unlock(eSLT_READ);
    });
    EXPECT_TRUE(isBlocked(reader));
    lock.unlock(eSLT_WRITE);
    EXPECT_TRUE(finishes(reader));
}

TEST(Tsynch, ReadPromoteLetsReadersInButShutsOutASecondPromoter)
{
    Tsynch lock;
    ASSERT_TRUE(lock.lock(eSLT_READPROMOTE));

    auto reader = std::async(std::launch::async, [&] {
        lock.lock(eSLT_READ);
        lock.unlock(eSLT_READ);
    });
    // The reader gets in and out while this thread still holds the read-promote lock.
    EXPECT_TRUE(finishes(reader));

    auto promoter = std::async(std::launch::async, [&] {
        lock.lock(eSLT_READPROMOTE);
        lock.unlock(eSLT_READPROMOTE);
    });
    EXPECT_TRUE(isBlocked(promoter));
    lock.unlock(eSLT_READPROMOTE);
    EXPECT_TRUE(finishes(promoter));
}

TEST(Tsynch, PromotionWaitsForTheReadersToLeave)
{
    Tsynch lock;
    Reader reader(lock);
    // After promote() the lock is held for writing, so it is given back with eSLT_WRITE and not
    // with the type it was taken with.
    auto writer = std::async(std::launch::async, [&] {
        lock.lock(eSLT_READPROMOTE);
        lock.promote();
        lock.unlock(eSLT_WRITE);
    });
    EXPECT_TRUE(isBlocked(writer));
    reader.letGo();
    EXPECT_TRUE(finishes(writer));
}

TEST(Tsynch, WriterMayReadItsOwnListOnTheSameThread)
{
    Tsynch lock;
    // Runs as a separate step so that a thread waiting for itself shows up as a step that does not
    // finish.
    auto sameThread = std::async(std::launch::async, [&] {
        lock.lock(eSLT_WRITE);
        lock.lock(eSLT_READ);
        lock.unlock(eSLT_READ);
        lock.unlock(eSLT_WRITE);
    });
    EXPECT_TRUE(finishes(sameThread));
    EXPECT_EQ(lock.readerCount(), 0);
    EXPECT_TRUE(lock.noReadersSignalled());
}

TEST(Tsynch, WithoutItsEventTheLockIsInertAndNeverBlocks)
{
    // The factory hands back no event. From then on each call, unlocking included, returns false
    // at once.
    Tsynch lock([]() -> TmanualResetEvent* { return nullptr; });
    EXPECT_FALSE(lock.isValid());
    auto everything = std::async(std::launch::async, [&] {
        EXPECT_FALSE(lock.lock(eSLT_WRITE));
        EXPECT_FALSE(lock.lock(eSLT_READ));
        EXPECT_FALSE(lock.promote());
        EXPECT_FALSE(lock.lock(eSLT_READPROMOTE));
        EXPECT_FALSE(lock.unlock(eSLT_READ));
        EXPECT_FALSE(lock.unlock(eSLT_READPROMOTE));
        EXPECT_FALSE(lock.unlock(eSLT_WRITE));
    });
    EXPECT_TRUE(finishes(everything));
    // A second thread asks for the write lock too, which shows that the failed calls left nothing
    // held.
    auto otherThread = std::async(std::launch::async, [&] { EXPECT_FALSE(lock.lock(eSLT_WRITE)); });
    EXPECT_TRUE(finishes(otherThread));
}

TEST(TsynchDeathTest, LockingWithAnUnknownTypeStops)
{
    // In this style the child process runs the test binary afresh instead of going on from a bare
    // fork, which matters where other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Tsynch lock;
    // The expected text is a regular expression, so the bars of the || are escaped; unescaped they
    // would mean alternatives.
    EXPECT_DEATH(lock.lock(static_cast<TsynchLockType>(3)),
                 "slt == eSLT_READPROMOTE \\|\\| slt == eSLT_WRITE, module SYNCH");
}

TEST(TsynchDeathTest, UnlockingWithAnUnknownTypeStops)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Tsynch lock;
    EXPECT_DEATH(lock.unlock(static_cast<TsynchLockType>(-1)), "slt == eSLT_READ, module SYNCH");
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

TEST(TsynchHolder, ALockKnowsWhetherTheCallingThreadHoldsIt)
{
    Tsynch lock;
    EXPECT_FALSE(lock.heldByThisThread());
    ASSERT_TRUE(lock.lock(eSLT_READ));
    ASSERT_TRUE(lock.lock(eSLT_READ));
    EXPECT_TRUE(lock.heldByThisThread());
    // Joined on the spot, so the other thread asks while this one still holds both reads.
    std::thread([&] { EXPECT_FALSE(lock.heldByThisThread()); }).join();
    lock.unlock(eSLT_READ);
    // One of the two reads is still open, so the thread counts as a holder until the second
    // unlock.
    EXPECT_TRUE(lock.heldByThisThread());
    lock.unlock(eSLT_READ);
    EXPECT_FALSE(lock.heldByThisThread());
    ASSERT_TRUE(lock.lock(eSLT_WRITE));
    EXPECT_TRUE(lock.heldByThisThread());
    lock.unlock(eSLT_WRITE);
    EXPECT_FALSE(lock.heldByThisThread());
}

TEST(TsynchDeathTest, WritingOverOnesOwnReadLockStopsTheProgramInsteadOfWaitingForItself)
{
    Tsynch lock;
    Tsynch other;
    ASSERT_TRUE(lock.lock(eSLT_READ));
    ASSERT_TRUE(other.lock(eSLT_READ));  // a read of another list does not count
    // The statement runs and dies in a child process. The parent still holds just its two reads
    // afterwards, so the next check starts from the same state and the unlocks below match.
    EXPECT_DEATH(lock.lock(eSLT_WRITE), "module SYNCH");
    EXPECT_DEATH(
        {
            lock.lock(eSLT_READPROMOTE);
            lock.promote();
        },
        "module SYNCH");
    other.unlock(eSLT_READ);
    lock.unlock(eSLT_READ);
    // Once the read is given back, writing goes through.
    ASSERT_TRUE(lock.lock(eSLT_WRITE));
    lock.unlock(eSLT_WRITE);
}

}  // namespace
}  // namespace corvane
