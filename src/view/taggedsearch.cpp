#include "view/taggedsearch.h"

#include "model/fileent.h"
#include "model/filelist.h"
#include "model/listlock.h"
#include "ui/commands.h"
#include "ui/dialogs.h"
#include "ui/globals.h"
#include "ui/hourglass.h"
#include "ui/nametext.h"
#include "ui/progress.h"
#include "view/search.h"
#include "view/searchdialog.h"

#include <string>

namespace corvane {

namespace {

bool setCurrentSearch(const std::string& query, int mode)
{
    const bool regex = pGlobals == nullptr || pGlobals->regex != 0;
    const bool caseSensitive = pGlobals == nullptr || pGlobals->caseSensitive != 0;
    return TsearchScanner::instance().setSearch(query, mode, regex, caseSensitive);
}

}  // namespace

void searchTaggedFiles(TcommandSite& site)
{
    QWidget* owner = site.dialogOwner();
    if (!site.anyTagged()) {
        messageBox(owner, QStringLiteral("No files tagged for searching."), QStringLiteral("Search"),
                   eMI_STOP);
        return;
    }
    int mode = kSearchText;
    std::string query;
    TsearchDialog dialog(owner, mode, query);
    if (execDialog(dialog) != QDialog::Accepted)
        return;
    ThourGlass hourGlass;
    if (!setCurrentSearch(query, mode)) {
        messageBox(owner,
                   QString::fromLatin1(kUnableToSetSearchContext.data(),
                                       static_cast<qsizetype>(kUnableToSetSearchContext.size())),
                   QStringLiteral("TdiskWindow::EvChar"), eMI_STOP);
        return;
    }
    TsearchScanner& scanner = TsearchScanner::instance();
    int notSearched = 0;
    int unsearchable = 0;  // files without a hit that still hold lines the search skipped
    {
        // The list stays as it is for the whole run. At each refresh of the progress (a
        // few dozen times a second, once the search has run for half a second) the file
        // being searched becomes the current one and the windows paint, so the user sees
        // how far the search has come; Esc or Cancel stop it before the next file.
        TfileListIter it(site.shownFiles());
        int total = 0;
        for (; it; ++it)
            total += it.current()->tagged ? 1 : 0;
        int searched = 0;
        QString current;
        Tprogress progress(owner, QStringLiteral("Search"));
        progress.setText(0, [&] { return QStringLiteral("Searching '") + current + QStringLiteral("'"); });
        progress.setText(1, [&] { return QStringLiteral("%1 of %2 tagged files").arg(searched).arg(total); });
        for (it.restart(); it; ++it) {
            TfileEntry* file = it.current();
            if (!file->tagged)
                continue;
            if (progress.refreshDue()) {
                site.makeCurrent(it.index());
                current = nameText(file->fullPath());
                progress.setItems(searched, total);
            }
            if (!progress.poll())
                break;
            ++searched;
            if (scanner.fileHoldsHit(*file))
                continue;
            if (file->pSearchContext && file->pSearchContext->lineTooLong) {
                ++unsearchable;
                continue;
            }
            file->tagged = false;
            site.noteTagChange(*file, it.index());
        }
        notSearched = total - searched;
    }
    site.makeCurrent(0);
    if (notSearched > 0) {
        messageBox(owner,
                   QStringLiteral("Search stopped: %1 tagged files were not searched.").arg(notSearched),
                   QStringLiteral("Search Results"), eMI_INFORMATION);
    }
    if (unsearchable > 0) {
        messageBox(owner,
                   QStringLiteral("%1 tagged files could not be searched: a line is too long.")
                       .arg(unsearchable),
                   QStringLiteral("Search Results"), eMI_INFORMATION);
    }
}

}  // namespace corvane
