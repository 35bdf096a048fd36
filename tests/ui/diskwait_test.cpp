// Waiting for a file system on the user-interface thread: the event loop runs, the
// progress window comes up with what is awaited, and Cancel or the program's end gives up.

#include "ui/diskwait.h"
#include "ui/progress.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <future>
#include <thread>

namespace corvane {
namespace {

class DiskWaitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each look at the clock takes a moment: once the progress window is up, the wait
        // lets events through only as often as the window refreshes.
        previousClock = setProgressClock([this] { return ++clock; });
        releaseFuture = release.get_future().share();
    }
    void TearDown() override
    {
        if (!released)
            release.set_value();
        giveUpDiskWaits(false);
        setProgressClock(previousClock);
    }

    // A call that does not answer until the test lets it.
    std::optional<int> stalledCall()
    {
        std::shared_future<void> wait = releaseFuture;
        return callDisk(waitingFor(QStringLiteral("S:")), [wait] {
            wait.wait();
            return 1;
        });
    }

    void letItAnswer()
    {
        released = true;
        release.set_value();
    }

    static QStringList windowTexts(const Tprogress& progress)
    {
        QStringList texts;
        for (const QLabel* label : progress.window()->findChildren<QLabel*>())
            texts << label->text();
        return texts;
    }

    std::int64_t clock = 1'000'000;
    TprogressClock previousClock;
    std::promise<void> release;
    std::shared_future<void> releaseFuture;
    bool released = false;
    TeventLoopDiskWaiter waiter;
};

TEST_F(DiskWaitTest, ALongWaitShowsWhatIsAwaitedAndCancelGivesUp)
{
    bool timerRan = false;
    QStringList shown;
    QTimer tick;
    // Runs inside the wait: the event loop keeps going; once the window is up, Cancel.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        timerRan = true;
        clock += 100;
        Tprogress* progress = Tprogress::current();
        if (progress != nullptr && progress->isShown()) {
            shown = windowTexts(*progress);
            progress->requestStop();
        }
    });
    tick.start(5);
    EXPECT_FALSE(stalledCall().has_value());
    EXPECT_TRUE(timerRan);
    EXPECT_TRUE(shown.contains(QStringLiteral("Waiting for 'S:'"))) << shown.join('|').toStdString();
    EXPECT_EQ(Tprogress::current(), nullptr);
}

TEST_F(DiskWaitTest, ACallThatAnswersWhileWaitedForGivesItsResult)
{
    QTimer::singleShot(50, [this] { letItAnswer(); });
    const std::optional<int> answer = stalledCall();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, 1);
}

TEST_F(DiskWaitTest, TheRunningOperationsWindowServesAndItsCancelGivesUp)
{
    Tprogress copying(nullptr, QStringLiteral("Copy Files"));
    QTimer::singleShot(30, [&] { copying.requestStop(); });
    EXPECT_FALSE(stalledCall().has_value());
    EXPECT_EQ(Tprogress::current(), &copying);
}

TEST_F(DiskWaitTest, TheProgramsEndGivesUpEveryWait)
{
    QTimer::singleShot(30, [] { giveUpDiskWaits(); });
    EXPECT_FALSE(stalledCall().has_value());
    // Later waits give up at once; a call that answers at once still counts.
    EXPECT_FALSE(stalledCall().has_value());
    const std::optional<int> quick = callDisk(waitingFor(QStringLiteral("C:")), [] { return 3; });
    ASSERT_TRUE(quick.has_value());
}

TEST_F(DiskWaitTest, AtTheEndCallsWaitWithoutEventsUntilOneSharedBound)
{
    giveUpDiskWaits();  // as a termination request leaves it: the end still waits its bound
    {
        const TdeadlineDiskWaiter end(std::chrono::seconds(60));
        const std::optional<int> slow = callDisk(waitingFor(QStringLiteral("H:")), [] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return 2;
        });
        EXPECT_EQ(slow, std::optional<int>(2));
    }
    const TdeadlineDiskWaiter end(std::chrono::milliseconds(50));
    bool timerRan = false;
    QTimer::singleShot(0, [&timerRan] { timerRan = true; });
    EXPECT_FALSE(stalledCall().has_value());
    EXPECT_FALSE(stalledCall().has_value()) << "past the bound";
    EXPECT_FALSE(timerRan) << "the end's wait ran the event loop";
}

}  // namespace
}  // namespace corvane
