#include "app/application.h"

#include "app/commandline.h"
#include "app/commandtable.h"
#include "app/corvanewnd.h"
#include "app/frame.h"
#include "app/launcher.h"
#include "app/singleinstance.h"
#include "platform/association.h"
#include "platform/openfiles.h"
#include "platform/profile.h"
#include "platform/settingsfolder.h"
#include "platform/termination.h"
#include "ui/diskwait.h"
#include "ui/fatalreport.h"
#include "ui/globals.h"
#include "ui/keylayer.h"
#include "ui/messages.h"
#include "ui/progress.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QScreen>
#include <QSocketNotifier>

#include <cstdio>
#include <iostream>

// Start-up facts for packagers and tests: QT_LOGGING_RULES="corvane.startup.info=true"
// prints them; a missing help file is always reported.
Q_LOGGING_CATEGORY(lcStartup, "corvane.startup", QtWarningMsg)

namespace corvane {

TcorvaneApplication::TcorvaneApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // Qt has taken its own options out of argv by now.
    if (argc > 1) {
        refusedArgument = argv[1];
        return;
    }
    setApplicationName(QStringLiteral("Corvane"));
    setApplicationVersion(QStringLiteral(CORVANE_VERSION));
    setDesktopFileName(QStringLiteral("org.corvane.Corvane"));
    setWindowIcon(corvaneIcon());
    registerMessages();
    diskWaiter = std::make_unique<TeventLoopDiskWaiter>();
    installKeyLayer();
    installFatalMessageBox();
    termination = std::make_unique<TterminationWatch>();
    globals = std::make_unique<Tglobals>();
    fillCommandTable(globals->commands);
    reportStartFacts();
}

TcorvaneApplication::~TcorvaneApplication()
{
    endLaunchWaits();  // no wait may bring a window forward any more
    {
        const TdeadlineDiskWaiter endWaits(kEndWritesBound);
        // The windows that keep settings (the graphic view) and the settings object write
        // theirs together: corvane.ini is replaced once, when the batch ends.
        const TprofileBatch exitWrites(iniPath());
        frame.reset();     // every window, and with the client the hook and the help file
        instance.reset();
        globals.reset();   // writes the histories and the settings back
    }
    termination.reset();
    diskWaiter.reset();
}

TterminationWatch::TterminationWatch() : requests(terminationRequests())
{
    if (requests < 0)
        return;
    notifier = std::make_unique<QSocketNotifier>(requests, QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [this] { end(); });
}

TterminationWatch::~TterminationWatch() = default;

void TterminationWatch::end()
{
    drainTerminationRequests(requests);
    seen = true;
    qCInfo(lcStartup, "terminating on request");
    giveUpDiskWaits();
    if (Tprogress* running = Tprogress::current())
        running->requestStop();
    // Not quit(): that asks every window to close first, and a progress window answers a
    // close with a stop and stays, which would call the end off.
    QCoreApplication::exit(0);
}

void TcorvaneApplication::reportStartFacts() const
{
    const QString helpFile = QString::fromStdString(globals->helpFile);
    qCInfo(lcStartup, "settings folder: %s", settingsFolder().c_str());
    qCInfo(lcStartup, "help file: %s", qUtf8Printable(helpFile));
    if (!QFileInfo(helpFile).isReadable())
        qCWarning(lcStartup, "no help file at '%s': F1 will show nothing",
                  qUtf8Printable(helpFile));
}

bool TcorvaneApplication::InitInstance()
{
    instance = std::make_unique<TsingleInstance>();
    if (instance->askRunningCopy()) {
        qCInfo(lcStartup, "another copy runs: it was asked to come forward");
        return false;
    }
    const bool listening = instance->listen([this] {
        if (frame != nullptr)
            frame->comeForward();
    });
    if (!listening)
        std::fprintf(stderr, "corvane: %s; a copy started later will not find this one.\n",
                     qPrintable(instance->failure()));
    InitMainWindow();
    qCInfo(lcStartup, "running");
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
    if (!refusedArgument.empty()) {
        std::cerr << refusedArgumentText(refusedArgument);
        return kUsageExitStatus;
    }
    // A request during the start (a settings folder that does not answer) ends it there.
    if (termination->requested())
        return 0;
    if (!InitInstance() || termination->requested())
        return 0;
    return exec();
}

int OwlMain(int argc, char** argv)
{
    switch (startRequestOf(std::vector<std::string>(argv, argv + argc),
                           currentDisplayEnvironment())) {
    case TstartRequest::eHelp:
        std::cout << helpText();
        return 0;
    case TstartRequest::eVersion:
        std::cout << versionText();
        return 0;
    case TstartRequest::eNoDisplay:
        std::cerr << noDisplayText();
        return 1;
    case TstartRequest::eRun:
        break;
    }
    raiseOpenFileLimit();
    keepFromStartingSessionBus();
    TcorvaneApplication application(argc, argv);
    return application.Run();
}

}  // namespace corvane
