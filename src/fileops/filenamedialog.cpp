/*
 * Asks for a new file name and writes it back through the caller's string. SetupWindow fills the
 * controls from that string and the shared history, and CanClose decides whether OK may close the
 * dialog, sending each bad name through refuse.
 */
#include "fileops/filenamedialog.h"

#include "platform/ascii.h"
#include "ui/globals.h"
#include "ui/nametext.h"
#include "ui/simplecombo.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace corvane {

namespace {
const QString kCaption = QStringLiteral("Change File Name");
}

bool isValidFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

// The dialog keeps a reference to the caller's string, which must therefore outlive it.
TchangeFileNameDialog::TchangeFileNameDialog(QWidget* parent, std::string& name,
                                             const QString& caption)
    : Tdialog(parent, caption.isEmpty() ? kCaption : caption), name(name)
{
    buildControls();
}

void TchangeFileNameDialog::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Current Name"), this));
    currentName = new QLabel(this);
    currentName->setObjectName(QStringLiteral("currentName"));
    layout->addWidget(currentName);
    auto* newLabel = new QLabel(QStringLiteral("&New Name"), this);
    layout->addWidget(newLabel);
    box = new TsimpleComboBox(this);
    box->setObjectName(QStringLiteral("newName"));
    box->setMinimumWidth(320);
    box->edit()->setMaxLength(kMaxLength);
    newLabel->setBuddy(box->edit());
    layout->addWidget(box);
    addOkCancelButtons(layout);
    // Choosing an item from the box acts as OK, so it passes through the same checks in CanClose.
    connect(box, &TsimpleComboBox::itemChosen, this, &TchangeFileNameDialog::accept);
}

void TchangeFileNameDialog::SetupWindow()
{
    currentName->setText(nameText(name));
    box->addHistory(pGlobals->fileNameHistory);
    box->setText(QString());
    box->edit()->setFocus();
}

// Returns false so that CanClose can report and refuse in one statement; the text is selected so
// that typing replaces it.
bool TchangeFileNameDialog::refuse(const QString& text)
{
    messageBox(this, text, kCaption, eMI_STOP);
    box->edit()->setFocus();
    box->edit()->selectAll();
    return false;
}

bool TchangeFileNameDialog::CanClose()
{
    if (!Tdialog::CanClose())
        return false;
    const std::string text = lowerAscii(historyEntry(box->text()));
    if (!isValidFileName(text))
        return refuse(QStringLiteral("New File Name is invalid."));
    // The typed text is already in lower case here, so entering A.TXT for a.txt counts as the same
    // name.
    if (text == name)
        return refuse(QStringLiteral("New File Name is the same."));
    // The one place the caller's string changes: a refused or cancelled dialog leaves it as it
    // was.
    name = text;
    return true;
}

}  // namespace corvane
