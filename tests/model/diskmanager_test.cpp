/*
 * Exercises the manager that holds logged disks in letter order, and the directory trees below
 * them, on scratch directories. The first tests use disks that are not logged and cover order,
 * neighbours and release. The next log a drive in part and check which directories can be found,
 * reread or added, with the change stamp telling whether the image was touched. The last install a
 * drive map built from an ini file, from which disks take their host directory, readiness and
 * label.
 */
#include "model/diskmanager.h"

#include "model/dirent.h"
#include "model/disk.h"
#include "model/filelist.h"
#include "platform/drives.h"
#include "platform/profile.h"

#include "support/scratchdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace corvane {
namespace {

using testing::ScratchDir;
namespace fs = std::filesystem;

int drive(char letter) { return driveIndexOfLetter(letter); }

std::vector<char> lettersOf(const TdiskManager& manager)
{
    std::vector<char> letters;
    for (int i = 0; i < manager.count(); ++i)
        letters.push_back(driveLetter(manager[i]->driveIndex));
    return letters;
}

TEST(DiskManager, KeepsDisksInLetterOrder)
{
    TdiskManager manager;
    // Added out of order so that the manager has to sort. It takes over each disk, which is why
    // nothing here deletes them.
    for (char letter : {'D', 'A', 'C'})
        manager.add(new Tdisk(drive(letter), "/"));
    EXPECT_EQ(lettersOf(manager), (std::vector<char>{'A', 'C', 'D'}));
    EXPECT_EQ(manager.findByIndex(drive('A')), 0);
    EXPECT_EQ(manager.findByIndex(drive('D')), 2);
    // B falls in a gap between held letters and Z lies past the last one; both give -1.
    EXPECT_EQ(manager.findByIndex(drive('B')), -1);
    EXPECT_EQ(manager.findByIndex(drive('Z')), -1);
}

TEST(DiskManager, PreviousAndNextWrapAround)
{
    TdiskManager manager;
    for (char letter : {'A', 'C', 'D'})
        manager.add(new Tdisk(drive(letter), "/"));
    Tdisk* a = manager[0];
    Tdisk* c = manager[1];
    Tdisk* d = manager[2];
    EXPECT_EQ(manager.next(d), a);
    EXPECT_EQ(manager.previous(a), d);
    EXPECT_EQ(manager.next(c), d);
    EXPECT_EQ(manager.previous(c), a);
    // A disk the manager does not hold has no neighbours, so the answer is null and not the first
    // or last disk.
    const Tdisk stranger(drive('Q'), "/");
    EXPECT_EQ(manager.next(&stranger), nullptr);
    EXPECT_EQ(manager.previous(&stranger), nullptr);

    // With one disk, wrapping round in either direction comes back to the same one.
    TdiskManager single;
    single.add(new Tdisk(drive('C'), "/"));
    EXPECT_EQ(single.next(single[0]), single[0]);
    EXPECT_EQ(single.previous(single[0]), single[0]);
}

TEST(DiskManager, ReleaseDeletesTheDiskOfThatLetter)
{
    TdiskManager manager;
    for (char letter : {'A', 'C'})
        manager.add(new Tdisk(drive(letter), "/"));
    // Gives the disk a directory tree, so that release has to deal with one as well.
    manager[0]->pDir = new TdirEntry(nullptr, "\\", 0, manager[0]);
    std::vector<char> told;
    // The hook is handed the disk itself and reads its letter, so it has to be called while the
    // disk still exists.
    manager.setReleaseHook([&](Tdisk& disk) { told.push_back(driveLetter(disk.driveIndex)); });
    manager.release(manager[0]);
    EXPECT_EQ(lettersOf(manager), std::vector<char>{'C'});
    EXPECT_EQ(told, std::vector<char>{'A'});
    // Lives on the stack and has a letter the manager does not hold. Releasing it must leave the
    // held disks alone and must not delete it.
    const Tdisk other(drive('Q'), "/");
    manager.release(&other);
    EXPECT_EQ(lettersOf(manager), std::vector<char>{'C'});
}

// A drive C: on a scratch tree: work/sub/deep, work/a.txt, other/.
class LoggedDriveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir.write("work/a.txt", "a");
        dir.write("work/sub/deep/b.txt", "b");
        fs::create_directories(dir.file("other"));
        // The manager owns the disk once it is added; the pointer kept here is for use in the
        // tests.
        disk = new Tdisk(drive('C'), dir.path().string());
        manager.add(disk);
        // Logging goes one level at a time here. The first call makes work and other known, the
        // second reads a.txt and sub, and sub itself stays unread, so deep is on disk but not in
        // the image.
        ASSERT_EQ(disk->log(0x1), 1);  // the root's sub-directories only
        work = manager.findDirectory(disk, "c:\\work");
        ASSERT_NE(work, nullptr);
        ASSERT_EQ(work->log(0x3), 1);  // work's sub-directories and files
    }

    ScratchDir dir;
    TdiskManager manager;
    Tdisk* disk = nullptr;
    TdirEntry* work = nullptr;
};

