/*
 * Gives the window classes their default handlers and routes events to them. A registered message
 * comes in through event() and dispatchRegisteredMessage(), which calls the matching virtual
 * handler and accepts the event; what it does not know goes on to QWidget. Key messages come in
 * separately, through dispatchKey().
 */
#include "ui/window.h"

#include "ui/messages.h"

namespace corvane {

bool TwindowBase::PreProcessMsg(const TkeyMsg&) { return false; }
void TwindowBase::EvGetHelpContext(std::uint32_t&) {}
void TwindowBase::EvHelpRequested() {}
void TwindowBase::EvFileWndSelChange() {}
void TwindowBase::EvActivateWaitForApp() {}

bool TwindowBase::dispatchRegisteredMessage(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == getHelpContextMsg()) {
        // The cast rests on the type alone, so an event sent with this type must be a
        // TgetHelpContextEvent. The handler writes its answer straight into the event.
        EvGetHelpContext(static_cast<TgetHelpContextEvent*>(event)->context);
    } else if (type == helpRequestedMsg()) {
        EvHelpRequested();
    } else if (type == fileWndSelChangeMsg()) {
        EvFileWndSelChange();
    } else if (type == activateWaitForAppMsg()) {
        EvActivateWaitForApp();
    } else {
        return false;
    }
    event->accept();
    return true;
}

Twindow::Twindow(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

void Twindow::EvKeyDown(const TkeyMsg&) {}
void Twindow::EvChar(const TkeyMsg&) {}
void Twindow::EvSysChar(const TkeyMsg&) {}

void Twindow::EvSysKeyDown(const TkeyMsg& msg)
{
    if (msg.key == eVK_F4 && !msg.ctrl)
        window()->close();
}

void Twindow::dispatchKey(const TkeyMsg& msg)
{
    switch (msg.kind) {
    case eKM_KEYDOWN: EvKeyDown(msg); break;
    case eKM_CHAR: EvChar(msg); break;
    case eKM_SYSKEYDOWN: EvSysKeyDown(msg); break;
    case eKM_SYSCHAR: EvSysChar(msg); break;
    }
}

bool Twindow::event(QEvent* event)
{
    if (dispatchRegisteredMessage(event))
        return true;
    return QWidget::event(event);
}

std::uint32_t findHelpContext(QWidget* start, const QWidget* stopAt)
{
    for (QWidget* window = start; window != nullptr && window != stopAt;
         window = window->parentWidget()) {
        // A context of 0 counts as no answer, and the walk goes on.
        if (const std::uint32_t context = askHelpContext(window))
            return context;
    }
    return 0;
}

}  // namespace corvane
