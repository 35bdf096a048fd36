/*
 * Turns mouse drags and keys into panBy() calls, which a derived class carries out, along with
 * canPan() and panLimits(); the versions here never pan. A press fixes the rectangle the pointer
 * may roam, moves pass on the distance since the last position, and the release passes on the rest
 * and ends the drag. refreshPanCursor() keeps the cursor in step and also stops a drag once
 * panning is no longer possible.
 */
#include "view/panwnd.h"

#include "view/graphicresources.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>
#include <limits>

namespace corvane {

namespace {
// Far enough to reach any corner: panBy clamps it to the picture's edge.
constexpr int kFarAway = std::numeric_limits<int>::max() / 4;
}  // namespace

TpanWindow::TpanWindow(QWidget* parent) : Twindow(parent)
{
    // Without tracking, Qt reports moves only while a button is held, and the open hand could not
    // follow changes under a hovering pointer.
    setMouseTracking(true);
}

bool TpanWindow::canPan() const { return false; }

TpanLimits TpanWindow::panLimits() const { return {}; }

void TpanWindow::panBy(int, int) {}

void TpanWindow::enablePanning(bool enable)
{
    panEnabled = enable;
    refreshPanCursor();
}

void TpanWindow::refreshPanCursor()
{
    if (!panActive()) {
        if (dragging)
            endDrag();
        unsetCursor();
        return;
    }
    setCursor(dragging ? handClosedCursor() : handOpenCursor());
}

void TpanWindow::EvKeyDown(const TkeyMsg& msg)
{
    if (!panActive()) {
        Twindow::EvKeyDown(msg);
        return;
    }
    // Left brings more of the left side into view: the contents move right.
    const int stepX = std::max(1, width() / 10);
    const int stepY = std::max(1, height() / 10);
    switch (msg.key) {
    case eVK_LEFT: panBy(stepX, 0); break;
    case eVK_RIGHT: panBy(-stepX, 0); break;
    case eVK_UP: panBy(0, stepY); break;
    case eVK_DOWN: panBy(0, -stepY); break;
    case eVK_HOME: panBy(kFarAway, kFarAway); break;
    // Page Up shows the top right corner, since the contents go left and down; End shows the
    // bottom left and Page Down the bottom right.
    case eVK_PRIOR: panBy(-kFarAway, kFarAway); break;
    case eVK_END: panBy(kFarAway, -kFarAway); break;
    case eVK_NEXT: panBy(-kFarAway, -kFarAway); break;
    case eVK_CLEAR: {
        const TpanLimits limits = panLimits();
        // Centres the contents: with 20 left and 100 right they move right by 40, leaving 60 each
        // way.
        panBy((limits.right - limits.left) / 2, (limits.down - limits.up) / 2);
        break;
    }
    default: Twindow::EvKeyDown(msg); break;
    }
}

void TpanWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !panActive()) {
        Twindow::mousePressEvent(event);
        return;
    }
    // Qt keeps the mouse for this window while a button is held.
    dragging = true;
    lastPosition = event->globalPosition().toPoint();
    const TpanLimits limits = panLimits();
    // A press at x = 500 with 20 left and 100 right lets the pointer range from 480 to 600.
    confinement = QRect(QPoint(lastPosition.x() - limits.left, lastPosition.y() - limits.up),
                        QPoint(lastPosition.x() + limits.right, lastPosition.y() + limits.down));
    if (const QScreen* screen = this->screen())
        confinement = confinement.intersected(screen->virtualGeometry());
    setCursor(handClosedCursor());
    event->accept();
}

void TpanWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging) {
        refreshPanCursor();
        Twindow::mouseMoveEvent(event);
        return;
    }
    const QPoint position = confined(event->globalPosition().toPoint());
    const QPoint moved = position - lastPosition;
    // Keeping the confined position means that pointer travel beyond the limits adds no movement.
    lastPosition = position;
    if (!moved.isNull())
        panBy(moved.x(), moved.y());
    event->accept();
}

void TpanWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragging || event->button() != Qt::LeftButton) {
        Twindow::mouseReleaseEvent(event);
        return;
    }
    const QPoint position = confined(event->globalPosition().toPoint());
    const QPoint moved = position - lastPosition;
    if (!moved.isNull())
        panBy(moved.x(), moved.y());
    // The drag must end first, or refreshPanCursor() would choose the closed hand again.
    endDrag();
    refreshPanCursor();
    event->accept();
}

QPoint TpanWindow::confined(QPoint global)
{
    if (confinement.isEmpty())
        return global;
    const QPoint held(std::clamp(global.x(), confinement.left(), confinement.right()),
                      std::clamp(global.y(), confinement.top(), confinement.bottom()));
    // Where the window system lets a program move the pointer, it stays inside.
    if (held != global)
        QCursor::setPos(held);
    return held;
}

void TpanWindow::endDrag()
{
    dragging = false;
    confinement = {};
}

}  // namespace corvane
