/*
 * Asks for a destination in one of two forms, told apart by whether the caller passed a file name
 * or an overwrite flag. Both public constructors meet in the private one, which keeps references
 * and pointers to the caller's variables, so these must outlive the dialog. SetupWindow fills the
 * controls and hides those of the other form, and the buttons then work on the box's text and on
 * workingName. CanClose checks the destination and only then writes the caller's variables and the
 * route.
 */
#include "fileops/setdestdialog.h"

#include "fileops/dirname.h"
#include "fileops/filenamedialog.h"
#include "fileops/pickdirdialog.h"
#include "ui/globals.h"
#include "ui/nametext.h"
#include "ui/simplecombo.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

TsetDestDialog::TsetDestDialog(QWidget* parent, const QString& caption,
                               const std::string& sourcePath, std::string& destination,
                               bool& autoOverwrite)
    : TsetDestDialog(parent, caption, sourcePath, destination, &autoOverwrite, nullptr)
{
}

TsetDestDialog::TsetDestDialog(QWidget* parent, const QString& caption,
                               const std::string& sourcePath, std::string& destination,
                               std::string& fileName)
    : TsetDestDialog(parent, caption, sourcePath, destination, nullptr, &fileName)
{
}

// One of the two pointers is null in either form. isOneFileForm() tells which, and has to be asked
// before either is dereferenced.
TsetDestDialog::TsetDestDialog(QWidget* parent, const QString& caption,
                               const std::string& sourcePath, std::string& destination,
                               bool* autoOverwrite, std::string* fileName)
    : Tdialog(parent, QStringLiteral("Set Destination")),
      sourcePath(sourcePath),
      destination(destination),
      autoOverwrite(autoOverwrite),
      fileName(fileName)
{
    buildControls(caption);
}

void TsetDestDialog::buildControls(const QString& caption)
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Source"), this), 0, 0);
    source = new QLabel(this);
    grid->addWidget(source, 0, 1);
    fileNameTitle = new QLabel(QStringLiteral("Filename:"), this);
    fileNameLabel = new QLabel(this);
    grid->addWidget(fileNameTitle, 1, 0);
    grid->addWidget(fileNameLabel, 1, 1);
    layout->addLayout(grid);

    captionLabel = new QLabel(caption, this);
    layout->addWidget(captionLabel);
    box = new TsimpleComboBox(this);
    box->setObjectName(QStringLiteral("destination"));
    box->setMinimumWidth(360);
    layout->addWidget(box);

    auto* nameRow = new QHBoxLayout;
    newNameTitle = new QLabel(QStringLiteral("File Name:"), this);
    newNameLabel = new QLabel(this);
    nameRow->addWidget(newNameTitle);
    nameRow->addWidget(newNameLabel, 1);
    layout->addLayout(nameRow);

    auto* buttonRow = new QHBoxLayout;
    changeDir = new QPushButton(QStringLiteral("Change &Dir Name"), this);
    changeName = new QPushButton(QStringLiteral("Change &File Name"), this);
    autoOverwriteCheck = new QCheckBox(QStringLiteral("Automatic &Overwrite"), this);
    // In a dialog a push button is auto-default and would answer Enter while it has the focus;
    // switching that off keeps Enter from opening the sub-dialogs.
    for (QPushButton* button : {changeDir, changeName})
        button->setAutoDefault(false);
    buttonRow->addWidget(changeDir);
    buttonRow->addWidget(changeName);
    buttonRow->addWidget(autoOverwriteCheck);
    buttonRow->addStretch();
    layout->addLayout(buttonRow);

    addOkCancelButtons(layout);

    // Choosing a line of the box accepts the dialog at once, without a separate OK.
    connect(box, &TsimpleComboBox::itemChosen, this, &TsetDestDialog::accept);
    connect(changeDir, &QPushButton::clicked, this, &TsetDestDialog::pickDirectory);
    connect(changeName, &QPushButton::clicked, this, &TsetDestDialog::changeFileName);
    connect(autoOverwriteCheck, &QCheckBox::clicked, this, &TsetDestDialog::backToDestination);
}

