/*
 * Asks for a file specification in a combo box filled from the history. Choosing a history item
 * calls accept, as a shortcut for typing and confirming. CanClose runs its tests before it touches
 * the history or the caller's string, so a refused text changes neither and is left selected for
 * retyping.
 */
#include "browse/filespecdialog.h"

#include "model/filter.h"
#include "ui/globals.h"
#include "ui/simplecombo.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace corvane {

TfileSpecDialog::TfileSpecDialog(QWidget* parent, std::string& spec)
    : Tdialog(parent, QStringLiteral("File Filter")), spec(spec)
{
    buildControls();
}

void TfileSpecDialog::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    box = new TsimpleComboBox(this);
    box->setObjectName(QStringLiteral("spec"));
    box->setMinimumWidth(320);
    layout->addWidget(box);

    addOkCancelButtons(layout);

    connect(box, &TsimpleComboBox::itemChosen, this, &TfileSpecDialog::accept);
}

void TfileSpecDialog::SetupWindow()
{
    box->addHistory(pGlobals->fileSpecHistory);
    box->setText(QString());
    box->edit()->setFocus();
}

void TfileSpecDialog::refuse()
{
    box->edit()->setFocus();
    box->edit()->selectAll();
}

bool TfileSpecDialog::CanClose()
{
    if (!Tdialog::CanClose())
        return false;
    const std::string text = historyEntry(box->text());
    // Counts the bytes of the std::string, not the characters typed: 255 pass and 256 are refused.
    if (text.size() >= static_cast<std::size_t>(kMaxLength)) {
        messageBox(this,
                   QStringLiteral("File Specification is too long.\nMax length is %1")
                       .arg(kMaxLength),
                   QStringLiteral("File Specification"), eMI_STOP);
        refuse();
        return false;
    }
    // Compiled only to learn whether the text is valid; spec receives the text itself.
    Tfilter scratch;
    if (!scratch.set(text)) {
        messageBox(this, QStringLiteral("Invalid File Specification"), QStringLiteral("Error"),
                   eMI_STOP);
        refuse();
        return false;
    }
    if (!text.empty())
        pGlobals->fileSpecHistory.add(text);
    spec = text;
    return true;
}

}  // namespace corvane
