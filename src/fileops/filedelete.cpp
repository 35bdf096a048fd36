#include "fileops/filedelete.h"

#include "fileops/diskreach.h"
#include "model/dirops.h"
#include "model/fileent.h"
#include "model/fileremoval.h"
#include "model/listlock.h"
#include "platform/dirlist.h"
#include "ui/commands.h"
#include "ui/dialogs.h"
#include "ui/nametext.h"
#include "ui/progress.h"

#include <optional>

namespace corvane {

namespace {

// Hidden, system, directory and temporary: what a delete refuses to touch.
constexpr std::uint32_t kUntouchable = 0x116;

// Whether deleteFile puts a question or a refusal about the file to the user.
bool asksAbout(const TfileEntry& file, bool ask)
{
    return ask || (file.attributes & (kUntouchable | kAttributeReadOnly)) != 0;
}

QString quoted(const std::string& path) { return QLatin1Char('\'') + nameText(path) + QLatin1Char('\''); }

}  // namespace

TfileResult deleteFile(TcommandSite& site, TfileEntry& file, bool ask, TdirectoryReach& reach)
{
    QWidget* owner = site.dialogOwner();
    if ((file.attributes & kUntouchable) != 0) {
        const TmessageAnswer answer =
            messageBox(owner, QStringLiteral("File cannot be deleted without changing attributes."),
                       QStringLiteral("Warning"), eMI_STOP, eMB_OKCANCEL);
        return answer == eMA_OK ? TfileResult::eFR_SKIPPED : TfileResult::eFR_STOP;
    }
    const bool readOnly = (file.attributes & kAttributeReadOnly) != 0;
    if (ask || readOnly) {
        QString question;
        if (readOnly)
            question = QStringLiteral("This file has the Read Only file attribute set.\n");
        question += QStringLiteral("Do you wish to delete this file?\n") + nameText(file.fullPath());
        switch (messageBox(owner, question, QStringLiteral("Delete Query"), eMI_QUESTION,
                           eMB_YESNOCANCEL)) {
        case eMA_YES: break;
        case eMA_NO: return TfileResult::eFR_SKIPPED;
        default: return TfileResult::eFR_STOP;
        }
    }
    // Removing a name takes no write permission on the file itself, so a read-only file
    // keeps its permissions until it is gone.
    const std::optional<TentryStep> removed =
        diskStep(file.fullPath(), [dir = reach.of(*file.pDir), name = file.diskName()] {
            return inDirectory(dir, [&](DirectoryChain& chain) { return chain.removeFile(name); });
        });
    if (removed && removed->ok())
        return TfileResult::eFR_DONE;
    messageBox(owner, QStringLiteral("Unable to delete file ") + quoted(file.fullPath()) + '.',
               QStringLiteral("TdiskWindow::deleteFile"), eMI_STOP);
    if (!removed) {
        reach.forget();
        return TfileResult::eFR_STOP;
    }
    if (removed->levelChanged())
        reach.warnImageInconsistent(owner);
    return TfileResult::eFR_SKIPPED;
}

void deleteCurrentFile(TcommandSite& site)
{
    TfileEntry* file = site.currentFile();
    if (file == nullptr)
        return;
    const int index = site.currentFileIndex();
    TdirectoryReach reach;
    if (deleteFile(site, *file, true, reach) == TfileResult::eFR_DONE)
        site.removeFileEntry(*file, index);
}

void deleteTaggedFiles(TcommandSite& site)
{
    QWidget* owner = site.dialogOwner();
    if (!site.anyTagged()) {
        messageBox(owner, QStringLiteral("No files tagged for deleting."), QStringLiteral("Delete"),
                   eMI_STOP);
        return;
    }
    const TmessageAnswer confirm =
        messageBox(owner, QStringLiteral("Confirm delete for each file?"), QStringLiteral("Delete"),
                   eMI_QUESTION, eMB_YESNOCANCEL);
    if (confirm != eMA_YES && confirm != eMA_NO)
        return;
    const bool ask = confirm == eMA_YES;

    TfileList& files = site.shownFiles();
    TdirectoryReach reach;
    TfileRemoval gone;
    std::int64_t deleted = 0;
    const TfileEntry* current = nullptr;  // stays valid until finishRemoval
    Tprogress progress(owner, QStringLiteral("Delete"));
    progress.setText(0, [&] {
        return current != nullptr ? QStringLiteral("Deleting ") + quoted(current->fullPath()) : QString();
    });
    progress.setText(1, [&] { return QStringLiteral("%1 files deleted").arg(deleted); });
    for (int index = 0; TfileEntry* file = lockedEntry(files, index);) {
        if (!file->tagged) {
            ++index;
            continue;
        }
        if (!progress.poll())
            break;
        current = file;
        // The file asked about is made current and leaves the list as soon as it is gone,
        // so the user sees where the walk is. A file that goes without a word stays listed
        // until the walk ends and leaves with the others in one pass: moving the highlight
        // and the list through every file would cost more than deleting them.
        const bool asks = asksAbout(*file, ask);
        if (asks)
            site.makeCurrent(index);
        const TfileResult result = deleteFile(site, *file, ask, reach);
        if (result == TfileResult::eFR_STOP)
            break;
        if (result == TfileResult::eFR_DONE) {
            ++deleted;
            site.dropFileEntry(*file, asks ? index : -1, gone);
            if (asks)
                continue;  // the files after it moved up
        }
        ++index;
    }
    site.finishRemoval(gone);
    if (lockedCount(files) > 0)
        site.makeCurrent(0);
}

}  // namespace corvane
