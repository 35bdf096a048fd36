// Trees deeper than the limit on open files, whose host paths grow beyond what one system
// call takes, log fully: the logging and each of its listing workers hold a bounded number
// of descriptors at any depth.

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "model/dirent.h"
#include "model/disk.h"
#include "model/fileent.h"
#include "model/filelist.h"
#include "model/logpool.h"
#include "support/temptree.h"

namespace corvane {
namespace {

using testing::TempTree;

constexpr int kLevels = 600;
constexpr rlim_t kLoweredLimit = 64;

// Exit codes of the child that logs the tree: which check failed.
enum : int { eDT_OK, eDT_LIMIT = 10, eDT_LOG, eDT_SHAPE, eDT_FILE, eDT_PATH, eDT_REFRESH, eDT_RELOG };

// The number of levels below `root` that are logged with one sub-directory and the file
// "f" each, or -1 at the first level that is not.
int loggedLevels(const TdirEntry& root)
{
    int levels = 0;
    for (const TdirEntry* dir = &root; dir->pDirsSorted != nullptr && dir->pDirsSorted->count() > 0;) {
        dir = (*dir->pDirsSorted)[0];
        if (dir->pDirsSorted == nullptr || dir->pFiles == nullptr || dir->pFiles->count() != 1 ||
            (*dir->pFiles)[0]->name() != "f")
            return -1;
        ++levels;
    }
    return levels;
}

const TdirEntry* deepest(const TdirEntry& root)
{
    const TdirEntry* dir = &root;
    while (dir->pDirsSorted != nullptr && dir->pDirsSorted->count() > 0)
        dir = (*dir->pDirsSorted)[0];
    return dir;
}

int logTheChain(const std::string& host)
{
    Tdisk disk(2, host);
    if (disk.log(0x6) != 1)
        return eDT_LOG;
    if (loggedLevels(*disk.pDir) != kLevels)
        return eDT_SHAPE;
    const TdirEntry* bottom = deepest(*disk.pDir);
    const std::string file = (*bottom->pFiles)[0]->hostPath();
    if (file.size() <= 4095 || access(file.c_str(), F_OK) == 0 || errno != ENAMETOOLONG)
        return eDT_PATH;  // the tree must reach beyond what one call takes
    if (bottom->level != kLevels)
        return eDT_FILE;

    disk.pDir->refresh(1);
    if (loggedLevels(*disk.pDir) != kLevels)
        return eDT_REFRESH;
    const_cast<TdirEntry*>(deepest(*disk.pDir))->log(0x2);
    if (loggedLevels(*disk.pDir) != kLevels)
        return eDT_RELOG;
    return eDT_OK;
}

// Logs the chain alone and with the most listing workers, each of which holds its own
// descriptors.
int logUnderALoweredLimit(const std::string& host)
{
    struct rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return eDT_LIMIT;
    limit.rlim_cur = kLoweredLimit;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
        return eDT_LIMIT;
    for (const int workers : {0, kMaxLogWorkers}) {
        setLogWorkers(workers);
        if (const int result = logTheChain(host); result != eDT_OK)
            return result + (workers > 0 ? 10 : 0);
    }
    return eDT_OK;
}

TEST(DeepTree, LogsEveryLevelOfATreeDeeperThanTheOpenFilesLimit)
{
    TempTree tree;
    ASSERT_TRUE(tree.ok());
    ASSERT_FALSE(tree.chain(kLevels, "level-name", "f", "x").empty());
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(_exit(logUnderALoweredLimit(tree.root())), ::testing::ExitedWithCode(eDT_OK), "");
}

// Several chains side by side, so that every worker lists a deep directory at once: the
// descriptors of all of them together stay far below the lowered limit.
TEST(DeepTree, ChainsSideBySideLogUnderTheLimitWithEveryWorkerBusy)
{
    constexpr int kChains = kMaxLogWorkers;
    constexpr int kChainLevels = 400;
    TempTree tree;
    ASSERT_TRUE(tree.ok());
    for (int chain = 0; chain < kChains; ++chain)
        ASSERT_FALSE(tree.chain(kChainLevels, "side-chain-" + std::to_string(chain), "f").empty());
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            struct rlimit limit {};
            getrlimit(RLIMIT_NOFILE, &limit);
            limit.rlim_cur = kLoweredLimit;
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
                _exit(eDT_LIMIT);
            setLogWorkers(kMaxLogWorkers);
            Tdisk disk(2, tree.root());
            if (disk.log(0x6) != 1 || disk.pDir->pDirsSorted->count() != kChains)
                _exit(eDT_LOG);
            for (const TdirEntry* top : *disk.pDir->pDirsSorted) {
                int levels = 1;
                const TdirEntry* dir = top;
                for (; dir->pDirsSorted != nullptr && dir->pDirsSorted->count() == 1; ++levels) {
                    if (dir->pFiles == nullptr || dir->pFiles->count() != 1)
                        _exit(eDT_FILE);
                    dir = (*dir->pDirsSorted)[0];
                }
                if (levels != kChainLevels || dir->pFiles == nullptr || dir->pFiles->count() != 1)
                    _exit(eDT_SHAPE);
                if ((*dir->pFiles)[0]->hostPath().size() <= 4095)
                    _exit(eDT_PATH);
            }
            _exit(eDT_OK);
        },
        ::testing::ExitedWithCode(eDT_OK), "");
}

}  // namespace
}  // namespace corvane
