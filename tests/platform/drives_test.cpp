/*
 * Describes a made-up machine in a scratch directory, has TdriveMap turn it into drive letters and
 * checks the answers of the map. The fixture writes a mount table, block device files, a volume
 * label and a home directory; build adds the INI text of the test. Some tests change these files
 * after the map is built, which shows that readiness and labels are read anew. Others use
 * StallingDisk to hold back calls on chosen paths and check that the test's own thread made no
 * such call, so a dead mount cannot block the caller.
 */
#include "platform/drives.h"

#include "platform/profile.h"

#include "support/scratchdir.h"
#include "support/stallingdisk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace corvane {
namespace {

using testing::ScratchDir;
namespace fs = std::filesystem;

int drive(char letter) { return driveIndexOfLetter(letter); }

// A machine in a scratch tree: the fixture mountinfo with its mount points made real,
// a /sys/block with one fixed and one removable disk, and a home directory.
class DriveMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = dir.path().string();
        std::ifstream fixture(CORVANE_FIXTURES "/drives/mountinfo");
        std::string text{std::istreambuf_iterator<char>(fixture), std::istreambuf_iterator<char>()};
        ASSERT_FALSE(text.empty());
        // The search starts over after each replacement, so it ends only because the scratch path
        // does not contain the marker itself.
        for (auto at = text.find("@ROOT@"); at != std::string::npos; at = text.find("@ROOT@"))
            text.replace(at, 6, root);
        mountInfo = dir.write("proc/mountinfo", text);

        for (const char* folder : {"home/user", "run", "snap/core", "media/usb stick", "net/share",
                                   "layer", "data", "floppy", "mine"})
            fs::create_directories(dir.file(folder));
        dir.write("hostname", "box\n");
        dir.write("dev/sdb1", "");
        dir.write("sys/block/sda/dev", "8:0\n");
        dir.write("sys/block/sda/removable", "0\n");
        dir.write("sys/block/sda/sda1/dev", "8:1\n");
        dir.write("sys/block/sda/sda1/partition", "1\n");
        dir.write("sys/block/sdb/dev", "8:16\n");
        // The removable flag belongs to the whole disk. The partition sdb1 has just its own
        // number, 8:17, so its type has to be found through the disk above it.
        dir.write("sys/block/sdb/removable", "1\n");
        dir.write("sys/block/sdb/sdb1/dev", "8:17\n");
        dir.write("sys/block/sdb/sdb1/partition", "1\n");
        fs::create_directories(dir.file("by-label"));
        // Label links spell a space as \x20; the map has to turn that back into "USB STICK".
        fs::create_symlink(dir.file("dev/sdb1"), dir.file("by-label/USB\\x20STICK"));
    }

    TdriveMap build(const std::string& ini = "")
    {
        TdriveSources sources;
        sources.mountInfo = mountInfo;
        sources.sysBlock = dir.file("sys/block");
        sources.byLabel = dir.file("by-label");
        // The slash at the end is deliberate: the expected host directory has none.
        sources.homeDir = dir.file("home/user/");
        // The file is written again for each map, so a label stored by an earlier build is gone.
        sources.iniFile = dir.write("corvane.ini", ini);
        return TdriveMap::build(sources);
    }

    static std::map<char, std::string> hostDirs(const TdriveMap& map)
    {
        std::map<char, std::string> dirs;
        for (const Tdrive& d : map.drives())
            dirs[driveLetter(d.driveIndex)] = d.hostDir;
        return dirs;
    }

    ScratchDir dir;
    std::string root;
    std::string mountInfo;
};

TEST_F(DriveMapTest, RealFileSystemsTakeLettersFromDInMountOrder)
{
    const TdriveMap map = build();
    // Mounts take D to G in table order, and the home directory gets the next letter although it
    // is not a mount itself.
    const std::map<char, std::string> expected{
        {'C', "/"},
        {'D', root + "/home"},
        {'E', root + "/media/usb stick"},
        {'F', root + "/net/share"},
        {'G', root + "/data"},
        {'H', root + "/home/user"},
    };
    EXPECT_EQ(hostDirs(map), expected);
}

