// The search reaches a file whose host path is longer than one system call takes.

#include "view/search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "model/dirent.h"
#include "model/disk.h"
#include "model/fileent.h"
#include "model/filelist.h"
#include "support/temptree.h"

namespace corvane {
namespace {

TEST(LongHostPathSearch, FindsTheHitsOfAFile8000BytesDeep)
{
    testing::TempTree tree;
    ASSERT_TRUE(tree.ok());
    // Every level holds the file; the deepest one lies more than 8,000 bytes down.
    ASSERT_FALSE(tree.chain(40, std::string(199, 'd'), "needle.txt", "haystack needle").empty());
    Tdisk disk(2, tree.root());
    ASSERT_EQ(disk.log(0x6), 1);
    TdirEntry* dir = disk.pDir;
    while (dir->pDirsSorted != nullptr && dir->pDirsSorted->count() > 0)
        dir = (*dir->pDirsSorted)[0];
    ASSERT_EQ(dir->level, 40);
    ASSERT_EQ(dir->pFiles->count(), 1);
    TfileEntry& file = *(*dir->pFiles)[0];
    ASSERT_GE(file.hostPath().size(), 8000u);

    TsearchScanner scanner;
    ASSERT_TRUE(scanner.setSearch("needle", kSearchText, false, true));
    ASSERT_EQ(scanner.scanFile(file, false, INT64_MAX), TsearchScanner::eSR_SCANNED);
    ASSERT_NE(file.pSearchContext, nullptr);
    ASSERT_EQ(file.pSearchContext->size(), 1u);
    const TsearchHit& hit = *file.pSearchContext->begin();
    EXPECT_EQ(hit.offset, 9);
    EXPECT_EQ(hit.line, 0);
    EXPECT_EQ(hit.column, 9);
    EXPECT_EQ(hit.length, 6);
    EXPECT_TRUE(scanner.fileHoldsHit(file));
}

}  // namespace
}  // namespace corvane
