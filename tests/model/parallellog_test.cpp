// Logging with workers listing ahead builds exactly the image the walk builds when it
// lists every directory itself, and stays consistent when the tree changes under it.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "model/dirent.h"
#include "model/disk.h"
#include "model/fileent.h"
#include "model/filelist.h"
#include "model/logpool.h"
#include "model/logprogress.h"
#include "support/imagecheck.h"
#include "support/temptree.h"

namespace corvane {
namespace {

using testing::checkImage;
using testing::TempTree;

// Every fact of the image below `root`, one line per directory and per file, in the order
// the image holds them.
std::vector<std::string> describe(const TdirEntry& root)
{
    std::vector<std::string> lines;
    std::vector<const TdirEntry*> pending{&root};
    while (!pending.empty()) {
        const TdirEntry* dir = pending.back();
        pending.pop_back();
        lines.push_back("dir " + std::to_string(dir->level) + " " + dir->path + " [" + dir->diskName +
                        "] dirs=" + (dir->pDirsSorted != nullptr ? std::to_string(dir->pDirsSorted->count()) : "-") +
                        " files=" + (dir->pFiles != nullptr ? std::to_string(dir->pFiles->count()) : "-"));
        if (dir->pFiles != nullptr) {
            for (TfileListIter it(*dir->pFiles); it; ++it) {
                const TfileEntry& file = *it.current();
                lines.push_back("  " + std::to_string(file.naturalIndex) + " [" + file.diskName() + "] " +
                                std::string(file.name()) + " " + std::to_string(file.size) + " " +
                                std::to_string(file.writeTime) + " " + std::to_string(file.attributes) +
                                (file.pDir == dir ? "" : " foreign"));
            }
        }
        if (dir->pDirsSorted != nullptr) {
            for (auto sub = dir->pDirsSorted->end(); sub != dir->pDirsSorted->begin();)
                pending.push_back(*--sub);
        }
    }
    return lines;
}

class WithWorkers {
public:
    explicit WithWorkers(int count) { setLogWorkers(count); }
    ~WithWorkers() { setLogWorkers(-1); }
};

std::vector<std::string> logged(const std::string& host, int workers, int flags = 0x6)
{
    const WithWorkers scope(workers);
    Tdisk disk(2, host);
    if (disk.log(flags) != 1)
        return {"stopped"};
    return describe(*disk.pDir);
}

// A tree with what logging treats apart: many directories of all sizes, names that differ
// only in case, names of any byte, links to directories and files, a dangling link, a FIFO,
// and an empty directory.
void buildMixedTree(const TempTree& tree)
{
    for (int top = 0; top < 12; ++top) {
        const std::string t = "t" + std::to_string(top);
        ASSERT_TRUE(tree.dir(t));
        for (int sub = 0; sub < top; ++sub) {
            const std::string s = t + "/S" + std::to_string(sub);
            ASSERT_TRUE(tree.dir(s) && tree.dir(s + "/deeper") && tree.file(s + "/deeper/f", "x"));
            for (int file = 0; file < sub * 7; ++file)
                ASSERT_TRUE(tree.file(s + "/f" + std::to_string(file), std::string(file, 'b')));
        }
    }
    ASSERT_TRUE(tree.dir("Case") && tree.dir("case") && tree.file("Case/x") && tree.file("case/X"));
    ASSERT_TRUE(tree.dir("odd\x01\xff\xfe name") && tree.file("odd\x01\xff\xfe name/\x80\xc3\x28"));
    ASSERT_TRUE(tree.link("t3", "link-to-dir") && tree.link("t1/S0/deeper/f", "link-to-file") &&
                tree.link("nowhere", "dangling") && tree.fifo("pipe") && tree.dir("empty"));
    ASSERT_EQ(chmod(tree.path("t2/S1/f3").c_str(), 0444), 0);
}

TEST(ParallelLogging, BuildsTheSameImageAsTheWalkAlone)
{
    TempTree tree;
    ASSERT_TRUE(tree.ok());
    buildMixedTree(tree);
    const std::vector<std::string> alone = logged(tree.root(), 0);
    ASSERT_GT(alone.size(), 400u);
    for (const int workers : {1, 3, kMaxLogWorkers}) {
        EXPECT_EQ(logged(tree.root(), workers), alone) << workers << " workers";
        EXPECT_EQ(logged(tree.root(), workers, 0x5), logged(tree.root(), 0, 0x5))
            << workers << " workers, directories only";
    }
}

TEST(ParallelLogging, AnImageLoggedWithWorkersRefreshesLikeOneLoggedAlone)
{
    TempTree tree;
    ASSERT_TRUE(tree.ok());
    buildMixedTree(tree);
    Tdisk alone(2, tree.root());
    Tdisk parallel(2, tree.root());
    {
        const WithWorkers scope(0);
        ASSERT_EQ(alone.log(0x6), 1);
    }
    {
        const WithWorkers scope(kMaxLogWorkers);
        ASSERT_EQ(parallel.log(0x6), 1);
    }
    // A branch goes, one comes, files come and go, a directory becomes a file.
    ASSERT_TRUE(tree.remove("t5") && tree.dir("fresh") && tree.file("fresh/f") &&
                tree.file("t4/S2/new", "new") && tree.remove("t4/S1/f0") &&
                tree.remove("t6/S4/deeper") && tree.file("t6/S4/deeper"));
    {
        const WithWorkers scope(0);
        alone.pDir->refresh(1);
    }
    {
        const WithWorkers scope(kMaxLogWorkers);
        parallel.pDir->refresh(1);
    }
    const auto check = checkImage(*alone.pDir, true);
    EXPECT_TRUE(check.faults.empty()) << check.faults.front();
    EXPECT_EQ(describe(*parallel.pDir), describe(*alone.pDir));
}

// Root reads any directory whatever its permission bits, so the comparison runs in a child
// process that gives up root's rights first.
TEST(ParallelLogging, LeavesTheSameUnreadableDirectoriesNotLogged)
{
    TempTree tree;
    ASSERT_TRUE(tree.ok());
    buildMixedTree(tree);
    ASSERT_EQ(chmod(tree.root().c_str(), 0755), 0);
    ASSERT_EQ(chmod(tree.path("t6/S2").c_str(), 0), 0);
    ASSERT_EQ(chmod(tree.path("t7").c_str(), 0111), 0) << "passable, not listable";
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                _exit(3);
            const std::vector<std::string> alone = logged(tree.root(), 0);
            const bool lockedNotLogged = std::any_of(alone.begin(), alone.end(), [](const std::string& line) {
                return line.starts_with("dir 2 c:\\t6\\s2 ") && line.ends_with("dirs=- files=-");
            });
            if (!lockedNotLogged)
                _exit(4);
            _exit(logged(tree.root(), kMaxLogWorkers) == alone ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "");
}

// Changes the tree at chosen moments of a logging.
struct ChangingProgress : TlogProgress {
    std::function<void(std::uint64_t directories)> change;
    std::uint64_t lastSeen = 0;

