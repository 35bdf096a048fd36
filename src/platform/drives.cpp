/*
 * Maps single letters to host directories and answers what type, label, free space and readiness
 * each has. TdriveMap::build reads the INI's entries and the mount table, sends the path lookups
 * to helper threads through TmapQuestions, and then hands out letters in a fixed order: C, H, the
 * INI, the remaining mounts. The queries work on that stored list, but system labels and the
 * readiness of removable drives read the mount table afresh, since media come and go. One
 * process-wide map sits behind a mutex; it is built on first use unless installDriveMap has put
 * one in place.
 */
#include "platform/drives.h"

#include "platform/diskcall.h"
#include "platform/diskgate.h"
#include "platform/profile.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <utility>

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace corvane {

namespace {

// In this section a key is a drive letter and its value an absolute host directory, or empty to
// leave the letter without a drive.
constexpr const char* kDrivesSection = "Drives";
constexpr const char* kLabelsSection = "DriveLabels";
constexpr int kFirstMountedDrive = 3;  // D:

// File systems that hold no user files of their own, or mirror others.
constexpr std::array kPseudoFileSystems{
    "proc",       "sysfs",       "cgroup",     "cgroup2",   "devpts",          "devtmpfs",
    "tmpfs",      "overlay",     "securityfs", "debugfs",   "tracefs",         "pstore",
    "bpf",        "mqueue",      "hugetlbfs",  "configfs",  "fusectl",         "autofs",
    "binfmt_misc", "efivarfs",   "ramfs",      "rpc_pipefs", "nsfs",           "selinuxfs",
    "squashfs",   "fuse.portal", "fuse.gvfsd-fuse", "fuse.lxcfs", "aufs",      "nfsd"};

// Matched against the whole type, FUSE prefix included. A network type missing here does not make
// its drive eDT_REMOTE.
constexpr std::array kNetworkFileSystems{
    "nfs",  "nfs4", "cifs",      "smb3",       "smbfs",          "ncpfs",        "afs",
    "9p",   "ceph", "glusterfs", "fuse.sshfs", "fuse.glusterfs", "fuse.rclone",  "davfs",
    "fuse.davfs2", "fuse.s3fs", "lustre"};

// Mounts below these directories are the system's, not drives.
constexpr std::array kSystemTrees{"/proc", "/sys", "/dev"};

template <std::size_t N>
bool listed(const std::array<const char*, N>& names, const std::string& name)
{
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == n; });
}

// Keeps a lone "/": "/mnt/usb//" becomes "/mnt/usb", while "/" stays as it is. Paths are compared
// as text, so the map needs this one spelling.
std::string withoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Whether `prefix` is `path` or one of its ancestors, comparing whole names.
bool isPathPrefix(const std::string& prefix, const std::string& path)
{
    // The root needs its own case, because the test below would look for a second slash right
    // after it and reject "/home".
    if (prefix == "/")
        return !path.empty() && path.front() == '/';
    // The byte after the prefix must end a name, so "/mnt/a" holds "/mnt/a/x" but not "/mnt/ab".
    return path.compare(0, prefix.size(), prefix) == 0 &&
           (path.size() == prefix.size() || path[prefix.size()] == '/');
}

// Follows symbolic links. A path that is missing or cannot be examined counts as no directory, and
// the call lasts as long as the file system takes to answer.
bool isDirectory(const std::string& path)
{
    passDiskGate(path);
    struct stat status{};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Empty when the path does not resolve, for instance because it does not exist; callers use that
// as the sign of failure.
std::string realPath(const std::string& path)
{
    passDiskGate(path);
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// A host directory as the map keeps it: symbolic links resolved where it exists, so it
// compares with the working directory the system reports.
std::string canonicalDirectory(const std::string& path)
{
    const std::string resolved = realPath(path);
    // A directory that does not exist yet keeps its configured spelling, so its drive is still
    // made and merely reads as not ready.
    return withoutTrailingSlash(resolved.empty() ? path : resolved);
}

// mountinfo escapes blanks, tabs, line feeds and backslashes as \ooo.
std::string unescapeOctal(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The bound leaves room for three digits after the backslash, so a cut-off escape at the
        // end is copied as it stands. "My\040Disk" becomes "My Disk".
        const bool octal = text[i] == '\\' && i + 3 < text.size() &&
                           std::all_of(text.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                       text.begin() + static_cast<std::ptrdiff_t>(i) + 4,
                                       [](char c) { return c >= '0' && c <= '7'; });
        if (!octal) {
            out += text[i];
            continue;
        }
        out += static_cast<char>(std::stoi(text.substr(i + 1, 3), nullptr, 8));
        // Skips the three digits; the loop's own step passes the backslash.
        i += 3;
    }
    return out;
}

// /dev/disk/by-label names escape unsafe bytes as \xNN.
std::string unescapeHex(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must be there, or the backslash is kept as plain text. "USB\x20Key" becomes
        // "USB Key", 0x20 being the blank.
        if (text.compare(i, 2, "\\x") == 0 && i + 3 < text.size() &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 3]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
            continue;
        }
        out += text[i];
    }
    return out;
}

