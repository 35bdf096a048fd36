/*
 * Builds real directories and files below a temporary directory, reads them through Tdisk and
 * TdirEntry, and compares the entries with what is on the disk. log reads according to its flags:
 * 0x1 lists sub-directories, 0x2 brings in files as well, and 0x4 goes down the whole tree.
 * refresh later brings what was read up to date. A null pDirsSorted or pFiles means not read,
 * whereas an empty list means that nothing was found or that the content was released, and many
 * tests rest on that difference.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "model/dirent.h"
#include "model/disk.h"
#include "model/fileent.h"
#include "model/filelist.h"
#include "support/temptree.h"

namespace corvane {
namespace {

using testing::TempTree;

// An unread directory and one without sub-directories both give an empty result; where the
// difference matters, tests look at pDirsSorted itself.
std::vector<std::string> dirNames(const TdirEntry& dir)
{
    std::vector<std::string> names;
    if (dir.pDirsSorted != nullptr) {
        for (const TdirEntry* sub : *dir.pDirsSorted)
            names.push_back(sub->diskName);
    }
    return names;
}

// The files in list order, as the disk names them.
std::vector<std::string> fileNames(const TdirEntry& dir)
{
    std::vector<std::string> names;
    if (dir.pFiles != nullptr) {
        for (TfileListIter it(*dir.pFiles); it; ++it)
            names.push_back(std::string(it.current()->diskName()));
    }
    return names;
}

// Compares the disk name byte for byte, because A and a can stand side by side and share one
// lower-case path. Gives null for an unread directory as well as for an unknown name.
TdirEntry* child(const TdirEntry& dir, const std::string& diskName)
{
    if (dir.pDirsSorted == nullptr)
        return nullptr;
    for (TdirEntry* sub : *dir.pDirsSorted) {
        if (sub->diskName == diskName)
            return sub;
    }
    return nullptr;
}

// The non-directories of a host directory in the order the system delivers them.
std::vector<std::string> deliveredFiles(const std::string& directory)
{
    std::vector<std::string> names;
    DIR* listing = opendir(directory.c_str());
    if (listing == nullptr)
        return names;
    while (const dirent* entry = readdir(listing)) {
        struct stat st {};
        const std::string name = entry->d_name;
        // lstat looks at a link itself, so a link to a directory counts as a file here, as it does
        // in the lists under test. The directory check also drops the . and .. that readdir
        // delivers.
        if (lstat((directory + "/" + name).c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
            names.push_back(name);
    }
    closedir(listing);
    return names;
}

// A drive C: on a temporary tree: sub-directories 'b' and 'A' and files 'Z.TXT' and
// 'y.txt' in its root.
class LoggingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tree.ok());
        ASSERT_TRUE(tree.dir("b") && tree.dir("A") && tree.file("Z.TXT", "zz") &&
                    tree.file("y.txt", "y"));
    }

    // Reads disk.pDir on each call, so it stays right after a test has deleted the root and logged
    // again.
    TdirEntry& root() { return *disk.pDir; }

    TempTree tree;
    // Has to come after `tree`, whose path it is constructed with. Drive number 2 is C:, counting
    // from 0 for A:.
    Tdisk disk{2, tree.root()};
};

TEST_F(LoggingTest, SubDirectoriesSortAndFilesKeepTheirDeliveryOrder)
{
    ASSERT_EQ(disk.log(0x2), 1);
    EXPECT_EQ(dirNames(root()), (std::vector<std::string>{"A", "b"}));
    // The lower-case name locates the directory that the disk calls A.
    EXPECT_EQ(root().pDirsSorted->find("a"), 0);
    // The order is whatever readdir gives and cannot be written down, so the expectation is read
    // from the same directory with nothing changed in between.
    EXPECT_EQ(fileNames(root()), deliveredFiles(tree.root()));
    for (TfileListIter it(*root().pFiles); it; ++it) {
        EXPECT_EQ(it.current()->naturalIndex, it.index());
        EXPECT_EQ(it.current()->pDir, &root());
    }
    EXPECT_EQ(child(root(), "A")->path, "c:\\a");
    EXPECT_EQ(child(root(), "A")->level, 1);
    EXPECT_EQ(child(root(), "A")->pDirsSorted, nullptr) << "a new sub-directory is unread";
}

TEST_F(LoggingTest, FileEntriesCarryWhatTheDiskReports)
{
    ASSERT_EQ(disk.log(0x2), 1);
    struct stat st {};
    ASSERT_EQ(stat(tree.path("Z.TXT").c_str(), &st), 0);
    for (TfileListIter it(*root().pFiles); it; ++it) {
        const TfileEntry& file = *it.current();
        if (file.diskName() != "Z.TXT")
            continue;
        // name and fullPath are in lower case, while the disk name and the host path keep the
        // capitals. The size 2 is the length of the zz written in SetUp.
        EXPECT_EQ(file.name(), "z.txt");
        EXPECT_EQ(file.fullPath(), "c:\\z.txt");
        EXPECT_EQ(file.hostPath(), tree.path("Z.TXT"));
        EXPECT_EQ(file.size, 2u);
        EXPECT_EQ(file.writeTime, fileTimeFromTimespec(st.st_mtim));
        EXPECT_EQ(file.attributeText(), ".a..");
    }
}

TEST_F(LoggingTest, TreeFlagReadsOnlySubDirectories)
{
    ASSERT_EQ(disk.log(0x1), 1);
    ASSERT_NE(root().pDirsSorted, nullptr);
    // With 0x1 alone no file list is created, and b is listed but not entered.
    EXPECT_EQ(root().pFiles, nullptr);
    EXPECT_EQ(root().pDirsSorted->count(), 2);
    EXPECT_EQ(child(root(), "b")->pDirsSorted, nullptr);
}

TEST_F(LoggingTest, ADirectoryWhoseFilesWereReadRereadsThemWithoutTheFileFlag)
{
    ASSERT_EQ(disk.log(0x2), 1);
    ASSERT_TRUE(tree.file("new.txt"));
    // Sorting first gives the list a key that the re-read has to clear, as the files are then
    // freshly read. 0x1 does not ask for files, but the list exists and so is filled again: the
    // two from SetUp and new.txt make 3.
    root().pFiles->sort(kDefaultSortCriteria);
    ASSERT_EQ(root().log(0x1), 1);
    EXPECT_EQ(root().pFiles->count(), 3);
    EXPECT_EQ(root().pFiles->sortKey, TsortCriteria()) << "the list's sort record is cleared";
}

TEST_F(LoggingTest, FlagsZeroReleasesButKeepsTheLists)
{
    ASSERT_EQ(disk.log(0x6), 1);
    // Flag 0 empties the lists of a directory that was read, so they end up empty rather than
    // null. A directory never read keeps its null pointers.
    ASSERT_EQ(root().log(0), 1);
    ASSERT_NE(root().pDirsSorted, nullptr);
    ASSERT_NE(root().pFiles, nullptr);
    EXPECT_EQ(root().pDirsSorted->count(), 0);
    EXPECT_EQ(root().pFiles->count(), 0);

    TdirEntry unread(nullptr, "\\", 0, &disk);
    EXPECT_EQ(unread.log(0), 1);
    EXPECT_EQ(unread.pDirsSorted, nullptr);
}

TEST_F(LoggingTest, WholeTreeReadsEveryDirectoryInSortedOrder)
{
    ASSERT_TRUE(tree.dir("A/deep") && tree.dir("A/deep/deeper") && tree.file("A/deep/deeper/f") &&
                tree.file("b/g") && tree.dir(".hidden") && tree.file(".hidden/.dotfile"));
    ASSERT_EQ(disk.log(0x6), 1);
    // A name with a leading dot is listed like any other, and the dot sorts ahead of the letters.
    EXPECT_EQ(dirNames(root()), (std::vector<std::string>{".hidden", "A", "b"}));
    const TdirEntry* deeper = child(*child(*child(root(), "A"), "deep"), "deeper");
    ASSERT_NE(deeper, nullptr);
    EXPECT_EQ(deeper->path, "c:\\a\\deep\\deeper");
    EXPECT_EQ(deeper->level, 3);
    EXPECT_EQ(fileNames(*deeper), (std::vector<std::string>{"f"}));
    EXPECT_EQ(fileNames(*child(root(), ".hidden")), (std::vector<std::string>{".dotfile"}));
    EXPECT_EQ(fileNames(*child(root(), "b")), (std::vector<std::string>{"g"}));

    // Without files, every directory is read and none has a file list.
    delete disk.pDir;
    // log has to find null here, not the deleted root, to build a new one.
    disk.pDir = nullptr;
    ASSERT_EQ(disk.log(0x5), 1);
    EXPECT_EQ(root().pFiles, nullptr);
    // The entry found earlier went with the deleted tree, so it is looked up anew.
    ASSERT_NE(deeper = child(*child(*child(root(), "A"), "deep"), "deeper"), nullptr);
    EXPECT_NE(deeper->pDirsSorted, nullptr);
    EXPECT_EQ(deeper->pFiles, nullptr);
}

TEST_F(LoggingTest, RefreshDropsVanishedAddsNewAndKeepsKnownSubTrees)
{
    ASSERT_TRUE(tree.dir("kept") && tree.dir("kept/inner") && tree.file("kept/inner/k"));
    ASSERT_EQ(disk.log(0x6), 1);
    // The two pointers are kept to tell an entry that survived the refresh from one rebuilt under
    // the same name.
    TdirEntry* kept = child(root(), "kept");
    TdirEntry* inner = child(*kept, "inner");
    ASSERT_NE(inner, nullptr);

    ASSERT_TRUE(tree.remove("b") && tree.dir("c") && tree.file("x.txt"));
    // With 0 the refresh stays at the root: b goes, c comes in unread, and kept remains with its
    // whole sub-tree. The 3 files are the two from SetUp and x.txt.
    root().refresh(0);
    EXPECT_EQ(dirNames(root()), (std::vector<std::string>{"A", "c", "kept"}));
    EXPECT_EQ(child(root(), "c")->pDirsSorted, nullptr) << "a new sub-directory is unread";
    EXPECT_EQ(child(root(), "kept"), kept) << "a known sub-directory keeps its entry";
    EXPECT_EQ(child(*kept, "inner"), inner);
    EXPECT_EQ(fileNames(*inner), (std::vector<std::string>{"k"}));
    EXPECT_EQ(root().pFiles->count(), 3);
}

TEST_F(LoggingTest, RecursiveRefreshRereadsEveryDirectoryReadBefore)
{
    ASSERT_TRUE(tree.dir("A/inner"));
    ASSERT_EQ(disk.log(0x6), 1);
    ASSERT_TRUE(tree.remove("A/inner") && tree.file("A/late.txt") && tree.dir("b/fresh"));
    // With 1 the refresh goes on into the sub-directories that had been read, so the changes
    // inside A and b are picked up too. fresh was not read before and therefore stays unread.
    root().refresh(1);
    EXPECT_EQ(dirNames(*child(root(), "A")), std::vector<std::string>{});
    EXPECT_EQ(fileNames(*child(root(), "A")), (std::vector<std::string>{"late.txt"}));
    EXPECT_EQ(dirNames(*child(root(), "b")), (std::vector<std::string>{"fresh"}));
    EXPECT_EQ(child(*child(root(), "b"), "fresh")->pDirsSorted, nullptr);
}

TEST_F(LoggingTest, RefreshOfAnUnreadDirectoryChangesNothing)
{
    TdirEntry unread(nullptr, "\\", 0, &disk);
    unread.refresh(1);
    EXPECT_EQ(unread.pDirsSorted, nullptr);
    EXPECT_EQ(unread.pFiles, nullptr);
}

TEST_F(LoggingTest, RefreshDropsASubDirectoryReplacedByAFile)
{
    ASSERT_EQ(disk.log(0x2), 1);
    ASSERT_TRUE(tree.remove("b") && tree.file("b"));
    // b still exists on the disk, but as a file, so its directory entry has to go and the name
    // moves to the file list, making 3.
    root().refresh(0);
    EXPECT_EQ(dirNames(root()), (std::vector<std::string>{"A"}));
    EXPECT_EQ(root().pFiles->count(), 3);
}

TEST_F(LoggingTest, NamesDifferingOnlyInCaseAreTwoEntries)
{
    // Needs a file system that tells capitals from small letters. Both directories have the path
    // c:\a, so the refresh must pair old and new entries by disk name; otherwise the content of
    // one could turn up under the other.
    ASSERT_TRUE(tree.dir("a") && tree.file("a/only-in-lower"));
    ASSERT_EQ(disk.log(0x6), 1);
    EXPECT_EQ(dirNames(root()), (std::vector<std::string>{"A", "a", "b"}));
    EXPECT_EQ(fileNames(*child(root(), "a")), (std::vector<std::string>{"only-in-lower"}));
    EXPECT_EQ(fileNames(*child(root(), "A")), std::vector<std::string>{});
    root().refresh(0);
    EXPECT_EQ(dirNames(root()), (std::vector<std::string>{"A", "a", "b"}));
    EXPECT_EQ(fileNames(*child(root(), "a")), (std::vector<std::string>{"only-in-lower"}));
}

TEST_F(LoggingTest, ADirectoryThatCannotBeOpenedIsLeftNotLogged)
{
    ASSERT_EQ(disk.log(0x1), 1);
    TdirEntry* b = child(root(), "b");
    // The root is not read again, so its entry for b stays valid although the directory is gone.
    // log still returns 1, and it is the null lists that show the failure.
    ASSERT_TRUE(tree.remove("b"));
    EXPECT_EQ(b->log(0x2), 1);
    EXPECT_EQ(b->pDirsSorted, nullptr) << "not shown as an empty directory";
    EXPECT_EQ(b->pFiles, nullptr);

    // Read before, then gone: a refresh leaves it not logged as well.
    TdirEntry* a = child(root(), "A");
    ASSERT_EQ(a->log(0x2), 1);
    ASSERT_TRUE(tree.remove("A"));
    a->refresh(0);
    EXPECT_EQ(a->pDirsSorted, nullptr);
    EXPECT_EQ(a->pFiles, nullptr);

    // A root that cannot be opened still gets its entry; it is just left unread.
    Tdisk nowhere(3, tree.path("no-such-directory"));
    EXPECT_EQ(nowhere.log(0x6), 1);
    ASSERT_NE(nowhere.pDir, nullptr);
    EXPECT_EQ(nowhere.pDir->pDirsSorted, nullptr);
}

TEST_F(LoggingTest, OddNamesAreKeptAsBytes)
{
    const std::string latin1 = "caf\xE9";
    // These bytes are not valid UTF-8, so the names must pass through without any decoding.
    // Lower-casing turns Bytes.BIN into bytes.bin and leaves the high bytes alone. The host path
    // has to use the original bytes, or stat would not find the file.
    const std::string invalid = "\xFF\xFE-Bytes.BIN";
    const std::string newline = "line\nbreak.txt";
    ASSERT_TRUE(tree.dir(latin1) && tree.file(latin1 + "/" + invalid, "1234") &&
                tree.file(newline));
    ASSERT_EQ(disk.log(0x6), 1);
    TdirEntry* cafe = child(root(), latin1);
    ASSERT_NE(cafe, nullptr);
    EXPECT_EQ(cafe->path, "c:\\caf\xE9");
    ASSERT_EQ(fileNames(*cafe), (std::vector<std::string>{invalid}));
    const TfileEntry& file = *(*cafe->pFiles)[0];
    EXPECT_EQ(file.name(), "\xFF\xFE-bytes.bin");
    EXPECT_EQ(file.size, 4u);
    struct stat st {};
    EXPECT_EQ(stat(file.hostPath().c_str(), &st), 0) << "the host path reaches the file";
    const auto files = fileNames(root());
    EXPECT_NE(std::find(files.begin(), files.end(), newline), files.end());
}

TEST_F(LoggingTest, SymbolicLinksAreFilesAndNeverFollowed)
{
    // loop points to itself, A/up to the root and to-a to A. If links were followed, a whole-tree
    // read would go from A/up back into the root without end. Taken as files they are simply
    // counted: A holds up and inside, which makes 2.
    ASSERT_TRUE(tree.link("loop", "loop") && tree.link("..", "A/up") && tree.link("A", "to-a") &&
                tree.file("A/inside"));
    ASSERT_EQ(disk.log(0x6), 1);
    EXPECT_EQ(dirNames(root()), (std::vector<std::string>{"A", "b"}));
    const auto rootFiles = fileNames(root());
    EXPECT_EQ(std::count(rootFiles.begin(), rootFiles.end(), "loop"), 1);
    EXPECT_EQ(std::count(rootFiles.begin(), rootFiles.end(), "to-a"), 1);
    const auto aFiles = fileNames(*child(root(), "A"));
    EXPECT_EQ(aFiles.size(), 2u);
    EXPECT_EQ(std::count(aFiles.begin(), aFiles.end(), "up"), 1);
    EXPECT_EQ(dirNames(*child(root(), "A")), std::vector<std::string>{});
}

TEST_F(LoggingTest, AFifoIsListedAsASystemFileAndNeverOpened)
{
    ASSERT_TRUE(tree.fifo("pipe"));
    // Opening the FIFO for reading would block forever without a writer.
    ASSERT_EQ(disk.log(0x2), 1);
    for (TfileListIter it(*root().pFiles); it; ++it) {
        if (it.current()->diskName() == "pipe") {
            // The s sets the FIFO apart from a regular file such as Z.TXT, which shows .a..
            // instead.
            EXPECT_EQ(it.current()->attributeText(), ".as.");
        }
    }
    EXPECT_EQ(root().pFiles->count(), 3);
}

// Root reads any directory whatever its permission bits, so the check runs in a child
// process that gives up root's rights first.
TEST_F(LoggingTest, AnUnreadableDirectoryIsLeftNotLogged)
{
    ASSERT_TRUE(tree.dir("A/locked") && tree.file("A/locked/secret") && tree.file("A/open"));
    // The child must still be able to pass through the temporary root after giving up its rights,
    // so that directory is opened to everyone.
    ASSERT_EQ(chmod(tree.root().c_str(), 0755), 0);
    ASSERT_EQ(chmod(tree.path("A/locked").c_str(), 0), 0);
    // The fast style forks and goes on from here, so the child has this fixture's tree and disk.
    // The threadsafe style would start the program again and run the test from its beginning.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The steps have exit codes of their own, so the code tells which one failed: 4 means that the
    // directory was still readable and the check would prove nothing. The group is changed before
    // the user, because setgid would fail once root's rights are gone. Code 8 means that the
    // locked directory kept its neighbour, the file open, from being listed properly. _exit skips
    // the exit handlers inherited from the parent.
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                _exit(3);
            if (access(tree.path("A/locked").c_str(), R_OK) == 0)
                _exit(4);
            if (disk.log(0x6) != 1)
                _exit(5);
            const TdirEntry* locked = child(*child(root(), "A"), "locked");
            if (locked == nullptr)
                _exit(6);
            if (locked->pDirsSorted != nullptr || locked->pFiles != nullptr)
                _exit(7);
            _exit(fileNames(*child(root(), "A")) == std::vector<std::string>{"open"} ? 0 : 8);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace corvane
