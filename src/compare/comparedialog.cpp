/*
 * Asks what to compare a directory or file against and checks the answer before the dialog may
 * close. Both public constructors lead to one private constructor, where the presence of a source
 * name selects the files form. All controls are built for either form, and `SetupWindow` hides
 * those the directories form does not use. The caller's variables are written only at the end of
 * `CanClose`, so a cancelled or refused dialog leaves them as they were.
 */
#include "compare/comparedialog.h"

#include "fileops/dirname.h"
#include "fileops/filenamedialog.h"
#include "fileops/pickdirdialog.h"
#include "platform/caseresolve.h"
#include "platform/profile.h"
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

#include <optional>

namespace corvane {

namespace {

const QString kCaption = QStringLiteral("Compare");

}  // namespace

TcompareDlg::TcompareDlg(QWidget* parent, const std::string& sourceDir, std::string& against)
    : TcompareDlg(parent, sourceDir, nullptr, against, nullptr)
{
}

TcompareDlg::TcompareDlg(QWidget* parent, const std::string& sourceDir,
                         const std::string& sourceName, std::string& against, bool& wait)
    : TcompareDlg(parent, sourceDir, &sourceName, against, &wait)
{
}

// A null `sourceName` selects the directories form, and `wait` is null in that form too. `against`
// and `wait` refer to the caller's variables, which must outlive the dialog. `this->sourceName`
// names the member, since the parameter of the same name may be null; the member is declared
// before `againstName` and is therefore already set when copied.
TcompareDlg::TcompareDlg(QWidget* parent, const std::string& sourceDir,
                         const std::string* sourceName, std::string& against, bool* wait)
    : Tdialog(parent, sourceName != nullptr ? QStringLiteral("Compare Files")
                                            : QStringLiteral("Compare Directories")),
      sourceDir(sourceDir),
      sourceName(sourceName != nullptr ? *sourceName : std::string()),
      against(against),
      wait(wait),
      againstName(this->sourceName),
      filesForm(sourceName != nullptr)
{
    buildControls();
}

void TcompareDlg::buildControls()
{
    auto* layout = new QVBoxLayout(this);

    auto* source = new QGridLayout;
    source->addWidget(new QLabel(QStringLiteral("Source"), this), 0, 0, 1, 2);
    source->addWidget(new QLabel(QStringLiteral("Directory"), this), 1, 0);
    sourceDirLabel = new QLabel(this);
    source->addWidget(sourceDirLabel, 1, 1);
    sourceNameTitle = new QLabel(QStringLiteral("File Name"), this);
    sourceNameLabel = new QLabel(this);
    source->addWidget(sourceNameTitle, 2, 0);
    source->addWidget(sourceNameLabel, 2, 1);
    source->setColumnStretch(1, 1);
    layout->addLayout(source);

    layout->addWidget(new QLabel(QStringLiteral("Against"), this));
    auto* directoryRow = new QHBoxLayout;
    auto* directoryTitle = new QLabel(QStringLiteral("Directory"), this);
    box = new TsimpleComboBox(this);
    box->setObjectName(QStringLiteral("against"));
    box->setMinimumWidth(360);
    directoryTitle->setBuddy(box->edit());
    directoryRow->addWidget(directoryTitle, 0, Qt::AlignTop);
    directoryRow->addWidget(box, 1);
    layout->addLayout(directoryRow);

    auto* nameRow = new QHBoxLayout;
    againstNameTitle = new QLabel(QStringLiteral("File Name"), this);
    againstNameLabel = new QLabel(this);
    nameRow->addWidget(againstNameTitle);
    nameRow->addWidget(againstNameLabel, 1);
    layout->addLayout(nameRow);

    auto* buttonRow = new QHBoxLayout;
    changeDir = new QPushButton(QStringLiteral("Change &Directory"), this);
    changeName = new QPushButton(QStringLiteral("Change &File Name"), this);
    // Qt makes push buttons in a dialog auto-default, so Enter could press one of these when it
    // has the focus instead of the dialog's default button.
    for (QPushButton* button : {changeDir, changeName})
        button->setAutoDefault(false);
    buttonRow->addWidget(changeDir);
    buttonRow->addWidget(changeName);
    buttonRow->addStretch();
    layout->addLayout(buttonRow);

    waitCheck = new QCheckBox(QStringLiteral("&Wait for the compare program to exit"), this);
    layout->addWidget(waitCheck);

    addOkCancelButtons(layout);

    // Choosing an item in the box acts like OK, without a further click.
    connect(box, &TsimpleComboBox::itemChosen, this, &TcompareDlg::accept);
    connect(changeDir, &QPushButton::clicked, this, &TcompareDlg::pickDirectory);
    connect(changeName, &QPushButton::clicked, this, &TcompareDlg::changeFileName);
    // `clicked` comes from the user only; the `setChecked` in `SetupWindow` does not emit it and
    // so does not move the focus.
    connect(waitCheck, &QCheckBox::clicked, this, &TcompareDlg::backToAgainst);
}

void TcompareDlg::SetupWindow()
{
    sourceDirLabel->setText(nameText(sourceDir));
    if (pGlobals != nullptr) {
        box->addHistory(pGlobals->compareHistory);
        box->setText(historyText(pGlobals->otherPaneDir));
    }
    // The casts give the braced list a single element type, which it needs because labels, a
    // button and a check box are mixed.
    for (QWidget* control : {static_cast<QWidget*>(sourceNameTitle),
                             static_cast<QWidget*>(sourceNameLabel),
                             static_cast<QWidget*>(againstNameTitle),
                             static_cast<QWidget*>(againstNameLabel),
                             static_cast<QWidget*>(changeName), static_cast<QWidget*>(waitCheck)}) {
        control->setVisible(filesForm);
        control->setEnabled(filesForm);
    }
    if (filesForm) {
        sourceNameLabel->setText(nameText(sourceName));
        againstNameLabel->setText(nameText(againstName));
        // With no FileWait entry the box starts checked. The entry is only read here; the user's
        // choice goes to the caller through `wait`.
        waitCheck->setChecked(getProfileInt("Compare", "FileWait", 1) != 0);
    }
    box->edit()->setFocus();
}

// Returns the focus to the against box after another control was used, but only with the
// `quickDialogs` setting on; otherwise the focus stays where it is.
void TcompareDlg::backToAgainst()
{
    if (pGlobals != nullptr && pGlobals->quickDialogs != 0)
        box->edit()->setFocus();
}

void TcompareDlg::pickDirectory()
{
    // The picker starts at the root of the source's drive: 'c:\work\src' gives 'c:\'. A path
    // shorter than three characters is taken whole.
    std::string picked = sourceDir.substr(0, 3);
    TpickDirDlg picker(this, picked);
    if (execDialog(picker) == QDialog::Accepted)
        box->setText(historyText(picked));
    backToAgainst();
}

void TcompareDlg::changeFileName()
{
    if (!filesForm)
        return;
    // The dialog edits a copy, so Cancel leaves `againstName` and the name history untouched.
    std::string name = againstName;
    TchangeFileNameDialog dialog(this, name);
    if (execDialog(dialog) == QDialog::Accepted) {
        againstName = name;
        if (pGlobals != nullptr)
            pGlobals->fileNameHistory.add(againstName);
        againstNameLabel->setText(nameText(againstName));
    }
    backToAgainst();
}

// Shows why OK was refused and puts the user back in the against box. It returns false so that
// `CanClose` can return the call directly.
bool TcompareDlg::refuse(const QString& text)
{
    messageBox(this, text, kCaption, eMI_STOP);
    box->edit()->setFocus();
    return false;
}

// Checks the length first, then the directory, then in the files form the file. History,
// `against`, `hostPath` and `wait` are set only after the last check, so no refusal leaves a
// partial result.
bool TcompareDlg::CanClose()
{
    if (!Tdialog::CanClose())
        return false;
    std::string directory = historyEntry(box->text());
    // The limit itself is refused: 259 bytes pass, 260 do not. The size is that of the converted
    // string, not the count of characters in the box.
    if (directory.size() >= static_cast<std::size_t>(kMaxLength))
        return refuse(QStringLiteral("Against Directory Name is too long.\nMax length is %1")
                          .arg(kMaxLength));
    std::string directoryHost;
    // On failure no message is added here; only the focus goes back. On success `directoryHost`
    // holds the host form that the file lookup below starts from.
    if (!validateDirName(this, directory, sourceDir, false, &directoryHost)) {
        box->edit()->setFocus();
        return false;
    }

    std::string path = directory;
    std::string host = directoryHost;
    if (filesForm) {
        // Adds a separator only where one is lacking: 'c:\old' and 'a.txt' give 'c:\old\a.txt',
        // while 'c:\' keeps its single backslash.
        if (path.empty() || path.back() != '\\')
            path += '\\';
        path += againstName;
        // The file is found as typed names are: the same spelling first, else the one
        // name that differs from it in letter case only.
        const std::optional<std::string> diskName = findDiskName(directoryHost, againstName);
        if (!diskName)
            return refuse(QStringLiteral("Against File Name does not exist.\n") + nameText(path));
        // The host path takes the spelling found on disk, while `path` keeps the name as chosen.
        // With 'A.TXT' chosen and 'a.txt' on disk, `against` ends in 'A.TXT' and `hostPath` in
        // 'a.txt'.
        host = joinHostName(directoryHost, *diskName);
    }

    if (pGlobals != nullptr)
        pGlobals->compareHistory.add(directory);
    against = path;
    hostPath = host;
    // `wait` is non-null exactly when `filesForm` is true, so the test also guards the pointer.
    if (filesForm)
        *wait = waitCheck->isChecked();
    return true;
}

}  // namespace corvane
