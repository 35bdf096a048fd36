#pragma once

#include <QColor>

// ThintWindow: the strip along the bottom of the main screen that lists the keys of the
// current situation in three rows, the key letters picked out in a second colour. The
// window that has the keyboard chooses the hint mode: 1 the banner (Ctrl and Alt held),
// 2 to 4 a disk window's tree (plain, Ctrl, Alt), 5 to 7 its file window, 8 to 10 the
// text, binary and graphic views. Mode 0 draws nothing.
//
// The same module holds the keyboard hook through which F1 starts a help request
// anywhere in the program: attachKeyboardHook(receiver) makes every F1 press without Alt
// send "HelpRequestedMsg" to the receiver and go no further.

#include "ui/window.h"

#include <cstdint>

class QObject;

namespace corvane {

// One row of the hint table: the text line, and the hot-letter line that repeats only
// the characters to pick out, at the same positions.
struct ThintRow {
    const char* text;
    const char* hotLetters;
};

constexpr int kHintModes = 11;  // modes 0 to 10
constexpr int kHintRows = 3;

// The three rows of a mode; every row is empty for mode 0 and for modes out of range.
const ThintRow* hintRows(std::int32_t mode);

// The colour the key letters are drawn in: the button-highlight colour, unless the style's
// light edge is so close to the button face that the letters would vanish (as on most
// current light styles); then the selection highlight colour.
QColor hintKeyLetterColour();

class ThintWindow : public Twindow {
    Q_OBJECT
public:
    explicit ThintWindow(QWidget* parent);

    // Shows mode m: when it differs from the one shown, stores it and repaints the whole
    // window at once; otherwise does nothing.
    void setMode(std::int32_t m);
    std::int32_t hintMode() const { return mode; }

    // The window's height: its border, three lines of the display font and 3 pixels.
    static int heightFor(int lineHeight);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::int32_t mode = 0;
};

// Installs the F1 hook once, with receiver getting the help requests. When the hook
// cannot be installed, says "Unable to attach keyboard hook function." and the program
// goes on without F1. Returns whether the hook is in place.
bool attachKeyboardHook(QObject* receiver);
// Removes the hook if installed and forgets the receiver.
void detachKeyboardHook();

}  // namespace corvane
