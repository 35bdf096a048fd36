#include "browse/diskready.h"

#include "model/disk.h"
#include "model/diskmanager.h"
#include "ui/dialogs.h"

namespace corvane {

bool promptUntilReady(QWidget* owner, TdiskManager& manager, Tdisk* disk)
{
    for (;;) {
        const TdiskReadiness readiness = disk->readiness();
        if (readiness == eDR_READY)
            return true;
        const QChar letter = QChar::fromLatin1(disk->letter()).toUpper();
        const bool answered = readiness == eDR_NOT_READY;
        const QString problem = answered
                                    ? QStringLiteral("There is no disk in drive ") + letter + QStringLiteral(":.")
                                    : QStringLiteral("Drive ") + letter + QStringLiteral(": does not answer.");
        const QString caption =
            answered ? QStringLiteral("No disk present.") : QStringLiteral("Drive not answering.");
        if (messageBox(owner, problem + QStringLiteral("\nDo you wish to try again?"), caption, eMI_QUESTION,
                       eMB_YESNO) == eMA_YES)
            continue;
        if (answered || disk->pDir == nullptr)
            manager.release(disk);
        return false;
    }
}

}  // namespace corvane
