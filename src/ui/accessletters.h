#pragma once

// Access letters of dialog buttons. Qt answers Alt with the underlined letter; in a
// dialog whose focus is on a button rather than in an edit, the letter alone does the
// same, as a person used to keyboard-driven dialogs expects. A dialog calls
// pressAccessLetter from its PreProcessMsg.

#include <QString>

class QWidget;

namespace corvane {

struct TkeyMsg;

// A character without Ctrl or Alt, while the focus is not in a text field: the enabled
// button of `dialog` whose access letter it is (either case) takes the focus and is
// clicked. Returns whether a button took the letter.
bool pressAccessLetter(QWidget& dialog, const TkeyMsg& msg);

// The access letter of a button text ("&Size" gives 's'), in lower case; 0 when the text
// has none ("&&" is a plain ampersand).
char16_t accessLetterOf(const QString& text);

}  // namespace corvane
