/*
 * Installs the callbacks that connect the search hooks to the search dialog and to the one shared
 * TsearchScanner, so the search that is set is the one files are tested against.
 */
#include "app/searchwiring.h"

#include "browse/searchhooks.h"
#include "ui/dialogs.h"
#include "ui/globals.h"
#include "view/search.h"
#include "view/searchdialog.h"

namespace corvane {

void connectSearchToFileWindows()
{
    TsearchHooks hooks;
    hooks.runDialog = [](QWidget* parent, int& mode, std::string& query) {
        TsearchDialog dialog(parent, mode, query);
        return execDialog(dialog) == QDialog::Accepted;
    };
    hooks.setSearch = [](const std::string& query, int mode) {
        // Without globals both options count as on; they are read afresh at each call.
        const bool regex = pGlobals == nullptr || pGlobals->regex != 0;
        const bool caseSensitive = pGlobals == nullptr || pGlobals->caseSensitive != 0;
        return TsearchScanner::instance().setSearch(query, mode, regex, caseSensitive);
    };
    hooks.fileHoldsHit = [](TfileEntry& entry) {
        return TsearchScanner::instance().fileHoldsHit(entry);
    };
    setSearchHooks(std::move(hooks));
}

}  // namespace corvane
