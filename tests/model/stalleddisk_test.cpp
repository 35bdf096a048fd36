// A drive whose file system stops answering, as a network mount does when its server goes
// away: every question the disk model asks of it goes to a helper thread, the wait for it
// can be given up, and what was given up leaves the image as it was.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/dirent.h"
#include "model/disk.h"
#include "model/diskmanager.h"
#include "model/fileent.h"
#include "model/filelist.h"
#include "model/logpool.h"
#include "model/logprogress.h"
#include "support/imagecheck.h"
#include "support/stallingdisk.h"
#include "support/temptree.h"

namespace corvane {
namespace {

using testing::checkImage;
using testing::GivingUpOnStall;
using testing::PatientWaiter;
using testing::StallingDisk;
using testing::TempTree;

class WithWorkers {
public:
    explicit WithWorkers(int count) { setLogWorkers(count); }
    ~WithWorkers() { setLogWorkers(-1); }
};

struct GivenUp {
    std::string path;
    std::string operation;
    friend bool operator==(const GivenUp&, const GivenUp&) = default;
};

std::ostream& operator<<(std::ostream& out, const GivenUp& givenUp)
{
    return out << givenUp.operation << " " << givenUp.path;
}

struct RecordingProgress : TlogProgress {
    std::vector<GivenUp> givenUp;

    bool advance(const TlogCounts&) override { return true; }
    void listingGivenUp(std::string_view path, std::string_view operation) override
    {
        givenUp.push_back({std::string(path), std::string(operation)});
    }
};

// Every directory of the image with its lists, and every file, in the image's order.
std::vector<std::string> describe(const TdirEntry& root)
{
    std::vector<std::string> lines;
    std::vector<const TdirEntry*> pending{&root};
    while (!pending.empty()) {
        const TdirEntry* dir = pending.back();
        pending.pop_back();
        lines.push_back(dir->path + " dirs=" +
                        (dir->pDirsSorted != nullptr ? std::to_string(dir->pDirsSorted->count()) : "-") +
                        " files=" + (dir->pFiles != nullptr ? std::to_string(dir->pFiles->count()) : "-"));
        if (dir->pFiles != nullptr) {
            for (TfileListIter it(*dir->pFiles); it; ++it)
                lines.push_back("  " + std::string(it.current()->name()));
        }
        if (dir->pDirsSorted != nullptr) {
            for (auto sub = dir->pDirsSorted->end(); sub != dir->pDirsSorted->begin();)
                pending.push_back(*--sub);
        }
    }
    return lines;
}

TdirEntry* child(const TdirEntry& dir, const std::string& name)
{
    const int index = dir.pDirsSorted != nullptr ? dir.pDirsSorted->find(name) : -1;
    return index < 0 ? nullptr : (*dir.pDirsSorted)[index];
}

// Read in pre-order: the root, a, a/x, b, c, c/z.
class StalledDiskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tree.ok());
        ASSERT_TRUE(tree.file("r1") && tree.dir("a") && tree.file("a/a1") && tree.dir("a/x") &&
                    tree.dir("b") && tree.file("b/b1") && tree.file("b/b2") && tree.dir("c") &&
                    tree.dir("c/z") && tree.file("c/z/f"));
    }

    TempTree tree;
    Tdisk disk{2, tree.root()};
    StallingDisk stalls;
    RecordingProgress progress;
};

TEST_F(StalledDiskTest, ARootThatDoesNotAnswerIsNeitherReadyNorMeasured)
{
    EXPECT_EQ(disk.readiness(), eDR_READY);
    EXPECT_TRUE(disk.freeBytes().has_value());
    EXPECT_EQ(Tdisk(3, tree.path("gone")).readiness(), eDR_NOT_READY);

    const GivingUpOnStall user(stalls);
    stalls.stall(tree.root());
    EXPECT_EQ(disk.readiness(), eDR_NO_ANSWER);
    EXPECT_FALSE(disk.isReady());
    EXPECT_FALSE(disk.freeBytes().has_value());
    EXPECT_EQ(user.labels().front(), "Waiting for 'C:'");
    EXPECT_EQ(stalls.callsOnTestThread(), 0);
}

