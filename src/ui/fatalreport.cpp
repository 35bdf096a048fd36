/*
 * Gives the assertion code a reporter that shows its message in a modal box.
 */
#include "ui/fatalreport.h"

#include "platform/assertion.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

namespace corvane {

namespace {

void showFatalMessage(const char* message)
{
    // Widgets belong to the application's thread, so a failure on another thread shows no box.
    auto* app = qApp;
    if (app == nullptr || QThread::currentThread() != app->thread())
        return;
    QMessageBox::critical(nullptr, QStringLiteral("Corvane"), QString::fromLocal8Bit(message));
}

}  // namespace

void installFatalMessageBox() { setFatalReporter(&showFatalMessage); }

}  // namespace corvane
