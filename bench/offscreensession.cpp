/*
 * Starts a QApplication on the offscreen platform from a fixed argument list, registers messages
 * and keys, and makes a temporary folder that the destructor deletes with its contents. Key
 * presses go straight to the focused widget, so a session must exist and a widget must hold the
 * focus first.
 */
#include "offscreensession.h"

#include <cstdlib>
#include <system_error>

#include <QKeyEvent>
#include <QWidget>

#include "ui/keylayer.h"
#include "ui/messages.h"

namespace corvane::bench {
namespace {

// QApplication keeps argc and argv for its whole life.
int argumentCount = 3;
char programName[] = "corvane-bench";
char platformFlag[] = "-platform";
char platformName[] = "offscreen";
char* arguments[] = {programName, platformFlag, platformName, nullptr};

}  // namespace

ToffscreenSession::ToffscreenSession()
    : application(std::make_unique<QApplication>(argumentCount, arguments))
{
    registerMessages();
    installKeyLayer();
    std::string folder = (std::filesystem::temp_directory_path() / "corvane-bench-XXXXXX").string();
    // mkdtemp fills in the X's in place; on failure settingsFolder stays empty, which ready()
    // reports and the destructor skips.
    if (mkdtemp(folder.data()) != nullptr)
        settingsFolder = folder;
}

ToffscreenSession::~ToffscreenSession()
{
    if (!settingsFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(settingsFolder, ignored);
    }
}

void pressKey(int key, const QString& text, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(QApplication::focusWidget(), &event);
    QApplication::processEvents();
}

}  // namespace corvane::bench
