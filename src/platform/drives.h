#pragma once

// The drive map: the program thinks in drives A: to Z:, and here each used letter stands
// for a host directory, the drive's root.
//
// - C: is "/", H: the home directory (unless that is "/");
// - every further mounted real file system (pseudo file systems such as proc, sysfs,
//   cgroup, devpts, tmpfs and overlay layers left out) takes the next free letter from D:
//   in mount order;
// - the INI section Drives (key = letter, value = host directory) adds letters or
//   replaces them, and an empty value takes a letter away. Its letters are kept free
//   when the mounted file systems are given theirs.
//
// The map is made once per run; a file system mounted later gets no letter until the
// next start. Readiness, labels and free space are asked of the system each time.
//
// Any of these may wait on a file system that does not answer (a network mount whose
// server went away): callers on the interface thread ask through platform/diskcall.h.
// Making the map waits at most kDriveAnswerBound for all its questions together.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

inline constexpr int kDriveCount = 26;  // drive indices 0 (A) to 25 (Z)

// How long a drive's root may take to answer before the drive counts as not answering: the
// map is made without waiting for it any longer, and a switch to it asks what to do.
inline constexpr std::chrono::milliseconds kDriveAnswerBound{2000};

enum TdriveType {
    eDT_NONE,       // no drive of that letter
    eDT_REMOVABLE,  // on a device whose /sys/block/*/removable is 1
    eDT_FIXED,
    eDT_REMOTE,     // a network file system
};

// One line of a mountinfo file.
struct TmountEntry {
    std::string mountPoint;  // unescaped
    std::string fsType;
    std::string source;      // the device or share, unescaped
    unsigned major = 0;
    unsigned minor = 0;
};

// The mounts of a mountinfo file in mount order; an unreadable file gives none.
std::vector<TmountEntry> readMountTable(const std::string& path);

struct Tdrive {
    int driveIndex = -1;
    std::string hostDir;     // absolute, without a trailing '/' (except "/" itself)
    TdriveType type = eDT_FIXED;
    std::string mountPoint;  // where the file system holding hostDir was mounted at start
};

struct TdiskSpace {
    std::uint64_t freeBytes = 0;   // what an unprivileged user may still write
    std::uint64_t totalBytes = 0;
};

// Free and total bytes of the file system holding a host directory.
std::optional<TdiskSpace> hostDiskSpace(const std::string& hostDir);

// Where the map reads the system from; tests point these at fixtures.
struct TdriveSources {
    std::string mountInfo = "/proc/self/mountinfo";
    std::string sysBlock = "/sys/block";
    std::string byLabel = "/dev/disk/by-label";
    std::string homeDir;  // empty: $HOME, else the password database's home
    std::string iniFile;  // empty: this run's corvane.ini
};

class TdriveMap {
public:
    TdriveMap() = default;
    // A mount point or host directory that does not answer within kDriveAnswerBound is
    // taken as it stands: a mount point for a drive's directory (the drive is then not
    // ready), a host directory with its symbolic links unresolved.
    static TdriveMap build(const TdriveSources& sources);

    // The drives in letter order.
    const std::vector<Tdrive>& drives() const { return driveList; }
    const Tdrive* find(int driveIndex) const;
    TdriveType driveType(int driveIndex) const;

    // False when the letter has no drive, its host directory is missing, or it stands for
    // a removable device's file system that is not mounted now.
    bool isReady(int driveIndex) const;
    // The same for a host directory: it exists and, when it is a removable drive's, that
    // drive's file system is mounted now.
    bool isHostDirReady(const std::string& hostDir) const;

    // The drive's label: the file system's own label when the host directory is the
    // mount point of a labelled file system, else the letter's key in the INI section
    // DriveLabels, else empty. Nothing when the letter has no drive.
    std::optional<std::string> volumeLabel(int driveIndex) const;

    // Keeps a label in DriveLabels. False when the letter has no drive, when its file
    // system carries a label of its own (which only the system's tools change), or when
    // the INI file cannot be written.
    bool setVolumeLabel(int driveIndex, const std::string& label) const;

    // Free and total bytes of the file system holding the drive's host directory.
    std::optional<TdiskSpace> diskSpace(int driveIndex) const;

    // The letter whose host directory is the longest prefix of an absolute host path
    // (whole names only); the first such letter on a tie; -1 when none is.
    int driveOfPath(const std::string& hostPath) const;

private:
    std::optional<std::string> systemLabel(const Tdrive& drive) const;
    std::string labelIniFile() const;

    TdriveSources sources;
    std::vector<Tdrive> driveList;
};

// This run's drive map, made from the system on first use.
const TdriveMap& driveMap();

// Replaces this run's drive map; tests install one made from fixtures.
void installDriveMap(TdriveMap map);

// Counts the maps installed, so that what was derived from the map can tell it is stale.
std::uint64_t driveMapGeneration();

// The drive to start on: the one holding the working directory; C: when none does.
int startupDriveIndex();

// The letter of a drive index ('A' for 0) and back (-1 for anything but a letter).
char driveLetter(int driveIndex);
int driveIndexOfLetter(char letter);

}  // namespace corvane
