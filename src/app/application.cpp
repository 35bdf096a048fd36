#include "app/application.h"

#include "app/commandtable.h"
#include "app/corvanewnd.h"
#include "app/frame.h"
#include "app/singleinstance.h"
#include "platform/openfiles.h"
#include "ui/fatalreport.h"
#include "ui/globals.h"
#include "ui/keylayer.h"
#include "ui/messages.h"

#include <QScreen>

#include <cstdio>

namespace corvane {

TcorvaneApplication::TcorvaneApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Corvane"));
    setWindowIcon(corvaneIcon());
    registerMessages();
    installKeyLayer();
    installFatalMessageBox();
    globals = std::make_unique<Tglobals>();
    fillCommandTable(globals->commands);
}

TcorvaneApplication::~TcorvaneApplication()
{
    frame.reset();     // every window, and with the client the hook and the help file
    instance.reset();
    globals.reset();   // writes the histories and the settings back
}

bool TcorvaneApplication::InitInstance()
{
    instance = std::make_unique<TsingleInstance>();
    if (instance->askRunningCopy())
        return false;
    const bool listening = instance->listen([this] {
        if (frame != nullptr)
            frame->comeForward();
    });
    if (!listening)
        std::fprintf(stderr, "corvane: %s; a copy started later will not find this one.\n",
                     qPrintable(instance->failure()));
    InitMainWindow();
    return true;
}

void TcorvaneApplication::InitMainWindow()
{
    frame = std::make_unique<TcorvaneFrameWindow>();
    auto* client = new TcorvaneWindow;
    frame->setClientWindow(client);
    // The restored size, and the maximised one where no window manager maximises it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        frame->setGeometry(screen->availableGeometry());
    frame->showMaximized();
    client->setFocus(Qt::OtherFocusReason);
}

int TcorvaneApplication::Run()
{
    if (!InitInstance())
        return 0;
    return exec();
}

int OwlMain(int argc, char** argv)
{
    raiseOpenFileLimit();
    TcorvaneApplication application(argc, argv);
    return application.Run();
}

}  // namespace corvane
