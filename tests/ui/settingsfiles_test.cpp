// The settings folder as users leave it: corvane.ini and the history files as FIFOs,
// unreadable, read-only, symbolic links, with a byte-order mark or very large, on a disk
// whose reads fail or that stops answering, in a folder that takes no file. The start must
// finish, read what it can, and leave at exit every file it may not write as it was.

#include "ui/globals.h"

#include "platform/profile.h"
#include "platform/settingsfile.h"
#include "platform/settingsfolder.h"
#include "ui/diskwait.h"
#include "ui/progress.h"

#include "support/scratchdir.h"
#include "support/ordinaryuser.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {
namespace {

using testing::ScratchDir;
namespace fs = std::filesystem;

// What the exit wrote to corvane.ini after what was there: the settings not in the file.
const std::string kGlobalAdded = "QuickDialogs=1\nHistorySize=20\nFileDisplay=2\n";
const std::string kSearchSection = "\n[Search]\nRegex=1\nCaseSensitive=1\n";

// While it lives, a FIFO of the settings folder that someone has held open for reading
// for a good while is given a writer, so that a start or an exit stuck on it ends and
// the test can report it instead of hanging.
class FifoWatch {
public:
    explicit FifoWatch(std::vector<std::string> fifos)
        : thread([this, fifos = std::move(fifos)] { watch(fifos); })
    {
    }
    ~FifoWatch()
    {
        done = true;
        thread.join();
    }
    bool someoneWasStuck() const { return stuck; }

private:
    void watch(const std::vector<std::string>& fifos)
    {
        const auto patience = std::chrono::seconds(3);
        const auto start = std::chrono::steady_clock::now();
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (std::chrono::steady_clock::now() - start < patience)
                continue;
            for (const std::string& fifo : fifos) {
                // Succeeds only while a reader has the FIFO open.
                const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0) {
                    stuck = true;
                    ::close(writer);
                }
            }
        }
    }

    std::atomic<bool> done{false};
    std::atomic<bool> stuck{false};
    std::thread thread;
};

// Paths are relative to the scratch directory; the settings folder is its "settings".
struct Expected {
    enum Tkind { eREGULAR, eFIFO, eLINK } kind;
    std::string path;
    std::string bytes;  // for a regular file or a link: the bytes read through it
};

struct SettingsCase {
    const char* name;
    std::function<void(const ScratchDir&)> prepare;
    std::int32_t showHints;                  // as read at the start
    std::vector<std::string> searchHistory;  // as loaded at the start
    std::vector<Expected> after;             // files after the exit
    std::vector<std::string> notSaved;       // files the program says it will not save
    std::vector<std::string> foldersRefused = {};  // folders it says it cannot save in
    const char* reason = "";                       // why it will not save the files, if told
};

void PrintTo(const SettingsCase& c, std::ostream* out) { *out << c.name; }

void makeFifo(const ScratchDir& dir, const std::string& name)
{
    ASSERT_EQ(::mkfifo(dir.file(name).c_str(), 0600), 0);
}

void writeWithMode(const ScratchDir& dir, const std::string& name, const std::string& bytes,
                   fs::perms mode)
{
    dir.write(name, bytes);
    fs::permissions(dir.file(name), mode);
}

const std::string kMine = "[Global]\nShowHints=1\n\n[Mine]\nkept=1\n";

// Reads of the named files of the settings folder fail with EIO once they are open, as on
// a failing disk.
void failReadsOf(const ScratchDir& dir, std::vector<std::string> names)
{
    std::vector<std::string> paths;
    for (const std::string& name : names)
        paths.push_back(dir.file(name));
    setSettingsFault([paths](TsettingsStep step, const std::string& path) {
        const bool named = std::find(paths.begin(), paths.end(), path) != paths.end();
        return step == TsettingsStep::eREAD && named ? EIO : 0;
    });
}

std::string largeIni()
{
    std::string ini = "[Global]\nShowHints=1\n\n[Mine]\n";
    for (int i = 0; i < 200000; ++i)
        ini += "key" + std::to_string(i) + "=the value of line " + std::to_string(i) + "\n";
    return ini;
}

std::string largeIniAfterExit()
{
    std::string ini = largeIni();
    ini.insert(std::string("[Global]\nShowHints=1\n").size(), kGlobalAdded);
    return ini + kSearchSection;
}

