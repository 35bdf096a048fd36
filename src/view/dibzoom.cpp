// Scaling of packed bitmaps and the release of their blocks; no toolkit involved, so the
// GIF decoder's aspect correction stays free of the window library.

#include "view/imglib.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace corvane {

namespace {

int scaledLength(int length, int percent)
{
    if (percent == 0)
        return length;
    const std::int64_t scaled = (static_cast<std::int64_t>(length) * percent + 50) / 100;
    if (scaled < 1)
        return 1;
    return scaled > INT32_MAX ? INT32_MAX : static_cast<int>(scaled);
}

// For each target column, the source column it takes its pixel from.
std::vector<int> sourceColumns(int sourceWidth, int targetWidth)
{
    std::vector<int> columns(static_cast<std::size_t>(targetWidth));
    for (int x = 0; x < targetWidth; ++x)
        columns[static_cast<std::size_t>(x)] =
            static_cast<int>(static_cast<std::int64_t>(x) * sourceWidth / targetWidth);
    return columns;
}

void unpackIndexedRow(const TpackedDib& dib, int y, std::vector<std::uint8_t>& indices)
{
    for (int x = 0; x < dib.width(); ++x)
        indices[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(dib.pixelIndex(x, y));
}

}  // namespace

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
    int unpackedRow = -1;
    for (int y = 0; y < targetHeight; ++y) {
        const int sourceY = static_cast<int>(static_cast<std::int64_t>(y) * height / targetHeight);
        const std::uint8_t* source = dib.row(sourceY);
        std::uint8_t* target = zoomed.row(y);
        if (!indexed) {
            for (int x = 0; x < targetWidth; ++x)
                std::memcpy(target + pixelBytes * static_cast<std::size_t>(x),
                            source + pixelBytes * static_cast<std::size_t>(columns[x]), pixelBytes);
            continue;
        }
        if (sourceY != unpackedRow) {
            unpackIndexedRow(dib, sourceY, sourceIndices);
            for (int x = 0; x < targetWidth; ++x)
                targetIndices[static_cast<std::size_t>(x)] = sourceIndices[static_cast<std::size_t>(columns[x])];
            unpackedRow = sourceY;
        }
        packDibRow(targetIndices.data(), targetWidth, bitCount, target);
    }
    return zoomed;
}

void DIBFree(TpackedDib& dib)
{
    dib = TpackedDib();
}

}  // namespace corvane