TEST_F(StalledDiskTest, WithNobodyToGiveUpTheDriveBoundEndsTheWait)
{
    stalls.stall(tree.root());
    EXPECT_EQ(disk.readiness(), eDR_NO_ANSWER);
    EXPECT_EQ(stalls.held(), 1) << "the helper is left inside the file system";
    EXPECT_EQ(stalls.callsOnTestThread(), 0);
}

// Whatever reads the start of a walk, the image is left exactly as it was when the start
// does not answer, although the disk changed meanwhile.
TEST_F(StalledDiskTest, AWalkGivenUpAtItsStartLeavesTheImageAsItWas)
{
    struct Toperation {
        const char* name;
        std::function<int(Tdisk&, TlogProgress&)> run;
        GivenUp told;
    };
    const std::vector<Toperation> operations{
        {"log", [](Tdisk& d, TlogProgress& p) { return d.pDir->log(0x6, &p); }, {"c:\\", "TdirEntry::log"}},
        {"log afresh", [](Tdisk& d, TlogProgress& p) { return d.logAfresh(0x2, &p); }, {"c:\\", "TdirEntry::log"}},
        {"refresh", [](Tdisk& d, TlogProgress& p) { d.pDir->refresh(1, &p); return 0; },
         {"c:\\", "TdirEntry::refresh"}},
        {"relog a", [](Tdisk& d, TlogProgress& p) { child(*d.pDir, "a")->refresh(0, &p); return 0; },
         {"c:\\a", "TdirEntry::refresh"}},
    };
    ASSERT_EQ(disk.log(0x6), 1);
    const std::vector<std::string> before = describe(*disk.pDir);
    ASSERT_TRUE(tree.file("new") && tree.file("a/new") && tree.remove("c/z"));
    const GivingUpOnStall user(stalls);
    stalls.stall(tree.root());
    for (const int workers : {0, 3}) {
        const WithWorkers scope(workers);
        for (const Toperation& operation : operations) {
            progress.givenUp.clear();
            EXPECT_EQ(operation.run(disk, progress), 0) << operation.name;
            EXPECT_EQ(describe(*disk.pDir), before) << operation.name << ", " << workers << " workers";
            EXPECT_EQ(progress.givenUp, std::vector<GivenUp>{operation.told}) << operation.name;
        }
    }
    EXPECT_EQ(stalls.callsOnTestThread(), 0);
}

// A directory below the start that does not answer ends a logging there, and what the
// start held comes back: the command leaves the image as it was, its very entries. Nobody
// waits for the helper or the worker left inside the file system.
TEST_F(StalledDiskTest, ALoggingGivenUpBelowItsStartLeavesTheImageAsItWas)
{
    struct Toperation {
        const char* name;
        std::function<int(Tdisk&, TlogProgress&)> run;
    };
    const std::vector<Toperation> operations{
        {"log", [](Tdisk& d, TlogProgress& p) { return d.pDir->log(0x6, &p); }},
        {"log afresh", [](Tdisk& d, TlogProgress& p) { return d.logAfresh(0x6, &p); }},
    };
    const GivingUpOnStall user(stalls);
    for (const int flags : {0x1, 0x2}) {
        for (const int workers : {0, 3}) {
            for (const Toperation& operation : operations) {
                Tdisk logged(2, tree.root());
                ASSERT_EQ(logged.log(flags), 1);
                const std::vector<std::string> before = describe(*logged.pDir);
                const TdirEntry* a = child(*logged.pDir, "a");
                stalls.stall(tree.path("b"));
                const WithWorkers scope(workers);
                progress.givenUp.clear();
                EXPECT_EQ(operation.run(logged, progress), 0) << operation.name;
                const std::string what = std::string(operation.name) + " after flags " + std::to_string(flags) +
                                         ", " + std::to_string(workers) + " workers";
                EXPECT_GE(stalls.held(), 1) << what << ": the logging ended while a call hung";
                EXPECT_EQ(describe(*logged.pDir), before) << what;
                EXPECT_EQ(child(*logged.pDir, "a"), a) << what << ": the very entry";
                EXPECT_EQ(progress.givenUp, (std::vector<GivenUp>{{"c:\\b", "TdirEntry::log"}})) << what;
                stalls.answer();
            }
        }
    }
    EXPECT_EQ(stalls.callsOnTestThread(), 0);
}

