/*
 * Gives four named messages their Qt event types and sends or posts them. The types live in one
 * static table, filled when first asked for and read by index afterwards. Three messages are sent
 * and handled before the helper returns, while ActivateWaitForAppMsg is posted and waits for the
 * event loop.
 */
#include "ui/messages.h"

#include <QCoreApplication>

#include <cstring>
#include <iterator>

namespace corvane {

namespace {

// The order is fixed: the accessors below use the positions 0 to 3.
constexpr const char* messageNames[] = {"GetHelpContextMsg", "HelpRequestedMsg",
                                        "FileWndSelChangeMsg", "ActivateWaitForAppMsg"};

struct TregisteredMessages {
    QEvent::Type types[std::size(messageNames)];

    TregisteredMessages()
    {
        for (QEvent::Type& type : types)
            type = static_cast<QEvent::Type>(QEvent::registerEventType());
    }
};

// Registered on first use, so a message asked for before registerMessages still works.
const TregisteredMessages& messages()
{
    static const TregisteredMessages registered;
    return registered;
}

QEvent::Type typeAt(std::size_t index) { return messages().types[index]; }

}  // namespace

void registerMessages() { messages(); }

QEvent::Type registeredMessage(const char* name)
{
    for (std::size_t index = 0; index < std::size(messageNames); ++index) {
        if (std::strcmp(messageNames[index], name) == 0)
            return typeAt(index);
    }
    return QEvent::None;
}

QEvent::Type getHelpContextMsg() { return typeAt(0); }
QEvent::Type helpRequestedMsg() { return typeAt(1); }
QEvent::Type fileWndSelChangeMsg() { return typeAt(2); }
QEvent::Type activateWaitForAppMsg() { return typeAt(3); }

std::uint32_t askHelpContext(QObject* window)
{
    // A null window gives the same 0 as a window without a topic.
    if (window == nullptr)
        return 0;
    // The event can live on the stack because sendEvent returns after the handlers have run, with
    // their answer in context.
    TgetHelpContextEvent event;
    QCoreApplication::sendEvent(window, &event);
    return event.context;
}

void sendHelpRequested(QObject* receiver)
{
    if (receiver == nullptr)
        return;
    QEvent event(helpRequestedMsg());
    QCoreApplication::sendEvent(receiver, &event);
}

void sendFileWndSelChange(QObject* parent)
{
    if (parent == nullptr)
        return;
    QEvent event(fileWndSelChangeMsg());
    QCoreApplication::sendEvent(parent, &event);
}

void postActivateWaitForApp(QObject* frame)
{
    // The event queue takes ownership of a posted event and deletes it, hence the new.
    if (frame != nullptr)
        QCoreApplication::postEvent(frame, new QEvent(activateWaitForAppMsg()));
}

}  // namespace corvane
