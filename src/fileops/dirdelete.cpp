#include "fileops/dirdelete.h"

#include "fileops/diskreach.h"
#include "model/dirent.h"
#include "model/dirops.h"
#include "model/fileent.h"
#include "model/listlock.h"
#include "ui/commands.h"
#include "ui/dialogs.h"
#include "ui/hourglass.h"
#include "ui/nametext.h"
#include "ui/progress.h"

#include <cstdint>
#include <optional>
#include <vector>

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

// What the image lists below a directory: its files at any depth and its sub-directories.
struct TbranchSize {
    std::uint64_t files = 0;
    std::uint64_t dirs = 0;
};

TbranchSize branchSize(const TdirEntry& directory)
{
    TbranchSize size;
    std::vector<const TdirEntry*> pending{&directory};
    while (!pending.empty()) {
        const TdirEntry* dir = pending.back();
        pending.pop_back();
        size.files += static_cast<std::uint64_t>(lockedCount(*dir->pFiles));
        size.dirs += static_cast<std::uint64_t>(dir->pDirsSorted->count());
        pending.insert(pending.end(), dir->pDirsSorted->begin(), dir->pDirsSorted->end());
    }
    return size;
}

// Deletes everything the image lists below the directory, with the progress window up once
// the work runs long; Cancel stops it between two entries.
TbranchDeletion::Toutcome deleteWithProgress(TcommandSite& site, const TdirEntry& dir,
                                             TbranchDeletion& deletion)
{
    const TbranchSize total = branchSize(dir);
    const std::int64_t items = static_cast<std::int64_t>(total.files + total.dirs);
    TbranchDeletion::Tprogress done;
    done.directory = &dir;
    Tprogress progress(site.dialogOwner(), kDeleteBranch);
    progress.setText(0, [&] { return QStringLiteral("Deleting in ") + quoted(done.directory->path); });
    progress.setText(1, [&] {
        return QStringLiteral("%1 of %2 files, %3 of %4 directories")
            .arg(done.files)
            .arg(total.files)
            .arg(done.dirs)
            .arg(total.dirs);
    });
    deletion = TbranchDeletion([&](const TbranchDeletion::Tprogress& now) {
        done = now;
        progress.setItems(static_cast<std::int64_t>(now.files + now.dirs), items);
        return progress.poll();
    });
    return deletion.run(dir, [&](std::function<TbranchDeletion::Tpart()> part) {
        return diskStep(dir.path, std::move(part));
    });
}

// A deletion given up stopped in the directory it was working in, as if that directory
// could not be emptied.
void reportBranchFailure(TcommandSite& site, const TbranchDeletion& deletion)
{
    QWidget* owner = site.dialogOwner();
    const TdirEntry* dir = deletion.failedDirectory() != nullptr ? deletion.failedDirectory()
                                                                 : deletion.progress().directory;
    if (const TfileEntry* file = deletion.failedFile()) {
        messageBox(owner, QStringLiteral("Unable to delete file ") + quoted(file->fullPath()) + '.',
                   QStringLiteral("TdiskWindow::deleteFile"), eMI_STOP);
    } else if (dir != nullptr) {
        messageBox(owner, QStringLiteral("Unable to delete directory ") + quoted(dir->path) + '.',
                   QStringLiteral("TdiskWindow::deleteBranch"), eMI_STOP);
    }
    warnImageInconsistent(owner);
}

// Removes a directory of the image from the disk: 0, the error number, or nothing when
// the user gave the call up.
std::optional<int> removeDirectoryOf(const TdirEntry& dir)
{
    if (dir.pParent == nullptr)
        return EBUSY;
    return diskStep(dir.path, [parent = routeTo(*dir.pParent), name = dir.diskName] {
        return removeDirectoryAlong(parent, name);
    });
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
    const std::optional<int> removed = removeDirectoryOf(*dir);
    if (removed != 0) {
        if (removed)
            messageBox(owner, QStringLiteral("Error: %1").arg(*removed), QStringLiteral("Delete Directory Error"),
                       eMI_STOP);
        messageBox(owner, QStringLiteral("Unable to delete directory."), kDeleteDirectory, eMI_STOP);
        if (removed && isImageMismatch(*removed))
            warnImageInconsistent(owner);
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
    const TbranchDeletion::Toutcome outcome = deleteWithProgress(site, *dir, deletion);
    if (outcome != TbranchDeletion::eBD_DONE && outcome != TbranchDeletion::eBD_STOPPED) {
        reportBranchFailure(site, deletion);
        return;
    }
    // What the deletion removed leaves the image: the directory is read again, empty (or
    // with what appeared in it meanwhile). A stopped deletion leaves part of the branch,
    // which is read again throughout so that the tree shows what is left.
    const bool stopped = outcome == TbranchDeletion::eBD_STOPPED;
    const int line = site.currentLine();
    site.removeSubLines(line);
    {
        ThourGlass hourGlass;
        dir->refresh(stopped ? 1 : 0);
    }
    if (dir->pDirsSorted != nullptr)
        site.insertLines(line, *dir->pDirsSorted);
    site.adjustItemCount();
    site.refreshFileList();
    site.markImageRepaired();

    if (!stopped && dir->pParent != nullptr &&
        confirmed(site, QStringLiteral("Do you wish to delete this directory?\n") + quoted(dir->path),
                  kDeleteBranch)) {
        const std::optional<int> removed = removeDirectoryOf(*dir);
        if (removed != 0) {
            messageBox(owner, QStringLiteral("Unable to delete directory."), kDeleteBranch, eMI_STOP);
            if (removed && isImageMismatch(*removed))
                warnImageInconsistent(owner);
        } else {
            takeLineOut(site, *dir, line);
            site.markImageRepaired();
        }
    }
    site.repaintTree();
    site.updateStatistics();
}

}  // namespace corvane
