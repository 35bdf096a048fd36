#include "fileops/rename.h"

#include "fileops/filenamedialog.h"
#include "model/dirent.h"
#include "model/fileent.h"
#include "platform/hostpath.h"
#include "ui/commands.h"
#include "ui/dialogs.h"
#include "ui/globals.h"

#include <string>

namespace corvane {

bool renameFile(TfileEntry& file, const std::string& newName)
{
    if (file.pDir == nullptr || !isValidFileName(newName))
        return false;
    const std::string target = file.pDir->hostPath() + '/' + newName;
    if (renameHostPath(file.hostPath(), target, kRenameNoReplace) != 0)
        return false;
    file.rename(newName);
    return true;
}

void renameCurrentFile(TcommandSite& site)
{
    TfileEntry* file = site.currentFile();
    if (file == nullptr)
        return;
    std::string name(file->name());
    TchangeFileNameDialog dialog(site.dialogOwner(), name, QStringLiteral("Rename File"));
    if (execDialog(dialog) != QDialog::Accepted)
        return;
    if (!renameFile(*file, name)) {
        messageBox(site.dialogOwner(), QStringLiteral("Unable to rename file."), QStringLiteral("Rename"),
                   eMI_STOP);
        return;
    }
    pGlobals->fileNameHistory.add(name);
    site.redrawFile(site.currentFileIndex());
    site.markImageRepaired();
}

}  // namespace corvane
