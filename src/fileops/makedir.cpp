/*
 * Creates a directory on the disk first and then enters it in the image and the tree. CanClose
 * does the checks, the disk step and the image update while the dialog is still open, so a failure
 * lets the user try another name. Once the dialog is accepted, makeDirectory rebuilds the tree
 * lines below the current directory from the updated image.
 */
#include "fileops/makedir.h"

#include "fileops/diskreach.h"
#include "fileops/filenamedialog.h"
#include "model/dirent.h"
#include "model/dirops.h"
#include "model/fileent.h"
#include "model/filelist.h"
#include "platform/ascii.h"
#include "ui/commands.h"
#include "ui/globals.h"
#include "ui/nametext.h"
#include "ui/simplecombo.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <optional>

namespace corvane {

namespace {

const QString kCaption = QStringLiteral("Make Directory");

}  // namespace

TmakeDirDialog::TmakeDirDialog(QWidget* parent, TdirEntry& directory)
    : Tdialog(parent, kCaption), directory(directory)
{
    buildControls();
}

void TmakeDirDialog::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Current Directory"), this));
    currentDirectory = new QLabel(this);
    currentDirectory->setObjectName(QStringLiteral("currentDirectory"));
    layout->addWidget(currentDirectory);
    auto* nameLabel = new QLabel(QStringLiteral("&New Directory Name"), this);
    layout->addWidget(nameLabel);
    box = new TsimpleComboBox(this);
    box->setObjectName(QStringLiteral("newName"));
    box->setMinimumWidth(320);
    nameLabel->setBuddy(box->edit());
    layout->addWidget(box);
    addOkCancelButtons(layout);
    connect(box, &TsimpleComboBox::itemChosen, this, &TmakeDirDialog::accept);
}

void TmakeDirDialog::SetupWindow()
{
    currentDirectory->setText(nameText(directory.path));
    box->addHistory(pGlobals->makeDirHistory);
    box->setText(QString());
    box->edit()->setFocus();
}

bool TmakeDirDialog::refuse(const QString& text)
{
    messageBox(this, text, kCaption, eMI_STOP);
    box->edit()->setFocus();
    box->edit()->selectAll();
    return false;
}

// Compares against the image only, not the disk; the caller passes the name in lower case, the
// form the image uses. The file list is dereferenced unchecked, so the directory must be logged,
// which makeDirectory ensures before opening the dialog.
bool TmakeDirDialog::isUnique(const std::string& name) const
{
    if (directory.pDirsSorted != nullptr && directory.pDirsSorted->find(name) >= 0)
        return false;
    for (TfileListIter it(*directory.pFiles); it; ++it) {
        if (it.current()->name() == name)
            return false;
    }
    return true;
}

bool TmakeDirDialog::CanClose()
{
    if (!Tdialog::CanClose())
        return false;
    const std::string typed = historyEntry(box->text());
    // The limit itself is refused: 259 characters pass, 260 do not.
    if (typed.size() >= static_cast<std::size_t>(kMaxLength))
        return refuse(QStringLiteral("New Directory Name is too long.\nMax length is %1").arg(kMaxLength));
    // The image names directories in lower case, and so the new one is made.
    const std::string name = lowerAscii(typed);
    if (!isUnique(name))
        return refuse(QStringLiteral("Directory name is NOT unique."));
    // A "\" would read as a separator in the image's paths, a "/" as one on the disk.
    if (!isValidFileName(name))
        return refuse(QStringLiteral("Unable to create new directory."));
    // The route is worked out here, before the hand-over, and captured by value with the name, so
    // a step the user gives up can run on without using the dialog or the image.
    const std::optional<int> made =
        diskStep(directory.path, [parent = routeTo(directory), name] { return makeDirectoryAlong(parent, name); });
    // An empty optional also compares unequal to 0, so this branch takes both a step given up and
    // one that failed with an error number.
    if (made != 0) {
        refuse(QStringLiteral("Unable to create new directory."));
        // A step given up has no error number to judge, so the mismatch warning needs a result
        // first.
        if (made && isImageMismatch(*made))
            warnImageInconsistent(this);
        return false;
    }
    // Reached only after the disk reported success, so the image does not gain a directory that
    // was never made. Typing Work makes and adds work, while the history keeps Work.
    directory.addSubDirectory(name);
    pGlobals->makeDirHistory.add(typed);
    return true;
}

void makeDirectory(TcommandSite& site)
{
    TdirEntry* dir = site.currentDir();
    if (dir == nullptr)
        return;
    // A null file list marks a directory that is not logged, and the uniqueness check could not
    // run on it.
    if (dir->pFiles == nullptr) {
        messageBox(site.dialogOwner(), QStringLiteral("Directory NOT logged."), kCaption, eMI_STOP);
        return;
    }
    TmakeDirDialog dialog(site.dialogOwner(), *dir);
    if (execDialog(dialog) != QDialog::Accepted)
        return;
    const int line = site.currentLine();
    // The lines below the directory are taken out and inserted again from the sorted list, so the
    // new directory appears in its sorted place and none is listed twice.
    site.removeSubLines(line);
    if (dir->pDirsSorted != nullptr)
        site.insertLines(line, *dir->pDirsSorted);
    site.adjustItemCount();
    site.repaintTree();
    site.markImageRepaired();
}

}  // namespace corvane
