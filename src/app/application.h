#pragma once

// TcorvaneApplication: the program's application object. Its life is the program's:
//
//   starting  the constructor names the application "Corvane", registers the messages,
//             installs the key layer and creates the settings object Tglobals (pGlobals);
//             an argument that Qt did not take refuses the start before any of that;
//   refused   InitInstance finds a running copy: it asks that copy to come forward and
//             the program ends without a window (the settings are still written back);
//   running   InitMainWindow has made the frame and its client window;
//   ending    the message loop has ended: the frame with all its windows is destroyed,
//             then Tglobals (which saves the histories and the settings), then Qt.

#include <QApplication>

#include <memory>
#include <string>

namespace corvane {

class Tglobals;
class TcorvaneFrameWindow;
class TeventLoopDiskWaiter;
class TsingleInstance;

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

private:
    // Ends the message loop when the process is asked to terminate (SIGTERM, SIGINT,
    // SIGHUP), so that the settings are written back as on a quit.
    void quitOnTerminationRequests();
    // Where this run takes its settings and help from, for QT_LOGGING_RULES to show.
    void reportStartFacts() const;

    std::string refusedArgument;  // the first argument neither Corvane nor Qt knows
    // Calls on a file system are waited for with the event loop running (ui/diskwait.h).
    std::unique_ptr<TeventLoopDiskWaiter> diskWaiter;
    std::unique_ptr<Tglobals> globals;
    std::unique_ptr<TsingleInstance> instance;
    std::unique_ptr<TcorvaneFrameWindow> frame;
};

// The program's entry: answers --help and --version, refuses to start without a display,
// then constructs the application, runs it, destroys it and returns the loop's result.
int OwlMain(int argc, char** argv);

}  // namespace corvane
