// Releasing a large part of the image gives its memory back to the system: the process
// does not stay as large as it was with the whole image.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model/dirent.h"
#include "model/diskmanager.h"
#include "model/filelist.h"
#include "model_support.h"
#include "platform/heap.h"

namespace corvane {
namespace {

using testing::fileRecord;

// 300,000 files in 100 directories below the root, made in memory: about 30 MB of
// entries, each a small block of its own as logging makes them.
void fillImage(TdirEntry& root)
{
    root.pDirsSorted = new TdirSortedList;
    root.pFiles = new TfileList(10);
    for (int d = 0; d < 100; ++d) {
        auto* dir = new TdirEntry(&root, "directory-" + std::to_string(d), 1, nullptr);
        dir->pDirsSorted = new TdirSortedList;
        dir->pFiles = new TfileList(10);
        dir->pFiles->lock(eSLT_WRITE);
        for (int f = 0; f < 3000; ++f) {
            dir->pFiles->add(TfileEntry::create(
                dir, fileRecord("a-file-named-" + std::to_string(f) + ".txt", 1), f));
        }
        dir->pFiles->unlock(eSLT_WRITE);
        ASSERT_TRUE(root.pDirsSorted->add(dir));
    }
}

struct TreleaseCase {
    const char* what;
    std::function<void(Tdisk& disk, TdiskManager& manager)> release;
};

TEST(ImageMemory, ReleasingMostOfTheImageGivesItsMemoryBack)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer keeps freed memory in quarantine";
#endif
    const TreleaseCase cases[] = {
        {"release (flags 0)", [](Tdisk& disk, TdiskManager&) { disk.pDir->log(0); }},
        {"forget the branch", [](Tdisk& disk, TdiskManager&) { disk.pDir->forgetBranch(); }},
        // The drive's host directory does not exist: a relog finds nothing left.
        {"relog", [](Tdisk& disk, TdiskManager&) { disk.pDir->refresh(1); }},
        {"release of the disk", [](Tdisk& disk, TdiskManager& manager) { manager.release(&disk); }},
    };
    for (const TreleaseCase& c : cases) {
        SCOPED_TRACE(c.what);
        returnFreedMemory();  // what earlier cases left
        const std::uint64_t before = residentKib();
        ASSERT_GT(before, 0u);
        TdiskManager manager;
        auto* disk = new Tdisk(2, "/nonexistent-corvane-drive");
        manager.add(disk);
        disk->pDir = new TdirEntry(nullptr, "\\", 0, disk);
        fillImage(*disk->pDir);
        const std::uint64_t logged = residentKib();
        ASSERT_GT(logged, before + 20'000);
        c.release(*disk, manager);
        const std::uint64_t released = residentKib();
        EXPECT_LT(released, before + (logged - before) / 4)
            << "before " << before << " KiB, logged " << logged << " KiB, released " << released;
    }
}

TEST(ImageMemory, ASmallReleaseLeavesTheFreedMemoryForReuse)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer keeps freed memory in quarantine";
#endif
    testing::MemoryDrive drive;
    fillImage(drive.root());
    returnFreedMemory();
    TdirEntry& one = *(*drive.root().pDirsSorted)[0];
    one.log(0);  // a hundredth of the image
    EXPECT_FALSE(returnFreedMemory());
}

}  // namespace
}  // namespace corvane
