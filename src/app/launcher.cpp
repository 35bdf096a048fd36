#include "app/launcher.h"

#include "app/frame.h"
#include "app/programwindows.h"
#include "compare/comparedialog.h"
#include "fileops/dirname.h"
#include "model/dirent.h"
#include "model/fileent.h"
#include "platform/association.h"
#include "platform/childprocess.h"
#include "platform/commandtemplate.h"
#include "platform/profile.h"
#include "ui/commands.h"
#include "ui/dialogs.h"
#include "ui/diskwait.h"
#include "ui/globals.h"
#include "ui/launchwait.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

// What became of each start and wait: QT_LOGGING_RULES="corvane.launch.info=true".
Q_LOGGING_CATEGORY(lcLaunch, "corvane.launch", QtWarningMsg)

namespace corvane {

namespace {

using namespace std::chrono_literals;

QString text(const std::string& bytes)
{
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

void stop(QWidget* owner, const QString& message, const QString& caption = QStringLiteral("Error"))
{
    messageBox(owner, message, caption, eMI_STOP);
}

// The children not yet reaped. Each one's process descriptor wakes the event loop when it
// ends, and the child is reaped there.
class TchildReaper {
public:
    void adopt(pid_t pid)
    {
        const int descriptor = openProcessDescriptor(pid);
        if (descriptor < 0) {
            // A kernel without process descriptors: a thread sits in waitpid for it.
            std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
            return;
        }
        auto notifier = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                         [this, pid] { reap(pid); });
        children[pid] = std::move(notifier);
        reap(pid);  // it may be gone already
    }

private:
    void reap(pid_t pid)
    {
        const auto child = children.find(pid);
        if (child == children.end() || !reapIfEnded(pid))
            return;
        const int descriptor = static_cast<int>(child->second->socket());
        // Deleted later: this may run inside the notifier's own signal.
        child->second->setEnabled(false);
        child->second.release()->deleteLater();
        children.erase(child);
        close(descriptor);
    }

    std::map<pid_t, std::unique_ptr<QSocketNotifier>> children;
};

TchildReaper& reaper()
{
    static TchildReaper instance;
    return instance;
}

// The thread that waits for a launched program to end. It sleeps in poll() on the
// program's process descriptor (and on a descriptor that stops it early), touches no
// window, and on the program's end asks the interface thread to bring the launcher
// window forward.
class TwaitThread {
public:
    TwaitThread(int processDescriptor, QWidget* launcher)
        : process(processDescriptor), stopper(eventfd(0, EFD_CLOEXEC)), launcherWindow(launcher)
    {
        try {
            thread = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            close(process);
            if (stopper >= 0)
                close(stopper);
            throw;
        }
    }
    ~TwaitThread()
    {
        const std::uint64_t one = 1;
        if (stopper >= 0 && write(stopper, &one, sizeof one) < 0) {
            // Nothing else wakes it: the thread ends with the program.
        }
        thread.join();
        close(process);
        if (stopper >= 0)
            close(stopper);
    }
    TwaitThread(const TwaitThread&) = delete;
    TwaitThread& operator=(const TwaitThread&) = delete;

    bool running() const { return !ended.load(); }

private:
    void run()
    {
        pollfd descriptors[2] = {{process, POLLIN, 0}, {stopper, POLLIN, 0}};
        int ready;
        do {
            ready = poll(descriptors, stopper >= 0 ? 2 : 1, -1);
        } while (ready < 0 && errno == EINTR);
        const bool programEnded = ready > 0 && descriptors[0].revents != 0;
        ended.store(true);
        if (!programEnded)
            return;
        QMetaObject::invokeMethod(&context, [window = launcherWindow] {
            qCInfo(lcLaunch, "the waited-for program ended");
            if (window == nullptr)
                return;
            if (auto* frame = qobject_cast<TcorvaneFrameWindow*>(window.data())) {
                frame->comeForward();
            } else {
                window->raise();
                window->activateWindow();
            }
            // Qt's own request may be refused as focus stealing (it comes from a program
            // in the background); the window manager's request, as a pager makes it, is not.
            programWindows().activate(static_cast<std::uint32_t>(window->winId()));
        }, Qt::QueuedConnection);
    }