// A file that is missing or cannot be read gives an empty line, so a disk without a "removable"
// file counts as fixed.
std::string firstLineOf(const std::string& path)
{
    std::ifstream stream(path);
    std::string line;
    std::getline(stream, line);
    return line;
}

std::vector<std::string> entriesOf(const std::string& directory)
{
    std::vector<std::string> names;
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr)
        return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    // readdir promises no order. Sorting makes the result repeatable, which matters where the
    // first match wins, as in systemLabel.
    std::sort(names.begin(), names.end());
    return names;
}

// "8:17" gives {8, 17}; text of another shape gives {0, 0}.
std::pair<unsigned, unsigned> parseDeviceNumber(const std::string& text)
{
    unsigned major = 0;
    unsigned minor = 0;
    char colon = 0;
    std::istringstream stream(text);
    if (stream >> major >> colon >> minor && colon == ':')
        return {major, minor};
    return {0, 0};
}

// The device numbers ("major:minor") of every removable disk and its partitions.
std::vector<std::pair<unsigned, unsigned>> removableDevices(const std::string& sysBlock)
{
    std::vector<std::pair<unsigned, unsigned>> devices;
    for (const std::string& disk : entriesOf(sysBlock)) {
        const std::string diskDir = sysBlock + "/" + disk;
        if (firstLineOf(diskDir + "/removable") != "1")
            continue;
        // The disk's own number is kept as well as those of its partitions, because a medium may
        // carry a file system without a partition table. A stick may give 8:16 for the disk and
        // 8:17 for its first partition.
        devices.push_back(parseDeviceNumber(firstLineOf(diskDir + "/dev")));
        for (const std::string& part : entriesOf(diskDir)) {
            const std::string partDir = diskDir + "/" + part;
            // Among the disk's sub-directories only those of partitions hold a "partition" file;
            // others, such as "queue", are passed over.
            if (access((partDir + "/partition").c_str(), F_OK) == 0)
                devices.push_back(parseDeviceNumber(firstLineOf(partDir + "/dev")));
        }
    }
    return devices;
}

// The mount that holds a directory: the visible (last) one of the longest mount point.
const TmountEntry* containingMount(const std::vector<TmountEntry>& mounts,
                                   const std::string& directory)
{
    const TmountEntry* best = nullptr;
    for (const TmountEntry& mount : mounts) {
        // With ">=" the later of two mounts on the same point wins, as it covers the earlier one.
        // For "/home/u", a mount at "/home" beats the one at "/".
        if (isPathPrefix(mount.mountPoint, directory) &&
            (best == nullptr || mount.mountPoint.size() >= best->mountPoint.size()))
            best = &mount;
    }
    return best;
}

// Takes the last match, the one visible when several mounts are stacked on a point. The pointer
// leads into `mounts` and lives no longer than that vector.
const TmountEntry* mountAt(const std::vector<TmountEntry>& mounts, const std::string& point)
{
    const TmountEntry* found = nullptr;
    for (const TmountEntry& mount : mounts) {
        if (mount.mountPoint == point)
            found = &mount;
    }
    return found;
}

