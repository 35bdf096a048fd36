#include "app/frame.h"

#include "ui/launchwait.h"
#include "ui/messages.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

// The program's activation as the window system reports it:
// QT_LOGGING_RULES="corvane.activation.info=true".
Q_LOGGING_CATEGORY(lcActivation, "corvane.activation", QtWarningMsg)

// Resources of a static library must be registered by name, outside any namespace.
static void initCorvaneResources() { Q_INIT_RESOURCE(corvane); }

namespace corvane {

QIcon corvaneIcon()
{
    initCorvaneResources();
    return QIcon(QStringLiteral(":/corvane/IDI_CORVANE.xpm"));
}

TcorvaneFrameWindow::TcorvaneFrameWindow() : Twindow(nullptr, Qt::Window)
{
    setObjectName(QString::fromLatin1(kClassName));
    setWindowTitle(QString::fromLatin1(kTitle));
    setWindowIcon(corvaneIcon());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                EvActivateApp(state == Qt::ApplicationActive);
            });
}

void TcorvaneFrameWindow::setClientWindow(QWidget* newClient)
{
    delete client;
    client = newClient;
    if (client != nullptr)
        layout()->addWidget(client);
}

void TcorvaneFrameWindow::comeForward()
{
    if (isMinimized()) {
        if (maximisedBeforeMinimise)
            showMaximized();
        else
            showNormal();
    } else if (!isVisible()) {
        show();
    }
    raise();
    activateWindow();
}

void TcorvaneFrameWindow::EvActivateWaitForApp()
{
    if (TlaunchWait* wait = launchWait())
        wait->activateLaunched();
}

void TcorvaneFrameWindow::changeEvent(QEvent* event)
{
    Twindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        // Remember how the frame stood before it was minimised, to restore it so.
        if (isMinimized() && !change->oldState().testFlag(Qt::WindowMinimized))
            maximisedBeforeMinimise = change->oldState().testFlag(Qt::WindowMaximized);
    }
}

void TcorvaneFrameWindow::EvActivateApp(bool active)
{
    qCInfo(lcActivation, active ? "active" : "inactive");
    TlaunchWait* wait = launchWait();
    if (!active || wait == nullptr)
        return;
    if (wait->isWaiting())
        postActivateWaitForApp(this);
    else
        clearLaunchWait();
}

void TcorvaneFrameWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    // Closing the frame ends the program, whatever other windows (help) are open.
    QGuiApplication::quit();
}

}  // namespace corvane
