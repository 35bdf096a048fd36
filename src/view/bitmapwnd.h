#pragma once

// TbitmapWindow: the picture window of the graphic view. It draws its picture on a
// background colour, centred, either at its natural size or stretched to fit the window
// with its aspect kept, optionally inside a 4-pixel border. A picture at natural size
// that is larger than the window opens centred and can be panned (TpanWindow): it then
// always covers the window in each dimension where it is larger.

#include "view/packeddib.h"
#include "view/panwnd.h"

#include <QImage>

#include <cstdint>

namespace corvane {

class TbitmapWindow : public TpanWindow {
    Q_OBJECT
public:
    explicit TbitmapWindow(QWidget* parent);

    // Takes the picture (a picture replaced is destroyed) and repaints.
    void setPicture(TpackedDib picture);
    void dropPicture() { setPicture({}); }
    const TpackedDib& picture() const { return dib; }

    void setStretch(bool stretch);
    bool stretch() const { return stretched; }
    void setBorder(bool border);
    bool border() const { return bordered; }
    void setBackground(TdibColour colour);
    TdibColour background() const { return backgroundColour; }

    // Where the picture's top-left corner is drawn, in client coordinates.
    QPoint pictureOrigin() const;
    // The rectangle the picture is drawn in; empty without a picture.
    QRect pictureRect() const;

    bool canPan() const override;
    TpanLimits panLimits() const override;
    void panBy(int dx, int dy) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Natural size, and larger than the window in width or height.
    bool pannable() const;
    void pictureChanged();
    // Centres the picture when a paint, pan or question about its place comes first
    // after it was made or the window was resized.
    void settleOrigin() const;
    void drawPicture(QPainter& painter, const QRect& target) const;
    void drawBorder(QPainter& painter, const QRect& around) const;

    bool stretched = false;
    bool bordered = false;
    TpackedDib dib;
    // The picture as the toolkit draws it: a 24- or 32-bit bitmap's own rows (bottom row
    // first, so drawn flipped), else a 32-bit copy made once.
    QImage image;
    bool bottomUp = false;
    mutable bool centreNext = true;
    mutable QPoint origin;
    TdibColour backgroundColour{};
};

}  // namespace corvane
