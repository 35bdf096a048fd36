/*
 * Runs branch deletion, the check made before it, and the making and removing of single
 * directories against real scratch trees, and compares the result codes with what is left on disk.
 * A test first builds files in the tree, then logs them into a disk image, and may change the tree
 * again so that image and disk disagree. TbranchDeletion works from the image, so the order of
 * building, logging and changing decides what it knows. The mount point test builds its image by
 * hand on the host root instead.
 */
#include "model/dirops.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "model/dirent.h"
#include "model/disk.h"
#include "model/diskmanager.h"
#include "model/fileent.h"
#include "model/filelist.h"
#include "support/temptree.h"

namespace corvane {
namespace {

using testing::TempTree;

// Asks with lstat, so a link counts as present itself, whether or not its target exists. Links in
// the leading part of the path are still followed.
bool exists(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// A drive C: on a scratch tree, logged whole.
class DirOpsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tree.ok()); }

    // Call this once the tree is built, since the image holds what was on disk at that moment. A
    // failed ASSERT here leaves this helper but not the test that called it.
    void logAll()
    {
        disk = std::make_unique<Tdisk>(2, tree.root());
        ASSERT_EQ(disk->log(0x6), 1);
    }
    // Needs a logged disk. For an unknown path it records a failure and gives the root, because a
    // reference has to refer to something; the test then runs on.
    TdirEntry& dir(const std::string& path) const
    {
        TdirEntry* found = TdiskManager().findDirectory(disk.get(), path);
        EXPECT_NE(found, nullptr) << path;
        return found != nullptr ? *found : *disk->pDir;
    }

    // Declared before the disk, so it is destroyed after it and the directory outlives the image
    // made from it.
    TempTree tree;
    std::unique_ptr<Tdisk> disk;
};

TEST_F(DirOpsTest, ABranchGoesWholeAndItsDirectoryStays)
{
    ASSERT_TRUE(tree.dir("b") && tree.file("b/one") && tree.dir("b/sub") && tree.file("b/sub/two") &&
                tree.dir("b/sub/deep") && tree.file("b/sub/deep/three") && tree.dir("b/empty") &&
                tree.file("b/.x") && tree.fifo("b/pipe") && tree.file("keep"));
    logAll();
    TbranchDeletion deletion;
    ASSERT_EQ(deletion.run(dir("c:\\b")), TbranchDeletion::eBD_DONE);
    // The five files are one, sub/two, sub/deep/three, .x and pipe, so hidden names and fifos
    // count as files. The three directories are sub, sub/deep and empty; b itself stays and is not
    // counted.
    EXPECT_EQ(deletion.progress().files, 5u);
    EXPECT_EQ(deletion.progress().dirs, 3u);
    EXPECT_TRUE(exists(tree.path("b")));
    EXPECT_FALSE(exists(tree.path("b/one")) || exists(tree.path("b/sub")) ||
                 exists(tree.path("b/empty")) || exists(tree.path("b/.x")) ||
                 exists(tree.path("b/pipe")));
    EXPECT_TRUE(exists(tree.path("keep")));
}

TEST_F(DirOpsTest, ALinkInTheBranchGoesAndWhatItLeadsToStays)
{
    // One link leads to a directory and one to a file, both outside the branch. The first would
    // take outside/precious with it if the deletion went through it.
    ASSERT_TRUE(tree.dir("outside") && tree.file("outside/precious") && tree.dir("b") &&
                tree.link(tree.path("outside"), "b/dirlink") &&
                tree.link(tree.path("outside/precious"), "b/filelink"));
    logAll();
    TbranchDeletion deletion;
    ASSERT_EQ(deletion.run(dir("c:\\b")), TbranchDeletion::eBD_DONE);
    EXPECT_FALSE(exists(tree.path("b/dirlink")) || exists(tree.path("b/filelink")));
    EXPECT_TRUE(exists(tree.path("outside/precious")));
}