const SettingsCase kCases[] = {
    {"Fifos",
     [](const ScratchDir& dir) {
         makeFifo(dir, "settings/corvane.ini");
         makeFifo(dir, "settings/cvsearch.hst");
     },
     0, {},
     {{Expected::eFIFO, "settings/corvane.ini", ""}, {Expected::eFIFO, "settings/cvsearch.hst", ""},
      {Expected::eREGULAR, "settings/cvfilesp.hst", ""}},
     {"settings/corvane.ini", "settings/cvsearch.hst"}},
    {"Unreadable",
     [](const ScratchDir& dir) {
         writeWithMode(dir, "settings/corvane.ini", kMine, fs::perms::none);
         writeWithMode(dir, "settings/cvsearch.hst", "old\r\n", fs::perms::none);
     },
     0, {},
     {{Expected::eREGULAR, "settings/corvane.ini", kMine},
      {Expected::eREGULAR, "settings/cvsearch.hst", "old\r\n"}},
     {"settings/corvane.ini", "settings/cvsearch.hst"}},
    {"ReadOnly",
     [](const ScratchDir& dir) {
         writeWithMode(dir, "settings/corvane.ini", kMine, fs::perms::owner_read | fs::perms::group_read);
         writeWithMode(dir, "settings/cvsearch.hst", "old\r\n", fs::perms::owner_read);
     },
     1, {"old"},
     {{Expected::eREGULAR, "settings/corvane.ini", kMine},
      {Expected::eREGULAR, "settings/cvsearch.hst", "old\r\n"}},
     {"settings/corvane.ini", "settings/cvsearch.hst"}},
    {"SymbolicLinks",
     [](const ScratchDir& dir) {
         dir.write("real/real.ini", "[Global]\nShowHints=1\n");
         fs::create_directory(dir.file("settings"));
         fs::create_symlink("../real/real.ini", dir.file("settings/corvane.ini"));
         // a link to a file that does not exist yet
         fs::create_symlink("../real/real.hst", dir.file("settings/cvsearch.hst"));
     },
     1, {},
     {{Expected::eLINK, "settings/corvane.ini", "[Global]\nShowHints=1\n" + kGlobalAdded + kSearchSection},
      {Expected::eLINK, "settings/cvsearch.hst", "new\r\n"},
      {Expected::eREGULAR, "real/real.hst", "new\r\n"}},
     {}},
    {"ByteOrderMark",
     [](const ScratchDir& dir) {
         dir.write("settings/corvane.ini", "\xEF\xBB\xBF[Global]\r\nShowHints=1\r\n");
     },
     1, {},
     {{Expected::eREGULAR, "settings/corvane.ini",
       "\xEF\xBB\xBF[Global]\r\nShowHints=1\r\nQuickDialogs=1\r\nHistorySize=20\r\nFileDisplay=2\r\n"
       "\r\n[Search]\r\nRegex=1\r\nCaseSensitive=1\r\n"}},
     {}},
    {"LargeFile", [](const ScratchDir& dir) { dir.write("settings/corvane.ini", largeIni()); }, 1, {},
     {{Expected::eREGULAR, "settings/corvane.ini", largeIniAfterExit()}}, {}},
    {"ReadsFail",
     [](const ScratchDir& dir) {
         dir.write("settings/corvane.ini", kMine);
         dir.write("settings/cvsearch.hst", "old\r\n");
         failReadsOf(dir, {"settings/corvane.ini", "settings/cvsearch.hst"});
     },
     0, {},
     {{Expected::eREGULAR, "settings/corvane.ini", kMine},
      {Expected::eREGULAR, "settings/cvsearch.hst", "old\r\n"},
      {Expected::eREGULAR, "settings/cvfilesp.hst", ""}},
     {"settings/corvane.ini", "settings/cvsearch.hst"}, {}, "it could not be read whole"},
    {"FolderUnderAFile",
     [](const ScratchDir& dir) {
         fs::remove(dir.file("settings"));
         dir.write("settings", "a file, not a folder");
     },
     0, {},
     {{Expected::eREGULAR, "settings", "a file, not a folder"}},
     {}, {"settings"}},
    {"ReadOnlyFolder",
     [](const ScratchDir& dir) {
         dir.write("settings/corvane.ini", kMine);
         fs::permissions(dir.file("settings"), fs::perms::owner_read | fs::perms::owner_exec);
     },
     1, {},
     {{Expected::eREGULAR, "settings/corvane.ini", kMine}},
     {}, {"settings"}},
};

class SettingsFiles : public ::testing::TestWithParam<SettingsCase> {
protected:
    void SetUp() override { previousFolder = settingsFolder(); }
    void TearDown() override
    {
        setSettingsFault({});
        setSettingsFolder(previousFolder);
    }

    ScratchDir dir;
    std::string previousFolder;
};

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

fs::file_type typeOf(const std::string& path) { return fs::symlink_status(path).type(); }

