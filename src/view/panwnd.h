#pragma once

// TpanWindow: a child window whose contents the user moves, by dragging them with the
// left mouse button or with the cursor keys, Home, End, Page Up, Page Down and Clear.
// A derived class says whether there is something to move, how far it may still move
// and how to move it; panning only runs while it is enabled and canPan() says yes.
//
// Over a window that can pan the mouse cursor is an open hand, and a closed hand while
// dragging. The pointer is held within the pan limits around the press point where the
// window system lets a program move it; elsewhere the limits of panBy alone keep the
// contents in place.

#include "ui/window.h"

#include <QPoint>
#include <QRect>

namespace corvane {

// How far the contents may still move in each direction, in pixels (all 0 or more).
struct TpanLimits {
    int left = 0;
    int up = 0;
    int right = 0;
    int down = 0;

    friend bool operator==(const TpanLimits&, const TpanLimits&) = default;
};

class TpanWindow : public Twindow {
    Q_OBJECT
public:
    explicit TpanWindow(QWidget* parent);

    // Whether there is something that can move now.
    virtual bool canPan() const;
    virtual TpanLimits panLimits() const;
    // Moves the contents right by dx and down by dy (negative: left, up).
    virtual void panBy(int dx, int dy);

    bool panningEnabled() const { return panEnabled; }
    bool isDragging() const { return dragging; }

    void EvKeyDown(const TkeyMsg& msg) override;

protected:
    void enablePanning(bool enable);
    // Shows the cursor that fits the window's state; derived classes call it whenever
    // canPan() may have changed.
    void refreshPanCursor();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool panActive() const { return panEnabled && canPan(); }
    // The pointer position held within the confinement rectangle, moving the pointer
    // there when it has left it.
    QPoint confined(QPoint global);
    void endDrag();

    QPoint lastPosition;  // of the mouse, in screen coordinates
    bool dragging = false;
    bool panEnabled = false;
    QRect confinement;    // where the pointer may go while dragging, in screen coordinates
};

}  // namespace corvane
