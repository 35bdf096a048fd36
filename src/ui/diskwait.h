#pragma once

// The user-interface thread's way of waiting for a call on a file system (platform/
// diskcall.h): the event loop keeps running (repaints, timers; the user's input waits),
// and once the wait has run for half a second the progress window shows what is awaited
// with Cancel. Cancel or Esc gives the call up: the command goes on as if the file system
// had failed. While a long operation's progress window is already up, that window serves.
// Its Cancel asks the operation to stop at its next step, so the call in progress is
// given a little longer (kStopGrace) to come back on its own, and the operation stops as
// any stopped operation does; only a call that does not come back by then is given up.
//
// Installed once by the application; tests install it around what they drive.

#include "platform/diskcall.h"

#include <QString>

namespace corvane {

class Tprogress;

class TeventLoopDiskWaiter final : public TdiskWaiter {
public:
    // How long a call may still take after the running operation was asked to stop.
    static constexpr std::chrono::milliseconds kStopGrace{2000};

    TeventLoopDiskWaiter();
    ~TeventLoopDiskWaiter() override;
    TeventLoopDiskWaiter(const TeventLoopDiskWaiter&) = delete;
    TeventLoopDiskWaiter& operator=(const TeventLoopDiskWaiter&) = delete;

    bool wait(const TcallLatch& latch, const TdiskCallLabel& label) override;

private:
    // After the running operation was asked to stop: the call's last kStopGrace.
    bool waitAfterStop(const TcallLatch& latch, Tprogress& progress);

    TdiskWaiter* previous = nullptr;
};

// The program's end: no window is left to show a wait in and no one to cancel it, so
// every call made while this lives waits without events, and together they wait at most
// `bound` from its construction; later ones give up at once (unless they answer within the
// quick bound of diskcall.h). It is put in force for its life, whether or not every wait
// has been given up (giveUpDiskWaits).
class TdeadlineDiskWaiter final : public TdiskWaiter {
public:
    explicit TdeadlineDiskWaiter(std::chrono::milliseconds bound);
    ~TdeadlineDiskWaiter() override;
    TdeadlineDiskWaiter(const TdeadlineDiskWaiter&) = delete;
    TdeadlineDiskWaiter& operator=(const TdeadlineDiskWaiter&) = delete;

    bool wait(const TcallLatch& latch, const TdiskCallLabel& label) override;

private:
    std::chrono::steady_clock::time_point deadline;
    TdiskWaiter* previous = nullptr;
};

// "Waiting for 'S:'": the text of a wait for a drive (or any name the program shows).
TdiskCallLabel waitingFor(const QString& name);

// From now on every wait gives up at once, the ones in progress too: the program is ending
// (a termination request) and must not wait for a file system that does not answer.
// False restores waiting (tests).
void giveUpDiskWaits(bool giveUp = true);
bool diskWaitsGivenUp();

}  // namespace corvane
