#include "fileops/dirdelete.h"

#include "model/dirent.h"
#include "model/dirops.h"
#include "model/fileent.h"
#include "model/listlock.h"
#include "ui/commands.h"
#include "ui/dialogs.h"
#include "ui/hourglass.h"
#include "ui/nametext.h"

namespace corvane {

namespace {

const QString kDeleteDirectory = QStringLiteral("Delete Directory");
const QString kDeleteBranch = QStringLiteral("Delete Branch");

QString quoted(const std::string& path) { return QLatin1Char('\'') + nameText(path) + QLatin1Char('\''); }

bool confirmed(TcommandSite& site, const QString& question, const QString& caption)
{
    return messageBox(site.dialogOwner(), question, caption, eMI_QUESTION, eMB_YESNO) == eMA_YES;
}

// After a directory left the disk: its line and its entry go, with whatever was still
// below it in the image, and the line above the one it had becomes current.
void takeLineOut(TcommandSite& site, TdirEntry& dir, int line)
{
    TdirEntry* parent = dir.pParent;
    int parentLine = line - 1;
    while (parentLine >= 0 && site.lineDir(parentLine) != parent)
        --parentLine;
    if (parent == nullptr || parentLine < 0 || parent->pDirsSorted == nullptr)
        return;
    site.removeSubLines(parentLine);
    TdirSortedList& siblings = *parent->pDirsSorted;
    for (int i = 0; i < siblings.count(); ++i) {
        if (siblings[i] == &dir) {
            delete siblings.detach(i);
            break;
        }
    }
    site.insertLines(parentLine, siblings);
    site.adjustItemCount();
    site.selectLine(line - 1);
}

void reportBranchFailure(TcommandSite& site, const TbranchDeletion& deletion)
{
    QWidget* owner = site.dialogOwner();
    if (const TfileEntry* file = deletion.failedFile()) {
        messageBox(owner, QStringLiteral("Unable to delete file ") + quoted(file->fullPath()) + '.',
                   QStringLiteral("TdiskWindow::deleteFile"), eMI_STOP);
    } else if (const TdirEntry* dir = deletion.failedDirectory()) {
        messageBox(owner, QStringLiteral("Unable to delete directory ") + quoted(dir->path) + '.',
                   QStringLiteral("TdiskWindow::deleteBranch"), eMI_STOP);
    }
    messageBox(owner,
               QStringLiteral("File system is inconsistent with image.\n"
                              "It is highly recommended you relog the directory before continuing."),
               QStringLiteral("Warning"), eMI_STOP);
}

}  // namespace

void deleteDirectory(TcommandSite& site)
{
    TdirEntry* dir = site.currentDir();
    if (dir == nullptr)
        return;
    QWidget* owner = site.dialogOwner();
    if (dir->pFiles == nullptr || dir->pDirsSorted == nullptr) {
        messageBox(owner, QStringLiteral("Directory NOT logged."), kDeleteDirectory, eMI_STOP);
        return;
    }
    if (dir->pDirsSorted->count() > 0 || lockedCount(*dir->pFiles) > 0) {
        messageBox(owner, QStringLiteral("Directory is NOT empty."), kDeleteDirectory, eMI_STOP);
        return;
    }
    if (!confirmed(site, QStringLiteral("Do you wish to delete this directory?\n") + quoted(dir->path),
                   kDeleteDirectory))
        return;
    if (const int error = removeEmptyDirectory(*dir); error != 0) {
        messageBox(owner, QStringLiteral("Error: %1").arg(error), QStringLiteral("Delete Directory Error"),
                   eMI_STOP);
        messageBox(owner, QStringLiteral("Unable to delete directory."), kDeleteDirectory, eMI_STOP);
        return;
    }
    takeLineOut(site, *dir, site.currentLine());
    site.repaintTree();
    site.markImageRepaired();
}

void deleteBranch(TcommandSite& site)
{
    TdirEntry* dir = site.currentDir();
    if (dir == nullptr)
        return;
    QWidget* owner = site.dialogOwner();
    switch (checkBranch(*dir)) {
    case eBC_NOT_LOGGED:
        messageBox(owner, QStringLiteral("Unable to delete branch when it is not completely logged."),
                   kDeleteBranch, eMI_STOP);
        return;
    case eBC_PROTECTED_FILES:
        messageBox(owner,
                   QStringLiteral("Unable to delete branch when files have Read Only, Hidden or "
                                  "System attributes set."),
                   kDeleteBranch, eMI_STOP);
        return;
    case eBC_DELETABLE: break;
    }
    const QString path = nameText(dir->path);
    if (!confirmed(site, QStringLiteral("Do you wish to delete this branch?\n") + path, kDeleteBranch) ||
        !confirmed(site, QStringLiteral("Are you absolutely sure that you wish to delete this branch?\n") + path,
                   kDeleteBranch))
        return;

    TbranchDeletion deletion;
    {
        ThourGlass hourGlass;
        if (deletion.run(*dir) != TbranchDeletion::eBD_DONE) {
            reportBranchFailure(site, deletion);
            return;
        }
    }
    // What the deletion removed leaves the image: the directory is read again, empty (or
    // with what appeared in it meanwhile).
    const int line = site.currentLine();
    site.removeSubLines(line);
    dir->refresh(0);
    if (dir->pDirsSorted != nullptr)
        site.insertLines(line, *dir->pDirsSorted);
    site.adjustItemCount();
    site.refreshFileList();
    site.markImageRepaired();

    if (dir->pParent != nullptr &&
        confirmed(site, QStringLiteral("Do you wish to delete this directory?\n") + quoted(dir->path),
                  kDeleteBranch)) {
        if (removeEmptyDirectory(*dir) != 0) {
            messageBox(owner, QStringLiteral("Unable to delete directory."), kDeleteBranch, eMI_STOP);
        } else {
            takeLineOut(site, *dir, line);
            site.markImageRepaired();
        }
    }
    site.repaintTree();
    site.updateStatistics();
}

}  // namespace corvane
