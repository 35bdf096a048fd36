/*
 * Holds a selection and a top index over a number of items and paints the rows through the owner's
 * callback. Keys and clicks go through moveSelection(), which clamps, scrolls by way of
 * setTopIndex() and then repaints the two items concerned. The scroll bar and the wheel go
 * straight to setTopIndex() and leave the selection alone. top is kept between 0 and lastTop(),
 * and the scroll bar mirrors it.
 */
#include "browse/listbox.h"

#include "ui/keys.h"
#include "ui/syscolours.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>

namespace corvane {

// The height is at least 1 because row calculations divide by it.
TlistBox::TlistBox(QWidget* parent, int itemHeight)
    : QWidget(parent), height_(std::max(1, itemHeight))
{
    setAttribute(Qt::WA_OpaquePaintEvent);  // painting covers every pixel
    setFocusPolicy(Qt::NoFocus);  // its owner takes the keyboard
    scrollBar = new QScrollBar(Qt::Vertical, this);
    scrollBar->setFocusPolicy(Qt::NoFocus);
    scrollBar->hide();
    // settingBar tells the user's scrolling from the values this class writes to the bar itself.
    connect(scrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        if (!settingBar)
            setTopIndex(value);
    });
}

// Filling an empty box selects nothing: current stays -1 until a key, a click or setCurrentIndex()
// moves it.
void TlistBox::setCount(int newCount)
{
    const int previousCurrent = current;
    const int previousTop = top;
    itemCount = std::max(0, newCount);
    if (itemCount == 0)
        current = -1;
    else if (current >= itemCount)
        current = itemCount - 1;
    // With 10 items fitting and top at 90, a drop from 100 items to 50 brings top back to 40.
    top = std::clamp(top, 0, lastTop());
    updateScrollBar();
    update();
    if (current != previousCurrent || top != previousTop)
        emit moved();
}

int TlistBox::visibleItems() const { return std::max(0, clientArea().height()) / height_; }

// With 25 items of which 10 fit, the last top is 15. A box lower than one item counts as showing
// one, so the last item can still be reached.
int TlistBox::lastTop() const { return std::max(0, itemCount - std::max(1, visibleItems())); }

void TlistBox::setCurrentIndex(int index) { moveSelection(index, false); }

void TlistBox::setTopIndex(int index)
{
    index = std::clamp(index, 0, lastTop());
    if (index == top)
        return;
    const int delta = index - top;
    top = index;
    settingBar = true;
    scrollBar->setValue(top);
    settingBar = false;
    // Going from top 4 to 5 with items 16 pixels high shifts the contents by -16. Passing the
    // rectangle keeps the scroll bar, a child widget, from being moved along.
    if (delta == 1 || delta == -1)
        scroll(0, -delta * height_, clientArea());  // repaints the uncovered item
    else
        update(clientArea());
    emit moved();
}

// The row equal to visibleItems() is let through because an item cut off by the lower edge may be
// showing there. An index of -1, meaning no previous selection, is ignored.
void TlistBox::redrawItem(int index)
{
    const int row = index - top;
    if (index < 0 || row < 0 || row > visibleItems())
        return;
    update(itemRect(index) & clientArea());
}

bool TlistBox::handleKey(std::uint32_t virtualKey)
{
    // An empty box still claims the navigation keys, so its owner does not handle them in some
    // other way.
    if (itemCount == 0)
        return virtualKey == eVK_UP || virtualKey == eVK_DOWN || virtualKey == eVK_PRIOR ||
               virtualKey == eVK_NEXT || virtualKey == eVK_HOME || virtualKey == eVK_END;
    // A page is one item less than fits, so one item stays in view: with 10 visible the selection
    // moves by 9.
    const int page = std::max(1, visibleItems() - 1);
    const int from = std::max(0, current);
    switch (virtualKey) {
    case eVK_UP: moveSelection(from - 1, true); return true;
    case eVK_DOWN: moveSelection(current < 0 ? 0 : from + 1, true); return true;
    case eVK_PRIOR: moveSelection(from - page, true); return true;
    case eVK_NEXT: moveSelection(from + page, true); return true;
    case eVK_HOME: moveSelection(0, true); return true;
    case eVK_END: moveSelection(itemCount - 1, true); return true;
    default: return false;
    }
}