// What the mount table alone tells: whether a mount may be a further drive. A bind mount
// of a single file is none either, which only its mount point tells.
bool mayBeFurtherDrive(const TmountEntry& mount)
{
    // The root is left out because C: already stands for it.
    if (listed(kPseudoFileSystems, mount.fsType) || mount.mountPoint == "/")
        return false;
    return std::none_of(kSystemTrees.begin(), kSystemTrees.end(),
                        [&](const char* tree) { return isPathPrefix(tree, mount.mountPoint); });
}

// The questions of the map that reach a file system: host directories to resolve and mount
// points to look at. They all start at once and are awaited under one deadline, so mounts
// whose servers went away cost the start one bound however many there are; a question
// without an answer by then gets the answer that assumes least.
class TmapQuestions {
public:
    // Returns the question's number.
    std::size_t resolve(const std::string& directory)
    {
        // The work captures its own copy of the path: a call that misses the deadline runs on
        // after this object is gone.
        resolved.emplace_back([directory] { return canonicalDirectory(directory); });
        // Kept in step with `resolved`, so that resolution() can fall back on the path as it was
        // asked.
        resolvedOf.push_back(directory);
        return resolved.size() - 1;
    }
    std::size_t lookAt(const std::string& mountPoint)
    {
        looked.emplace_back([mountPoint] { return isDirectory(mountPoint); });
        return looked.size() - 1;
    }
    void awaitAll()
    {
        // The deadline is fixed once for both loops. After it has passed, the remaining calls are
        // only checked for being done, so ten dead mounts cost no more waiting than one.
        const auto deadline = std::chrono::steady_clock::now() + kDriveAnswerBound;
        for (const TdiskCall<std::string>& call : resolved)
            call.waitUntil(deadline);
        for (const TdiskCall<bool>& call : looked)
            call.waitUntil(deadline);
    }
    // The directory resolved; unresolved when it did not answer.
    std::string resolution(std::size_t question) const
    {
        const TdiskCall<std::string>& call = resolved[question];
        return call.finished() ? call.result() : withoutTrailingSlash(resolvedOf[question]);
    }
    // False only when the mount point answered that it is no directory.
    bool mayBeDirectory(std::size_t question) const
    {
        const TdiskCall<bool>& call = looked[question];
        // A mount point that stays silent counts as a directory, so a stalled network mount still
        // gets its letter instead of shifting the letters of those after it.
        return !call.finished() || call.result();
    }

private:
    std::vector<TdiskCall<std::string>> resolved;
    std::vector<std::string> resolvedOf;
    std::vector<TdiskCall<bool>> looked;
};

// The configured directory comes first, then a non-empty HOME, then the user database; "/" is the
// last resort, and build() then makes no separate home drive.
std::string homeDirectory(const TdriveSources& sources)
{
    if (!sources.homeDir.empty())
        return sources.homeDir;
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return home;
    const passwd* entry = getpwuid(getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? std::string(entry->pw_dir) : "/";
}

// The letter of an INI key: "D" or "D:", in either case.
int driveIndexOfKey(const std::string& key)
{
    // Longer keys are refused rather than cut, so "DATA" does not set D:. A single character that
    // is no letter gives -1 too.
    if (key.size() == 1 || (key.size() == 2 && key[1] == ':'))
        return driveIndexOfLetter(key[0]);
    return -1;
}

// Guards both variables below.
std::mutex mapMutex;
std::optional<TdriveMap> currentMap;
std::uint64_t mapGeneration = 0;

}  // namespace

// Does not check its range: 0 gives 'A' and 25 gives 'Z', and the caller must stay within those.
char driveLetter(int driveIndex) { return static_cast<char>('A' + driveIndex); }

int driveIndexOfLetter(char letter)
{
    if (letter >= 'a' && letter <= 'z')
        return letter - 'a';
    if (letter >= 'A' && letter <= 'Z')
        return letter - 'A';
    return -1;
}

