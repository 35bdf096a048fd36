// A termination request (SIGTERM, SIGINT, SIGHUP) in the middle of a long operation: the
// operation stops as its Cancel would, a disk that does not answer is no longer waited
// for, and the program's event loop ends, as after Q.

#include "app/application.h"
#include "ui/diskwait.h"
#include "ui/progress.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <csignal>
#include <future>
#include <thread>

namespace corvane {
namespace {

TEST(TerminationWatch, ARequestDuringALongOperationStopsItAndEndsTheEventLoop)
{
    const TterminationWatch watch;
    const TeventLoopDiskWaiter waiter;
    std::promise<void> never;
    const std::shared_future<void> stuck = never.get_future().share();
    bool stopped = false;
    bool diskGivenUp = false;
    QTimer::singleShot(0, [&] {
        // A long copy: once its progress window is up, the request comes.
        Tprogress progress(nullptr, QStringLiteral("Copy Files"));
        bool sent = false;
        while (progress.poll()) {
            if (progress.isShown() && !sent) {
                sent = true;
                std::raise(SIGTERM);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        stopped = true;
        diskGivenUp = !callDisk(waitingFor(QStringLiteral("S:")), [stuck] {
                           stuck.wait();
                           return 1;
                       }).has_value();
    });
    // A guard: should the loop never end, the test fails instead of hanging.
    QTimer::singleShot(std::chrono::seconds(60), [] { QCoreApplication::exit(1); });

    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(watch.requested());
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(diskGivenUp);
    never.set_value();
    giveUpDiskWaits(false);
}

}  // namespace
}  // namespace corvane