    int process;
    int stopper;
    QPointer<QWidget> launcherWindow;
    QObject context;  // lives on the interface thread: what the thread posts runs there
    std::atomic<bool> ended{false};
    std::thread thread;
};

// Waits that a newer wait replaced: each still brings the launcher forward when its own
// program ends. Dropped once ended, and all stopped at exit.
std::vector<std::unique_ptr<TwaitThread>>& replacedWaits()
{
    static std::vector<std::unique_ptr<TwaitThread>> waits;
    return waits;
}

void retire(std::unique_ptr<TwaitThread> thread)
{
    auto& waits = replacedWaits();
    waits.erase(std::remove_if(waits.begin(), waits.end(),
                               [](const auto& wait) { return !wait->running(); }),
                waits.end());
    if (thread != nullptr && thread->running())
        waits.push_back(std::move(thread));
}

// The wait the frame asks on activation.
class TprogramWait final : public TlaunchWait {
public:
    TprogramWait(int processDescriptor, std::uint32_t window, QWidget* launcher)
        : launchedWindow(window), thread(std::make_unique<TwaitThread>(processDescriptor, launcher))
    {
    }
    ~TprogramWait() override { retire(std::move(thread)); }

    bool isWaiting() const override { return thread->running(); }
    void activateLaunched() override
    {
        qCInfo(lcLaunch, "handing the foreground to window 0x%x", launchedWindow);
        programWindows().activate(launchedWindow);
    }

private:
    std::uint32_t launchedWindow;
    std::unique_ptr<TwaitThread> thread;
};

std::chrono::milliseconds searchBound = 5s;

// The bounded search for the first window of a started program, on the interface thread:
// it looks a few times a second, among the windows of the process and of the processes
// it started (launchers often start the real program and end).
class TwindowSearch : public QObject {
public:
    TwindowSearch(pid_t pid, QWidget* launcher) : launcherWindow(launcher), processes{pid}
    {
        descriptor = openProcessDescriptor(pid);
        clock.start();
        // One look at a time: a message box shown from a look must not start another.
        timer.setSingleShot(true);
        timer.setInterval(50);
        connect(&timer, &QTimer::timeout, this, &TwindowSearch::look);
        timer.start();
    }
    ~TwindowSearch() override
    {
        if (descriptor >= 0)
            close(descriptor);
    }

private:
    void look()
    {
        for (pid_t descendant : descendantsOf(processes.front())) {
            if (std::find(processes.begin(), processes.end(), descendant) == processes.end())
                processes.push_back(descendant);
        }
        const TprogramWindow found = programWindows().windowOf(processes);
        if (found.window != 0) {
            const int waited = found.owner == processes.front() ? dup(descriptor)
                                                                : openProcessDescriptor(found.owner);
            qCInfo(lcLaunch, "process %d: window 0x%x of process %d, waiting", processes.front(),
                   found.window, found.owner);
            finish();
            try {
                if (waited >= 0)
                    setLaunchWait(std::make_unique<TprogramWait>(waited, found.window, launcherWindow));
            } catch (const std::system_error&) {
                stop(launcherWindow, QStringLiteral("Unable to create wait thread."));
            }
            return;
        }
        // A program that ended, with every process it started, left nothing to wait for.
        if (descriptor >= 0 && processEnded(descriptor) && !anyStartedProcessRuns()) {
            qCInfo(lcLaunch, "process %d ended without a window", processes.front());
            finish();
            return;
        }
        if (std::chrono::milliseconds(clock.elapsed()) >= searchBound) {
            finish();  // deleted only once the message box's own loop is over
            stop(launcherWindow, QStringLiteral("Could NOT locate window for process."));
            return;
        }
        timer.start();
    }