// Reads a table in the format of /proc/self/mountinfo, keeping its order, which is the order that
// mountAt and containingMount rely on. A file that cannot be opened gives an empty table. For
// example, "41 25 8:17 / /media/My\040Disk rw shared:3 - ext4 /dev/sdb1 rw" gives the mount point
// "/media/My Disk", type "ext4", source "/dev/sdb1" and device 8:17.
std::vector<TmountEntry> readMountTable(const std::string& path)
{
    std::vector<TmountEntry> mounts;
    std::ifstream stream(path);
    std::string line;
    while (std::getline(stream, line)) {
        // id parent major:minor root mount-point options [optional...] - type source ...
        std::istringstream fields(line);
        std::string id, parent, device, root, point, options, field;
        if (!(fields >> id >> parent >> device >> root >> point >> options))
            continue;
        // The number of optional fields varies, so only the lone "-" tells where the type begins.
        // If the line ends before it, the check below drops the line.
        while (fields >> field && field != "-") {
        }
        TmountEntry mount;
        if (field != "-" || !(fields >> mount.fsType))
            continue;
        fields >> mount.source;
        // The slashes are trimmed after unescaping, so the result compares equal to the host
        // directories of the drives.
        mount.mountPoint = withoutTrailingSlash(unescapeOctal(point));
        mount.source = unescapeOctal(mount.source);
        std::tie(mount.major, mount.minor) = parseDeviceNumber(device);
        mounts.push_back(std::move(mount));
    }
    return mounts;
}

// All questions are asked before any letter is given, so that their waits overlap; the letters are
// then settled on this thread from the answers.
TdriveMap TdriveMap::build(const TdriveSources& sources)
{
    TdriveMap map;
    map.sources = sources;
    const std::string iniFile = map.labelIniFile();
    const TprofileSection iniDrives = getProfileSection(kDrivesSection, iniFile);
    // This one reading serves the letters, the mount points and the drive types alike, so they
    // agree even if something is mounted meanwhile.
    const std::vector<TmountEntry> mounts = readMountTable(sources.mountInfo);

    TmapQuestions questions;
    const std::size_t homeQuestion = questions.resolve(homeDirectory(sources));
    std::vector<std::optional<std::size_t>> iniQuestions;
    // One slot per INI entry, empty where there is nothing to look up, so that the loop over the
    // entries below can use the same index.
    for (const auto& [key, value] : iniDrives)
        iniQuestions.push_back(value.starts_with('/') ? std::optional(questions.resolve(value)) : std::nullopt);
    std::vector<std::optional<std::size_t>> mountQuestions;
    for (const TmountEntry& mount : mounts)
        mountQuestions.push_back(mayBeFurtherDrive(mount) ? std::optional(questions.lookAt(mount.mountPoint))
                                                           : std::nullopt);
    questions.awaitAll();

    std::array<std::optional<std::string>, kDriveCount> hostDirs;
    hostDirs[driveIndexOfLetter('C')] = "/";
    // A home of "/" would only repeat C:.
    if (const std::string home = questions.resolution(homeQuestion); home != "/")
        hostDirs[driveIndexOfLetter('H')] = home;

    // The INI's letters are settled first, so the mounted file systems leave them free.
    std::array<bool, kDriveCount> fromIni{};
    for (std::size_t entry = 0; entry < iniDrives.size(); ++entry) {
        const auto& [key, value] = iniDrives[entry];
        const int index = driveIndexOfKey(key);
        // An empty value is a valid setting that removes the drive, even C: or H:. A relative path
        // is ignored and leaves the letter as it was.
        const bool usable = value.empty() || value.front() == '/';
        if (index < 0 || !usable)
            continue;
        // Marks the letter as taken even when the value is empty; otherwise "D=" would free D:
        // only for the first mount to claim it.
        fromIni[index] = true;
        // A non-empty value that gets here starts with '/', so its question was asked and the
        // optional holds a number.
        hostDirs[index] = value.empty() ? std::nullopt
                                        : std::optional(questions.resolution(*iniQuestions[entry]));
    }

    int nextLetter = kFirstMountedDrive;
    for (std::size_t entry = 0; entry < mounts.size(); ++entry) {
        const TmountEntry& mount = mounts[entry];
        if (!mountQuestions[entry] || !questions.mayBeDirectory(*mountQuestions[entry]))
            continue;
        // Leaves out a mount that already has a letter: a home directory that is itself a mount
        // point, one named in the INI, or a second mount stacked on a point handled earlier in
        // this loop.
        const bool known = std::any_of(hostDirs.begin(), hostDirs.end(), [&](const auto& dir) {
            return dir && *dir == mount.mountPoint;
        });
        if (known)
            continue;
        // Steps over letters in use and letters the INI reserved. With H: as home and E: set in
        // the INI, the mounts get D:, F:, G:, I: and so on.
        while (nextLetter < kDriveCount && (hostDirs[nextLetter] || fromIni[nextLetter]))
            ++nextLetter;
        // With the letters used up, the remaining mounts get no drive.
        if (nextLetter == kDriveCount)
            break;
        hostDirs[nextLetter] = mount.mountPoint;
    }

    const auto removable = removableDevices(sources.sysBlock);
    // Going by index leaves driveList sorted by letter, so its first drive is the one with the
    // lowest letter.
    for (int index = 0; index < kDriveCount; ++index) {
        if (!hostDirs[index])
            continue;
        Tdrive drive;
        drive.driveIndex = index;
        drive.hostDir = *hostDirs[index];
        // The drive may lie deep inside a mount, so its type comes from the mount that holds it.
        // Without one, or when neither test below matches, the type keeps its default.
        if (const TmountEntry* mount = containingMount(mounts, drive.hostDir)) {
            drive.mountPoint = mount->mountPoint;
            const std::pair device{mount->major, mount->minor};
            if (listed(kNetworkFileSystems, mount->fsType))
                drive.type = eDT_REMOTE;
            else if (std::find(removable.begin(), removable.end(), device) != removable.end())
                drive.type = eDT_REMOVABLE;
        }
        map.driveList.push_back(std::move(drive));
    }
    return map;
}

