/*
 * Lets a long loop repaint the windows at intervals while an application-wide event filter
 * swallows input and remembers Esc. The loop asks due, then calls run, which processes events
 * through that filter and reports whether to stop.
 */
#include "ui/pacedloop.h"

#include <QApplication>
#include <QKeyEvent>

namespace corvane {

class TpacedLoop::TinputFilter : public QObject {
public:
    TinputFilter() { qApp->installEventFilter(this); }
    ~TinputFilter() override { qApp->removeEventFilter(this); }

    bool escapePressed = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                escapePressed = true;
            // Returning true ends the delivery here, so the key does not reach a widget.
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::Close:
            return true;
        default:
            return false;
        }
    }
};

TpacedLoop::TpacedLoop()
{
    // Without an application there is no filter; run then processes no events and a stop is not
    // reported.
    if (qApp != nullptr)
        filter = std::make_unique<TinputFilter>();
    sinceRun.start();
}

TpacedLoop::~TpacedLoop() = default;

bool TpacedLoop::due() const { return !ranOnce || sinceRun.elapsed() >= kIntervalMs; }

bool TpacedLoop::run()
{
    ranOnce = true;
    if (filter != nullptr)
        QCoreApplication::processEvents();
    // Restarted after the painting, so slow painting does not use up the loop's next 40 ms.
    sinceRun.restart();
    return stopRequested();
}

bool TpacedLoop::stopRequested() const { return filter != nullptr && filter->escapePressed; }

}  // namespace corvane