    bool advance(const TlogCounts& counts) override
    {
        if (counts.directories != lastSeen) {
            lastSeen = counts.directories;
            change(counts.directories);
        }
        return true;
    }
};

// Whatever the moment at which each directory was read, the image holds together: every
// entry sits under its parent at the next level, each list is sorted, no name appears
// twice in one directory, and every file belongs to the directory that lists it.
void expectSound(const TdirEntry& root, int workers)
{
    std::vector<const TdirEntry*> pending{&root};
    while (!pending.empty()) {
        const TdirEntry* dir = pending.back();
        pending.pop_back();
        std::set<std::string> names;
        if (dir->pFiles != nullptr) {
            for (TfileListIter it(*dir->pFiles); it; ++it) {
                EXPECT_EQ(it.current()->pDir, dir);
                EXPECT_TRUE(names.insert(it.current()->diskName()).second) << dir->path;
            }
        }
        if (dir->pDirsSorted == nullptr)
            continue;
        EXPECT_TRUE(std::is_sorted(dir->pDirsSorted->begin(), dir->pDirsSorted->end(),
                                   [](const TdirEntry* a, const TdirEntry* b) { return a->name < b->name; }))
            << workers << " workers: " << dir->path;
        for (const TdirEntry* sub : *dir->pDirsSorted) {
            EXPECT_EQ(sub->pParent, dir);
            EXPECT_EQ(sub->level, dir->level + 1);
            EXPECT_TRUE(names.insert(sub->diskName).second) << dir->path;
            pending.push_back(sub);
        }
    }
}

TEST(ParallelLogging, StaysConsistentWhileTheTreeChanges)
{
    for (const int workers : {0, kMaxLogWorkers}) {
        TempTree tree;
        ASSERT_TRUE(tree.ok());
        buildMixedTree(tree);
        // The root and the branches the changes touch; every other branch must match the
        // disk exactly.
        const std::set<std::string> changed{"t8", "t9", "t10", "t11"};
        ChangingProgress progress;
        progress.change = [&](std::uint64_t directories) {
            if (directories == 3) {
                tree.remove("t9");        // a branch ahead goes
                tree.dir("t10/S9/new");   // one ahead grows
                rename(tree.path("t11/S3").c_str(), tree.path("t11/moved").c_str());
                tree.dir("late");         // the root, read already, grows
            }
            if (directories == 30)
                tree.remove("t8/S7");     // one goes while its siblings are read
        };
        const WithWorkers scope(workers);
        Tdisk disk(2, tree.root());
        ASSERT_EQ(disk.log(0x6, &progress), 1) << workers << " workers";
        ASSERT_GE(progress.lastSeen, 30u);
        expectSound(*disk.pDir, workers);
        int complete = 0;
        for (const TdirEntry* top : *disk.pDir->pDirsSorted) {
            if (changed.count(top->diskName) != 0)
                continue;
            const auto check = checkImage(*top, true);
            EXPECT_TRUE(check.faults.empty()) << workers << " workers: " << check.faults.front();
            EXPECT_EQ(check.notLogged, 0) << workers << " workers: " << top->path;
            complete += check.complete;
        }
        EXPECT_EQ(complete, 68) << workers << " workers";
    }
}

}  // namespace
}  // namespace corvane
