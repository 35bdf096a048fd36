// A logging reports its progress while it runs and stops when the progress says so, with
// every directory it read complete and the rest not logged.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/dirent.h"
#include "model/disk.h"
#include "model/filelist.h"
#include "model/logprogress.h"
#include "support/imagecheck.h"
#include "support/temptree.h"

namespace corvane {
namespace {

using testing::checkImage;
using testing::TempTree;

// Records every report; `goOn` decides whether the logging continues.
struct RecordingProgress : TlogProgress {
    std::function<bool(const TlogCounts&)> goOn = [](const TlogCounts&) { return true; };
    std::vector<TlogCounts> reports;

    bool advance(const TlogCounts& counts) override
    {
        reports.push_back(counts);
        return goOn(counts);
    }
};

TdirEntry* child(const TdirEntry& dir, const std::string& name)
{
    // An entry not yet logged has a null pDirsSorted, so it answers nullptr just as a missing name
    // does; tests that dereference the result rely on the name being there.
    const int index = dir.pDirsSorted != nullptr ? dir.pDirsSorted->find(name) : -1;
    return index < 0 ? nullptr : (*dir.pDirsSorted)[index];
}

// Read in pre-order: the root, a, a/x, a/y, b (5,000 files), c, c/z.
class LogProgressTest : public ::testing::Test {
protected:
    static constexpr int kLargeDirectoryFiles = 5000;

    void SetUp() override
    {
        ASSERT_TRUE(tree.ok());
        ASSERT_TRUE(tree.file("r1") && tree.file("r2") && tree.dir("a") && tree.file("a/a1") &&
                    tree.dir("a/x") && tree.dir("a/y") && tree.dir("b") && tree.dir("c") &&
                    tree.dir("c/z") && tree.file("c/z/f"));
        for (int i = 0; i < kLargeDirectoryFiles; ++i)
            ASSERT_TRUE(tree.file("b/" + std::to_string(i)));
    }

    TempTree tree;
    // Declared after `tree` because its initialiser calls tree.root(); reverse destruction also
    // takes the disk down before the temporary tree.
    Tdisk disk{2, tree.root()};
    RecordingProgress progress;
};

TEST_F(LogProgressTest, CountsGrowWithEveryDirectoryAndWithinALargeOne)
{
    ASSERT_EQ(disk.log(0x6, &progress), 1);
    ASSERT_GE(progress.reports.size(), 7u);
    for (std::size_t i = 1; i < progress.reports.size(); ++i) {
        EXPECT_GE(progress.reports[i].directories, progress.reports[i - 1].directories);
        EXPECT_GE(progress.reports[i].files, progress.reports[i - 1].files);
    }
    EXPECT_EQ(progress.reports.back().directories, 7u);
    // The last report covers the whole tree: r1, r2 and a/a1 make 3, b adds 5,000 and c/z/f one
    // more, 5,004 in all.
    EXPECT_EQ(progress.reports.back().files, 3u + kLargeDirectoryFiles + 1u);
    // Once the root, a, a/x and a/y are counted only 3 files have been seen, so more than 1,000
    // files with four directories can only be a report made part-way through b.
    const bool reportedWithinB = std::any_of(
        progress.reports.begin(), progress.reports.end(),
        [](const TlogCounts& counts) { return counts.directories == 4 && counts.files > 1000; });
    EXPECT_TRUE(reportedWithinB) << "a large directory reports before it is complete";
    const auto check = checkImage(*disk.pDir, true);
    EXPECT_TRUE(check.faults.empty()) << check.faults.front();
    EXPECT_EQ(check.complete, 7);
}

TEST_F(LogProgressTest, AStopLeavesTheDirectoriesNotReachedNotLogged)
{
    // The answer first turns false at the third directory. Three directories are then not logged,
    // not four: c was never read, so the image has no entry for c/z.
    progress.goOn = [](const TlogCounts& counts) { return counts.directories < 3; };
    EXPECT_EQ(disk.log(0x6, &progress), 0);
    const auto check = checkImage(*disk.pDir, true);
    EXPECT_TRUE(check.faults.empty()) << check.faults.front();
    EXPECT_EQ(check.complete, 3) << "the root, a and a/x";
    EXPECT_EQ(check.notLogged, 3) << "a/y, b and c";
    // a/x has no subdirectories, yet its list is not null: an empty list marks a directory that
    // was read, a null one a directory that was not.
    EXPECT_NE(child(*child(*disk.pDir, "a"), "x")->pDirsSorted, nullptr);
    EXPECT_EQ(child(*disk.pDir, "b")->pFiles, nullptr);
}

TEST_F(LogProgressTest, AStopWithinALargeDirectoryCompletesIt)
{
    // Only 3 files come before b, so the first false answer falls inside b. All its 5,000 files
    // must still be listed, and c, next in order, must stay unread.
    progress.goOn = [](const TlogCounts& counts) { return counts.files < 1000; };
    EXPECT_EQ(disk.log(0x6, &progress), 0);
    const TdirEntry* b = child(*disk.pDir, "b");
    ASSERT_NE(b->pFiles, nullptr);
    EXPECT_EQ(b->pFiles->count(), kLargeDirectoryFiles);
    EXPECT_EQ(child(*disk.pDir, "c")->pDirsSorted, nullptr);
    const auto check = checkImage(*disk.pDir, true);
    EXPECT_TRUE(check.faults.empty()) << check.faults.front();
}

TEST_F(LogProgressTest, AStoppedRefreshLeavesTheDirectoriesNotReachedAsTheyWere)
{
    ASSERT_EQ(disk.log(0x6), 1);
    ASSERT_TRUE(tree.file("new") && tree.file("c/z/new"));
    // The very first report asks for a stop. The root then holds r1, r2 and new, while c/z still
    // lists only f although c/z/new is on disk.
    progress.goOn = [](const TlogCounts&) { return false; };
    disk.pDir->refresh(1, &progress);
    EXPECT_EQ(disk.pDir->pFiles->count(), 3) << "the root is re-read";
    const TdirEntry* z = child(*child(*disk.pDir, "c"), "z");
    ASSERT_NE(z->pFiles, nullptr);
    EXPECT_EQ(z->pFiles->count(), 1) << "c/z keeps what it held";
}

}  // namespace
}  // namespace corvane