TEST_F(DriveMapTest, TypesComeFromTheDeviceAndTheFileSystem)
{
    const TdriveMap map = build();
    EXPECT_EQ(map.driveType(drive('C')), eDT_FIXED);
    EXPECT_EQ(map.driveType(drive('D')), eDT_FIXED);
    EXPECT_EQ(map.driveType(drive('E')), eDT_REMOVABLE);
    EXPECT_EQ(map.driveType(drive('F')), eDT_REMOTE);
    EXPECT_EQ(map.driveType(drive('H')), eDT_FIXED);
    // The home directory lies inside the mount at /home, which is why H has that mount point and
    // its type.
    EXPECT_EQ(map.find(drive('H'))->mountPoint, root + "/home");
    EXPECT_EQ(map.driveType(drive('Q')), eDT_NONE);
}

TEST_F(DriveMapTest, IniDrivesAddReplaceAndRemoveLetters)
{
    // The letter may be in lower case or carry a colon, and a slash at the end of the directory is
    // dropped. "H=" removes the home drive and keeps its letter out of use. The relative path and
    // the key "Drive" are ignored.
    const TdriveMap map = build("[Drives]\n"
                                "a=" + root + "/floppy\n"
                                "E:=" + root + "/mine/\n"
                                "H=\n"
                                "X=relative/path\n"
                                "Drive=/\n"
                                "C=" + root + "\n");
    const std::map<char, std::string> expected{
        {'A', root + "/floppy"},
        {'C', root},
        {'D', root + "/home"},
        {'E', root + "/mine"},
        {'F', root + "/media/usb stick"},
        {'G', root + "/net/share"},
        {'I', root + "/data"},
    };
    EXPECT_EQ(hostDirs(map), expected);
}

TEST_F(DriveMapTest, AMountAlreadyMappedGetsNoSecondLetter)
{
    const TdriveMap map = build("[Drives]\nK=" + root + "/data\n");
    EXPECT_EQ(map.find(drive('K'))->hostDir, root + "/data");
    // /data would have been G by itself; the INI's K takes its place instead of adding a second
    // drive.
    EXPECT_EQ(map.find(drive('G')), nullptr);
}

TEST_F(DriveMapTest, ReadinessFollowsTheHostDirectoryAndTheRemovableMount)
{
    // A missing directory still gets its letter; it is just not ready.
    const TdriveMap map = build("[Drives]\nX=" + root + "/gone\n");
    EXPECT_TRUE(map.isReady(drive('C')));
    EXPECT_TRUE(map.isReady(drive('E')));
    EXPECT_FALSE(map.isReady(drive('X'))) << "a mapped directory that does not exist";
    EXPECT_FALSE(map.isReady(drive('Q'))) << "a letter without a drive";

    // The stick is unmounted: its mount point stays behind as an empty directory.
    std::string text = dir.read("proc/mountinfo");
    std::string kept;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // The mount table writes a space as \040, so the search has to use that spelling.
        if (line.find("usb\\040stick") == std::string::npos)
            kept += line + "\n";
    }
    dir.write("proc/mountinfo", kept);
    // The map was not built again, so the answer comes from the changed table. The directory still
    // exists, which is not enough for a removable drive.
    EXPECT_FALSE(map.isReady(drive('E')));
    EXPECT_FALSE(map.isHostDirReady(root + "/media/usb stick"));
    EXPECT_TRUE(map.isReady(drive('D')));
    EXPECT_TRUE(map.isHostDirReady(root + "/data"));
    EXPECT_FALSE(map.isHostDirReady(root + "/gone"));
}

