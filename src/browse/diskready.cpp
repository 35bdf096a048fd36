#include "browse/diskready.h"

#include "model/disk.h"
#include "model/diskmanager.h"
#include "ui/dialogs.h"

namespace corvane {

bool promptUntilReady(QWidget* owner, TdiskManager& manager, Tdisk* disk)
{
    while (!disk->isReady()) {
        const QChar letter = QChar::fromLatin1(disk->letter()).toUpper();
        const QString text = QStringLiteral("There is no disk in drive ") + letter +
                             QStringLiteral(":.\nDo you wish to try again?");
        if (messageBox(owner, text, QStringLiteral("No disk present."), eMI_QUESTION,
                       eMB_YESNO) != eMA_YES) {
            manager.release(disk);
            return false;
        }
    }
    return true;
}

}  // namespace corvane