void TsetDestDialog::SetupWindow()
{
    source->setText(nameText(sourcePath));
    box->addHistory(pGlobals->targetHistory);
    // The text is set after the history is added, so the box starts on this directory whatever the
    // history holds.
    box->setText(historyText(pGlobals->otherPaneDir));

    const bool oneFile = isOneFileForm();
    // The casts give the braced list one element type; labels and a button together would not
    // compile in this loop.
    for (QWidget* control : {static_cast<QWidget*>(fileNameTitle), static_cast<QWidget*>(fileNameLabel),
                             static_cast<QWidget*>(newNameTitle), static_cast<QWidget*>(newNameLabel),
                             static_cast<QWidget*>(changeName)}) {
        control->setVisible(oneFile);
        control->setEnabled(oneFile);
    }
    autoOverwriteCheck->setVisible(!oneFile);
    autoOverwriteCheck->setEnabled(!oneFile);
    if (oneFile) {
        // New names go into this copy, so the caller's name stays untouched until OK.
        workingName = *fileName;
        fileNameLabel->setText(nameText(*fileName));
        newNameLabel->setText(nameText(workingName));
    } else {
        autoOverwriteCheck->setChecked(*autoOverwrite);
    }
    box->edit()->setFocus();
}

void TsetDestDialog::backToDestination()
{
    // With quickDialogs set, each side action (directory, file name or check box) puts the focus
    // back on the destination, ready for typing or Enter. Otherwise the focus is not moved here.
    if (pGlobals->quickDialogs != 0)
        box->edit()->setFocus();
}

void TsetDestDialog::pickDirectory()
{
    // Three characters are the drive's root: from 'c:\save\old' the picker opens on 'c:\', not on
    // the source directory. The box takes the picked path only when the picker was accepted.
    std::string picked = sourcePath.substr(0, 3);
    TpickDirDlg picker(this, picked);
    if (execDialog(picker) == QDialog::Accepted)
        box->setText(historyText(picked));
    backToDestination();
}

void TsetDestDialog::changeFileName()
{
    // This method is public and can be called without the button, so the form with several files,
    // where fileName is null, is turned away before the dereference.
    if (!isOneFileForm())
        return;
    workingName = *fileName;
    TchangeFileNameDialog dialog(this, workingName);
    if (execDialog(dialog) == QDialog::Accepted) {
        pGlobals->fileNameHistory.add(workingName);
        newNameLabel->setText(nameText(workingName));
    }
    backToDestination();
}

bool TsetDestDialog::CanClose()
{
    if (!Tdialog::CanClose())
        return false;
    std::string typed = historyEntry(box->text());
    // 259 bytes pass and 260 are refused. The length is checked before validateDirName, so no
    // directory is offered for creation under a name that is then turned down.
    if (typed.size() >= static_cast<std::size_t>(kMaxLength)) {
        messageBox(this,
                   QStringLiteral("Destination Directory Name is too long.\nMax length is %1")
                       .arg(kMaxLength),
                   QStringLiteral("Set Destination"), eMI_STOP);
        box->edit()->setFocus();
        return false;
    }
    // A separate route keeps the member as it was when the validation fails.
    TchainRoute found;
    if (!validateDirName(this, typed, sourcePath, true, nullptr, &found)) {
        box->edit()->setFocus();
        return false;
    }
    // The caller gets the directory with a closing backslash: 'd:\save' becomes 'd:\save\', while
    // 'd:\' stays. The empty() test keeps back() away from an empty string.
    if (typed.empty() || typed.back() != '\\')
        typed += '\\';
    // Every check has passed by now, so the destination, the route and the value of the form
    // change together or not at all.
    destination = typed;
    route = std::move(found);
    if (isOneFileForm())
        *fileName = workingName;
    else
        *autoOverwrite = autoOverwriteCheck->isChecked();
    return true;
}

}  // namespace corvane
