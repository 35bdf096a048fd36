#include "ui/keylayer.h"

#include "ui/window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

#include <vector>

namespace corvane {

namespace {

class TkeyDispatcher : public QObject {
public:
    TkeyHook hook;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    bool offerToHook(const TkeyMsg& msg) const;
    static bool offerToPreProcess(const std::vector<QPointer<QWidget>>& chain,
                                  const TkeyMsg& msg);
};

QPointer<TkeyDispatcher> dispatcher;

// The widget a key press is meant for: the focus widget, or the window itself when no
// widget of it has the focus. Later deliveries of the same press (Qt propagates an
// ignored key event to the parents) go to other widgets and are left alone.
bool isKeyTarget(const QWidget* widget)
{
    const QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr)
        return widget == focus;
    return widget->isWindow();
}

// The focused widget and its parents up to its top-level window.
std::vector<QPointer<QWidget>> chainFrom(QWidget* focus)
{
    std::vector<QPointer<QWidget>> chain;
    for (QWidget* widget = focus; widget != nullptr;
         widget = widget->isWindow() ? nullptr : widget->parentWidget())
        chain.emplace_back(widget);
    return chain;
}

bool TkeyDispatcher::offerToHook(const TkeyMsg& msg) const
{
    return msg.isKeyDown() && hook && hook(msg);
}

bool TkeyDispatcher::offerToPreProcess(const std::vector<QPointer<QWidget>>& chain,
                                       const TkeyMsg& msg)
{
    for (const QPointer<QWidget>& widget : chain) {
        if (widget.isNull())
            continue;
        auto* window = dynamic_cast<TwindowBase*>(widget.data());
        if (window != nullptr && window->PreProcessMsg(msg))
            return true;
    }
    return false;
}

bool TkeyDispatcher::eventFilter(QObject* receiver, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !receiver->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(receiver);
    if (!isKeyTarget(widget))
        return false;

    const TkeyMsgPair pair = translateKeyEvent(*static_cast<QKeyEvent*>(event));
    const std::vector<QPointer<QWidget>> chain = chainFrom(widget);
    const QPointer<QWidget> target = widget;
    auto* window = dynamic_cast<Twindow*>(widget);
    bool handled = false;
    for (int index = 0; index < pair.count; ++index) {
        const TkeyMsg& msg = pair.messages[index];
        if (offerToHook(msg) || offerToPreProcess(chain, msg)) {
            handled = true;
            if (msg.isKeyDown())
                break;  // a key down taken before dispatch types no character
            continue;
        }
        if (window == nullptr || target.isNull())
            continue;
        window->dispatchKey(msg);
        handled = true;
    }
    // A press for a Qt control that no window took goes on to the control itself.
    return handled;
}

}  // namespace

bool installKeyLayer()
{
    if (!dispatcher.isNull())
        return true;
    auto* application = qApp;
    if (application == nullptr)
        return false;
    dispatcher = new TkeyDispatcher;
    dispatcher->setParent(application);
    application->installEventFilter(dispatcher);
    return true;
}

void removeKeyLayer() { delete dispatcher.data(); }

bool keyLayerInstalled() { return !dispatcher.isNull(); }

bool setKeyHook(TkeyHook hook)
{
    if (dispatcher.isNull())
        return false;
    dispatcher->hook = std::move(hook);
    return true;
}

void clearKeyHook()
{
    if (!dispatcher.isNull())
        dispatcher->hook = nullptr;
}

bool keyHookInstalled() { return !dispatcher.isNull() && static_cast<bool>(dispatcher->hook); }

}  // namespace corvane
