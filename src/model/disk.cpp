#include "model/disk.h"

#include <new>

#include "model/dirent.h"
#include "platform/assertion.h"
#include "platform/changestamp.h"
#include "platform/drives.h"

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
    if (flags == 0)
        return 1;
    if (pDir == nullptr) {
        pDir = new (std::nothrow) TdirEntry(nullptr, "\\", 0, this);
        CORVANE_ASSERT(pDir != 0, DISK);
    }
    return pDir->log(flags, progress);
}

void Tdisk::readVolumeLabel()
{
    if (auto label = driveMap().volumeLabel(driveIndex))
        volumeLabel = std::move(*label);
}

bool Tdisk::setVolumeLabel(const std::string& label)
{
    if (label == volumeLabel)
        return true;
    if (!driveMap().setVolumeLabel(driveIndex, label))
        return false;
    volumeLabel = label;
    return true;
}

bool Tdisk::isReady() const { return driveMap().isHostDirReady(hostDirectory); }

}  // namespace corvane
