#pragma once

// TcorvaneApplication: the program's application object. Its life is the program's:
//
//   starting  the constructor names the application "Corvane", registers the messages,
//             installs the key layer and creates the settings object Tglobals (pGlobals);
//             an argument that Qt did not take refuses the start before any of that;
//   refused   InitInstance finds a running copy: it asks that copy to come forward and
//             the program ends without a window (the settings are still written back);
//   running   InitMainWindow has made the frame and its client window;
//   ending    the message loop has ended (Q, closing the frame, or a termination
//             request): the frame with all its windows is destroyed, then Tglobals (which
//             saves the histories and the settings), then Qt. No window is left to wait
//             in: the disk calls of the end share one bound, and a settings folder that
//             does not answer by then is not written (it says so on standard error).

#include <QApplication>

#include <chrono>
#include <memory>
#include <string>

class QSocketNotifier;

namespace corvane {

class Tglobals;
class TcorvaneFrameWindow;
class TeventLoopDiskWaiter;
class TsingleInstance;

// Ends the program on a termination request (SIGTERM from a session that ends, SIGINT from
// a terminal's Ctrl+C, SIGHUP from a closed terminal) as Q does. The running operation
// stops as its Cancel would: every wait for a disk gives up, the innermost progress
// window's loop ends at its next item, an open dialog or question is dismissed. Every
// event loop then ends, so the application goes as after Q and writes the settings.
class TterminationWatch {
public:
    TterminationWatch();
    ~TterminationWatch();
    TterminationWatch(const TterminationWatch&) = delete;
    TterminationWatch& operator=(const TterminationWatch&) = delete;

    // Whether a request came: one before the message loop started keeps it from starting.
    bool requested() const { return seen; }

private:
    void end();

    int requests = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    bool seen = false;
};

class TcorvaneApplication : public QApplication {
    Q_OBJECT
public:
    TcorvaneApplication(int& argc, char** argv);
    ~TcorvaneApplication() override;

    // The single-instance rule, then InitMainWindow. False when another copy runs.
    bool InitInstance();
    // Creates the frame and its client window and shows the frame maximised.
    void InitMainWindow();
    // InitInstance, then the message loop; returns the program's exit code.
    int Run();

    TcorvaneFrameWindow* frameWindow() const { return frame.get(); }

    // How long the disk calls of the end (writing the settings) may take together.
    static constexpr std::chrono::seconds kEndWritesBound{5};

private:
    // Where this run takes its settings and help from, for QT_LOGGING_RULES to show.
    void reportStartFacts() const;

    std::string refusedArgument;  // the first argument neither Corvane nor Qt knows
    // Calls on a file system are waited for with the event loop running (ui/diskwait.h).
    std::unique_ptr<TeventLoopDiskWaiter> diskWaiter;
    std::unique_ptr<TterminationWatch> termination;
    std::unique_ptr<Tglobals> globals;
    std::unique_ptr<TsingleInstance> instance;
    std::unique_ptr<TcorvaneFrameWindow> frame;
};

// The program's entry: answers --help and --version, refuses to start without a display,
// keeps the program from starting a session bus, then constructs the application, runs
// it, destroys it and returns the loop's result.
int OwlMain(int argc, char** argv);

}  // namespace corvane
