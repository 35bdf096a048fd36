/*
 * Runs the two compare dialogs in turn until a comparison has run or the user cancels, then
 * refreshes the window's marks and file list.
 */
#include "compare/comparecmds.h"

#include "compare/comparedialog.h"
#include "compare/compdirparmdialog.h"
#include "model/dirent.h"
#include "model/listlock.h"
#include "ui/commands.h"

#include <string>

namespace corvane {

void compareDirectories(TcommandSite& site)
{
    TdirEntry* sourceDir = site.currentDir();
    if (sourceDir == nullptr)
        return;
    QWidget* owner = site.dialogOwner();
    for (;;) {
        // Starts empty on each pass, so a directory chosen before "Change Directory" is not
        // carried over.
        std::string against;
        TcompareDlg compare(owner, sourceDir->path, against);
        if (execDialog(compare) != QDialog::Accepted)
            return;
        TcompDirParmDlg parameters(owner, sourceDir, against, site.shownFiles());
        const int result = execDialog(parameters);
        if (result == TcompDirParmDlg::eCDP_CHANGE_DIRECTORY)
            continue;
        // Cancel leaves before the refresh below; a comparison the user stopped midway still ends
        // as Accepted and gets it.
        if (result != QDialog::Accepted)
            return;
        break;
    }
    site.noteMarksChange();
    site.refreshFileList();
    // A list of tagged files only that the comparison emptied has nothing left to show.
    if (!site.inTreeMode() && lockedCount(site.shownFiles()) == 0)
        site.resetToTree();
}

}  // namespace corvane
