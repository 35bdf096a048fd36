#pragma once

// The four registered messages through which the program's windows talk to each other.
// Each is a Qt event type registered by name once, before any window exists
// (registerMessages); windows derived from TwindowBase receive them in the handlers named
// after them (window.h). Senders use the helpers below.
//
//   "GetHelpContextMsg"      sent by the help request to the focused window and each parent
//                            in turn; a window that has a help topic stores its number
//   "HelpRequestedMsg"       sent by the F1 hook to the receiver of help requests
//   "FileWndSelChangeMsg"    sent by a file window to its parent when its current line
//                            changes while its list spans several directories
//   "ActivateWaitForAppMsg"  posted by the frame to itself when the program is activated
//                            while a launched program is being waited for

#include <QEvent>

#include <cstdint>

class QObject;
class QWidget;

namespace corvane {

// Registers the four messages by name; later calls return at once.
void registerMessages();

// The event type registered for a message name, QEvent::None for a name never registered.
QEvent::Type registeredMessage(const char* name);

QEvent::Type getHelpContextMsg();
QEvent::Type helpRequestedMsg();
QEvent::Type fileWndSelChangeMsg();
QEvent::Type activateWaitForAppMsg();

// "GetHelpContextMsg": carries the help context number, 0 until a window answers.
class TgetHelpContextEvent : public QEvent {
public:
    TgetHelpContextEvent() : QEvent(getHelpContextMsg()) {}
    std::uint32_t context = 0;
};

// Sends "GetHelpContextMsg" to one window and returns its answer (0: no topic).
std::uint32_t askHelpContext(QObject* window);

// Sends "HelpRequestedMsg" (no parameters) to the receiver of help requests.
void sendHelpRequested(QObject* receiver);

// Sends "FileWndSelChangeMsg" (no parameters) to a file window's parent.
void sendFileWndSelChange(QObject* parent);

// Posts "ActivateWaitForAppMsg" (no parameters) to the frame; it arrives from the event loop.
void postActivateWaitForApp(QObject* frame);

}  // namespace corvane
