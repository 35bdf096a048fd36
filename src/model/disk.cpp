#include "model/disk.h"

#include <new>

#include "model/dirent.h"
#include "platform/assertion.h"
#include "platform/changestamp.h"

namespace corvane {

Tdisk::Tdisk(std::int32_t index, std::string host)
    : driveIndex(index), currentDir(std::string(1, static_cast<char>('a' + index)) + ":\\"),
      hostDirectory(std::move(host))
{
}

Tdisk::~Tdisk() { delete pDir; }

int Tdisk::log(int flags)
{
    changeStamp = nextChangeStamp();
    // The volume label is re-read here (readVolumeLabel) once the drive map provides it.
    if (flags == 0)
        return 1;
    if (pDir == nullptr) {
        pDir = new (std::nothrow) TdirEntry(nullptr, "\\", 0, this);
        CORVANE_ASSERT(pDir != 0, DISK);
    }
    return pDir->log(flags);
}

}  // namespace corvane