TEST_P(SettingsFiles, StartFinishesAndTheExitWritesOnlyWhatItMay)
{
    const SettingsCase& c = GetParam();
    fs::create_directories(dir.file("settings"));
    c.prepare(dir);
    std::vector<std::string> fifos;
    for (const Expected& e : c.after) {
        if (e.kind == Expected::eFIFO)
            fifos.push_back(dir.file(e.path));
    }

    ::testing::internal::CaptureStderr();
    bool stuck = false;
    {
        FifoWatch watch(fifos);
        const testing::AsOrdinaryUser permissionsBind(dir.path());
        auto globals = std::make_unique<Tglobals>(dir.file("settings"));
        EXPECT_EQ(globals->showHints, c.showHints);
        EXPECT_EQ(std::vector<std::string>(globals->searchHistory.begin(), globals->searchHistory.end()),
                  c.searchHistory);
        globals->searchHistory.add("new");
        globals.reset();
        stuck = watch.someoneWasStuck();
    }
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(stuck) << "the program waited on a FIFO";

    for (const Expected& e : c.after) {
        const std::string path = dir.file(e.path);
        switch (e.kind) {
        case Expected::eFIFO:
            EXPECT_EQ(typeOf(path), fs::file_type::fifo) << e.path;
            break;
        case Expected::eLINK:
            EXPECT_EQ(typeOf(path), fs::file_type::symlink) << e.path;
            EXPECT_EQ(dir.read(e.path), e.bytes) << e.path;
            break;
        case Expected::eREGULAR:
            EXPECT_EQ(typeOf(path), fs::file_type::regular) << e.path;
            EXPECT_EQ(dir.read(e.path), e.bytes) << e.path;
            break;
        }
    }
    for (const std::string& name : c.notSaved)
        EXPECT_EQ(occurrences(errors, "'" + dir.file(name) + "'"), 1u) << name << "\n" << errors;
    EXPECT_EQ(occurrences(errors, "will not save"), c.notSaved.size()) << errors;
    if (*c.reason != '\0') {
        EXPECT_EQ(occurrences(errors, c.reason), c.notSaved.size()) << errors;
    }
    for (const std::string& name : c.foldersRefused)
        EXPECT_EQ(occurrences(errors, "cannot save in '" + dir.file(name) + "'"), 1u) << errors;
    EXPECT_EQ(occurrences(errors, "cannot save in"), c.foldersRefused.size()) << errors;
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsFiles, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One step of one settings file that does not answer until the test lets it go, and then
// fails, as a disk that comes back with an error would.
class StalledStep {
public:
    StalledStep(const std::string& path, TsettingsStep step)
    {
        setSettingsFault([path, step, released = released](TsettingsStep asked, const std::string& file) {
            if (asked != step || file != path)
                return 0;
            released.wait();
            return EIO;
        });
    }
    ~StalledStep()
    {
        letGo.set_value();
        setSettingsFault({});
    }
    StalledStep(const StalledStep&) = delete;
    StalledStep& operator=(const StalledStep&) = delete;

private:
    std::promise<void> letGo;
    std::shared_future<void> released = letGo.get_future().share();
};

const char* const kHistoryNames[] = {"cvfilesp.hst", "cvsearch.hst", "cvmakdir.hst",
                                     "cvtarget.hst", "cvfilnam.hst", "cvcomp.hst"};

TEST_F(SettingsFiles, TheEndGoesOnWithoutTheSettingsFileThatDoesNotAnswerAndSaysSo)
{
    const std::string folder = dir.file("settings");
    const std::string ini = dir.write("settings/corvane.ini", kMine);
    auto globals = std::make_unique<Tglobals>(folder);
    globals->searchHistory.add("new");
    const StalledStep stalled(ini, TsettingsStep::eSAVE);

    ::testing::internal::CaptureStderr();
    {
        // As the application's end: no window left, one bound for every write.
        const TdeadlineDiskWaiter end(std::chrono::milliseconds(200));
        globals.reset();
    }
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors, "Corvane will not save '" + ini + "': it does not answer.\n");
    EXPECT_EQ(dir.read("settings/corvane.ini"), kMine);
    EXPECT_EQ(dir.read("settings/cvsearch.hst"), "new\r\n") << "the histories go first";
}

TEST_F(SettingsFiles, AStartWhoseSettingsFolderDoesNotAnswerGoesOnWithTheDefaults)
{
    const std::string folder = dir.file("settings");
    const std::string ini = dir.write("settings/corvane.ini", kMine);
    dir.write("settings/cvsearch.hst", "old\r\n");
    const StalledStep stalled(ini, TsettingsStep::eREAD);
    // The user gives up the wait once its window is up.
    const TeventLoopDiskWaiter waiter;
    int cancels = 0;
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&cancels] {
        Tprogress* progress = Tprogress::current();
        if (progress != nullptr && progress->isShown() && !progress->stopRequested()) {
            ++cancels;
            progress->requestStop();
        }
    });
    cancel.start(20);

    ::testing::internal::CaptureStderr();
    auto globals = std::make_unique<Tglobals>(folder);
    EXPECT_EQ(globals->showHints, 0);
    EXPECT_TRUE(globals->searchHistory.empty()) << "read from a folder that did not answer";
    EXPECT_EQ(cancels, 1) << "each file of the folder waited again";
    globals->searchHistory.add("new");
    globals.reset();
    const std::string errors = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(occurrences(errors, "Corvane will not save '" + ini + "': it does not answer."), 1u)
        << errors;
    for (const char* name : kHistoryNames)
        EXPECT_EQ(occurrences(errors, dir.file(std::string("settings/") + name) + "': it does not answer."), 1u)
            << name << "\n" << errors;
    EXPECT_EQ(dir.read("settings/corvane.ini"), kMine);
    EXPECT_EQ(dir.read("settings/cvsearch.hst"), "old\r\n");
    EXPECT_FALSE(dir.exists("settings/cvfilesp.hst"));
}

