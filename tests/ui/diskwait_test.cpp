// Waiting for a file system on the user-interface thread: the event loop runs, the
// progress window comes up with what is awaited, Cancel or the program's end gives up, and
// a pause of the running operation holds the wait without giving the call up.

#include "support/keysender.h"
#include "ui/diskwait.h"
#include "ui/progress.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <chrono>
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

    static QStringList buttonTexts(const Tprogress& progress)
    {
        QStringList texts;
        for (const QPushButton* button : progress.window()->findChildren<QPushButton*>())
            texts << button->text();
        return texts;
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
    bool pausable = true;
    QTimer tick;
    // Runs inside the wait: the event loop keeps going; once the window is up, Cancel.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        timerRan = true;
        clock += 100;
        Tprogress* progress = Tprogress::current();
        if (progress != nullptr && progress->isShown()) {
            shown = windowTexts(*progress);
            // Pausing a wait would hold nothing: the window offers only Cancel.
            test::sendKey(*progress->window(), Qt::Key_P, Qt::ShiftModifier, QStringLiteral("P"));
            pausable = progress->isPaused() || !buttonTexts(*progress).filter("Pause").isEmpty();
            progress->requestStop();
        }
    });
    tick.start(5);
    EXPECT_FALSE(stalledCall().has_value());
    EXPECT_TRUE(timerRan);
    EXPECT_TRUE(shown.contains(QStringLiteral("Waiting for 'S:'"))) << shown.join('|').toStdString();
    EXPECT_FALSE(pausable);
    EXPECT_EQ(Tprogress::current(), nullptr);
}

TEST_F(DiskWaitTest, ACallThatAnswersWhileWaitedForGivesItsResult)
{
    QTimer::singleShot(50, [this] { letItAnswer(); });
    const std::optional<int> answer = stalledCall();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, 1);
}

TEST_F(DiskWaitTest, TheRunningOperationsCancelGivesUpACallThatDoesNotComeBack)
{
    Tprogress copying(nullptr, QStringLiteral("Copy Files"));
    QTimer::singleShot(30, [&] { copying.requestStop(); });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(stalledCall().has_value());
    // Given up only once the call had its grace to come back.
    EXPECT_GE(std::chrono::steady_clock::now() - start, TeventLoopDiskWaiter::kStopGrace);
    EXPECT_EQ(Tprogress::current(), &copying);
}

TEST_F(DiskWaitTest, ACallThatComesBackAfterTheRunningOperationsCancelKeepsItsResult)
{
    // The operation stops at its next step, as a stop between two healthy steps does,
    // instead of treating the step in progress as a disk that does not answer.
    Tprogress listing(nullptr, QStringLiteral("Logging"));
    QTimer::singleShot(30, [&] { listing.requestStop(); });
    QTimer::singleShot(150, [this] { letItAnswer(); });
    const std::optional<int> answer = stalledCall();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, 1);
    EXPECT_TRUE(listing.stopRequested());
}

TEST_F(DiskWaitTest, APauseOfTheRunningOperationHoldsTheWaitAndKeepsTheCall)
{
    // The steady clock: once the window is up, only its refreshes let the test's timer in.
    setProgressClock({});
    Tprogress copying(nullptr, QStringLiteral("Copy Files"));
    bool answeredWhilePaused = false;
    bool resumed = false;
    QTimer tick;
    // Inside the wait: once the operation's window is up, P; the call answers while the
    // window is paused; a little later P again.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!copying.isShown())
            return;
        QWidget& window = *copying.window();
        if (!copying.isPaused() && !answeredWhilePaused) {
            test::sendKey(window, Qt::Key_P, Qt::ShiftModifier, QStringLiteral("P"));
            return;
        }
        if (!answeredWhilePaused) {
            letItAnswer();
            answeredWhilePaused = true;
            return;
        }
        tick.stop();
        resumed = true;
        test::sendKey(window, Qt::Key_P, Qt::ShiftModifier, QStringLiteral("P"));
    });
    tick.start(5);
    QTimer::singleShot(5000, &tick, [&] { copying.requestStop(); });  // rather than hang
    const std::optional<int> answer = stalledCall();
    EXPECT_TRUE(answeredWhilePaused);
    EXPECT_TRUE(resumed);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, 1);
    EXPECT_FALSE(copying.stopRequested());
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
