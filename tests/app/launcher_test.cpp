// "O" and F6 as the application's command table runs them: the programs they start, from
// which directory and with which arguments, the waits that follow, and every message of
// their failures. The desktop's associations come from a scratch database of the test's
// own: a desktop entry and a mimeapps.list that give text/plain to a recording script.

#include "app/commandtable.h"
#include "app/launcher.h"
#include "app/programwindows.h"
#include "browse/commands_support.h"
#include "compare/comparedialog.h"
#include "platform/association.h"
#include "platform/childprocess.h"
#include "platform/drives.h"
#include "platform/profile.h"
#include "support/scratchdir.h"
#include "support/scriptedseam.h"
#include "ui/launchwait.h"
#include "ui/simplecombo.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

namespace corvane::testing {
namespace {

using namespace std::chrono_literals;

// Windows of started programs, as the test decides: none, or `window` once a process
// other than the started one (a process it started) is asked about, or the started one
// itself when `ownWindow` is set.
class TfakeWindows : public TprogramWindows {
public:
    bool canFindWindows() const override { return true; }
    // The list must not be empty: its front is the started program and its back is taken as a
    // process below it. With window 77 and only the started process listed the answer is empty, so
    // a search has to go on; once a child is listed too, the answer is 77 with the child as owner.
    TprogramWindow windowOf(const std::vector<pid_t>& processes) override
    {
        ++asked;
        started = processes.front();
        if (window == 0)
            return {};
        if (ownWindow)
            return {window, processes.front()};
        if (processes.size() < 2)
            return {};
        return {window, processes.back()};
    }
    void activate(std::uint32_t shown) override { activated.push_back(shown); }

