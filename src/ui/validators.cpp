/*
 * Checks edit input against a set of characters and, in the range classes, against numeric limits.
 * An attached edit is guarded twice: the event filter sees a key press first and answers a
 * forbidden character with a message, while validate, which the edit itself calls, also covers
 * pasted text and refuses it without one. Finished text goes through valid, which relies on the
 * virtual isValid and error, so each class brings its own rule and wording. The hexadecimal class
 * changes only the parsing and the message.
 */
#include "ui/validators.h"

#include "ui/dialogs.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <limits>

namespace corvane {

namespace {

// The printable characters a key press would insert; empty for editing keys and
// shortcuts (Backspace, Delete, Ctrl+V...), which always pass.
QString typedText(const QKeyEvent& event)
{
    if (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return {};
    QString text = event.text();
    // Keys such as Backspace and Escape carry a control character as their text; dropping it
    // leaves the text empty.
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return text;
}

}  // namespace

// A hyphen between two characters makes a range; at the start or end it stands for itself. "0-9+-"
// gives the range 0 to 9, then "+" and "-" alone, since too few characters follow "+" for a range.
// UTF-32 keeps a character outside the basic plane in one piece.
TcharSet::TcharSet(const QString& spec)
{
    const std::u32string chars = spec.toStdU32String();
    for (std::size_t index = 0; index < chars.size(); ++index) {
        const bool isRange = index + 2 < chars.size() && chars[index + 1] == U'-';
        if (isRange) {
            // Ordering the ends lets a reversed range such as "9-0" work like "0-9".
            ranges.push_back({std::min(chars[index], chars[index + 2]),
                              std::max(chars[index], chars[index + 2])});
            index += 2;
        } else {
            ranges.push_back({chars[index], chars[index]});
        }
    }
}

bool TcharSet::contains(char32_t character) const
{
    return std::any_of(ranges.begin(), ranges.end(), [character](const Trange& range) {
        return character >= range.first && character <= range.last;
    });
}

TfilterValidator::TfilterValidator(const QString& characters, QObject* parent)
    : QValidator(parent), charSet(characters)
{
}

// Both steps are needed: the filter ignores an edit whose validator is not this object.
void TfilterValidator::attach(QLineEdit* edit)
{
    edit->setValidator(this);
    edit->installEventFilter(this);
}

void TfilterValidator::detach(QLineEdit* edit)
{
    // A validator set by someone else in the meantime stays in place.
    if (edit->validator() == this)
        edit->setValidator(nullptr);
    edit->removeEventFilter(this);
}

// True for empty text, so an empty edit is acceptable to the plain character filter.
bool TfilterValidator::acceptsAll(const QString& text) const
{
    const std::u32string chars = text.toStdU32String();
    return std::all_of(chars.begin(), chars.end(), [this](char32_t c) { return accepts(c); });
}

QValidator::State TfilterValidator::validate(QString& input, int&) const
{
    return acceptsAll(input) ? Acceptable : Invalid;
}

bool TfilterValidator::isValid(const QString& text) const { return acceptsAll(text); }

void TfilterValidator::error(QWidget* owner) const
{
    messageBox(owner, QStringLiteral("Invalid character in input"), applicationName(),
               eMI_EXCLAMATION);
}

bool TfilterValidator::valid(const QString& text, QWidget* owner) const
{
    if (isValid(text))
        return true;
    error(owner);
    return false;
}

bool TfilterValidator::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit == nullptr || edit->validator() != this)
        return false;
    const QString text = typedText(*static_cast<QKeyEvent*>(event));
    if (text.isEmpty() || acceptsAll(text))
        return false;
    // The message is given here and not through error(), which in the range classes would speak of
    // the limits although a single character is at fault.
    QWidget* owner = edit->window();
    messageBox(owner, QStringLiteral("Invalid character in input"), applicationName(),
               eMI_EXCLAMATION);
    // Consuming the event keeps the character from reaching the edit.
    return true;
}

TrangeValidator::TrangeValidator(long min, long max, QObject* parent)
    : TrangeValidator(min, max, QString(), parent)
{
}

// The minus comes last so that it stays a literal. Placed before the extra characters, as in
// "0-9+-A-F", it would form a range from "+" to "A".
TrangeValidator::TrangeValidator(long min, long max, const QString& characters,
                                 QObject* parent)
    : TfilterValidator(QStringLiteral("0-9+") + characters + QStringLiteral("-"), parent),
      min(min), max(max)
{
}

void TrangeValidator::setRange(long newMin, long newMax)
{
    min = newMin;
    max = newMax;
    emit changed();
}

// Empty text and numbers too large for a long fail, as toLong reports through ok.
bool TrangeValidator::parse(const QString& text, long& value) const
{
    bool ok = false;
    value = text.trimmed().toLong(&ok, 10);
    return ok;
}

QValidator::State TrangeValidator::validate(QString& input, int& position) const
{
    if (TfilterValidator::validate(input, position) == Invalid)
        return Invalid;
    // A number outside the limits may be on its way to a good one, so it is not refused while
    // typing: with 10 to 99, "1" is Intermediate and "15" Acceptable. "100" is Intermediate too,
    // and is left for valid to reject.
    return isValid(input) ? Acceptable : Intermediate;
}

// Both limits are included. parse is virtual, so the same test serves decimal and hexadecimal
// text.
bool TrangeValidator::isValid(const QString& text) const
{
    long value = 0;
    return acceptsAll(text) && parse(text, value) && value >= min && value <= max;
}

void TrangeValidator::error(QWidget* owner) const
{
    const QString text = QStringLiteral("Value is not in the range %1 to %2.")
                             .arg(min)
                             .arg(max);
    messageBox(owner, text, applicationName(), eMI_EXCLAMATION);
}

ThexRangeValidator::ThexRangeValidator(long min, long max, QObject* parent)
    : TrangeValidator(min, max, QStringLiteral("A-Fa-f"), parent)
{
}

// Takes digits of either case, without sign or prefix: "+" and "-" pass the character set but fail
// here. On failure value is left untouched.
bool ThexRangeValidator::parseHex(const QString& text, long& value)
{
    const QString digits = text.trimmed().toLower();
    if (digits.isEmpty())
        return false;
    unsigned long result = 0;
    for (const QChar digit : digits) {
        int nibble = 0;
        if (digit >= QLatin1Char('0') && digit <= QLatin1Char('9'))
            nibble = digit.unicode() - '0';
        else if (digit >= QLatin1Char('a') && digit <= QLatin1Char('f'))
            nibble = digit.unicode() - 'a' + 10;
        else
            return false;
        // Tested before the shift, so no bits are lost. With a 32-bit long the bound is
        // 0x07FFFFFF: one more digit F gives 0x7FFFFFFF, the maximum, while 0x08000000 takes no
        // further digit.
        if (result > (static_cast<unsigned long>(std::numeric_limits<long>::max()) >> 4))
            return false;
        result = (result << 4) | unsigned(nibble);
    }
    if (result > static_cast<unsigned long>(std::numeric_limits<long>::max()))
        return false;
    value = static_cast<long>(result);
    return true;
}

bool ThexRangeValidator::parse(const QString& text, long& value) const
{
    return parseHex(text, value);
}

// The limits are shown in the base the user types: 0 to 255 reads "0 to ff".
void ThexRangeValidator::error(QWidget* owner) const
{
    const QString text = QStringLiteral("Value is not in the range %1 to %2.")
                             .arg(QString::number(minimum(), 16), QString::number(maximum(), 16));
    messageBox(owner, text, applicationName(), eMI_EXCLAMATION);
}

}  // namespace corvane
