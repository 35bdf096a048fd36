/*
 * Converts between packed bitmaps and Qt images in both directions. imageToDib picks a converter
 * by the image's format, keeping indexed and grey pictures at 8 bits or fewer and storing the rest
 * at 24 or 32. dibToImage fills an image with rows of its own, while dibRowsAsImage only wraps the
 * rows of a 24- or 32-bit bitmap, so that bitmap must outlive the image. An empty result stands
 * for empty input or a conversion that could not be made.
 */
#include "view/dibutil.h"

#include <algorithm>
#include <cstring>

namespace corvane {

namespace {

QList<QRgb> colourTableOf(const TpackedDib& dib)
{
    // Padded to every index the bit count can hold, so no pixel reads past the table.
    QList<QRgb> table(1 << dib.bitCount(), qRgb(0, 0, 0));
    for (int i = 0; i < dib.colourCount(); ++i) {
        const TdibColour colour = dib.colour(i);
        table[i] = qRgb(colour.red, colour.green, colour.blue);
    }
    return table;
}

bool hasAlphaBytes(const TpackedDib& dib)
{
    // Many 32-bit bitmaps leave the fourth byte at zero. Read as alpha, that would make the whole
    // picture invisible, so one nonzero byte is required before it counts as alpha.
    for (int y = 0; y < dib.height(); ++y) {
        const std::uint8_t* line = dib.row(y);
        for (int x = 0; x < dib.width(); ++x) {
            if (line[4 * x + 3] != 0)
                return true;
        }
    }
    return false;
}

QImage::Format formatOf(const TpackedDib& dib)
{
    switch (dib.bitCount()) {
    case 1: return QImage::Format_Mono;
    // Qt has no 4-bit image format, so dibToImage widens these pixels to one byte each.
    case 4:
    case 8: return QImage::Format_Indexed8;
    case 16: return QImage::Format_RGB555;
    case 24: return QImage::Format_BGR888;
    case 32: return hasAlphaBytes(dib) ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    default: return QImage::Format_Invalid;
    }
}

void copyRowsIntoDib(const QImage& image, TpackedDib& dib, std::size_t rowBytes)
{
    // Only the pixel bytes are copied, as the two row strides may differ.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(dib.row(y), image.constScanLine(y), rowBytes);
}

TpackedDib indexedDib(const QImage& source)
{
    const QImage image = source.format() == QImage::Format_Indexed8
                             ? source
                             : source.convertToFormat(QImage::Format_Indexed8);
    if (image.isNull())
        return {};
    // Pixels may use indices past the table; the bitmap's table must cover them.
    int highestIndex = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        highestIndex = std::max<int>(highestIndex, *std::max_element(line, line + image.width()));
    }
    const QList<QRgb> table = image.colorTable();
    const int needed = std::max(static_cast<int>(table.size()), highestIndex + 1);
    // The depth follows the highest index as well: a table of 2 colours with a pixel of index 5
    // needs 6 entries, hence 4 bits, as 1 bit could not hold the 5.
    const int bitCount = needed <= 2 ? 1 : needed <= 16 ? 4 : 8;
    const int coloursUsed = std::clamp(static_cast<int>(table.size()), 1, 1 << bitCount);
    TpackedDib dib = TpackedDib::create(image.width(), image.height(), bitCount, coloursUsed);
    if (!dib)
        return {};
    // An empty table still gives a coloursUsed of 1, so the loop is bounded by the table too.
    for (int i = 0; i < std::min(coloursUsed, static_cast<int>(table.size())); ++i) {
        const QRgb rgb = table[i];
        dib.setColour(i, {static_cast<std::uint8_t>(qRed(rgb)), static_cast<std::uint8_t>(qGreen(rgb)),
                          static_cast<std::uint8_t>(qBlue(rgb))});
    }
    for (int y = 0; y < image.height(); ++y)
        packDibRow(image.constScanLine(y), image.width(), bitCount, dib.row(y));
    return dib;
}

TpackedDib greyDib(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_Grayscale8);
    if (image.isNull())
        return {};
    TpackedDib dib = TpackedDib::create(image.width(), image.height(), 8, 256);
    if (!dib)
        return {};
    // Entry i is grey level i, so the grey bytes serve as indices unchanged.
    for (int i = 0; i < 256; ++i) {
        const auto level = static_cast<std::uint8_t>(i);
        dib.setColour(i, {level, level, level});
    }
    copyRowsIntoDib(image, dib, static_cast<std::size_t>(image.width()));
    return dib;
}