TEST_F(DriveMapTest, InstallingAMapMakesItTheRunsMap)
{
    const std::uint64_t generation = driveMapGeneration();
    installDriveMap(build("[Drives]\nQ=" + root + "/data\n"));
    // Compared with the number from before, because the counter belongs to the whole process and
    // other tests may have raised it.
    EXPECT_EQ(driveMapGeneration(), generation + 1);
    EXPECT_EQ(driveMap().find(drive('Q'))->hostDir, root + "/data");
}

TEST_F(DriveMapTest, LabelsComeFromTheSystemElseFromTheIni)
{
    const TdriveMap map = build("[DriveLabels]\nd=home disk\n");
    EXPECT_EQ(map.volumeLabel(drive('E')), "USB STICK");
    EXPECT_EQ(map.volumeLabel(drive('D')), "home disk");
    // An empty label means a drive without one; no value, as for Q below, means there is no such
    // drive.
    EXPECT_EQ(map.volumeLabel(drive('G')), "");
    EXPECT_EQ(map.volumeLabel(drive('Q')), std::nullopt);

    EXPECT_TRUE(map.setVolumeLabel(drive('G'), "DATA"));
    EXPECT_EQ(map.volumeLabel(drive('G')), "DATA");
    // The label went into the INI file, under the upper-case letter, and not just into the map.
    EXPECT_EQ(getProfileString("DriveLabels", "G", "", dir.file("corvane.ini")), "DATA");

    EXPECT_FALSE(map.setVolumeLabel(drive('E'), "OTHER")) << "the file system keeps its own";
    EXPECT_FALSE(map.setVolumeLabel(drive('Q'), "NONE"));
    // A line break would split the entry in the INI file. The refusal leaves the earlier label in
    // place.
    EXPECT_FALSE(map.setVolumeLabel(drive('G'), "two\nlines"));
    EXPECT_EQ(map.volumeLabel(drive('G')), "DATA");
}

TEST_F(DriveMapTest, PathsBelongToTheLongestWholeNamePrefix)
{
    const TdriveMap map = build();
    EXPECT_EQ(map.driveOfPath(root + "/home/user/docs"), drive('H'));
    EXPECT_EQ(map.driveOfPath(root + "/home/user"), drive('H'));
    // "/home/user" is a prefix of this text but not of its names, as "username" is another
    // directory, so the path falls back to /home on D.
    EXPECT_EQ(map.driveOfPath(root + "/home/username"), drive('D'));
    EXPECT_EQ(map.driveOfPath(root + "/media/usb stick/photos"), drive('E'));
    EXPECT_EQ(map.driveOfPath("/etc"), drive('C'));
    EXPECT_EQ(map.driveOfPath("relative"), -1);
}

TEST_F(DriveMapTest, FreeSpaceIsMeasuredIn64Bits)
{
    const TdriveMap map = build("[Drives]\nX=" + root + "/gone\n");
    const auto space = map.diskSpace(drive('C'));
    ASSERT_TRUE(space.has_value());
    EXPECT_GT(space->totalBytes, 0u);
    EXPECT_LE(space->freeBytes, space->totalBytes);
    // X has a letter but no directory, so there is nothing to measure.
    EXPECT_FALSE(map.diskSpace(drive('X')).has_value());
}

// The file system lets the calls through only once three of them wait together, so the
// map learns what the stalled mounts are only if it asked about them all at once: the
// file mounted over 'hostname' is then no drive, and the INI's directory is resolved.
TEST_F(DriveMapTest, StalledMountsAreAskedAboutAllAtOnce)
{
    fs::create_directories(dir.file("real"));
    fs::create_directory_symlink(dir.file("real"), dir.file("linked"));
    testing::StallingDisk disk;
    // One path of each sort that has to be looked at: a file that is mounted over, a mounted
    // directory and a link named by the INI.
    for (const char* stalled : {"hostname", "data", "linked"})
        disk.stall(dir.file(stalled));
    // Asked one after another, the count would stay below three and none of them would be
    // answered.
    disk.answerOnceHeld(3);
    const TdriveMap map = build("[Drives]\nM=" + root + "/linked\n");
    std::map<char, std::string> expected{
        {'C', "/"},
        {'D', root + "/home"},
        {'E', root + "/media/usb stick"},
        {'F', root + "/net/share"},
        {'G', root + "/data"},
        {'H', root + "/home/user"},
        {'M', root + "/real"},
    };
    // M shows /real and not /linked, so the answer about the link did arrive.
    EXPECT_EQ(hostDirs(map), expected);
    EXPECT_EQ(disk.callsOnTestThread(), 0);
}