// Null when the letter has no drive. The pointer leads into this map's own list and is good only
// while the map is.
const Tdrive* TdriveMap::find(int driveIndex) const
{
    const auto found = std::find_if(driveList.begin(), driveList.end(),
                                    [&](const Tdrive& drive) { return drive.driveIndex == driveIndex; });
    return found != driveList.end() ? &*found : nullptr;
}

TdriveType TdriveMap::driveType(int driveIndex) const
{
    const Tdrive* drive = find(driveIndex);
    return drive != nullptr ? drive->type : eDT_NONE;
}

bool TdriveMap::isReady(int driveIndex) const
{
    const Tdrive* drive = find(driveIndex);
    return drive != nullptr && isHostDirReady(drive->hostDir);
}

bool TdriveMap::isHostDirReady(const std::string& hostDir) const
{
    // Asked first, since a path that is no directory is not ready whatever the mount table says.
    if (!isDirectory(hostDir))
        return false;
    // Only a directory that is exactly a removable drive's own needs the further check; a folder
    // below it passes on existing alone.
    const auto removable = std::find_if(driveList.begin(), driveList.end(), [&](const Tdrive& d) {
        return d.type == eDT_REMOVABLE && d.hostDir == hostDir;
    });
    if (removable == driveList.end())
        return true;
    // An empty mount point directory stays behind when the medium is taken out.
    return mountAt(readMountTable(sources.mountInfo), removable->mountPoint) != nullptr;
}

// build() reads the drive letters from this same file, not just the labels.
std::string TdriveMap::labelIniFile() const
{
    return sources.iniFile.empty() ? iniPath() : sources.iniFile;
}

std::optional<std::string> TdriveMap::systemLabel(const Tdrive& drive) const
{
    const auto mounts = readMountTable(sources.mountInfo);
    // Needs a mount exactly at the drive's directory. A drive that is only a folder inside a file
    // system, as a home directory often is, has no system label, so its label comes from the INI.
    const TmountEntry* mount = mountAt(mounts, drive.hostDir);
    if (mount == nullptr)
        return std::nullopt;
    // Only a device path names a labelled file system; a share such as 'server:/export'
    // is no path, and resolving it would reach into the working directory.
    const std::string sourcePath = mount->source.starts_with('/') ? realPath(mount->source) : std::string();
    for (const std::string& name : entriesOf(sources.byLabel)) {
        const std::string link = sources.byLabel + "/" + name;
        struct stat device{};
        // stat follows the link to the block device, whose own number is st_rdev; st_dev would be
        // that of the file system holding the node.
        const bool sameDevice = stat(link.c_str(), &device) == 0 && S_ISBLK(device.st_mode) &&
                                major(device.st_rdev) == mount->major &&
                                minor(device.st_rdev) == mount->minor;
        // Catches file systems such as btrfs, whose number in the mount table is not that of their
        // block device.
        const bool samePath = !sourcePath.empty() && realPath(link) == sourcePath;
        if (sameDevice || samePath)
            return unescapeHex(name);
    }
    return std::nullopt;
}