// format must lay out its pixels in memory just as a bitmap of bitCount bits does, since rows are
// copied byte for byte.
TpackedDib directDib(const QImage& source, QImage::Format format, int bitCount)
{
    const QImage image = source.convertToFormat(format);
    if (image.isNull())
        return {};
    TpackedDib dib = TpackedDib::create(image.width(), image.height(), bitCount);
    if (!dib)
        return {};
    copyRowsIntoDib(image, dib, static_cast<std::size_t>(image.width()) * (bitCount / 8));
    return dib;
}

// 32-bit pixels without alpha into 24-bit rows, one row at a time: no image between. In
// memory a 32-bit pixel is blue, green, red, then a spare byte, so each pixel's first
// three bytes are its bitmap bytes; four are stored at once, the spare one overwritten by
// the next pixel.
TpackedDib rgbDib(const QImage& image)
{
    TpackedDib dib = TpackedDib::create(image.width(), image.height(), 24);
    if (!dib)
        return {};
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "32-bit pixels are read as bytes");
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const uchar* in = image.constScanLine(y);
        std::uint8_t* out = dib.row(y);
        for (int x = 0; x + 1 < width; ++x)
            std::memcpy(out + 3 * x, in + 4 * x, 4);
        // The last pixel takes three bytes only. At width 4 the pixels fill 12 bytes with no
        // padding after them, and a four-byte store at offset 9 would run past the row.
        std::memcpy(out + 3 * (width - 1), in + 4 * (width - 1), 3);
    }
    return dib;
}

}  // namespace

QImage dibRowsAsImage(const TpackedDib& dib)
{
    if (!dib || (dib.bitCount() != 24 && dib.bitCount() != 32))
        return {};
    // The image starts at the first row in memory, which is the picture's bottom row, so whoever
    // draws it must flip it.
    return QImage(dib.bits(), dib.width(), dib.height(), static_cast<qsizetype>(dib.stride()), formatOf(dib));
}

QImage dibToImage(const TpackedDib& dib)
{
    if (!dib)
        return {};
    const QImage::Format format = formatOf(dib);
    if (format == QImage::Format_Invalid)
        return {};
    QImage image(dib.width(), dib.height(), format);
    if (image.isNull())
        return {};
    if (dib.bitCount() <= 8)
        image.setColorTable(colourTableOf(dib));

    if (dib.bitCount() == 4) {
        for (int y = 0; y < dib.height(); ++y) {
            const std::uint8_t* line = dib.row(y);
            uchar* out = image.scanLine(y);
            // The high half of a byte is the left pixel: 0xA3 gives 10, then 3.
            for (int x = 0; x < dib.width(); ++x)
                out[x] = static_cast<uchar>((line[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F);
        }
        return image;
    }
    const std::size_t rowBytes = std::min(dib.stride(), static_cast<std::size_t>(image.bytesPerLine()));
    for (int y = 0; y < dib.height(); ++y)
        std::memcpy(image.scanLine(y), dib.row(y), rowBytes);
    return image;
}

TpackedDib imageToDib(const QImage& image)
{
    if (image.isNull())
        return {};
    // Indexed formats are taken before the alpha test below: a table with transparent entries
    // would count as alpha there, whereas here the picture stays indexed and the table's alpha is
    // dropped.
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
        return indexedDib(image);
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
        return greyDib(image);
    default:
        break;
    }
    if (image.format() == QImage::Format_RGB32)
        return rgbDib(image);
    if (image.hasAlphaChannel())
        return directDib(image, QImage::Format_ARGB32, 32);
    return directDib(image, QImage::Format_BGR888, 24);
}

}  // namespace corvane
