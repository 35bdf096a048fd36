// When memory runs out while the image is built, the program stops with an assertion
// that names what could not be made. These tests make every non-throwing allocation of
// the program fail on request and check which assertion stops it.

#include <gtest/gtest.h>

#include <atomic>
#include <new>

#include "model/dirent.h"
#include "model/disk.h"
#include "model/filelist.h"
#include "support/temptree.h"

namespace {
std::atomic<bool> nothrowAllocationsFail{false};
}

// The image allocates with new (std::nothrow) only; the throwing forms stay untouched.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (nothrowAllocationsFail.load())
        return nullptr;
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    if (nothrowAllocationsFail.load())
        return nullptr;
    try {
        return ::operator new[](size);
    } catch (...) {
        return nullptr;
    }
}

namespace corvane {
namespace {

using testing::TempTree;

class AllocationFailureDeathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Forked children share this tree, which the parent removes.
        GTEST_FLAG_SET(death_test_style, "fast");
        ASSERT_TRUE(tree.ok());
    }

    static int logFailing(TdirEntry& dir, int flags)
    {
        nothrowAllocationsFail = true;
        return dir.log(flags);
    }

    TempTree tree;
    Tdisk disk{2, tree.root()};
};

TEST_F(AllocationFailureDeathTest, TheRootOfADisk)
{
    EXPECT_DEATH(
        {
            nothrowAllocationsFail = true;
            disk.log(0x1);
        },
        "pDir != 0, module DISK");
}

TEST_F(AllocationFailureDeathTest, TheSubDirectoryList)
{
    TdirEntry root(nullptr, "\\", 0, &disk);
    EXPECT_DEATH(logFailing(root, 0x1), "pDirsSorted, module DIRENT");
}

TEST_F(AllocationFailureDeathTest, TheFileList)
{
    TdirEntry root(nullptr, "\\", 0, &disk);
    ASSERT_EQ(root.log(0x1), 1);
    EXPECT_DEATH(logFailing(root, 0x2), "pFiles, module DIRENT");
}

TEST_F(AllocationFailureDeathTest, ASubDirectoryEntry)
{
    ASSERT_TRUE(tree.dir("sub"));
    TdirEntry root(nullptr, "\\", 0, &disk);
    ASSERT_EQ(root.log(0x1), 1);
    EXPECT_DEATH(logFailing(root, 0x1), "pDir != 0, module DIRENT");
}

TEST_F(AllocationFailureDeathTest, AFileEntry)
{
    ASSERT_TRUE(tree.file("file"));
    TdirEntry root(nullptr, "\\", 0, &disk);
    ASSERT_EQ(root.log(0x2), 1);
    EXPECT_DEATH(logFailing(root, 0x2), "pFile != 0, module DIRENT");
}

TEST(AllocationFailure, ALockWithoutItsEventIsInert)
{
    nothrowAllocationsFail = true;
    const Tsynch lock;
    nothrowAllocationsFail = false;
    EXPECT_FALSE(lock.isValid());
}

}  // namespace
}  // namespace corvane