TEST_F(StalledDiskTest, ARefreshGivenUpBelowItsStartKeepsWhatTheDirectoriesHeld)
{
    ASSERT_EQ(disk.log(0x6), 1);
    ASSERT_TRUE(tree.file("new") && tree.file("b/new") && tree.remove("b/b1"));
    const GivingUpOnStall user(stalls);
    stalls.stall(tree.path("b"));
    disk.pDir->refresh(1, &progress);
    EXPECT_EQ(disk.pDir->pFiles->count(), 2) << "the root is read again";
    const std::vector<std::string> b = describe(*child(*disk.pDir, "b"));
    EXPECT_EQ(b, (std::vector<std::string>{"c:\\b dirs=0 files=2", "  b1", "  b2"}));
    EXPECT_EQ(progress.givenUp, (std::vector<GivenUp>{{"c:\\b", "TdirEntry::refresh"}}));
}

// While a listing is awaited the program's windows may repaint and take pointers into the
// image; what the walk replaces after that stays alive until it ends. (A sanitizer build
// sees a read of a freed entry here.)
TEST_F(StalledDiskTest, EntriesAWalkReplacesStayAliveUntilItEnds)
{
    ASSERT_EQ(disk.log(0x6), 1);
    std::vector<const TfileEntry*> seen;
    std::size_t namesRead = 0;
    const PatientWaiter user([&] {
        for (const TfileEntry* file : seen)
            namesRead += file->name().size();
        seen.clear();
        std::vector<const TdirEntry*> pending{disk.pDir};
        while (!pending.empty()) {
            const TdirEntry* dir = pending.back();
            pending.pop_back();
            if (dir->pFiles != nullptr) {
                for (TfileListIter it(*dir->pFiles); it; ++it)
                    seen.push_back(it.current());
            }
            if (dir->pDirsSorted != nullptr)
                pending.insert(pending.end(), dir->pDirsSorted->begin(), dir->pDirsSorted->end());
        }
    });
    stalls.slowDown(tree.root(), std::chrono::milliseconds(40));
    const WithWorkers scope(0);
    disk.pDir->refresh(1);
    EXPECT_GT(namesRead, 0u);
    const auto check = checkImage(*disk.pDir, true);
    EXPECT_TRUE(check.faults.empty()) << check.faults.front();
}

// Windows that rebuilt from the image while the logging waited are told to rebuild again.
TEST_F(StalledDiskTest, ADiskIsMarkedChangedOnceALoggingThatWaitedIsDone)
{
    std::uint64_t stampWhileWaiting = 0;
    const PatientWaiter user([&] { stampWhileWaiting = disk.changeStamp; });
    stalls.slowDown(tree.root(), std::chrono::milliseconds(40));
    ASSERT_EQ(disk.log(0x6), 1);
    ASSERT_NE(stampWhileWaiting, 0u);
    EXPECT_GT(disk.changeStamp, stampWhileWaiting);

    TdiskManager manager;
    Tdisk* managed = new Tdisk(2, tree.root());
    manager.add(managed);
    ASSERT_EQ(managed->log(0x6), 1);
    stampWhileWaiting = 0;
    manager.refreshPath("c:\\a", 1);
    ASSERT_NE(stampWhileWaiting, 0u);
    EXPECT_GT(managed->changeStamp, stampWhileWaiting);
}

TEST_F(StalledDiskTest, ADirectoryMadeWhereTheDiskDoesNotAnswerIsNotAdded)
{
    TdiskManager manager;
    Tdisk* managed = new Tdisk(2, tree.root());
    manager.add(managed);
    ASSERT_EQ(managed->log(0x5), 1);
    ASSERT_NE(child(*managed->pDir, "a")->pDirsSorted, nullptr);
    ASSERT_TRUE(tree.dir("a/made"));
    const GivingUpOnStall user(stalls);
    stalls.stall(tree.path("a"));
    manager.addDirectory("c:\\a\\made");
    EXPECT_EQ(child(*child(*managed->pDir, "a"), "made"), nullptr);
    EXPECT_EQ(stalls.callsOnTestThread(), 0);
}

}  // namespace
}  // namespace corvane
