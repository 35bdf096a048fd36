#pragma once

// Tdisk: one drive letter with its host directory, volume label, current directory and,
// once logged, the root of its directory tree.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/diskcall.h"

namespace corvane {

class TdirEntry;
class TlogProgress;

enum TdiskReadiness {
    eDR_READY,
    eDR_NOT_READY,  // the host directory is missing, or a removable drive has no medium
    eDR_NO_ANSWER,  // the root did not answer in time, or the wait for it was given up
};

class Tdisk {
public:
    // `hostDirectory` is the directory of the host that is the drive's root.
    Tdisk(std::int32_t index, std::string hostDirectory);
    // The drive of that letter in the drive map (no host directory when the map has none).
    explicit Tdisk(std::int32_t index);
    ~Tdisk();
    Tdisk(const Tdisk&) = delete;
    Tdisk& operator=(const Tdisk&) = delete;

    // Raises the change stamp; with flags other than 0 it reads the tree into the root,
    // creating the root when there is none (see TdirEntry::log). An existing tree is not
    // discarded first. 1 on success, 0 when `progress` stopped it or the root did not
    // answer (see TdirEntry::log).
    int log(int flags, TlogProgress* progress = nullptr);
    // The same for a fresh image, with flags other than 0: the tree held so far goes as a
    // whole, the root's lists and all, once the root has answered, so a root that does not
    // answer leaves it as it was.
    int logAfresh(int flags, TlogProgress* progress = nullptr);

    // Reads the drive's label (drive map); when that fails or takes too long the label
    // stays as it was.
    void readVolumeLabel();
    // Sets the drive's label; the same label succeeds at once. False when it cannot be set.
    bool setVolumeLabel(const std::string& label);
    // Whether the drive can be read now: its host directory exists and, for a removable
    // drive, its medium is mounted. Asked on a helper thread: a root that does not answer
    // within kDriveAnswerBound (drives.h) gives eDR_NO_ANSWER.
    TdiskReadiness readiness() const;
    bool isReady() const { return readiness() == eDR_READY; }
    // The bytes an unprivileged user may still write on the drive's file system, asked
    // like the readiness; nothing when they cannot be told.
    std::optional<std::uint64_t> freeBytes() const;
    // "Waiting for 'C:'": what a wait for the drive says.
    TdiskCallLabel waitLabel() const;

    // 'a' for drive 0 to 'z' for drive 25.
    char letter() const { return static_cast<char>('a' + driveIndex); }
    // The root path in the program's form, 'c:\'.
    std::string rootPath() const { return std::string(1, letter()) + ":\\"; }

    std::int32_t driveIndex = 0;
    std::string volumeLabel;
    TdirEntry* pDir = nullptr;
    // Raised by every change of entries: windows showing the disk rebuild their lists.
    std::uint64_t changeStamp = 0;
    // Raised by every change of marks only (tags, attributes, compare results): windows
    // showing the disk repaint and keep their lists.
    std::uint64_t marksStamp = 0;
    std::string currentDir;

    std::string hostDirectory;
    // The file system of the root as last opened: logging stays on it.
    std::uint64_t deviceId = 0;

private:
    void makeRoot();
};

}  // namespace corvane
