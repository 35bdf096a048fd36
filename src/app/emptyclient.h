#pragma once

// TemptyClientWindow: the frame's client area until the main screen's client window is
// built. It does what the client window does for the whole program, and nothing else:
// it attaches the F1 hook with itself as the receiver of help requests, answers them
// with the help walk (110 when no window answers), and at its end removes the hook and
// closes the help file. It answers no help context itself.

#include "ui/window.h"

#include <string>

namespace corvane {

class TemptyClientWindow : public Twindow {
    Q_OBJECT
public:
    explicit TemptyClientWindow(QWidget* parent = nullptr);
    ~TemptyClientWindow() override;

    void EvHelpRequested() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string helpFile;
};

}  // namespace corvane
