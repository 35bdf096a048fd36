#include "ui/diskwait.h"

#include "ui/progress.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <optional>

namespace corvane {

namespace {

// How often the waiting thread looks at the call between rounds of events.
constexpr std::chrono::milliseconds kWaitSlice{10};

std::atomic<bool> givingUp{false};

}  // namespace

TeventLoopDiskWaiter::TeventLoopDiskWaiter() : previous(setDiskWaiter(this)) {}

TeventLoopDiskWaiter::~TeventLoopDiskWaiter() { setDiskWaiter(previous); }

bool TeventLoopDiskWaiter::wait(const TcallLatch& latch, const TdiskCallLabel& label)
{
    if (givingUp.load())
        return latch.isOpen();
    std::optional<Tprogress> own;
    Tprogress* progress = Tprogress::current();
    if (progress == nullptr) {
        // Pausing would hold nothing: the call runs on whatever the window does.
        own.emplace(QApplication::activeWindow(), QStringLiteral("Waiting"), TprogressPause::notOffered);
        own->setText(0, QString::fromStdString(label.text));
        progress = &*own;
    }
    while (!latch.waitFor(kWaitSlice)) {
        if (givingUp.load())
            return false;
        // Before the progress window is up the user's input waits for the command to end;
        // once it is up it takes Esc and Cancel itself.
        if (!progress->isShown())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!progress->poll())
            return own ? latch.isOpen() : waitAfterStop(latch, *progress);
    }
    return true;
}

bool TeventLoopDiskWaiter::waitAfterStop(const TcallLatch& latch, Tprogress& progress)
{
    const auto deadline = std::chrono::steady_clock::now() + kStopGrace;
    while (!latch.waitFor(kWaitSlice)) {
        if (givingUp.load() || std::chrono::steady_clock::now() >= deadline)
            return false;
        if (!progress.isShown())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        progress.poll();  // keeps the stopping window painted
    }
    return true;
}

TdeadlineDiskWaiter::TdeadlineDiskWaiter(std::chrono::milliseconds bound)
    : deadline(std::chrono::steady_clock::now() + bound), previous(setDiskWaiter(this))
{
}

TdeadlineDiskWaiter::~TdeadlineDiskWaiter() { setDiskWaiter(previous); }

bool TdeadlineDiskWaiter::wait(const TcallLatch& latch, const TdiskCallLabel&)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return latch.waitFor(std::max(left, std::chrono::milliseconds(0)));
}

TdiskCallLabel waitingFor(const QString& name) { return diskWaitLabel(name.toStdString()); }

void giveUpDiskWaits(bool giveUp) { givingUp.store(giveUp); }

bool diskWaitsGivenUp() { return givingUp.load(); }

}  // namespace corvane
