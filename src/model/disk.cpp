/*
 * Holds one drive and fills its directory tree. Both ways of logging take a new change stamp, read
 * the label, make sure of a root entry, read the tree into it and take a second stamp. Label,
 * readiness and free space are asked through callDiskWithin under one time bound, with the values
 * captured by copy, so a helper that outlasts the wait does not touch the Tdisk.
 */
#include "model/disk.h"

#include <new>

#include "model/dirent.h"
#include "model/logwalk.h"
#include "platform/assertion.h"
#include "platform/changestamp.h"
#include "platform/drives.h"
#include "platform/heap.h"

namespace corvane {

Tdisk::Tdisk(std::int32_t index, std::string host)
    : driveIndex(index), currentDir(std::string(1, static_cast<char>('a' + index)) + ":\\"),
      hostDirectory(std::move(host))
{
}

namespace {

std::string mappedHostDirectory(std::int32_t index)
{
    const Tdrive* drive = driveMap().find(index);
    return drive != nullptr ? drive->hostDir : std::string();
}

}  // namespace

Tdisk::Tdisk(std::int32_t index) : Tdisk(index, mappedHostDirectory(index)) {}

Tdisk::~Tdisk() { delete pDir; }

int Tdisk::log(int flags, TlogProgress* progress)
{
    changeStamp = nextChangeStamp();
    readVolumeLabel();
    // Flags of 0 end here: stamp and label have been seen to, the tree is untouched and pDir may
    // still be null.
    if (flags == 0)
        return 1;
    makeRoot();
    const int result = pDir->log(flags, progress);
    // Windows may have rebuilt while the logging waited for the disk, from entries the
    // logging has replaced since: they rebuild again.
    changeStamp = nextChangeStamp();
    return result;
}

int Tdisk::logAfresh(int flags, TlogProgress* progress)
{
    changeStamp = nextChangeStamp();
    readVolumeLabel();
    makeRoot();
    const int result = TlogWalk(TlogWalk::eLW_AFRESH, flags, progress).run(*pDir);
    // Called after the walk, because the old tree goes only while that runs.
    returnFreedMemory();
    changeStamp = nextChangeStamp();  // as after log
    return result;
}

void Tdisk::makeRoot()
{
    if (pDir != nullptr)
        return;
    // The root has no parent and carries the pointer to this disk; code that climbs a tree by
    // pParent ends here and finds the drive.
    pDir = new (std::nothrow) TdirEntry(nullptr, "\\", 0, this);
    CORVANE_ASSERT(pDir != 0, DISK);
}

TdiskCallLabel Tdisk::waitLabel() const
{
    return diskWaitLabel(std::string(1, static_cast<char>('A' + driveIndex)) + ":");
}

void Tdisk::readVolumeLabel()
{
    // The map is copied: a helper left behind must not read one that tests replace.
    std::optional<std::optional<std::string>> label =
        callDiskWithin(waitLabel(), kDriveAnswerBound,
                       [map = driveMap(), index = driveIndex] { return map.volumeLabel(index); });
    // The outer optional is empty without an answer in time, the inner one when the map gave no
    // label.
    if (label && *label)
        volumeLabel = std::move(**label);
}

bool Tdisk::setVolumeLabel(const std::string& label)
{
    if (label == volumeLabel)
        return true;
    // The map is changed first, so a refusal leaves volumeLabel as it was.
    if (!driveMap().setVolumeLabel(driveIndex, label))
        return false;
    volumeLabel = label;
    return true;
}

TdiskReadiness Tdisk::readiness() const
{
    const std::optional<bool> ready =
        callDiskWithin(waitLabel(), kDriveAnswerBound,
                       [map = driveMap(), host = hostDirectory] { return map.isHostDirReady(host); });
    if (!ready)
        return eDR_NO_ANSWER;
    return *ready ? eDR_READY : eDR_NOT_READY;
}

std::optional<std::uint64_t> Tdisk::freeBytes() const
{
    const std::optional<std::optional<TdiskSpace>> space =
        callDiskWithin(waitLabel(), kDriveAnswerBound, [host = hostDirectory] { return hostDiskSpace(host); });
    if (!space || !*space)
        return std::nullopt;
    return (*space)->freeBytes;
}

}  // namespace corvane