// What happened to the files of one folder, from the system's file events: how often a
// file was opened and read, and how often another file was renamed onto it.
class FolderEvents {
public:
    struct Tcounts {
        int reads = 0;
        int replacements = 0;
    };

    explicit FolderEvents(const std::string& folder)
        : descriptor(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        inotify_add_watch(descriptor, folder.c_str(), IN_OPEN | IN_ACCESS | IN_MOVED_TO);
    }
    ~FolderEvents() { ::close(descriptor); }

    // The counts for `name` since the last call.
    Tcounts take(const std::string& name)
    {
        Tcounts counts;
        bool reading = false;  // the system merges the reads of one opening into one event
        alignas(inotify_event) char buffer[65536];
        for (ssize_t got; (got = ::read(descriptor, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                at += sizeof(inotify_event) + event->len;
                if (event->len == 0 || name != event->name)
                    continue;
                if (event->mask & IN_OPEN)
                    reading = false;
                if ((event->mask & IN_ACCESS) && !reading) {
                    reading = true;
                    ++counts.reads;
                }
                if (event->mask & IN_MOVED_TO)
                    ++counts.replacements;
            }
        }
        return counts;
    }

private:
    int descriptor;
};

// A file last changed an hour ago, as a user's settings are at the start.
void backdate(const std::string& path)
{
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
}

TEST_F(SettingsFiles, ALargeIniIsReadOnceAndWrittenInOneReplacement)
{
    const std::string folder = dir.file("settings");
    const std::string ini = dir.write("settings/corvane.ini", largeIni());
    backdate(ini);
    FolderEvents events(folder);

    auto globals = std::make_unique<Tglobals>(folder);
    EXPECT_EQ(globals->showHints, 1);
    EXPECT_EQ(events.take("corvane.ini").reads, 1);
    EXPECT_EQ(getProfileString("Mine", "key199999", ""), "the value of line 199999");
    EXPECT_EQ(getProfileInt("Mine", "missing", 7), 7);
    EXPECT_EQ(events.take("corvane.ini").reads, 0) << "read again though it did not change";

    globals.reset();
    const FolderEvents::Tcounts exit = events.take("corvane.ini");
    EXPECT_EQ(exit.reads, 0);
    EXPECT_EQ(exit.replacements, 1);
    EXPECT_EQ(dir.read("settings/corvane.ini"), largeIniAfterExit());
}

TEST_F(SettingsFiles, AnIniWrittenJustBeforeTheStartIsReadOnceAtTheStart)
{
    // As after a quick restart: the file's stamp cannot yet tell a further change.
    const std::string folder = dir.file("settings");
    dir.write("settings/corvane.ini", "[Global]\nShowHints=1\nFileDisplay=1\n");
    FolderEvents events(folder);
    auto globals = std::make_unique<Tglobals>(folder);
    EXPECT_EQ(globals->showHints, 1);
    EXPECT_EQ(globals->fileDisplay, 1);
    EXPECT_EQ(events.take("corvane.ini").reads, 1);
}

TEST_F(SettingsFiles, AnEditMadeByHandWhileTheProgramRunsIsKept)
{
    const std::string folder = dir.file("settings");
    backdate(dir.write("settings/corvane.ini", "[Global]\nShowHints=1\n"));
    auto globals = std::make_unique<Tglobals>(folder);
    ASSERT_EQ(globals->showHints, 1);

    dir.write("settings/corvane.ini", "[Global]\nShowHints=1\n\n[Drives]\nX=/srv\n");
    EXPECT_EQ(getProfileString("Drives", "X", ""), "/srv");
    dir.write("settings/corvane.ini", "[Global]\nShowHints=1\n\n[Drives]\nX=/srv\nY=/mnt\n");
    globals->showHints = 0;
    globals.reset();
    EXPECT_EQ(dir.read("settings/corvane.ini"),
              "[Global]\nShowHints=0\n" + kGlobalAdded + "\n[Drives]\nX=/srv\nY=/mnt\n" + kSearchSection);
}

}  // namespace
}  // namespace corvane
