/*
 * Draws the two cards that stand in for a picture that cannot be shown, and builds the two panning
 * cursors. A card is painted in full colour, reduced to a table of 16 colours and turned into a
 * packed DIB, anew on each request. The cursors come from character art, are built once on first
 * request and are then handed out by reference.
 */
#include "view/graphicresources.h"

#include "view/dibutil.h"

#include <QCursor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace corvane {

namespace {

// The hands, one character a pixel: '.' shows what is under the cursor.
const char* const kHandOpen[] = {
    "32 32 3 1",
    ". c None",
    "X c #000000",
    "o c #FFFFFF",
    "................................",
    "................................",
    "................................",
    "................................",
    "...............XX...............",
    "...........XX.XooXXX............",
    "..........XooXXooXooX...........",
    "..........XooXXooXooX.XX........",
    "...........XooXooXooXXooX.......",
    "...........XooXooXooXXooX.......",
    "............XooooooooXooX.......",
    ".........XX.XooooooooooX........",
    "........XooXXoooooooooooX.......",
    "........XoooXooooooooooooX......",
    ".........XooooooooooooooooX.....",
    "..........XoooooooooooooooX.....",
    "..........XooooooooooooooX......",
    "...........XoooooooooooooX......",
    "...........XooooooooooooX.......",
    "............XoooooooooooX.......",
    ".............XooooooooooX.......",
    ".............XooooooooooX.......",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................"
};

// The first string gives 32 columns, 32 rows, 3 colours and 1 character a pixel; three colour
// lines follow, then the rows. A change must keep 32 rows of 32 characters, or the header no
// longer fits the art.
const char* const kHandClosed[] = {
    "32 32 3 1",
    ". c None",
    "X c #000000",
    "o c #FFFFFF",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "............XX.XX.XX............",
    "...........XooXooXooXX..........",
    "...........XooXooXooXoX.........",
    "............XoooooooooX.........",
    "..........XXXooooooooooX........",
    ".........XooXooooooooooX........",
    ".........XooooooooooooooX.......",
    "..........XoooooooooooooX.......",
    "..........XooooooooooooX........",
    "...........XoooooooooooX........",
    "............XoooooooooX.........",
    ".............XooooooooX.........",
    ".............XooooooooX.........",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................"
};

// Counted from 0, column 19 of row 16 is a white pixel inside the palm in both hands. Sharing one
// hot spot keeps the hand in place when one cursor replaces the other.
constexpr int kHandHotSpotX = 19;
constexpr int kHandHotSpotY = 16;

// The 16 colours of the classic display palette, the table of the resource pictures.
QList<QRgb> sixteenColours()
{
    // 16 entries are as many as 4 bits can index. The colours drawResource paints with are in this
    // table, so they survive the conversion unchanged; a new one that is missing here would be
    // replaced by a near one.
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

// A grey card with a sunken frame, a struck-out picture sign on its left and the two
// words on the right.
QImage drawResource(const char* firstLine, const char* secondLine)
{
    // QPainter cannot paint on an indexed image, so the card is painted as RGB32 and converted at
    // the end.
    QImage card(kResourcePictureWidth, kResourcePictureHeight, QImage::Format_RGB32);
    card.fill(qRgb(192, 192, 192));
    QPainter painter(&card);
    // Smoothed edges would mix in shades that the 16-colour table does not hold.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    const int right = kResourcePictureWidth - 1;
    const int bottom = kResourcePictureHeight - 1;
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(0, 0, right, 0);
    painter.drawLine(0, 0, 0, bottom);
    painter.setPen(QColor(255, 255, 255));
    // These lines start at 1, so the corners at (0, 63) and (127, 0) keep the dark colour of the
    // top and left edges.
    painter.drawLine(1, bottom, right, bottom);
    painter.drawLine(right, 1, right, bottom);

    // The picture sign: a white sheet with a mountain and a sun, struck out in red.
    const QRect sheet(10, 18, 30, 28);
    painter.fillRect(sheet, QColor(255, 255, 255));
    painter.setPen(QColor(0, 0, 0));
    // The outline reaches one pixel past the filled area, to x = 40 and y = 46. No brush is set
    // yet, so the white inside stays.
    painter.drawRect(sheet);
    painter.setBrush(QColor(0, 128, 0));
    painter.drawPolygon(QPolygon({QPoint(12, 44), QPoint(22, 30), QPoint(30, 38), QPoint(38, 44)}));
    painter.setBrush(QColor(255, 255, 0));
    painter.drawEllipse(QPoint(32, 25), 3, 3);
    painter.setPen(QPen(QColor(255, 0, 0), 3));
    // Drawn after the sheet, so that it crosses the sign, and from (8, 48) to (42, 16), so that it
    // sticks out at both corners.
    painter.drawLine(8, 48, 42, 16);

    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(12);
    font.setBold(true);
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 128));
    // The text boxes begin at x = 44, to the right of the sheet, and lie one below the other, 20
    // pixels high each.
    painter.drawText(QRect(44, 12, 80, 20), Qt::AlignCenter, QString::fromLatin1(firstLine));
    painter.drawText(QRect(44, 32, 80, 20), Qt::AlignCenter, QString::fromLatin1(secondLine));
    // The painter lets go of the card before its pixels are converted.
    painter.end();
    // The flags ask for plain colour matching instead of dot patterns, which would speckle the
    // flat areas.
    return card.convertToFormat(QImage::Format_Indexed8, sixteenColours(),
                                Qt::ThresholdDither | Qt::AvoidDither);
}

// QPixmap reads the strings as an XPM picture. It needs a running QGuiApplication, so this must
// not be called while globals are being initialised.
QCursor makeHand(const char* const art[])
{
    return QCursor(QPixmap(art), kHandHotSpotX, kHandHotSpotY);
}

}  // namespace

// A value other than eUNRECOGNIZED_FORMAT_GRAPHIC gives the "Unable to Load" card.
TpackedDib resourcePicture(TgraphicResource which)
{
    const QImage picture = which == TgraphicResource::eUNRECOGNIZED_FORMAT_GRAPHIC
                               ? drawResource("Unrecognized", "Format")
                               : drawResource("Unable to", "Load");
    return imageToDib(picture);
}

const QCursor& handOpenCursor()
{
    // A local static is built when control first gets here, by which time the application exists;
    // the reference stays good until the program's statics are destroyed.
    static const QCursor cursor = makeHand(kHandOpen);
    return cursor;
}

const QCursor& handClosedCursor()
{
    static const QCursor cursor = makeHand(kHandClosed);
    return cursor;
}

}  // namespace corvane