    std::uint32_t window = 0;
    bool ownWindow = false;
    // Counts the questions even when the answer is empty, so a test can tell a search that found
    // nothing from one that never ran.
    int asked = 0;
    pid_t started = -1;
    std::vector<std::uint32_t> activated;
};

// What a recording script was started with: its process, its directory, its arguments.
struct Trecord {
    pid_t pid = -1;
    std::string directory;
    std::vector<std::string> arguments;
};

// Two lifetimes meet here. The scripts and desktop entries are static and made once for each
// suite, also for those of derived fixtures, while the record file, the drive map and the scripted
// windows belong to a single test. A test presses a key, reads through record() what the started
// script noted, and then checks that the process was reaped.
class LauncherTest : public CommandsTest {
protected:
    static void SetUpTestSuite()
    {
        // The scratch directory comes first because script() writes into it, and the entries below
        // need the script paths that script() returns.
        desktop = new ScratchDir;
        // Records its process, directory and arguments in $CORVANE_TEST_RECORD.
        recorder = script("record.sh", "{ echo $$; pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; "
                                       "done; } >\"$CORVANE_TEST_RECORD.part\"\n"
                                       "mv \"$CORVANE_TEST_RECORD.part\" \"$CORVANE_TEST_RECORD\"\n");
        // Records, then starts a program of its own that runs until killed.
        lingerer = script("linger.sh", ". \"" + recorder + "\"\nsleep 600 &\nwait\n");
        // Records its process, directory and what it knows of the session bus and of the
        // environment it was given.
        environmentRecorder = script(
            "record-environment.sh",
            "{ echo $$; pwd; echo \"bus=${DBUS_SESSION_BUS_ADDRESS-none}\"; "
            "echo \"mark=${CORVANE_TEST_MARK-none}\"; } >\"$CORVANE_TEST_RECORD.part\"\n"
            "mv \"$CORVANE_TEST_RECORD.part\" \"$CORVANE_TEST_RECORD\"\n");
        // `%f` stands for one file path, which the script then receives as its only argument. The
        // entries are found by file name in the `applications` folder of the data directory.
        desktop->write("data/applications/corvane-test-environment.desktop",
                       "[Desktop Entry]\nType=Application\nName=Environment\nExec=" +
                           environmentRecorder + " %f\n");
        desktop->write("data/applications/corvane-test-recorder.desktop",
                       "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + recorder +
                           " %f\n");
        // An entry that cannot start: the folder it asks to run in is missing.
        desktop->write("data/applications/corvane-test-broken.desktop",
                       "[Desktop Entry]\nType=Application\nName=Broken\nExec=" + recorder +
                           " %f\nPath=/corvane/no/such/folder\n");
        // Three types lead to three outcomes: plain text to a program that records, PNG to one
        // that fails to start, and CSV to one that records its environment.
        desktop->write("config/mimeapps.list",
                       "[Default Applications]\ntext/plain=corvane-test-recorder.desktop\n"
                       "image/png=corvane-test-broken.desktop\n"
                       "text/csv=corvane-test-environment.desktop\n");
        // The system's MIME database, and none of its programs.
        std::filesystem::create_directories(desktop->file("system"));
        // The link lets file types be recognised while the system's own desktop entries stay out
        // of sight.
        std::filesystem::create_symlink("/usr/share/mime", desktop->file("system/mime"));
        // All four variables point into the scratch directory, so the associations of whoever runs
        // the tests cannot change which program starts.
        setenv("XDG_DATA_HOME", desktop->file("data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", desktop->file("config").c_str(), 1);
        setenv("XDG_DATA_DIRS", desktop->file("system").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", desktop->file("system").c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        delete desktop;
        desktop = nullptr;
    }

    void SetUp() override
    {
        // The base class goes first, as the lines below use its globals, settings and tree.
        CommandsTest::SetUp();
        fillCommandTable(globals->commands);
        // The path lies in this test's own settings folder, so no record of an earlier test can be
        // read by mistake. Started scripts inherit the variable.
        setenv("CORVANE_TEST_RECORD", settings.file("record").c_str(), 1);
        // The mount table is empty and the other two sources name paths that are not created here,
        // so the ini file alone supplies drive C. It maps to the scratch tree, which makes
        // `c:\b.png` the file `b.png` at the tree's root.
        TdriveSources sources;
        sources.mountInfo = settings.write("mountinfo", "");
        sources.sysBlock = settings.file("sys");
        sources.byLabel = settings.file("labels");
        sources.iniFile = settings.write("drives.ini", "[Drives]\nC=" + tree.path().string() + "\n");
        installDriveMap(TdriveMap::build(sources));
    }
    void TearDown() override
    {
        // Programs still running are killed before the waits are ended, and the window finder is
        // unset before this object goes, since it may point at the member `windows`. Setting the
        // bound again keeps the 300 ms or 10 minutes of one test out of the next.
        for (pid_t pid : lingering)
            endProgram(pid);
        endLaunchWaits();
        setProgramWindows(nullptr);
        setWindowSearchBound(5s);
        installDriveMap(TdriveMap());
        CommandsTest::TearDown();
    }

    // Kills a started program and what it started.
    static void endProgram(pid_t pid)
    {
        // The processes below are looked up while the parent still lives: once it is dead, its
        // children are handed to another parent and could not be found from this pid.
        for (pid_t below : descendantsOf(pid))
            kill(below, SIGKILL);
        kill(pid, SIGKILL);
    }

    // Writes the body behind a shell line and makes the file executable, without which it could
    // not be started directly. The name may contain a folder, as in `bin/dbus-launch`.
    static std::string script(const std::string& name, const std::string& body)
    {
        const std::string path = desktop->write(name, "#!/bin/sh\n" + body);
        chmod(path.c_str(), 0755);
        return path;
    }

    // A disk window in file mode on the root's files, the first one current.
    TdiskWindow& fileMode()
    {
        TdiskWindow& window = open(&logDisk(0x3));
        showWithFocus(window);
        enter();
        EXPECT_TRUE(window.inFileMode());
        return window;
    }

    // Runs the event loop until the condition holds, for at most half a minute.
    template <typename Condition>
    static bool eventually(Condition condition)
    {
        // 3000 rounds of 10 ms make the half minute. The condition is asked once more after the
        // loop, so it must give the same answer when repeated.
        for (int i = 0; i < 3000 && !condition(); ++i)
            QTest::qWait(10);
        return condition();
    }

    // Waiting for the file to exist is enough: the scripts write to a `.part` file and rename it
    // when done, so a half-written record is never seen. The first line is the process, the second
    // the directory, and the rest are arguments, or the `bus=` and `mark=` lines of the
    // environment script. Without a record in time the result is empty.
    std::optional<Trecord> record()
    {
        if (!eventually([this] { return settings.exists("record"); }))
            return std::nullopt;
        std::istringstream lines(settings.read("record"));
        Trecord result;
        std::string line;
        std::getline(lines, line);
        result.pid = std::stoi(line);
        std::getline(lines, result.directory);
        while (std::getline(lines, line))
            result.arguments.push_back(line);
        return result;
    }

    // Whether the child is gone, reaped by the program (the event loop runs meanwhile).
    static bool reaped(pid_t pid)
    {
        // With WNOHANG the call returns 0 while the child runs, which keeps the loop going. ECHILD
        // says that this process has no such child any more.
        return eventually([pid] { return waitpid(pid, nullptr, WNOHANG) == -1 && errno == ECHILD; });
    }

    const std::string root() const { return tree.path().string(); }

    // A failed ASSERT returns from this helper alone, so the test goes on with the failure noted.
    static void setIni(const char* section, const char* key, const std::string& value)
    {
        ASSERT_TRUE(writeProfileString(section, key, value));
    }

    static ScratchDir* desktop;
    static std::string recorder;
    static std::string lingerer;
    static std::string environmentRecorder;
    TscriptedSeam seam;
    TfakeWindows windows;
    // Tests add a process that would run on by itself as soon as they know it, so TearDown kills
    // it even if a later assertion ends the test early.
    std::vector<pid_t> lingering;
};

ScratchDir* LauncherTest::desktop = nullptr;
std::string LauncherTest::recorder;
std::string LauncherTest::lingerer;
std::string LauncherTest::environmentRecorder;

// Sets an environment variable (or, with no value, removes it) while it lives.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name(name)
    {
        // The old value is copied, since the memory getenv points to may change with the next
        // setenv. An empty optional means the variable was not set, which differs from an empty
        // value and is undone by removing it.
        if (const char* old = std::getenv(name))
            previous = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable()
    {
        if (previous)
            setenv(name, previous->c_str(), 1);
        else
            unsetenv(name);
    }
    // A copy would restore the variable a second time, at the wrong moment.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; string literals do.
    const char* name;
    std::optional<std::string> previous;
};

TEST_F(LauncherTest, OpenStartsTheAssociatedProgramWithTheFileInItsDirectory)
{
    // The space in the name shows that the path arrives as one argument and is not split on the
    // way.
    tree.write("read me.txt", "some words\n");
    setIni("Open", "Wait", "0");
    fileMode();
    type('O');
    const std::optional<Trecord> started = record();
    ASSERT_TRUE(started);
    EXPECT_EQ(started->directory, root());
    EXPECT_EQ(started->arguments, std::vector<std::string>{root() + "/read me.txt"});
    EXPECT_TRUE(seam.messages().empty());
    EXPECT_TRUE(reaped(started->pid));
}

TEST_F(LauncherTest, OpenRunsAProgramItselfWithoutArguments)
{
    // The script replaces itself through `exec`, so the recorder runs under the process that was
    // started, and the pid it notes is the direct child that reaped() can ask about. It passes no
    // arguments, so any in the record would have to come from elsewhere.
    const std::string program = tree.write("sub/Tool.BAT", "#!/bin/sh\nexec \"" + recorder + "\"\n");
    chmod(program.c_str(), 0755);
    setIni("Open", "Wait", "0");
    TdiskWindow& window = open(&logDisk(0x7));
    showWithFocus(window);
    selectLine(window, "sub");
    enter();
    type('O');
    const std::optional<Trecord> started = record();
    ASSERT_TRUE(started);
    EXPECT_EQ(started->directory, root() + "/sub");
    EXPECT_TRUE(started->arguments.empty());
    EXPECT_TRUE(seam.messages().empty());
    EXPECT_TRUE(reaped(started->pid));
}

TEST_F(LauncherTest, OpeningStartsNoSessionBusAndTheProgramGetsTheUsersEnvironment)
{
    // A session on a display without a bus: the desktop's launch call would start one
    // with dbus-launch, found on the path.
    const std::string busStarts = settings.file("dbus-launch.ran");
    script("bin/dbus-launch", "echo \"$@\" >>\"" + busStarts + "\"\nexit 1\n");
    const ScopedVariable path("PATH", (desktop->file("bin") + ":" + std::getenv("PATH")).c_str());
    const ScopedVariable display("DISPLAY", ":corvane-test");
    const ScopedVariable bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
    const ScopedVariable mark("CORVANE_TEST_MARK", "the user's");
    keepFromStartingSessionBus();

    tree.write("a table.csv", "1,2\n");
    const std::string program =
        tree.write("b tool", "#!/bin/sh\nexec \"" + environmentRecorder + "\"\n");
    chmod(program.c_str(), 0755);
    setIni("Open", "Wait", "0");
    fileMode();
    // The first round opens the CSV file through its association, the second runs the tool one
    // line further down. The script prints `none` only for a variable that is not set at all, so
    // `bus=none` also rules out an empty address being passed on.
    for (const char* what : {"the associated program", "a program run itself"}) {
        type('O');
        const std::optional<Trecord> started = record();
        ASSERT_TRUE(started) << what;
        EXPECT_EQ(started->arguments, (std::vector<std::string>{"bus=none", "mark=the user's"}))
            << what;
        EXPECT_TRUE(reaped(started->pid));
        // Without this the second round would find the first record and pass without waiting for
        // the tool.
        std::filesystem::remove(settings.file("record"));
        press(Qt::Key_Down);
    }
    EXPECT_TRUE(seam.messages().empty());
    EXPECT_FALSE(std::filesystem::exists(busStarts)) << "a session bus was started";
}

TEST_F(LauncherTest, OpenFailuresAreReported)
{
    // Nothing is associated with bytes of no known type; the program of PNG pictures
    // cannot start.
    tree.write("a.data", std::string("\x01\x02\x03\xff\xfe", 5));
    tree.write("b.png", std::string("\x89PNG\r\n\x1a\n", 8));
    // The file may be executed, but its interpreter does not exist, so the start itself fails.
    const std::string unrunnable = tree.write("c.sh", "#!/corvane/no/such/interpreter\n");
    chmod(unrunnable.c_str(), 0755);
    fileMode();
    type('O');
    press(Qt::Key_Down);
    type('O');
    press(Qt::Key_Down);
    type('O');
    ASSERT_EQ(seam.messages().size(), 3u);
    EXPECT_EQ(seam.messages()[0].text, "Unable to Open file.  No association was found.");
    EXPECT_EQ(seam.messages()[0].caption, "Open Error");
    // When an association is used, Exe is the program's host path and Doc the file in drive form.
    // When the file is run itself, as in the third message, it becomes Exe and Doc stays empty.
    EXPECT_EQ(seam.messages()[1].text,
              QString::fromStdString("Unable to fire off open command.\nExe: " + recorder +
                                     "\nDoc: c:\\b.png"));
    EXPECT_EQ(seam.messages()[2].text, "Unable to fire off open command.\nExe: c:\\c.sh\nDoc: ");
    for (const TmessageRequest& message : seam.messages())
        EXPECT_EQ(message.icon, eMI_STOP);
    EXPECT_EQ(seam.messages()[1].caption, "Error");
    EXPECT_FALSE(settings.exists("record"));
}

TEST_F(LauncherTest, WithWaitOffTheStartedProgramIsNotTracked)
{
    tree.write("notes.txt", "text\n");
    setIni("Open", "Wait", "0");
    setProgramWindows(&windows);
    // A window is on offer, so if anything did look for one it would be found; the count of 0
    // below shows that no search was made.
    windows.window = 7;
    fileMode();
    type('O');
    const std::optional<Trecord> started = record();
    ASSERT_TRUE(started);
    EXPECT_TRUE(reaped(started->pid));
    QApplication::processEvents();
    EXPECT_EQ(windows.asked, 0);
    EXPECT_EQ(launchWait(), nullptr);
    EXPECT_TRUE(seam.messages().empty());
}

TEST_F(LauncherTest, WhereNoWindowCanBeFoundTheWaitSaysSoAtOnce)
{
    // The offscreen platform shows no other program's windows.
    tree.write("notes.txt", "text\n");
    fileMode();
    type('O');
    // The check follows the key directly, without eventually(), because the report must come while
    // the key is handled. The program is started all the same, as the record shows.
    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(seam.messages()[0].text, "Could NOT locate window for process.");
    EXPECT_EQ(seam.messages()[0].caption, "Error");
    EXPECT_EQ(seam.messages()[0].icon, eMI_STOP);
    EXPECT_EQ(seam.messages()[0].owner, &host);
    const std::optional<Trecord> started = record();
    ASSERT_TRUE(started);
    EXPECT_TRUE(reaped(started->pid));
}

TEST_F(LauncherTest, AProgramThatShowsNoWindowIsReportedOnceTheBoundIsOver)
{
    const std::string program = tree.write("run.sh", "#!/bin/sh\nexec \"" + lingerer + "\"\n");
    chmod(program.c_str(), 0755);
    // `windows.window` stays 0, so each question is answered with no window and only the time
    // bound can end the search while the program runs.
    setProgramWindows(&windows);
    setWindowSearchBound(300ms);
    fileMode();
    type('O');
    const std::optional<Trecord> started = record();
    ASSERT_TRUE(started);
    lingering.push_back(started->pid);
    ASSERT_TRUE(eventually([this] { return !seam.messages().empty(); }));
    EXPECT_EQ(seam.messages()[0].text, "Could NOT locate window for process.");
    EXPECT_GT(windows.asked, 0);
    EXPECT_EQ(launchWait(), nullptr);
    // The program runs on, and is reaped once it ends.
    EXPECT_EQ(kill(started->pid, 0), 0);
    // The program's `sleep` is killed along with it, so nothing is left running for the rest of
    // its 600 seconds.
    endProgram(started->pid);
    EXPECT_TRUE(reaped(started->pid));
}

TEST_F(LauncherTest, AProgramThatEndsWithoutAWindowEndsTheSearchQuietly)
{
    tree.write("notes.txt", "text\n");
    setProgramWindows(&windows);
    // Ten minutes is far beyond the half minute that eventually() allows, so a search that stops
    // in time can only have stopped because the program ended.
    setWindowSearchBound(10min);
    fileMode();
    type('O');
    EXPECT_TRUE(windowSearchRuns());
    const std::optional<Trecord> started = record();
    ASSERT_TRUE(started);
    EXPECT_TRUE(reaped(started->pid));
    EXPECT_TRUE(eventually([] { return !windowSearchRuns(); }));
    EXPECT_GT(windows.asked, 0);
    EXPECT_EQ(launchWait(), nullptr);
    EXPECT_TRUE(seam.messages().empty());
}

TEST_F(LauncherTest, AWaitFollowsTheWindowOfAProcessTheProgramStarted)
{
    const std::string program = tree.write("run.sh", "#!/bin/sh\nexec \"" + lingerer + "\"\n");
    chmod(program.c_str(), 0755);
    setProgramWindows(&windows);
    // With `ownWindow` off, the window appears only once the script's `sleep` is listed beside it,
    // and belongs to that process. The wait therefore has to follow the child and not the process
    // that was started.
    windows.window = 77;
    fileMode();
    type('O');
    const std::optional<Trecord> started = record();
    ASSERT_TRUE(started);
    lingering.push_back(started->pid);
    ASSERT_TRUE(eventually([] { return launchWait() != nullptr; }));
    TlaunchWait* wait = launchWait();
    EXPECT_TRUE(wait->isWaiting());
    EXPECT_TRUE(seam.messages().empty());
    wait->activateLaunched();
    EXPECT_EQ(windows.activated, std::vector<std::uint32_t>{77});

    // Another window has the foreground when the program's own process (the one with the
    // window) ends: the host, which started it, comes back.
    QWidget elsewhere;
    // The host must lose the foreground first, or its return could not be told from never having
    // left.
    ASSERT_TRUE(test::showWithFocus(elsewhere, nullptr));
    const std::vector<pid_t> below = descendantsOf(started->pid);
    ASSERT_FALSE(below.empty());
    // Only the processes below are killed. The script was waiting for its `sleep`, so it then ends
    // by itself, which the last check relies on.
    for (pid_t pid : below)
        kill(pid, SIGKILL);
    ASSERT_TRUE(eventually([wait] { return !wait->isWaiting(); }));
    EXPECT_TRUE(eventually([this] { return QApplication::activeWindow() == &host; }));
    EXPECT_TRUE(reaped(started->pid));
}

// F6, with the compare dialog's answer scripted.
class CompareFileTest : public LauncherTest {
protected:
    // Runs a compare from a new disk window with `answer` in place of the dialog; an empty answer
    // means it was cancelled. What the dialog would be told is noted in `asked` as directory and
    // name with a bar between.
    void compare(std::optional<TagainstFile> answer)
    {
        TdiskWindow& window = fileMode();
        compareWithFile(window, [this, answer](QWidget* owner, const std::string& sourceDir,
                                               const std::string& sourceName) {
            asked.push_back(sourceDir + "|" + sourceName);
            EXPECT_EQ(owner != nullptr ? owner->window() : nullptr, &host);
            return answer;
        });
    }

    std::vector<std::string> asked;
};

TEST_F(CompareFileTest, TheTemplateIsSplitIntoWordsAndEachExpanded)
{
    tree.write("my file.txt", "one\n");
    tree.write("sub dir/Other.TXT", "two\n");
    // Words are split before the placeholders are filled in, so `--left=%0` stays one argument
    // although the path has a space. Quotes of either kind group a word and vanish, and `100%%`
    // becomes `100%`. The other file is given in lower case and must still resolve to `Other.TXT`
    // as it is on disk.
    setIni("Compare", "FileCmd", "'" + recorder + "' --left=%0 \"%1\" 100%%");
    compare(TagainstFile{"c:\\sub dir\\other.txt", "", false});
    EXPECT_EQ(asked, std::vector<std::string>{"c:\\|my file.txt"});
    const std::optional<Trecord> started = record();
    ASSERT_TRUE(started);
    EXPECT_EQ(started->directory, root());
    EXPECT_EQ(started->arguments,
              (std::vector<std::string>{"--left=" + root() + "/my file.txt",
                                        root() + "/sub dir/Other.TXT", "100%"}));
    EXPECT_TRUE(seam.messages().empty());
    EXPECT_TRUE(reaped(started->pid));
}

TEST_F(CompareFileTest, TheTemplateIsReadOnceAndKeptForTheRun)
{
    tree.write("a.txt", "one\n");
    setIni("Compare", "FileCmd", "'" + recorder + "' first");
    compare(std::nullopt);  // cancelled: nothing runs
    EXPECT_EQ(asked.size(), 1u);
    // The template changes after a cancelled compare has already read it, so the argument `first`
    // below proves that the earlier text was kept.
    setIni("Compare", "FileCmd", "'" + recorder + "' second");
    // The window opened by the first compare is used again, since compare() would open another.
    compareWithFile(static_cast<TdiskWindow&>(*host.findChild<TdiskWindow*>()),
                    [](QWidget*, const std::string&, const std::string&) {
                        return std::optional<TagainstFile>(TagainstFile{"c:\\a.txt", "", false});
                    });
    const std::optional<Trecord> started = record();
    ASSERT_TRUE(started);
    EXPECT_EQ(started->arguments, std::vector<std::string>{"first"});
    EXPECT_TRUE(reaped(started->pid));
}

TEST_F(CompareFileTest, F6AsksTheCompareFilesDialogForTheOtherFile)
{
    tree.write("my file.txt", "one\n");
    tree.write("sub dir/My File.TXT", "two\n");
    setIni("Compare", "FileCmd", "'" + recorder + "' %0 %1");
    fileMode();
    // The answer is arranged before F6 is pressed, because the dialog is run while the key is
    // handled. Only a folder is entered, so the name must come from the source file, and it
    // matches `My File.TXT` regardless of case.
    seam.onDialog([](QDialog& dialog) {
        auto& compare = dynamic_cast<TcompareDlg&>(dialog);
        EXPECT_TRUE(compare.isFilesForm());
        EXPECT_EQ(compare.againstFileName(), "my file.txt");
        compare.againstBox()->setText(QStringLiteral("c:\\sub dir"));
        compare.waitBox()->setChecked(false);
        return TscriptedSeam::pressOk(dialog);
    });
    press(Qt::Key_F6);
    const std::optional<Trecord> started = record();
    ASSERT_TRUE(started);
    EXPECT_EQ(started->directory, root());
    EXPECT_EQ(started->arguments,
              (std::vector<std::string>{root() + "/my file.txt", root() + "/sub dir/My File.TXT"}));
    EXPECT_TRUE(seam.messages().empty());
    EXPECT_TRUE(reaped(started->pid));
}

struct CompareFailure {
    // Becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    const char* fileCmd;  // "" for none; RECORDER stands for the recording script
    const char* text;     // ROOT stands for the scratch tree's host path
    const char* caption;
    TmessageIcon icon;
};

class CompareFailures : public CompareFileTest,
                        public ::testing::WithParamInterface<CompareFailure> {};

TEST_P(CompareFailures, AreReportedAndStartNothing)
{
    const CompareFailure& c = GetParam();
    tree.write("x.txt", "one\n");
    // The placeholders are replaced here because the table is built before the suite's setup has
    // made the script and before the scratch tree exists.
    QString fileCmd = QString::fromUtf8(c.fileCmd);
    fileCmd.replace(QStringLiteral("RECORDER"), QString::fromStdString(recorder));
    setIni("Compare", "FileCmd", fileCmd.toStdString());
    compare(TagainstFile{"c:\\x.txt", "", false});
    ASSERT_EQ(seam.messages().size(), 1u);
    QString expected = QString::fromUtf8(c.text);
    expected.replace(QStringLiteral("ROOT"), QString::fromStdString(root()));
    EXPECT_EQ(seam.messages()[0].text, expected);
    EXPECT_EQ(seam.messages()[0].caption, c.caption);
    EXPECT_EQ(seam.messages()[0].icon, c.icon);
    EXPECT_FALSE(settings.exists("record"));
}

// An empty template is a warning, while one that cannot be used is an error. `%2` fails because
// just two files are given, as `%0` and `%1`, and the open quote fails before anything is filled
// in. In the last case the command is complete, so the message shows it with both paths expanded;
// they are equal because x.txt is compared with itself.
INSTANTIATE_TEST_SUITE_P(
    Templates, CompareFailures,
    ::testing::Values(
        CompareFailure{"none", "",
                       "There is not a compare command specified.\n"
                       "Specify the file compare command in setup (Alt-F10).",
                       "Warning", eMI_EXCLAMATION},
        CompareFailure{"missingArgument", "RECORDER %0 %2",
                       "Unable to build command.\n"
                       "Check specification of file compare command in setup (Alt-F10).",
                       "Error", eMI_STOP},
        CompareFailure{"unbalancedQuote", "RECORDER '%0",
                       "Unable to build command.\n"
                       "Check specification of file compare command in setup (Alt-F10).",
                       "Error", eMI_STOP},
        CompareFailure{"notStarted", "/corvane/no/such/cmp -b %0 %1",
                       "Unable to fire off compare command.\n"
                       "Command: /corvane/no/such/cmp -b ROOT/x.txt ROOT/x.txt",
                       "Error", eMI_STOP}),
    [](const ::testing::TestParamInfo<CompareFailure>& info) { return info.param.name; });

TEST_F(CompareFileTest, WaitingForTheCompareProgramLooksForItsWindow)
{
    tree.write("x.txt", "one\n");
    setIni("Compare", "FileCmd", "'" + lingerer + "' %0 %1");
    setProgramWindows(&windows);
    windows.window = 5;
    // The final `true` asks for the wait, where the other tests pass `false`. As the program is
    // the lingering script, its child supplies window 5 and keeps the wait alive until the test
    // kills both.
    compare(TagainstFile{"c:\\x.txt", "", true});
    const std::optional<Trecord> started = record();
    ASSERT_TRUE(started);
    lingering.push_back(started->pid);
    ASSERT_TRUE(eventually([] { return launchWait() != nullptr; }));
    EXPECT_TRUE(launchWait()->isWaiting());
    endProgram(started->pid);
    EXPECT_TRUE(reaped(started->pid));
}

}  // namespace
}  // namespace corvane::testing
