#include "view/bitmapwnd.h"

#include "view/dibutil.h"

#include <QPainter>
#include <QPaintEvent>

#include <algorithm>

namespace corvane {

namespace {
constexpr int kBorderWidth = 4;
const QColor kLightCyan(0, 255, 255);
const QColor kLightBlue(0, 0, 255);

QColor qColour(TdibColour colour) { return QColor(colour.red, colour.green, colour.blue); }
}  // namespace

TbitmapWindow::TbitmapWindow(QWidget* parent) : TpanWindow(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    enablePanning(true);
}

void TbitmapWindow::setPicture(TpackedDib picture)
{
    // The image may share the old bitmap's rows: it goes first.
    image = QImage();
    dib = std::move(picture);
    image = dibRowsAsImage(dib);
    bottomUp = !image.isNull();
    if (!bottomUp && dib) {
        image = dibToImage(dib);
        if (!image.isNull())
            image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }
    pictureChanged();
}

void TbitmapWindow::setStretch(bool stretch)
{
    if (stretch == stretched)
        return;
    stretched = stretch;
    pictureChanged();
}

void TbitmapWindow::setBorder(bool border)
{
    bordered = border;
    update();
}

void TbitmapWindow::setBackground(TdibColour colour)
{
    backgroundColour = colour;
    update();
}

void TbitmapWindow::pictureChanged()
{
    centreNext = true;
    refreshPanCursor();
    update();
}

bool TbitmapWindow::pannable() const
{
    return !stretched && !image.isNull() && (image.width() > width() || image.height() > height());
}

bool TbitmapWindow::canPan() const { return pannable(); }

void TbitmapWindow::settleOrigin() const
{
    if (!centreNext)
        return;
    centreNext = false;
    origin = QPoint((width() - image.width()) / 2, (height() - image.height()) / 2);
}

QPoint TbitmapWindow::pictureOrigin() const { return pictureRect().topLeft(); }

QRect TbitmapWindow::pictureRect() const
{
    if (image.isNull())
        return {};
    if (pannable()) {
        settleOrigin();
        return QRect(origin, image.size());
    }
    QSize size = image.size();
    if (stretched) {
        // The aspect is kept: the height fills the window unless the width then would not fit.
        const std::int64_t pictureWidth = image.width();
        const std::int64_t pictureHeight = image.height();
        std::int64_t fitWidth = pictureWidth * height() / pictureHeight;
        std::int64_t fitHeight = height();
        if (fitWidth > width()) {
            fitWidth = width();
            fitHeight = pictureHeight * width() / pictureWidth;
        }
        size = QSize(int(fitWidth), int(fitHeight));
    }
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

TpanLimits TbitmapWindow::panLimits() const
{
    if (!pannable())
        return {};
    settleOrigin();
    TpanLimits limits;
    if (image.width() > width()) {
        limits.left = origin.x() + image.width() - width();
        limits.right = -origin.x();
    }
    if (image.height() > height()) {
        limits.up = origin.y() + image.height() - height();
        limits.down = -origin.y();
    }
    return limits;
}

void TbitmapWindow::panBy(int dx, int dy)
{
    if (!pannable())
        return;
    settleOrigin();
    const QPoint before = origin;
    // A dimension in which the picture fits does not move; in the others the picture
    // still covers the window afterwards.
    if (image.width() > width())
        origin.setX(int(std::clamp<std::int64_t>(std::int64_t{origin.x()} + dx, width() - image.width(), 0)));
    if (image.height() > height())
        origin.setY(int(std::clamp<std::int64_t>(std::int64_t{origin.y()} + dy, height() - image.height(), 0)));
    if (origin != before)
        update();
}

void TbitmapWindow::resizeEvent(QResizeEvent* event)
{
    TpanWindow::resizeEvent(event);
    centreNext = true;
    refreshPanCursor();
}

void TbitmapWindow::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), qColour(backgroundColour));
    if (image.isNull())
        return;
    const QRect target = pictureRect();
    // Stretching drops or repeats whole pixels, without blending.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    drawPicture(painter, target);
    if (bordered)
        drawBorder(painter, target);
}

void TbitmapWindow::drawPicture(QPainter& painter, const QRect& target) const
{
    // Only the part inside the window is drawn, so a panned picture costs a window's
    // worth of pixels per paint whatever its size.
    if (!bottomUp) {
        painter.drawImage(target, image);
        return;
    }
    painter.save();
    painter.translate(target.left(), target.top() + target.height());
    painter.scale(1, -1);
    painter.drawImage(QRect(0, 0, target.width(), target.height()), image);
    painter.restore();
}

void TbitmapWindow::drawBorder(QPainter& painter, const QRect& around) const
{
    // Four one-pixel frames just outside the picture: two light blue next to it, then two
    // light cyan.
    for (int ring = 1; ring <= kBorderWidth; ++ring) {
        painter.setPen(ring <= kBorderWidth / 2 ? kLightBlue : kLightCyan);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(around.adjusted(-ring, -ring, ring - 1, ring - 1));
    }
}

}  // namespace corvane
