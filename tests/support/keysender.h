#pragma once

// Sends key presses to a top-level window the way the window system does: through the
// QWindow, so that Qt delivers them to the window and then to the focused widget, and
// the key layer sees what it sees in the running program. Modifier keys are not pressed
// on their own; the press carries them.

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <QtTest/qtestkeyboard.h>

namespace corvane::test {

// One press and release of a key; text is what the key types ("" for none).
inline void sendKey(QWidget& topLevel, int key, Qt::KeyboardModifiers modifiers = {},
                    const QString& text = {}, bool autoRepeat = false)
{
    QWindow* window = topLevel.window()->windowHandle();
    qt_handleKeyEvent(window, QEvent::KeyPress, key, modifiers, text, autoRepeat);
    qt_handleKeyEvent(window, QEvent::KeyRelease, key, modifiers, text, autoRepeat);
    QApplication::processEvents();
}

// A press without its release, as when a key is held.
inline void holdKey(QWidget& topLevel, int key, Qt::KeyboardModifiers modifiers = {},
                    const QString& text = {}, bool autoRepeat = false)
{
    qt_handleKeyEvent(topLevel.window()->windowHandle(), QEvent::KeyPress, key, modifiers,
                      text, autoRepeat);
    QApplication::processEvents();
}

inline void releaseKey(QWidget& topLevel, int key, Qt::KeyboardModifiers modifiers = {})
{
    qt_handleKeyEvent(topLevel.window()->windowHandle(), QEvent::KeyRelease, key, modifiers);
    QApplication::processEvents();
}

// Shows a top-level window, makes it the active one and gives the focus to a widget.
inline bool showWithFocus(QWidget& topLevel, QWidget* focus)
{
    topLevel.show();
    topLevel.activateWindow();
    if (!QTest::qWaitForWindowActive(&topLevel))
        return false;
    if (focus != nullptr)
        focus->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    return focus == nullptr || QApplication::focusWidget() == focus;
}

}  // namespace corvane::test