TEST_F(DirOpsTest, AFileMadeAfterLoggingSurvivesAndStopsItsDirectorysRemoval)
{
    ASSERT_TRUE(tree.dir("b") && tree.dir("b/sub") && tree.file("b/sub/old") && tree.dir("b/zlater"));
    logAll();
    // The image knows b/sub/old but not b/sub/new. Emptying sub by the image therefore leaves new
    // behind, and removing sub then fails with ENOTEMPTY.
    ASSERT_TRUE(tree.file("b/sub/new"));
    TbranchDeletion deletion;
    EXPECT_EQ(deletion.run(dir("c:\\b")), TbranchDeletion::eBD_DIRECTORY_FAILED);
    // The failure is reported against b, from which sub was being removed, and not against sub.
    EXPECT_EQ(deletion.failedDirectory(), &dir("c:\\b")) << "the directory being emptied";
    EXPECT_EQ(deletion.error(), ENOTEMPTY);
    EXPECT_TRUE(exists(tree.path("b/sub/new")));
    EXPECT_FALSE(exists(tree.path("b/sub/old")));
    // It sorts after sub, so its turn had not come when the deletion ended.
    EXPECT_TRUE(exists(tree.path("b/zlater"))) << "the deletion ends at the first failure";
}

TEST_F(DirOpsTest, ADirectorySwappedForALinkWhileTheDeletionRunsIsNotFollowed)
{
    ASSERT_TRUE(tree.dir("b") && tree.dir("b/a") && tree.file("b/a/f") && tree.dir("b/z") &&
                tree.file("b/z/f") && tree.file("b/z/g") && tree.dir("outside") &&
                tree.file("outside/f") && tree.file("outside/g"));
    logAll();
    // Taken before the run so that the step function can recognise the directory by address; the
    // swap on disk does not change the image entry.
    const TdirEntry& swapped = dir("c:\\b\\z");
    // One entry a part, so that the step function hears of each before it is made.
    TbranchDeletion deletion(
        [&](const TbranchDeletion::Tprogress& progress) {
            // Waits until the deletion reports z with f still in it, which puts the swap between
            // the listing of z and the removal of its files. The real directory lives on as
            // "moved", and b/z now leads to outside, which holds the same names f and g. Following
            // the link would thus delete the wrong files without any error.
            if (progress.directory == &swapped && exists(tree.path("b/z/f"))) {
                EXPECT_EQ(std::rename(tree.path("b/z").c_str(), tree.path("moved").c_str()), 0);
                EXPECT_TRUE(tree.link(tree.path("outside"), "b/z"));
            }
            return true;
        },
        1);
    EXPECT_EQ(deletion.run(dir("c:\\b")), TbranchDeletion::eBD_DIRECTORY_FAILED);
    EXPECT_EQ(deletion.failedDirectory(), &swapped);
    // Opening a link without following it fails with ELOOP, or with ENOTDIR when a directory is
    // demanded too, so both are accepted.
    EXPECT_TRUE(deletion.error() == ELOOP || deletion.error() == ENOTDIR) << deletion.error();
    // Its name sorts before z, so it was finished before the swap.
    EXPECT_FALSE(exists(tree.path("b/a")));
    EXPECT_TRUE(exists(tree.path("outside/f")) && exists(tree.path("outside/g")));
    // The files of the directory moved away are untouched as well: the deletion neither follows
    // the link nor keeps working in the old directory.
    EXPECT_TRUE(exists(tree.path("moved/f")) && exists(tree.path("moved/g")));
}

TEST_F(DirOpsTest, AFileThatCannotGoIsReportedAndTheRestStays)
{
    ASSERT_TRUE(tree.dir("b") && tree.file("b/a") && tree.file("b/turned") && tree.file("b/z"));
    logAll();
    // The file became a directory after logging: a file removal cannot take it.
    ASSERT_TRUE(tree.remove("b/turned") && tree.dir("b/turned"));
    TbranchDeletion deletion;
    EXPECT_EQ(deletion.run(dir("c:\\b")), TbranchDeletion::eBD_FILE_FAILED);
    ASSERT_NE(deletion.failedFile(), nullptr);
    EXPECT_EQ(deletion.failedFile()->name(), "turned");
    // This is what Linux answers when unlink is given a directory.
    EXPECT_EQ(deletion.error(), EISDIR);
    // The name z sorts after turned, so it shows that the run ended at the failure.
    EXPECT_TRUE(exists(tree.path("b/turned")) && exists(tree.path("b/z")));
}