TEST_F(DriveMapTest, AMountThatDoesNotAnswerIsStillADrive)
{
    testing::StallingDisk disk;
    // No release is set here, so both calls stay unanswered and the map has to be finished without
    // them.
    disk.stall(root + "/data");
    disk.stall(root + "/mine");
    const TdriveMap map = build("[Drives]\nM=" + root + "/mine/\n");
    EXPECT_EQ(map.find(drive('G'))->hostDir, root + "/data");
    // The slash at the end goes even so, since dropping it needs no answer from the file system.
    EXPECT_EQ(map.find(drive('M'))->hostDir, root + "/mine") << "kept as given";
    EXPECT_EQ(disk.held(), 2) << "left inside the file system";
    EXPECT_EQ(disk.callsOnTestThread(), 0);
}

// A share such as 'server:/export' is no path: resolving it would reach into the working
// directory, which may itself be on a mount that does not answer.
TEST_F(DriveMapTest, TheLabelOfAShareDoesNotTakeItsNameForAPath)
{
    const TdriveMap map = build();
    // Set up after the map is built, so that it watches the label query alone.
    testing::StallingDisk disk;
    // This is the first part of 'server:/export' when that is read as a relative path.
    disk.stall("server:");
    EXPECT_EQ(map.volumeLabel(drive('F')), "");
    EXPECT_EQ(disk.callsOnTestThread(), 0);
}

TEST(MountTable, UnescapesAndSkipsOptionalFields)
{
    ScratchDir dir;
    // The optional fields end at the lone dash: the first line has two of them, the last has none,
    // and the type follows in both. Octal escapes are undone, so \040 is a space and \134 a
    // backslash. The line that does not parse is skipped without losing the one after it.
    const std::string file = dir.write(
        "mountinfo", "35 28 8:17 / /media/a\\040b\\134c rw shared:5 master:1 - vfat /dev/sdb1 rw\n"
                     "garbage line\n"
                     "36 28 0:40 / /net/ rw - nfs4 srv:/x rw\n");
    const auto mounts = readMountTable(file);
    ASSERT_EQ(mounts.size(), 2u);
    EXPECT_EQ(mounts[0].mountPoint, "/media/a b\\c");
    EXPECT_EQ(mounts[0].fsType, "vfat");
    EXPECT_EQ(mounts[0].source, "/dev/sdb1");
    EXPECT_EQ(mounts[0].major, 8u);
    EXPECT_EQ(mounts[0].minor, 17u);
    // The slash at the end of "/net/" is dropped.
    EXPECT_EQ(mounts[1].mountPoint, "/net");
    EXPECT_TRUE(readMountTable(dir.file("absent")).empty());
}

TEST(DriveLetters, MapBothCasesAndNothingElse)
{
    EXPECT_EQ(driveIndexOfLetter('a'), 0);
    EXPECT_EQ(driveIndexOfLetter('Z'), 25);
    EXPECT_EQ(driveIndexOfLetter('1'), -1);
    // Where char is signed this value is negative, so it must not be taken for a letter or used
    // for arithmetic on one.
    EXPECT_EQ(driveIndexOfLetter('\xe4'), -1);
    EXPECT_EQ(driveLetter(2), 'C');
}

}  // namespace
}  // namespace corvane
