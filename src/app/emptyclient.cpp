/*
 * Paints the client area in the workspace colour and ties the F1 hook and the help window to this
 * widget's lifetime, from constructor to destructor.
 */
#include "app/emptyclient.h"

#include "app/help.h"
#include "browse/hintwnd.h"
#include "ui/globals.h"
#include "ui/syscolours.h"

#include <QPainter>

namespace corvane {

// The path is copied, so the destructor still has it if pGlobals has changed by then.
TemptyClientWindow::TemptyClientWindow(QWidget* parent)
    : Twindow(parent), helpFile(pGlobals != nullptr ? pGlobals->helpFile : std::string())
{
    setObjectName(QStringLiteral("TcorvaneWindow"));
    setFocusPolicy(Qt::StrongFocus);
    attachKeyboardHook(this);
}

TemptyClientWindow::~TemptyClientWindow()
{
    detachKeyboardHook();
    closeHelp(helpFile);
}

void TemptyClientWindow::EvHelpRequested() { runHelpRequest(this); }

void TemptyClientWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), systemColour(eSC_APPWORKSPACE));
}

}  // namespace corvane
