#pragma once

// The base classes of the program's windows.
//
// TwindowBase holds what every window and dialog may answer: the pre-processing of keys
// (PreProcessMsg) and the four registered messages (messages.h). Twindow is a QWidget
// that also takes the keyboard: its key handlers get the key messages (keys.h) that no
// PreProcessMsg took while it has the focus. Dialogs derive from Tdialog (dialogs.h),
// which is a TwindowBase too.

#include "ui/keys.h"

#include <QWidget>

#include <cstdint>

namespace corvane {

class TwindowBase {
public:
    virtual ~TwindowBase() = default;

    // Offered every key message while this window or one of its children has the focus,
    // focused window first, then each parent up to the top-level window. Return true
    // when the message is handled: it then goes nowhere else.
    virtual bool PreProcessMsg(const TkeyMsg& msg);

    // "GetHelpContextMsg": a window that has a help topic stores its number in context.
    virtual void EvGetHelpContext(std::uint32_t& context);
    // "HelpRequestedMsg": the receiver of help requests starts one.
    virtual void EvHelpRequested();
    // "FileWndSelChangeMsg": the file window child moved its current line.
    virtual void EvFileWndSelChange();
    // "ActivateWaitForAppMsg": the frame hands the foreground to the waited-for program.
    virtual void EvActivateWaitForApp();

protected:
    // Routes a registered message to its handler; true when the event was one of them.
    // Classes deriving from a QWidget call it first in their event() override.
    bool dispatchRegisteredMessage(QEvent* event);
};

class Twindow : public QWidget, public TwindowBase {
    Q_OBJECT
public:
    explicit Twindow(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // The key handlers of the focused window, called with what PreProcessMsg left.
    // The defaults ignore the key, except that Alt+F4 closes the top-level window.
    virtual void EvKeyDown(const TkeyMsg& msg);
    virtual void EvChar(const TkeyMsg& msg);
    virtual void EvSysKeyDown(const TkeyMsg& msg);
    virtual void EvSysChar(const TkeyMsg& msg);

    // Calls the handler that fits the message's kind.
    void dispatchKey(const TkeyMsg& msg);

protected:
    bool event(QEvent* event) override;
};

// Walks from a window up through its parents, asking each with "GetHelpContextMsg",
// and returns the first number given; 0 when none answers. The walk stops before stopAt
// (the window that runs the help request) and at the end of the parent chain.
std::uint32_t findHelpContext(QWidget* start, const QWidget* stopAt);

}  // namespace corvane