std::optional<std::string> TdriveMap::volumeLabel(int driveIndex) const
{
    const Tdrive* drive = find(driveIndex);
    if (drive == nullptr)
        return std::nullopt;
    // The system's label wins over one in the INI.
    if (auto label = systemLabel(*drive))
        return label;
    const std::string key(1, driveLetter(driveIndex));
    return getProfileString(kLabelsSection, key, "", labelIniFile());
}

bool TdriveMap::setVolumeLabel(int driveIndex, const std::string& label) const
{
    const Tdrive* drive = find(driveIndex);
    // Refused where the system supplies a label, since volumeLabel would never show the one stored
    // here.
    if (drive == nullptr || systemLabel(*drive))
        return false;
    const std::string key(1, driveLetter(driveIndex));
    if (sources.iniFile.empty())
        return writeProfileString(kLabelsSection, key, label);
    return writeProfileString(kLabelsSection, key, label, sources.iniFile);
}

std::optional<TdiskSpace> hostDiskSpace(const std::string& hostDir)
{
    passDiskGate(hostDir);
    struct statvfs status{};
    if (statvfs(hostDir.c_str(), &status) != 0)
        return std::nullopt;
    // POSIX counts f_blocks and f_bavail in units of f_frsize; the block size stands in where that
    // is reported as zero. With a unit of 4096, 1000 available blocks are 4,096,000 bytes.
    const std::uint64_t unit = status.f_frsize != 0 ? status.f_frsize : status.f_bsize;
    // f_bavail leaves out the blocks reserved for the superuser, so the free figure is what an
    // ordinary user can fill.
    return TdiskSpace{std::uint64_t{status.f_bavail} * unit, std::uint64_t{status.f_blocks} * unit};
}

std::optional<TdiskSpace> TdriveMap::diskSpace(int driveIndex) const
{
    const Tdrive* drive = find(driveIndex);
    return drive != nullptr ? hostDiskSpace(drive->hostDir) : std::nullopt;
}

// Compares text only, so the path should have its symbolic links resolved, as the drives'
// directories have. -1 when no drive holds it.
int TdriveMap::driveOfPath(const std::string& hostPath) const
{
    int best = -1;
    std::size_t bestLength = 0;
    for (const Tdrive& drive : driveList) {
        // The longest directory wins: with C: at "/" and H: at "/home/u", "/home/u/x" is on H: and
        // "/etc" on C:. Between equal directories the lower letter stays.
        if (isPathPrefix(drive.hostDir, hostPath) && (best < 0 || drive.hostDir.size() > bestLength)) {
            best = drive.driveIndex;
            bestLength = drive.hostDir.size();
        }
    }
    return best;
}

// The first call builds the map with the lock held, so other threads asking meanwhile wait for
// that build instead of starting their own.
const TdriveMap& driveMap()
{
    std::lock_guard lock(mapMutex);
    if (!currentMap)
        currentMap = TdriveMap::build(TdriveSources{});
    return *currentMap;
}

void installDriveMap(TdriveMap map)
{
    std::lock_guard lock(mapMutex);
    currentMap = std::move(map);
    ++mapGeneration;
}

// Grows by one with each installDriveMap; the build on first use leaves it unchanged. A caller can
// compare it with a remembered value to notice a replaced map.
std::uint64_t driveMapGeneration()
{
    std::lock_guard lock(mapMutex);
    return mapGeneration;
}

int startupDriveIndex()
{
    const TdriveMap& map = driveMap();
    char buffer[PATH_MAX];
    // Fails when the working directory has been removed or its path does not fit the buffer; the
    // choice then falls to C:.
    if (getcwd(buffer, sizeof buffer) != nullptr) {
        if (const int index = map.driveOfPath(buffer); index >= 0)
            return index;
    }
    // C: is also the answer for an empty map, so the index returned may have no drive behind it.
    if (map.find(driveIndexOfLetter('C')) != nullptr || map.drives().empty())
        return driveIndexOfLetter('C');
    return map.drives().front().driveIndex;
}

}  // namespace corvane
