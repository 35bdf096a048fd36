/*
 * Asks for an address from 0 to a maximum, written in hexadecimal or decimal. The flag hex is the
 * state the dialog's methods share: it picks the validator, the way numbers are written and the
 * way the text is read back. A click on a button and a format key typed in the edit both end in
 * chooseFormat, which must read the text in the old format before it changes the flag. CanClose
 * leaves the result in chosen.
 */
#include "view/gotoaddressdialog.h"

#include "ui/validators.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

// ---- the edit

TgotoAddressEdit::TgotoAddressEdit(QWidget* parent) : QLineEdit(parent) {}

// The old validator is detached while it still exists, then deleted. The argument must therefore
// not be the validator already held; null leaves the edit without one.
void TgotoAddressEdit::setRangeValidator(TrangeValidator* validator)
{
    if (range != nullptr) {
        range->detach(this);
        delete range;
    }
    range = validator;
    if (range != nullptr)
        range->attach(this);
    // The validator refuses letters it does not admit as they are typed: the format keys
    // must be seen first, and the filter installed last is asked first.
    removeEventFilter(this);
    installEventFilter(this);
}

// The edit filters its own events. Returning true ends a key press here, and false lets it go on
// to the validator and the edit.
bool TgotoAddressEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != this || event->type() != QEvent::KeyPress)
        return QLineEdit::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Combinations pass through, so Alt+H and Alt+M still reach the mnemonics of the two buttons.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = key->text().toLower();
    // Neither letter is a digit in base 16 or base 10, so no input is lost by taking them.
    if (text == QLatin1String("h") || text == QLatin1String("m")) {
        emit formatRequested(text == QLatin1String("h"));
        return true;
    }
    return false;
}

// ---- the dialog

TgotoAddressDialog::TgotoAddressDialog(QWidget* parent, std::int64_t maximum, bool hex,
                                       std::int64_t address)
    : Tdialog(parent, QStringLiteral("Goto Address")), maximum(std::max<std::int64_t>(0, maximum)),
      initial(address), hex(hex)
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Max Address:"), this), 0, 0);
    maxField = new QLabel(this);
    grid->addWidget(maxField, 0, 1);
    auto* prompt = new QLabel(QStringLiteral("&New Address:"), this);
    edit = new TgotoAddressEdit(this);
    prompt->setBuddy(edit);
    grid->addWidget(prompt, 1, 0);
    grid->addWidget(edit, 1, 1);
    layout->addLayout(grid);

    auto* group = new QGroupBox(QStringLiteral("Interpret Address As"), this);
    auto* buttons = new QHBoxLayout(group);
    hexRadio = new QRadioButton(QStringLiteral("&Hex"), group);
    decimalRadio = new QRadioButton(QStringLiteral("Deci&mal"), group);
    buttons->addWidget(hexRadio);
    buttons->addWidget(decimalRadio);
    auto* formats = new QButtonGroup(this);
    formats->addButton(hexRadio, eID_HEX);
    formats->addButton(decimalRadio, eID_DECIMAL);
    layout->addWidget(group);
    addOkCancelButtons(layout);

    // clicked comes from the user and not from setChecked, so the setChecked calls in writeFields
    // do not lead back into chooseFormat.
    connect(hexRadio, &QRadioButton::clicked, this, [this] { chooseFormat(true); });
    connect(decimalRadio, &QRadioButton::clicked, this, [this] { chooseFormat(false); });
    connect(edit, &TgotoAddressEdit::formatRequested, this, &TgotoAddressDialog::chooseFormat);
}

// 255 becomes "ff" or "255": lower case, without prefix or padding.
QString TgotoAddressDialog::formatAddress(std::int64_t value, bool hexadecimal)
{
    return QString::number(value, hexadecimal ? 16 : 10);
}

// On failure value is left as it was; chooseFormat relies on this to keep its 0.
bool TgotoAddressDialog::parseAddress(const QString& text, bool hexadecimal, std::int64_t& value)
{
    long number = 0;
    if (hexadecimal) {
        if (!ThexRangeValidator::parseHex(text, number))
            return false;
    } else {
        bool ok = false;
        number = text.trimmed().toLong(&ok, 10);
        if (!ok)
            return false;
    }
    value = number;
    return true;
}

void TgotoAddressDialog::SetupWindow()
{
    writeFields(initial);
}

// Expects hex to be set already. The validator is exchanged before the text, so the new text is
// written under the validator of its own format.
void TgotoAddressDialog::writeFields(std::int64_t value)
{
    hexRadio->setChecked(hex);
    decimalRadio->setChecked(!hex);
    maxField->setText(formatAddress(maximum, hex));
    useValidator();
    edit->setText(formatAddress(value, hex));
    edit->selectAll();
    edit->setFocus();
}

void TgotoAddressDialog::useValidator()
{
    if (hex)
        edit->setRangeValidator(new ThexRangeValidator(0, long(maximum), edit));
    else
        edit->setRangeValidator(new TrangeValidator(0, long(maximum), edit));
}

// With hexadecimal in force, "ff" is read as 255, and a switch to decimal writes "255". Reading
// after the flag had changed would fail on "ff" and would take "10" as 10 instead of 16.
void TgotoAddressDialog::chooseFormat(bool hexadecimal)
{
    std::int64_t value = 0;
    const bool readable = parseAddress(edit->text(), hex, value);
    hex = hexadecimal;
    // Copied first because writeFields overwrites the edit, with 0 when the text could not be
    // read.
    const QString unread = edit->text();
    writeFields(value);
    if (!readable) {
        // Text that is no number in the old format is left for the user to mend.
        edit->setText(unread);
        edit->selectAll();
    }
}

bool TgotoAddressDialog::CanClose()
{
    if (!Tdialog::CanClose())
        return false;
    // The text is read in the format in force at closing.
    return parseAddress(edit->text(), hex, chosen);
}

}  // namespace corvane