TEST_F(LoggedDriveTest, FindDirectoryWalksTheDirectoriesReadSoFar)
{
    // The root is asked for without its backslash, although its own path is stored with one; the
    // form with the backslash finds nothing.
    EXPECT_EQ(manager.findDirectory(disk, "c:"), disk->pDir);
    EXPECT_EQ(manager.findDirectory(disk, "c:\\"), nullptr);
    EXPECT_NE(manager.findDirectory(disk, "c:\\work\\sub"), nullptr);
    EXPECT_EQ(manager.findDirectory(disk, "c:\\work\\sub\\deep"), nullptr) << "sub is not read";
    EXPECT_EQ(manager.findDirectory(disk, "c:\\Work"), nullptr) << "paths compare exactly";
    EXPECT_NE(manager.findDirectory(disk, "c:\\other"), nullptr);
}

TEST_F(LoggedDriveTest, TouchMarksTheDiskOfTheTree)
{
    // Any entry will do: the manager gets from it to the disk of its tree and raises that disk's
    // stamp.
    TdirEntry* sub = manager.findDirectory(disk, "c:\\work\\sub");
    const auto before = disk->changeStamp;
    manager.touch(sub);
    EXPECT_GT(disk->changeStamp, before);
}

TEST_F(LoggedDriveTest, RefreshPathRereadsTheDirectoryOfItsDisk)
{
    fs::create_directories(dir.file("work/added"));
    const auto before = disk->changeStamp;
    // No disk D: is held, so neither the tree nor the stamp changes.
    manager.refreshPath("d:\\work", 0);
    EXPECT_EQ(manager.findDirectory(disk, "c:\\work\\added"), nullptr);
    EXPECT_EQ(disk->changeStamp, before);

    // The drive letter matches in either case, so the disk is found and its stamp goes up, but the
    // rest of the path is compared exactly and no directory is reread.
    manager.refreshPath("C:\\work", 0);
    EXPECT_GT(disk->changeStamp, before);
    EXPECT_EQ(manager.findDirectory(disk, "c:\\work\\added"), nullptr) << "path compared exactly";
    manager.refreshPath("c:\\work", 0);
    EXPECT_NE(manager.findDirectory(disk, "c:\\work\\added"), nullptr);
}

TEST_F(LoggedDriveTest, AddDirectoryReadsTheNewDirectoryBelowItsReadParent)
{
    dir.write("work/new/file.txt", "x");
    const auto before = disk->changeStamp;
    // A trailing backslash is accepted here, unlike in findDirectory. The parent work has been
    // read, so the new entry can be hung below it, one level deeper at 2, with its own files and
    // sub-directories read at once.
    manager.addDirectory("c:\\work\\new\\");
    EXPECT_GT(disk->changeStamp, before);
    TdirEntry* added = manager.findDirectory(disk, "c:\\work\\new");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->level, 2);
    EXPECT_EQ(added->pParent, work);
    ASSERT_NE(added->pFiles, nullptr);
    EXPECT_EQ(added->pFiles->count(), 1);
    ASSERT_NE(added->pDirsSorted, nullptr);

    // Below a directory whose sub-directories were never read nothing changes.
    fs::create_directories(dir.file("work/sub/deep/newer"));
    manager.addDirectory("c:\\work\\sub\\deep\\newer");
    EXPECT_EQ(manager.findDirectory(disk, "c:\\work\\sub\\deep\\newer"), nullptr);

    // Straight below the root.
    fs::create_directories(dir.file("top"));
    manager.addDirectory("c:\\top");
    EXPECT_NE(manager.findDirectory(disk, "c:\\top"), nullptr);
}