TEST_F(DirOpsTest, TheStepFunctionStopsTheDeletionWhereItIs)
{
    ASSERT_TRUE(tree.dir("b") && tree.file("b/1") && tree.file("b/2") && tree.file("b/3"));
    logAll();
    // Returning false stops the run. With one entry a part, the counts 0 and 1 let it go on and 2
    // ends it, so a larger part could overshoot the two files expected below.
    TbranchDeletion deletion([](const TbranchDeletion::Tprogress& progress) { return progress.files < 2; },
                             1);
    EXPECT_EQ(deletion.run(dir("c:\\b")), TbranchDeletion::eBD_STOPPED);
    EXPECT_EQ(deletion.progress().files, 2u);
    // The three bools add up to the number of files left, which leaves open which one it is.
    EXPECT_EQ(exists(tree.path("b/1")) + exists(tree.path("b/2")) + exists(tree.path("b/3")), 1);
}

TEST_F(DirOpsTest, ABranchNotWhollyLoggedIsNotTouched)
{
    ASSERT_TRUE(tree.dir("b") && tree.file("b/f") && tree.dir("b/sub") && tree.file("b/sub/g"));
    disk = std::make_unique<Tdisk>(2, tree.root());
    ASSERT_EQ(disk->log(0x1), 1);  // the root's directories, no files
    ASSERT_EQ(dir("c:\\b").log(0x3), 1);  // b with its files, b\sub not read
    TbranchDeletion deletion;
    // The refusal comes before any removal: b/f was logged and could have gone, yet it stays
    // because b/sub was not read.
    EXPECT_EQ(deletion.run(dir("c:\\b")), TbranchDeletion::eBD_NOT_LOGGED);
    EXPECT_TRUE(exists(tree.path("b/f")) && exists(tree.path("b/sub/g")));
}

TEST(DirOpsMounts, AMountPointListedAsEmptyIsNeverEntered)
{
    // Different device numbers show that /proc is mounted separately. Without that the errors
    // expected below would not arise, so the test is skipped.
    struct stat root {}, proc {};
    if (stat("/", &root) != 0 || stat("/proc", &proc) != 0 || root.st_dev == proc.st_dev)
        GTEST_SKIP() << "/proc is not a separate file system here";
    // An image of "/" that knows only "proc", as logging lists a mount point: empty.
    Tdisk disk(2, "/");
    // The root has no parent and carries the disk pointer itself; entries below it are given null
    // and reach the disk through their parents.
    disk.pDir = new TdirEntry(nullptr, "\\", 0, &disk);
    disk.pDir->pDirsSorted = new TdirSortedList;
    disk.pDir->pFiles = new TfileList;
    auto* mountPoint = new TdirEntry(disk.pDir, "proc", 1, nullptr);
    // A new entry has null lists, which stand for a directory not yet read. Empty lists make it
    // one that was read and had nothing in it.
    mountPoint->pDirsSorted = new TdirSortedList;
    mountPoint->pFiles = new TfileList;
    ASSERT_TRUE(disk.pDir->pDirsSorted->add(mountPoint));

    TbranchDeletion deletion;
    // With nothing listed inside, proc needs no entering and is removed straight from the root,
    // which the system refuses for a mount point.
    EXPECT_EQ(deletion.run(*disk.pDir), TbranchDeletion::eBD_DIRECTORY_FAILED);
    EXPECT_EQ(deletion.error(), EBUSY) << "removed from where it is, and refused";

    // Had the image known something inside it, the deletion would not go in.
    auto* inner = new TdirEntry(mountPoint, "self", 2, nullptr);
    inner->pDirsSorted = new TdirSortedList;
    inner->pFiles = new TfileList;
    ASSERT_TRUE(mountPoint->pDirsSorted->add(inner));
    // The same object is run again and reports afresh. Now self has to go first, so proc would
    // have to be entered, and the crossing to another device is refused with EXDEV.
    EXPECT_EQ(deletion.run(*disk.pDir), TbranchDeletion::eBD_DIRECTORY_FAILED);
    EXPECT_EQ(deletion.failedDirectory(), mountPoint);
    EXPECT_EQ(deletion.error(), EXDEV);
}

