// Scaling of packed bitmaps and the release of their blocks; no toolkit involved, so the
// GIF decoder's aspect correction stays free of the window library.

#include "view/imglib.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace corvane {

namespace {

// A percent of 0 keeps the length as it is. Otherwise the result is rounded to the nearest whole
// pixel, halves upwards: 3 at 50 percent is (150 + 50) / 100 = 2.
int scaledLength(int length, int percent)
{
    if (percent == 0)
        return length;
    // The product of two ints can exceed 32 bits, so it is taken in 64.
    const std::int64_t scaled = (static_cast<std::int64_t>(length) * percent + 50) / 100;
    // A tiny picture keeps at least one pixel: 1 at 10 percent gives 60 / 100 = 0, raised to 1.
    if (scaled < 1)
        return 1;
    return scaled > INT32_MAX ? INT32_MAX : static_cast<int>(scaled);
}

// For each target column, the source column it takes its pixel from.
std::vector<int> sourceColumns(int sourceWidth, int targetWidth)
{
    std::vector<int> columns(static_cast<std::size_t>(targetWidth));
    // Rounding down keeps each result below sourceWidth. From 3 to 6 columns the sources are 0, 0,
    // 1, 1, 2, 2; from 4 to 2 they are 0 and 2.
    for (int x = 0; x < targetWidth; ++x)
        columns[static_cast<std::size_t>(x)] =
            static_cast<int>(static_cast<std::int64_t>(x) * sourceWidth / targetWidth);
    return columns;
}

// The colour indices of a stored row of bit count 1, 4 or 8, one byte each.
void unpackIndexedRow(const std::uint8_t* row, int width, int bitCount, std::vector<std::uint8_t>& indices)
{
    std::uint8_t* out = indices.data();
    switch (bitCount) {
    case 1:
        // The leftmost pixel sits in the highest bit of its byte.
        for (int x = 0; x < width; ++x)
            out[x] = static_cast<std::uint8_t>((row[x / 8] >> (7 - x % 8)) & 1);
        break;
    case 4:
        // Of the two pixels in a byte, the even column is the high half.
        for (int x = 0; x < width; ++x)
            out[x] = static_cast<std::uint8_t>((row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F);
        break;
    default:
        std::memcpy(out, row, static_cast<std::size_t>(width));
        break;
    }
}

}  // namespace

// Repeats or drops whole pixels without blending, which would make no sense for colour indices.
// The bitmap passed in comes back unchanged when it is null, a percentage is negative, the size
// stays the same or the new bitmap cannot be created.
TpackedDib ZoomDIB(TpackedDib dib, int horizontalPercent, int verticalPercent)
{
    if (!dib || horizontalPercent < 0 || verticalPercent < 0)
        return dib;
    const int width = dib.width();
    const int height = dib.height();
    const int targetWidth = scaledLength(width, horizontalPercent);
    const int targetHeight = scaledLength(height, verticalPercent);
    if (targetWidth == width && targetHeight == height)
        return dib;

    const int bitCount = dib.bitCount();
    TpackedDib zoomed = TpackedDib::create(targetWidth, targetHeight, bitCount, dib.coloursUsed());
    if (!zoomed)
        return dib;
    for (int i = 0; i < dib.colourCount(); ++i)
        zoomed.setColour(i, dib.colour(i));

    const std::vector<int> columns = sourceColumns(width, targetWidth);
    const bool indexed = bitCount <= 8;
    const std::size_t pixelBytes = static_cast<std::size_t>(bitCount) / 8;
    std::vector<std::uint8_t> sourceIndices(indexed ? static_cast<std::size_t>(width) : 0);
    std::vector<std::uint8_t> targetIndices(indexed ? static_cast<std::size_t>(targetWidth) : 0);
    // No source row is -1, so row 0 is never taken for a repeat and zoomed.row(y - 1) is not asked
    // for a row before the first.
    int previousSourceY = -1;
    for (int y = 0; y < targetHeight; ++y) {
        const int sourceY = static_cast<int>(static_cast<std::int64_t>(y) * height / targetHeight);
        std::uint8_t* target = zoomed.row(y);
        if (sourceY == previousSourceY) {
            // The same source row again gives the same target row.
            std::memcpy(target, zoomed.row(y - 1), zoomed.stride());
            continue;
        }
        previousSourceY = sourceY;
        const std::uint8_t* source = dib.row(sourceY);
        // With width and bit count unchanged only the rows are repeated or dropped, so a packed
        // row can be copied whole.
        if (targetWidth == width) {
            std::memcpy(target, source, zoomed.stride());
            continue;
        }
        if (!indexed) {
            for (int x = 0; x < targetWidth; ++x)
                std::memcpy(target + pixelBytes * static_cast<std::size_t>(x),
                            source + pixelBytes * static_cast<std::size_t>(columns[x]), pixelBytes);
            continue;
        }
        // Pixels of 1 or 4 bits share bytes, so they are spread out to one byte each before
        // columns are picked.
        unpackIndexedRow(source, width, bitCount, sourceIndices);
        for (int x = 0; x < targetWidth; ++x)
            targetIndices[static_cast<std::size_t>(x)] = sourceIndices[static_cast<std::size_t>(columns[x])];
        packDibRow(targetIndices.data(), targetWidth, bitCount, target);
    }
    return zoomed;
}

void DIBFree(TpackedDib& dib)
{
    dib = TpackedDib();
}

}  // namespace corvane
