/*
 * Lets a plain letter key press a dialog button: pressAccessLetter filters the key and the focus,
 * then compares the letter with what accessLetterOf finds in each button's text.
 */
#include "ui/accessletters.h"

#include "ui/keys.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace corvane {

namespace {

bool isTextField(const QWidget* widget)
{
    // A combo box counts even when it is not editable, since letters select among its items. A
    // null widget, when nothing has the focus, fails every cast and gives false.
    return qobject_cast<const QLineEdit*>(widget) != nullptr ||
           qobject_cast<const QTextEdit*>(widget) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(widget) != nullptr ||
           qobject_cast<const QComboBox*>(widget) != nullptr;
}

}  // namespace

char16_t accessLetterOf(const QString& text)
{
    for (qsizetype index = 0; index + 1 < text.size(); ++index) {
        if (text[index] != QLatin1Char('&'))
            continue;
        // Skips both halves of an escaped pair, so that the second is not taken for a marker:
        // "Save && &Exit" gives 'e', not a space.
        if (text[index + 1] == QLatin1Char('&')) {
            ++index;
            continue;
        }
        return text[index + 1].toLower().unicode();
    }
    return 0;
}

bool pressAccessLetter(QWidget& dialog, const TkeyMsg& msg)
{
    // Refusing keys up to the space also keeps the letter from being 0, which would match buttons
    // that have no access letter.
    if (msg.kind != eKM_CHAR || msg.ctrl || msg.alt || msg.key <= 0x20 ||
        msg.key > 0xFFFF)
        return false;
    if (isTextField(QApplication::focusWidget()))
        return false;
    const char16_t letter = QChar(static_cast<char16_t>(msg.key)).toLower().unicode();
    const QList<QAbstractButton*> buttons = dialog.findChildren<QAbstractButton*>();
    for (QAbstractButton* button : buttons) {
        if (!button->isEnabled() || !button->isVisibleTo(&dialog) ||
            accessLetterOf(button->text()) != letter)
            continue;
        button->setFocus(Qt::ShortcutFocusReason);
        button->click();
        return true;
    }
    return false;
}

}  // namespace corvane