TEST_F(DirOpsTest, CheckBranchLooksAtSubDirectoriesBeforeTheDirectorysOwnFiles)
{
    ASSERT_TRUE(tree.dir("b") && tree.dir("b/sub") && tree.file("b/sub/f") && tree.file("b/plain") &&
                tree.dir("ro") && tree.dir("ro/deep") && tree.file("ro/deep/locked") &&
                tree.dir("hid") && tree.file("hid/.dot") && tree.dir("mixed") &&
                tree.file("mixed/.dot") && tree.dir("mixed/unread") && tree.dir("fine"));
    // Without write permission the file counts as protected. It lies two levels down, so the check
    // has to carry its finding up to ro.
    ASSERT_EQ(chmod(tree.path("ro/deep/locked").c_str(), 0444), 0);
    logAll();
    ASSERT_EQ(dir("c:\\mixed").log(0x3), 1);  // read afresh, its sub-directories not
    struct Case {
        const char* path;
        TbranchCheck expected;
    };
    // In mixed both verdicts are possible: .dot is protected and unread is not logged. The
    // expected eBC_NOT_LOGGED shows that the sub-directory is judged first; hid has the same kind
    // of file without such a sub-directory.
    const Case cases[] = {
        {"c:\\b", eBC_DELETABLE},
        {"c:\\fine", eBC_DELETABLE},
        {"c:\\ro", eBC_PROTECTED_FILES},
        {"c:\\hid", eBC_PROTECTED_FILES},
        {"c:\\mixed", eBC_NOT_LOGGED},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checkBranch(dir(c.path)), c.expected) << c.path;
}

TEST_F(DirOpsTest, SingleDirectoriesAreMadeAndRemovedThroughTheImage)
{
    ASSERT_TRUE(tree.dir("w") && tree.dir("w/full") && tree.file("w/full/f") && tree.dir("w/empty") &&
                tree.dir("target"));
    logAll();
    // Both functions return 0 or an errno value. The second attempt at the same name gives EEXIST,
    // and a name with a slash is refused with EINVAL, since it would reach beyond the one
    // directory.
    EXPECT_EQ(makeDirectoryIn(dir("c:\\w"), "new"), 0);
    EXPECT_TRUE(exists(tree.path("w/new")));
    EXPECT_EQ(makeDirectoryIn(dir("c:\\w"), "new"), EEXIST);
    EXPECT_EQ(makeDirectoryIn(dir("c:\\w"), "a/b"), EINVAL);

    EXPECT_EQ(removeEmptyDirectory(dir("c:\\w\\full")), ENOTEMPTY);
    EXPECT_EQ(removeEmptyDirectory(*disk->pDir), EBUSY);
    // A link to an empty directory in the empty one's place: neither goes.
    ASSERT_TRUE(tree.remove("w/empty") && tree.link(tree.path("target"), "w/empty"));
    EXPECT_EQ(removeEmptyDirectory(dir("c:\\w\\empty")), ENOTDIR);
    EXPECT_TRUE(exists(tree.path("target")));
    // With a real directory back under the name, the entry from the first logging serves again:
    // the refusal above did not drop it from the image.
    ASSERT_TRUE(tree.remove("w/empty") && tree.dir("w/empty"));
    EXPECT_EQ(removeEmptyDirectory(dir("c:\\w\\empty")), 0);
    EXPECT_FALSE(exists(tree.path("w/empty")));
}

}  // namespace
}  // namespace corvane
