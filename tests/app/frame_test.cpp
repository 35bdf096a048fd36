/*
 * Checks the main frame and the hand-over between two running copies of the program. The frame
 * tests cover the client filling the frame, the return from a minimised state and what activation
 * does while a launched program is waited for. The single-instance tests give each case its own
 * runtime folder, where a first copy listens on a socket and a later one asks it to come forward.
 * Both groups depend on the Qt event loop, so results are read only after events have been
 * processed.
 */
#include "app/frame.h"

#include "app/singleinstance.h"
#include "support/scratchdir.h"
#include "ui/launchwait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTest>

#include <atomic>
#include <thread>

namespace corvane {
namespace {

TEST(FrameWindow, IsTheCorvaneWindowWithItsIconAndClient)
{
    TcorvaneFrameWindow frame;
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Corvane"));
    EXPECT_EQ(frame.objectName(), QStringLiteral("TcorvaneFrameWindow"));
    EXPECT_FALSE(frame.windowIcon().isNull());
    EXPECT_EQ(corvaneIcon().pixmap(32, 32).size(), QSize(32, 32));

    auto* client = new QWidget;
    // The frame becomes the parent and deletes the client with itself; the client is stretched
    // over the whole frame.
    frame.setClientWindow(client);
    frame.resize(300, 200);
    frame.show();
    QApplication::processEvents();
    EXPECT_EQ(frame.clientWindow(), client);
    EXPECT_EQ(client->parentWidget(), &frame);
    EXPECT_EQ(client->geometry(), frame.rect());
}

// The same call has to give two results: maximised if the frame was so before minimising, normal
// otherwise.
TEST(FrameWindow, ComingForwardRestoresItAsItWasBeforeMinimising)
{
    TcorvaneFrameWindow frame;
    frame.showMaximized();
    QApplication::processEvents();
    frame.showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(frame.isMinimized());
    frame.comeForward();
    QApplication::processEvents();
    EXPECT_FALSE(frame.isMinimized());
    EXPECT_TRUE(frame.isMaximized());

    frame.showNormal();
    QApplication::processEvents();
    frame.showMinimized();
    QApplication::processEvents();
    frame.comeForward();
    QApplication::processEvents();
    EXPECT_FALSE(frame.isMinimized());
    EXPECT_FALSE(frame.isMaximized());
}

// Reports through references because setLaunchWait takes the object over and may destroy it. The
// referenced locals must outlive the wait.
class TfakeWait : public TlaunchWait {
public:
    TfakeWait(bool waiting, int& activations, bool& destroyed)
        : waiting(waiting), activations(activations), destroyed(destroyed)
    {
    }
    ~TfakeWait() override { destroyed = true; }
    bool isWaiting() const override { return waiting; }
    void activateLaunched() override { ++activations; }

private:
    bool waiting;
    int& activations;
    bool& destroyed;
};

TEST(FrameWindow, ActivationHandsTheForegroundToTheProgramWaitedFor)
{
    TcorvaneFrameWindow frame;
    int activations = 0;
    bool destroyed = false;
    setLaunchWait(std::make_unique<TfakeWait>(true, activations, destroyed));

    // Losing the foreground asks for nothing; only the second call posts a request, hence one
    // activation in the end.
    frame.EvActivateApp(false);
    frame.EvActivateApp(true);
    EXPECT_EQ(activations, 0);  // posted: it arrives from the event loop
    QCoreApplication::sendPostedEvents(&frame);
    EXPECT_EQ(activations, 1);
    EXPECT_FALSE(destroyed);
    // The wait is held globally and would otherwise outlive the locals it refers to.
    clearLaunchWait();
    EXPECT_TRUE(destroyed);
}

// A wait that is over is removed at the next activation, without bringing any program forward.
TEST(FrameWindow, AFinishedWaitIsDroppedOnActivation)
{
    TcorvaneFrameWindow frame;
    int activations = 0;
    bool destroyed = false;
    setLaunchWait(std::make_unique<TfakeWait>(false, activations, destroyed));
    frame.EvActivateApp(true);
    QCoreApplication::sendPostedEvents(&frame);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(launchWait(), nullptr);
    EXPECT_EQ(activations, 0);
}

// Each test gets a runtime folder of its own, so no real Corvane of the user is found.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = qgetenv("XDG_RUNTIME_DIR");
        std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(dir.path().string()));
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", previous); }

    // Asks from another thread, as a second process would, while this one answers.
    bool askFromAnotherCopy(const std::function<bool()>& answered)
    {
        // Atomic because the loop below reads it while the other thread runs. The plain found is
        // read only after the join.
        std::atomic<bool> done{false};
        bool found = false;
        std::thread second([&] {
            TsingleInstance copy;
            found = copy.askRunningCopy();
            done = true;
        });
        // Both conditions are needed: the asking copy may finish before this thread has handled
        // its request. qWait keeps the event loop turning, without which the listening copy could
        // not answer.
        while (!done || !answered())
            QTest::qWait(10);
        second.join();
        return found;
    }

    testing::ScratchDir dir;
    QByteArray previous;
};

TEST_F(SingleInstanceTest, TheSocketIsNamedAfterTheFrameInTheUsersRuntimeFolder)
{
    // The name is a full path made of the frame's object name and its title.
    EXPECT_EQ(TsingleInstance::serverName(),
              QString::fromStdString(dir.file("TcorvaneFrameWindow-Corvane")));
}

TEST_F(SingleInstanceTest, ALaterCopyFindsTheFirstAndAsksItToComeForward)
{
    TsingleInstance first;
    EXPECT_FALSE(first.askRunningCopy());  // nobody runs yet
    int requests = 0;
    ASSERT_TRUE(first.listen([&] { ++requests; }));
    EXPECT_TRUE(askFromAnotherCopy([&] { return requests == 1; }));
    EXPECT_EQ(requests, 1);
}

TEST_F(SingleInstanceTest, ASocketThatCannotBeMadeIsReportedWithItsPath)
{
    // A socket path longer than the system allows, whoever runs the test.
    const std::string deep = dir.file(std::string(120, 'r'));
    std::filesystem::create_directory(deep);
    std::filesystem::permissions(deep, std::filesystem::perms::owner_all);
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(deep));
    TsingleInstance first;
    EXPECT_FALSE(first.listen([] {}));
    EXPECT_TRUE(first.failure().startsWith(QStringLiteral("cannot listen on '") +
                                           TsingleInstance::serverName() + "': "))
        << first.failure().toStdString();
}

TEST_F(SingleInstanceTest, ASocketLeftByACrashedCopyDoesNotStopTheNextStart)
{
    // A plain file at the socket's path stands in for the remains of a crash: nobody answers
    // there, and listen must still succeed.
    QFile leftOver(TsingleInstance::serverName());
    ASSERT_TRUE(leftOver.open(QIODevice::WriteOnly));
    leftOver.close();
    TsingleInstance next;
    EXPECT_FALSE(next.askRunningCopy());
    int requests = 0;
    ASSERT_TRUE(next.listen([&] { ++requests; }));
    EXPECT_TRUE(askFromAnotherCopy([&] { return requests == 1; }));
}

}  // namespace
}  // namespace corvane