TEST_F(LoggedDriveTest, AddDirectoryFindsTheNameAsTheDiskSpellsIt)
{
    fs::create_directories(dir.file("work/Mixed"));
    // The path is given in lower case while the host directory is Mixed. Taking the spelling from
    // the disk matters because the host path is built from it, and a wrong one would lead nowhere
    // on a case-sensitive file system.
    manager.addDirectory("c:\\work\\mixed");
    TdirEntry* added = manager.findDirectory(disk, "c:\\work\\mixed");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->hostPath(), dir.file("work/Mixed"));

    // A name that is not on the disk adds no entry.
    manager.addDirectory("c:\\work\\absent");
    EXPECT_EQ(manager.findDirectory(disk, "c:\\work\\absent"), nullptr);
}

// A drive map of a scratch tree: C: is the tree, D: a directory of it, X: a directory
// that does not exist, and no H:.
class MappedDrivesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir.file("d"));
        TdriveSources sources;
        sources.mountInfo = dir.write("mountinfo", "");
        sources.sysBlock = dir.file("sys");
        sources.byLabel = dir.file("labels");
        sources.iniFile = dir.write("corvane.ini", "[Drives]\nC=" + dir.path().string() +
                                                       "\nD=" + dir.file("d") + "\nH=\nX=" +
                                                       dir.file("gone") + "\n[DriveLabels]\nD=data\n");
        // The map has to be installed before a test makes a disk: possibleDisks and the Tdisk
        // constructor without a host directory both read it. The mount list is empty, so the
        // letters come from the ini alone.
        installDriveMap(TdriveMap::build(sources));
    }

    ScratchDir dir;
};

TEST_F(MappedDrivesTest, PossibleDisksAreTheLettersOfTheMap)
{
    std::vector<char> letters;
    for (const auto& disk : possibleDisks())
        letters.push_back(driveLetter(disk->driveIndex));
    // X is listed although its directory does not exist. Being possible depends on the mapping,
    // being ready on the directory; H has an empty value and is left out.
    EXPECT_EQ(letters, (std::vector<char>{'C', 'D', 'X'}));
    EXPECT_TRUE(isPossibleDisk(drive('D')));
    EXPECT_FALSE(isPossibleDisk(drive('Q')));
    EXPECT_FALSE(isPossibleDisk(drive('H')));
}

TEST_F(MappedDrivesTest, DisksTakeTheirHostDirectoryReadinessAndLabelFromTheMap)
{
    Tdisk d(drive('D'));
    EXPECT_EQ(d.hostDirectory, dir.file("d"));
    EXPECT_TRUE(d.isReady());
    // Making the disk sets the host directory but does not read the label. Logging does, even with
    // 0, which asks for neither sub-directories nor files.
    EXPECT_EQ(d.volumeLabel, "");
    ASSERT_EQ(d.log(0), 1);
    EXPECT_EQ(d.volumeLabel, "data") << "logging reads the label";

    Tdisk x(drive('X'));
    EXPECT_FALSE(x.isReady()) << "a mapped directory that does not exist";
    // A letter outside the map gives a usable object with an empty host directory that is not
    // ready.
    Tdisk q(drive('Q'));
    EXPECT_EQ(q.hostDirectory, "");
    EXPECT_FALSE(q.isReady());
    q.volumeLabel = "kept";
    q.readVolumeLabel();
    EXPECT_EQ(q.volumeLabel, "kept") << "a failed read leaves the label";
}

TEST_F(MappedDrivesTest, SetVolumeLabelKeepsItInTheIni)
{
    Tdisk d(drive('D'));
    d.readVolumeLabel();
    ASSERT_TRUE(d.setVolumeLabel("archive"));
    EXPECT_EQ(d.volumeLabel, "archive");
    // Read back from the file, to show that the label was written and not just kept in the object.
    EXPECT_EQ(getProfileString("DriveLabels", "D", "", dir.file("corvane.ini")), "archive");

    // The same label is taken without asking the system: Q: has no drive to ask.
    Tdisk q(drive('Q'));
    q.volumeLabel = "same";
    EXPECT_TRUE(q.setVolumeLabel("same"));
    // A different label needs a drive behind it, so this fails, and the old label must stay as it
    // was.
    EXPECT_FALSE(q.setVolumeLabel("other"));
    EXPECT_EQ(q.volumeLabel, "same");
}

}  // namespace
}  // namespace corvane
