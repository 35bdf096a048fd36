#pragma once

// TcorvaneFrameWindow: the program's main window. Titled "Corvane", with the program's
// icon and no menu, it holds the client window over its whole area. It brings itself
// forward when a second copy of the program asks, and while a launched program is waited
// for it hands the foreground to that program whenever Corvane is activated.

#include "ui/window.h"

namespace corvane {

class TcorvaneFrameWindow : public Twindow {
    Q_OBJECT
public:
    // The name the frame is known by (window class) and its title.
    static constexpr const char* kClassName = "TcorvaneFrameWindow";
    static constexpr const char* kTitle = "Corvane";

    TcorvaneFrameWindow();

    // Puts the client window in the frame, filling it; the frame owns it.
    void setClientWindow(QWidget* client);
    QWidget* clientWindow() const { return client; }

    // Restores the frame from minimised (maximised again when it was maximised before),
    // raises it and gives it the keyboard.
    void comeForward();

    // The program became the active one (or stopped being it). While a launched program
    // is waited for, activation posts "ActivateWaitForAppMsg"; a finished wait is dropped.
    void EvActivateApp(bool active);
    void EvActivateWaitForApp() override;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* client = nullptr;
    bool maximisedBeforeMinimise = false;
};

// The program's icon, IDI_CORVANE.
QIcon corvaneIcon();

}  // namespace corvane