    bool anyStartedProcessRuns() const
    {
        return std::any_of(processes.begin() + 1, processes.end(),
                           [](pid_t pid) { return kill(pid, 0) == 0; });
    }

    void finish();

    QPointer<QWidget> launcherWindow;
    std::vector<pid_t> processes;  // the started program first
    int descriptor = -1;
    QElapsedTimer clock;
    QTimer timer;
};

std::unique_ptr<TwindowSearch>& currentSearch()
{
    static std::unique_ptr<TwindowSearch> search;
    return search;
}

void TwindowSearch::finish()
{
    timer.stop();
    if (currentSearch().get() == this)
        currentSearch().release()->deleteLater();
}

// The directory's host path, where a started program runs.
std::string directoryOf(const TfileEntry& file)
{
    return file.pDir != nullptr ? file.pDir->hostPath() : std::string();
}

// What a wait on the file's drive says: "Waiting for 'C:'".
TdiskCallLabel driveWaitOf(const TfileEntry& file)
{
    return waitingFor(QString::fromStdString(file.fullPath().substr(0, 2)).toUpper());
}

pid_t pidOf(const TspawnResult& started) { return started.pid; }
pid_t pidOf(const TassociationLaunch& launch) { return launch.pid; }

// A child whose start was given up: no one else knows of it, so a thread of its own reaps it.
void reapAlone(pid_t pid)
{
    if (pid > 0)
        std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}

// Starts a program on a helper thread, with a bound: entering the file's directory, like
// reading the file and the desktop's databases, waits on its file system. Nothing when the
// wait was given up; a start that happens all the same has its child reaped when it ends.
template <typename Start>
std::optional<std::invoke_result_t<Start&>> startWithBound(const TdiskCallLabel& label, Start start)
{
    struct Tshared {
        std::mutex mutex;
        bool givenUp = false;
        pid_t pid = -1;
    };
    auto shared = std::make_shared<Tshared>();
    auto started = callDisk(label, [start = std::move(start), shared]() mutable {
        auto result = start();
        const std::lock_guard lock(shared->mutex);
        shared->pid = pidOf(result);
        if (shared->givenUp)
            reapAlone(shared->pid);
        return result;
    });
    if (!started) {
        const std::lock_guard lock(shared->mutex);
        shared->givenUp = true;
        reapAlone(shared->pid);  // started as the wait was given up
    }
    return started;
}

}  // namespace

void reapWhenEnded(pid_t pid) { reaper().adopt(pid); }

bool windowSearchRuns() { return currentSearch() != nullptr; }

std::chrono::milliseconds windowSearchBound() { return searchBound; }
void setWindowSearchBound(std::chrono::milliseconds bound) { searchBound = bound; }

void startWait(pid_t pid, QWidget* window)
{
    QWidget* launcher = window != nullptr ? window->window() : nullptr;
    if (!programWindows().canFindWindows()) {
        stop(launcher, QStringLiteral("Could NOT locate window for process."));
        return;
    }
    currentSearch() = std::make_unique<TwindowSearch>(pid, launcher);
}

void endLaunchWaits()
{
    currentSearch().reset();
    clearLaunchWait();
    replacedWaits().clear();
}

void openByAssociation(TcommandSite& site)
{
    const TfileEntry* file = site.currentFile();
    if (file == nullptr)
        return;
    QWidget* owner = site.dialogOwner();
    const std::string hostPath = file->hostPath();
    const std::string directory = directoryOf(*file);
    const bool wait = getProfileInt("Open", "Wait", 1) != 0;
    // Running 16-bit programs apart has no meaning here; the key is read all the same.
    getProfileInt("Open", "SeparateVDM", 1);

    // A wait given up (the drive does not answer, or the program ends) ends the command.
    const TdiskCallLabel label = driveWaitOf(*file);
    const std::optional<bool> program = callDisk(label, [hostPath] { return isProgramFile(hostPath); });
    if (!program)
        return;
    pid_t pid = -1;
    if (*program) {
        const std::optional<TspawnResult> started =
            startWithBound(label, [hostPath, directory] { return spawnProgram({hostPath}, directory); });
        if (!started)
            return;
        if (!started->started()) {
            stop(owner, QStringLiteral("Unable to fire off open command.\nExe: %1\nDoc: ")
                            .arg(text(file->fullPath())));
            return;
        }
        pid = started->pid;
    } else {
        const std::optional<TassociationLaunch> opened = startWithBound(
            label, [hostPath, directory] { return openWithAssociation(hostPath, directory); });
        if (!opened)
            return;
        const TassociationLaunch& launch = *opened;
        if (launch.outcome == TassociationLaunch::eNoAssociation) {
            stop(owner, QStringLiteral("Unable to Open file.  No association was found."),
                 QStringLiteral("Open Error"));
            return;
        }
        if (launch.outcome == TassociationLaunch::eNotStarted) {
            stop(owner, QStringLiteral("Unable to fire off open command.\nExe: %1\nDoc: %2")
                            .arg(text(launch.program), text(file->fullPath())));
            return;
        }
        pid = launch.pid;
    }
    // The wait takes hold of the process before it can be reaped.
    if (wait) {
        if (pid > 0)
            startWait(pid, owner);
        else  // started by the desktop on our behalf: there is no process to follow
            stop(owner != nullptr ? owner->window() : nullptr,
                 QStringLiteral("Could NOT locate window for process."));
    }
    if (pid > 0)
        reapWhenEnded(pid);
}

void compareWithFile(TcommandSite& site, const TaskAgainstFile& ask)
{
    const TfileEntry* file = site.currentFile();
    if (file == nullptr)
        return;
    QWidget* owner = site.dialogOwner();
    std::string& commandTemplate = pGlobals->compareCommand;
    if (commandTemplate.empty())
        commandTemplate = getProfileString("Compare", "FileCmd", "");
    if (commandTemplate.empty()) {
        messageBox(owner,
                   QStringLiteral("There is not a compare command specified.\n"
                                  "Specify the file compare command in setup (Alt-F10)."),
                   QStringLiteral("Warning"), eMI_EXCLAMATION);
        return;
    }
    const std::string sourceDir = file->pDir != nullptr ? file->pDir->path : std::string();
    const std::optional<TagainstFile> against = ask(owner, sourceDir, std::string(file->name()));
    if (!against)
        return;
    std::string againstHost = against->hostPath.empty() ? hostPathOf(against->path) : against->hostPath;
    if (againstHost.empty())
        againstHost = against->path;

    const std::optional<std::vector<std::string>> command =
        commandVector(commandTemplate, {file->hostPath(), againstHost});
    if (!command) {
        stop(owner, QStringLiteral("Unable to build command.\n"
                                   "Check specification of file compare command in setup "
                                   "(Alt-F10)."));
        return;
    }
    const std::optional<TspawnResult> started =
        startWithBound(driveWaitOf(*file), [arguments = *command, directory = directoryOf(*file)] {
            return spawnProgram(arguments, directory);
        });
    if (!started)
        return;
    if (!started->started()) {
        stop(owner, QStringLiteral("Unable to fire off compare command.\nCommand: %1")
                        .arg(text(shellText(*command))));
        return;
    }
    if (against->wait)
        startWait(started->pid, owner);
    reapWhenEnded(started->pid);
}

void compareCurrentFile(TcommandSite& site)
{
    compareWithFile(site, [](QWidget* owner, const std::string& sourceDir,
                             const std::string& sourceName) -> std::optional<TagainstFile> {
        std::string against;
        bool wait = true;
        TcompareDlg dialog(owner, sourceDir, sourceName, against, wait);
        if (execDialog(dialog) != QDialog::Accepted)
            return std::nullopt;
        return TagainstFile{against, dialog.againstHostPath(), wait};
    });
}

}  // namespace corvane