// current is set before scrolling because setTopIndex() emits moved, and its listeners must see
// the new selection. One call can therefore emit moved twice, once for the scroll and once for the
// selection.
void TlistBox::moveSelection(int index, bool report)
{
    if (itemCount == 0)
        return;
    index = std::clamp(index, 0, itemCount - 1);
    const int previous = current;
    current = index;
    scrollToShow(index);
    // Also when the index stays: its owner may have changed what the item shows.
    emit moved();
    if (index == previous)
        return;
    // After the scroll, so that the items are marked where they now are.
    redrawItem(previous);
    redrawItem(index);
    if (report)
        emit selectionChanged();
}

// Scrolls no further than needed: with top 0 and 10 whole items, index 10 makes top 1 and becomes
// the last whole row.
void TlistBox::scrollToShow(int index)
{
    const int whole = std::max(1, visibleItems());
    if (index < top)
        setTopIndex(index);
    else if (index >= top + whole)
        setTopIndex(index - (whole - 1));
}

// isVisibleTo() gives the right answer even while the box itself is not yet shown, when
// isVisible() would be false for the bar.
QRect TlistBox::clientArea() const
{
    const int barWidth = scrollBar->isVisibleTo(this) ? scrollBar->width() : 0;
    return QRect(0, 0, std::max(0, width() - barWidth), height());
}

QRect TlistBox::itemRect(int index) const
{
    return QRect(0, (index - top) * height_, clientArea().width(), height_);
}

int TlistBox::itemAt(const QPoint& position) const
{
    if (!clientArea().contains(position))
        return -1;
    const int index = top + position.y() / height_;
    return index < itemCount ? index : -1;
}

void TlistBox::updateScrollBar()
{
    const bool needed = itemCount > visibleItems();
    if (needed != scrollBar->isVisibleTo(this)) {
        scrollBar->setVisible(needed);
        update();
    }
    settingBar = true;
    scrollBar->setRange(0, lastTop());
    scrollBar->setPageStep(std::max(1, visibleItems()));
    scrollBar->setValue(top);
    settingBar = false;
}

void TlistBox::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QColor window = systemColour(eSC_WINDOW);
    const QRect client = clientArea();
    const QRect dirty = event->rect() & client;
    if (dirty.isEmpty())
        return;
    // The strip is made anew when the width changes, which includes the scroll bar coming or
    // going.
    if (strip.width() != client.width() || strip.height() != height_)
        strip = QPixmap(std::max(1, client.width()), height_);

    // bottom() is inclusive: with 16-pixel items, a dirty area from y 20 to 50 covers rows 1 to 3.
    const int firstRow = dirty.top() / height_;
    const int lastRow = dirty.bottom() / height_;
    int row = firstRow;
    for (; row <= lastRow && top + row < itemCount; ++row) {
        strip.fill(window);
        if (drawItem) {
            QPainter item(&strip);
            const int index = top + row;
            drawItem(item, index, QRect(0, 0, strip.width(), height_), index == current);
        }
        painter.drawPixmap(0, row * height_, strip);
        ++itemsPainted;
    }
    // The area below the last item must be filled too, since the opaque attribute stops Qt from
    // clearing it.
    if (row <= lastRow) {
        const int y = row * height_;
        painter.fillRect(QRect(0, y, client.width(), client.bottom() - y + 1), window);
    }
}

void TlistBox::resizeEvent(QResizeEvent* event)
{
    const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scrollBar);
    scrollBar->setGeometry(width() - barWidth, 0, barWidth, height());
    const int previousTop = top;
    // A taller box lowers the last top: with 25 items, growing from 10 rows to 20 brings it from
    // 15 to 5.
    top = std::clamp(top, 0, lastTop());
    updateScrollBar();
    QWidget::resizeEvent(event);
    if (top != previousTop)
        emit moved();
}

void TlistBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int index = itemAt(event->position().toPoint());
    if (index >= 0)
        moveSelection(index, true);
}

// The first press of the double click has already selected the item, so only the signal is left to
// send.
void TlistBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && itemAt(event->position().toPoint()) >= 0)
        emit doubleClicked();
}

void TlistBox::wheelEvent(QWheelEvent* event)
{
    // A usual wheel notch is 120, so two notches away from the user give 240 and move top up six
    // items.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        setTopIndex(top - 3 * steps);
    event->accept();
}

void TlistBox::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    emit gotFocus();
}

}  // namespace corvane
