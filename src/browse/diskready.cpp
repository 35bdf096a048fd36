/*
 * Asks for the disk's readiness again after each retry the user grants, and once the user
 * declines, decides from that last answer and the held image whether the manager releases the
 * disk.
 */
#include "browse/diskready.h"

#include "model/disk.h"
#include "model/diskmanager.h"
#include "ui/notready.h"

namespace corvane {

bool promptUntilReady(QWidget* owner, TdiskManager& manager, Tdisk* disk)
{
    for (;;) {
        const TdiskReadiness readiness = disk->readiness();
        if (readiness == eDR_READY)
            return true;
        if (askToTryAgain(owner, disk->letter(), readiness))
            continue;
        if (readiness == eDR_NOT_READY || disk->pDir == nullptr)
            manager.release(disk);
        return false;
    }
}

}  // namespace corvane
