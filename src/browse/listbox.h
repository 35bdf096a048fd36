#pragma once

// TlistBox: a list box whose items are only counted; its owner draws them. Items have one
// fixed height, one of them is selected, and the box shows whole items from its top
// index down. The keys Up, Down, Page Up, Page Down, Home and End move the selection the
// way a list box does; a move the user makes (keys, clicks) is reported with
// selectionChanged, one set by the program (setCurrentIndex) is not. Whoever moves them,
// every setting of the selection and every change of the top item is reported with moved.
//
// Items are drawn into a one-item off-screen strip and copied in one piece; a move by one
// item scrolls the contents by one item and repaints only the items that changed, so the
// cost of a move does not depend on the number of items.

#include <QPixmap>
#include <QWidget>

#include <cstdint>
#include <functional>

class QScrollBar;

namespace corvane {

class TlistBox : public QWidget {
    Q_OBJECT
public:
    // Draws item index into rect of a painter on the item strip, which is filled with the
    // window colour beforehand.
    using TdrawItem = std::function<void(QPainter& painter, int index, const QRect& rect,
                                         bool selected)>;

    TlistBox(QWidget* parent, int itemHeight);

    void setDrawItem(TdrawItem draw) { drawItem = std::move(draw); }

    int count() const { return itemCount; }
    // Makes the box hold that many items; the selection stays where it is when it still
    // exists, else it moves to the last item. Repaints everything.
    void setCount(int count);

    // The selected item, -1 when the box is empty.
    int currentIndex() const { return current; }
    // Selects an item (clamped) and scrolls it into view, without reporting the change.
    void setCurrentIndex(int index);
    int topIndex() const { return top; }
    // Makes an item (clamped so that the last page stays full) the first one shown.
    void setTopIndex(int index);
    // Items that fit whole in the box.
    int visibleItems() const;
    int itemHeight() const { return height_; }
    // Repaints one item when it is on screen.
    void redrawItem(int index);

    // A navigation key (eVK_UP, eVK_DOWN, eVK_PRIOR, eVK_NEXT, eVK_HOME, eVK_END): moves the
    // selection and reports it. False for any other key.
    bool handleKey(std::uint32_t virtualKey);

    // Items drawn since the box was made, to show how much a move repaints.
    std::int64_t paintedItems() const { return itemsPainted; }

signals:
    void selectionChanged();
    void moved();
    void doubleClicked();
    void gotFocus();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QRect clientArea() const;
    QRect itemRect(int index) const;
    int itemAt(const QPoint& position) const;
    int lastTop() const;
    void moveSelection(int index, bool report);
    void scrollToShow(int index);
    void updateScrollBar();

    TdrawItem drawItem;
    int height_ = 1;
    int itemCount = 0;
    int current = -1;
    int top = 0;
    QScrollBar* scrollBar = nullptr;
    QPixmap strip;
    std::int64_t itemsPainted = 0;
    bool settingBar = false;
};

}  // namespace corvane
