/*
 * Asks for a line number between 1 and the number of lines. SetupWindow fills the fields and
 * attaches the range validator, which the base class's CanClose relies on; the number is read once
 * that check has passed.
 */
#include "view/gotolinedialog.h"

#include "ui/validators.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace corvane {

TgotoLineDialog::TgotoLineDialog(QWidget* parent, std::int64_t lineCount, std::int64_t currentLine)
    : Tdialog(parent, QStringLiteral("Goto Line")), lineCount(lineCount), currentLine(currentLine)
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Total Lines:"), this), 0, 0);
    total = new QLabel(this);
    grid->addWidget(total, 0, 1);
    auto* prompt = new QLabel(QStringLiteral("&New Line:"), this);
    edit = new QLineEdit(this);
    prompt->setBuddy(edit);
    grid->addWidget(prompt, 1, 0);
    grid->addWidget(edit, 1, 1);
    layout->addLayout(grid);
    addOkCancelButtons(layout);
}

void TgotoLineDialog::SetupWindow()
{
    total->setText(QString::number(lineCount));
    // The edit is passed to the validator as well as attached to it, and must exist by now; the
    // constructor makes it.
    range = new TrangeValidator(1, long(lineCount), edit);
    range->attach(edit);
    edit->setText(QString::number(currentLine));
    edit->selectAll();
    edit->setFocus();
}

bool TgotoLineDialog::CanClose()
{
    if (!Tdialog::CanClose())
        return false;
    // The conversion reports no failure of its own: text that is no number would give 0, so the
    // base check must come first.
    chosen = edit->text().trimmed().toLongLong();
    return true;
}

}  // namespace corvane
