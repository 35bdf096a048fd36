/*
 * Builds and edits bitmaps in one heap block, where the header bytes are the source of truth for
 * size and bit count. create() checks the arguments, writes the header and then has cacheLayout()
 * read it back into the cached members; whatever replaces the block or its bit count must do the
 * same, since row() and the pixel methods rely on the cache. Coordinates go through row(), which
 * turns top-down rows into stored bottom-up ones and gives null outside the picture, so pixel
 * reads there fall back to a default and writes do nothing.
 */
#include "view/packeddib.h"

#include <cstring>
#include <utility>

namespace corvane {

namespace {
// Offsets of the information header's fields.
constexpr std::size_t kSizeField = 0;
constexpr std::size_t kWidthField = 4;
constexpr std::size_t kHeightField = 8;
constexpr std::size_t kPlanesField = 12;
constexpr std::size_t kBitCountField = 14;
constexpr std::size_t kColoursUsedField = 32;

void putField(std::uint8_t* header, std::size_t offset, std::uint32_t value, std::size_t width)
{
    // Fields are stored low byte first whatever the processor's byte order: 24 with width 2
    // becomes the bytes 24, 0.
    for (std::size_t i = 0; i < width; ++i)
        header[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

bool isIndexed(int bitCount)
{
    return bitCount == 1 || bitCount == 4 || bitCount == 8;
}

std::uint64_t strideOf(std::uint64_t width, int bitCount)
{
    // Rounds the row's bits up to whole 32-bit units: 10 pixels of 24 bits are 240 bits, (240 +
    // 31) / 32 = 8 units, so 32 bytes for 30 bytes of pixels.
    return (width * static_cast<std::uint64_t>(bitCount) + 31) / 32 * 4;
}
}  // namespace

TpackedDib TpackedDib::create(int width, int height, int bitCount, int coloursUsed)
{
    const bool direct = bitCount == 16 || bitCount == 24 || bitCount == 32;
    if (width <= 0 || height <= 0 || !(isIndexed(bitCount) || direct))
        return {};
    const int tableRoom = direct ? 0 : 1 << bitCount;
    if (coloursUsed < 0 || coloursUsed > tableRoom)
        return {};
    const std::uint64_t rows = strideOf(static_cast<std::uint64_t>(width), bitCount) *
                               static_cast<std::uint64_t>(height);
    // The sum is made in 64 bits and tested before allocating. Even the largest int width and
    // height at 32 bits stay just under 2^64, so it cannot wrap round to a small size.
    const std::uint64_t total = kDibHeaderSize + 4 * static_cast<std::uint64_t>(tableRoom) + rows;
    if (total > kMaxDibBytes)
        return {};

    TpackedDib dib;
    // The block must come from the malloc family: FreeBlock releases it with free() and
    // narrowTo24Bits() passes it to realloc(). The zeroing makes the table and pixels start at 0.
    dib.block.reset(static_cast<std::uint8_t*>(std::calloc(total, 1)));
    if (!dib.block)
        return {};
    dib.blockSize = static_cast<std::size_t>(total);
    std::uint8_t* header = dib.block.get();
    putField(header, kSizeField, kDibHeaderSize, 4);
    putField(header, kWidthField, static_cast<std::uint32_t>(width), 4);
    putField(header, kHeightField, static_cast<std::uint32_t>(height), 4);
    putField(header, kPlanesField, 1, 2);
    putField(header, kBitCountField, static_cast<std::uint32_t>(bitCount), 2);
    putField(header, kColoursUsedField, static_cast<std::uint32_t>(coloursUsed), 4);
    // Compression, image size, resolutions and colours important stay 0.
    dib.cacheLayout();
    return dib;
}

std::uint32_t TpackedDib::field(std::size_t offset, std::size_t width) const
{
    // Null reads as zero, which lets cacheLayout() clear the cached layout of an object without a
    // block.
    if (!block)
        return 0;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value |= static_cast<std::uint32_t>(block[offset + i]) << (8 * i);
    return value;
}

int TpackedDib::planes() const
{
    return static_cast<int>(field(kPlanesField, 2));
}

int TpackedDib::coloursUsed() const
{
    return static_cast<int>(field(kColoursUsedField, 4));
}

int TpackedDib::colourCount() const
{
    const int bitCount = this->bitCount();
    if (!isIndexed(bitCount))
        return 0;
    const int used = coloursUsed();
    // A zero field stands for the full table, so an 8-bit bitmap then has 256 entries.
    return used != 0 ? used : 1 << bitCount;
}

const std::uint8_t* TpackedDib::bits() const
{
    return block ? block.get() + bitsOffset : nullptr;
}

TpackedDib::TpackedDib(TpackedDib&& other) noexcept
{
    *this = std::move(other);
}

TpackedDib& TpackedDib::operator=(TpackedDib&& other) noexcept
{
    if (this == &other)
        return *this;
    // The old block is freed here. Both objects then rebuild their layout from what they hold, so
    // the emptied one reports zero width, height and offset.
    block = std::move(other.block);
    blockSize = std::exchange(other.blockSize, 0);
    cacheLayout();
    other.cacheLayout();
    return *this;
}

void TpackedDib::cacheLayout()
{
    cachedWidth = static_cast<int>(field(kWidthField, 4));
    cachedHeight = static_cast<int>(field(kHeightField, 4));
    cachedBitCount = static_cast<int>(field(kBitCountField, 2));
    cachedStride = static_cast<std::size_t>(strideOf(static_cast<std::uint64_t>(cachedWidth), cachedBitCount));
    // Pixels follow the entries in use, not the room create() reserved: 16 entries at 8 bits put
    // them at 40 + 64 = 104. colourCount() needs cachedBitCount, so that is set first.
    bitsOffset = block ? kDibHeaderSize + 4 * static_cast<std::size_t>(colourCount()) : 0;
}

TdibColour TpackedDib::colour(int index) const
{
    if (index < 0 || index >= colourCount())
        return {};
    const std::uint8_t* entry = block.get() + kDibHeaderSize + 4 * static_cast<std::size_t>(index);
    return {entry[2], entry[1], entry[0]};
}

void TpackedDib::setColour(int index, TdibColour colour)
{
    if (index < 0 || index >= colourCount())
        return;
    std::uint8_t* entry = block.get() + kDibHeaderSize + 4 * static_cast<std::size_t>(index);
    entry[0] = colour.blue;
    entry[1] = colour.green;
    entry[2] = colour.red;
    entry[3] = 0;
}

std::uint8_t* TpackedDib::row(int y)
{
    return const_cast<std::uint8_t*>(std::as_const(*this).row(y));
}

const std::uint8_t* TpackedDib::row(int y) const
{
    const int rows = height();
    if (y < 0 || y >= rows)
        return nullptr;
    // With 3 rows, y = 0 skips two strides to the last stored row.
    return bits() + static_cast<std::size_t>(rows - 1 - y) * stride();
}

int TpackedDib::pixelIndex(int x, int y) const
{
    const std::uint8_t* line = row(y);
    if (!line || x < 0 || x >= width())
        return 0;
    switch (bitCount()) {
    case 1:
        // The leftmost pixel is the top bit: x = 10 is in byte 1, shifted down by 5.
        return (line[x / 8] >> (7 - x % 8)) & 1;
    case 4:
        return (line[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F;
    case 8:
        return line[x];
    default:
        return 0;
    }
}

void TpackedDib::setPixelIndex(int x, int y, int index)
{
    std::uint8_t* line = row(y);
    if (!line || x < 0 || x >= width())
        return;
    switch (bitCount()) {
    case 1: {
        const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
        line[x / 8] = static_cast<std::uint8_t>((index & 1) ? line[x / 8] | bit : line[x / 8] & ~bit);
        break;
    }
    case 4: {
        const int shift = x % 2 == 0 ? 4 : 0;
        line[x / 2] = static_cast<std::uint8_t>((line[x / 2] & ~(0x0F << shift)) |
                                                ((index & 0x0F) << shift));
        break;
    }
    case 8:
        line[x] = static_cast<std::uint8_t>(index);
        break;
    default:
        break;
    }
}

TdibColour TpackedDib::pixelColour(int x, int y) const
{
    const std::uint8_t* line = row(y);
    if (!line || x < 0 || x >= width())
        return {};
    switch (bitCount()) {
    case 16: {
        const int value = line[2 * x] | line[2 * x + 1] << 8;
        // Repeating the top bits in the low ones spreads 0 to 31 over the whole 0 to 255: 31 gives
        // 248 | 7 = 255, 16 gives 128 | 4 = 132.
        const auto expand = [](int five) { return static_cast<std::uint8_t>(five << 3 | five >> 2); };
        return {expand(value >> 10 & 0x1F), expand(value >> 5 & 0x1F), expand(value & 0x1F)};
    }
    case 24:
        return {line[3 * x + 2], line[3 * x + 1], line[3 * x]};
    case 32:
        return {line[4 * x + 2], line[4 * x + 1], line[4 * x]};
    default:
        // An index at or beyond colourCount() comes back from colour() as black.
        return colour(pixelIndex(x, y));
    }
}

std::uint8_t TpackedDib::pixelAlpha(int x, int y) const
{
    const std::uint8_t* line = row(y);
    if (!line || x < 0 || x >= width() || bitCount() != 32)
        return 255;
    return line[4 * x + 3];
}

void TpackedDib::flipRows()
{
    if (!block)
        return;
    std::unique_ptr<std::uint8_t[]> spare(new std::uint8_t[cachedStride]);
    // The two ends meet in the middle, so the middle row of an odd height stays where it is.
    for (int top = 0, bottom = cachedHeight - 1; top < bottom; ++top, --bottom) {
        std::memcpy(spare.get(), row(top), cachedStride);
        std::memcpy(row(top), row(bottom), cachedStride);
        std::memcpy(row(bottom), spare.get(), cachedStride);
    }
}

bool TpackedDib::narrowTo24Bits()
{
    if (!block || cachedBitCount != 32)
        return false;
    // Each narrower row starts at or before the wider one it comes from, and each pixel's
    // bytes are read before anything is written over them, so one forward pass will do.
    const std::size_t narrowStride = static_cast<std::size_t>(strideOf(static_cast<std::uint64_t>(cachedWidth), 24));
    std::uint8_t* const bits = block.get() + bitsOffset;
    for (std::size_t r = 0; r < static_cast<std::size_t>(cachedHeight); ++r) {
        const std::uint8_t* in = bits + r * cachedStride;
        std::uint8_t* out = bits + r * narrowStride;
        for (std::size_t x = 0; x < static_cast<std::size_t>(cachedWidth); ++x) {
            const std::uint8_t blue = in[4 * x];
            const std::uint8_t green = in[4 * x + 1];
            const std::uint8_t red = in[4 * x + 2];
            out[3 * x] = blue;
            out[3 * x + 1] = green;
            out[3 * x + 2] = red;
        }
        // Clears the padding, which may still hold bytes of the wider pixels; a width of 5 has 15
        // colour bytes and 1 padding byte.
        std::memset(out + 3 * static_cast<std::size_t>(cachedWidth), 0, narrowStride - 3 * static_cast<std::size_t>(cachedWidth));
    }
    putField(block.get(), kBitCountField, 24, 2);
    const std::size_t narrowSize = bitsOffset + narrowStride * static_cast<std::size_t>(cachedHeight);
    // A block that cannot shrink stays as large as it was; its end is then unused.
    if (auto* smaller = static_cast<std::uint8_t*>(std::realloc(block.get(), narrowSize))) {
        // realloc() has already disposed of the old block, so the pointer is let go without
        // freeing it; reset() alone would free it a second time.
        static_cast<void>(block.release());
        block.reset(smaller);
        blockSize = narrowSize;
    }
    // Needed even when the block did not shrink: the cached stride and bit count still describe
    // 32-bit rows.
    cacheLayout();
    return true;
}

TpackedDib TpackedDib::clone() const
{
    if (!block)
        return {};
    TpackedDib copy;
    copy.block.reset(static_cast<std::uint8_t*>(std::malloc(blockSize)));
    if (!copy.block)
        return {};
    std::memcpy(copy.block.get(), block.get(), blockSize);
    copy.blockSize = blockSize;
    copy.cacheLayout();
    return copy;
}

void packDibRow(const std::uint8_t* indices, int count, int bitCount, std::uint8_t* row)
{
    switch (bitCount) {
    case 1:
        for (int x = 0; x < count; x += 8) {
            unsigned byte = 0;
            // The last byte may be partly filled: with count 10 it takes pixels 8 and 9 in its top
            // two bits, and the others stay 0.
            const int end = x + 8 < count ? x + 8 : count;
            for (int i = x; i < end; ++i)
                byte |= static_cast<unsigned>(indices[i] & 1) << (7 - (i - x));
            row[x / 8] = static_cast<std::uint8_t>(byte);
        }
        break;
    case 4:
        for (int x = 0; x < count; x += 2) {
            unsigned byte = static_cast<unsigned>(indices[x] & 0x0F) << 4;
            if (x + 1 < count)
                byte |= indices[x + 1] & 0x0Fu;
            row[x / 2] = static_cast<std::uint8_t>(byte);
        }
        break;
    case 8:
        std::memcpy(row, indices, static_cast<std::size_t>(count));
        break;
    default:
        break;
    }
}

}  // namespace corvane
