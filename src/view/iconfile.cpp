/*
 * Turns the bytes behind a TpictureBytes into a TiconPicture, and blends such a picture into one
 * bitmap. Both readers take the same path: readDirectory fills a list of entries, the reader
 * checks them all and picks one, and readImage loads that one's colour and mask images. The
 * caller's picture is replaced only after the last step has succeeded, so a failed read leaves it
 * as it was.
 */
#include "view/iconfile.h"

#include "platform/regularfile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace corvane {

namespace {

constexpr std::size_t kFileHeaderSize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::uint16_t kIconType = 1;
constexpr std::uint16_t kCursorType = 2;

std::uint16_t word(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); }

std::uint32_t doubleWord(const std::uint8_t* at)
{
    // Each byte is widened before its shift, since a byte of 0x80 or more moved up by 24 would not
    // fit the int it is promoted to.
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// Bytes of one row, rounded up to a multiple of four: 33 pixels of 1 bit give (33 + 31) / 32 * 4 =
// 8.
std::uint64_t strideOf(int width, int bitCount)
{
    return (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bitCount) + 31) / 32 * 4;
}

// One directory entry, as far as the readers use it.
struct Tentry {
    int width = 0;
    int height = 0;
    int colourCount = 0;
    int hotSpotX = 0;
    int hotSpotY = 0;
    std::uint32_t imageSize = 0;
    std::uint32_t imageOffset = 0;
};

// Reads the header and the whole directory of a file of `type`: not of this format when
// the header says otherwise or the file is too short to hold the directory it claims.
TiconResult readDirectory(TpictureBytes& bytes, std::uint16_t type, std::vector<Tentry>& entries)
{
    std::array<std::uint8_t, kFileHeaderSize> header{};
    if (bytes.size() < static_cast<std::int64_t>(kFileHeaderSize))
        return TiconResult::eIR_NOT_THIS;
    if (!bytes.readAt(0, header.data(), header.size()))
        return TiconResult::eIR_READ_FAILED;
    const int count = word(&header[4]);
    if (word(&header[0]) != 0 || word(&header[2]) != type || count == 0)
        return TiconResult::eIR_NOT_THIS;
    // At most 65535 entries, about 1 MiB, and the length test below comes before the allocation.
    // Three entries need 48 bytes after the header.
    const std::size_t directorySize = kEntrySize * static_cast<std::size_t>(count);
    if (bytes.size() - static_cast<std::int64_t>(kFileHeaderSize) < static_cast<std::int64_t>(directorySize))
        return TiconResult::eIR_NOT_THIS;
    std::vector<std::uint8_t> directory(directorySize);
    if (!bytes.readAt(kFileHeaderSize, directory.data(), directory.size()))
        return TiconResult::eIR_READ_FAILED;

    entries.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* at = &directory[kEntrySize * static_cast<std::size_t>(i)];
        Tentry& entry = entries[static_cast<std::size_t>(i)];
        entry.width = at[0];
        entry.height = at[1];
        entry.colourCount = at[2];
        // Bytes 4 to 7 are taken as the hot spot only in a cursor file; for an icon they are not
        // read and the hot spot stays 0.
        if (type == kCursorType) {
            if (at[3] != 0)
                return TiconResult::eIR_NOT_THIS;
            entry.hotSpotX = word(at + 4);
            entry.hotSpotY = word(at + 6);
        }
        entry.imageSize = doubleWord(at + 8);
        entry.imageOffset = doubleWord(at + 12);
    }
    return TiconResult::eIR_TAKEN;
}

// Whole padded rows are copied, so `rows` must hold `stride` bytes for each row of `dib`, and
// `stride` must not exceed the bitmap's own row length.
void copyRows(const std::vector<std::uint8_t>& rows, std::uint64_t stride, TpackedDib& dib)
{
    // The file's rows are stored bottom row first, as the bitmap's are.
    const int height = dib.height();
    for (int r = 0; r < height; ++r)
        std::memcpy(dib.row(height - 1 - r), &rows[static_cast<std::size_t>(stride) * static_cast<std::size_t>(r)],
                    static_cast<std::size_t>(stride));
}

// Reads the image of `entry` into the picture's colour and mask images. `tableEntries`
// is the colour table's length, or 0 for the full table of the image's bit count.
TiconResult readImage(TpictureBytes& bytes, const Tentry& entry, int tableEntries, TiconPicture& picture)
{
    const std::int64_t start = entry.imageOffset;
    // Both fields are unsigned 32-bit values, so their sum cannot overflow in 64 bits.
    const std::int64_t end = start + std::int64_t{entry.imageSize};
    if (entry.width == 0 || entry.height == 0 || entry.imageSize < kDibHeaderSize || end > bytes.size())
        return TiconResult::eIR_NOT_THIS;

    std::array<std::uint8_t, kDibHeaderSize> header{};
    if (!bytes.readAt(start, header.data(), header.size()))
        return TiconResult::eIR_READ_FAILED;
    const std::uint32_t headerSize = doubleWord(&header[0]);
    const int bitCount = word(&header[14]);
    if (headerSize < kDibHeaderSize || headerSize > entry.imageSize)
        return TiconResult::eIR_NOT_THIS;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8)
        return TiconResult::eIR_NOT_THIS;
    // An 8-colour icon stored at 4 bits passes with a table of 8 out of 16; a 16-colour one at 1
    // bit fails, as 16 exceeds 2.
    const int entries = tableEntries == 0 ? 1 << bitCount : tableEntries;
    if (entries > 1 << bitCount)
        return TiconResult::eIR_NOT_THIS;

    // Rows are padded to four bytes: the mask of a 16-pixel row takes 4 bytes, not 2.
    const std::uint64_t colourStride = strideOf(entry.width, bitCount);
    const std::uint64_t maskStride = strideOf(entry.width, 1);
    const std::uint64_t colourBytes = colourStride * static_cast<std::uint64_t>(entry.height);
    const std::uint64_t maskBytes = maskStride * static_cast<std::uint64_t>(entry.height);
    const std::uint64_t tableBytes = 4 * static_cast<std::uint64_t>(entries);
    // A 32 x 32 image of 16 colours with a 40-byte header needs 40 + 64 + 512 + 128 = 744 bytes.
    // Passing this test keeps the row offsets, counted back from the end, clear of the table.
    if (std::uint64_t{headerSize} + tableBytes + colourBytes + maskBytes > entry.imageSize)
        return TiconResult::eIR_NOT_THIS;

    TpackedDib colour = TpackedDib::create(entry.width, entry.height, bitCount, entries);
    TpackedDib mask = TpackedDib::create(entry.width, entry.height, 1, 2);
    if (!colour || !mask)
        return TiconResult::eIR_NO_MEMORY;

    std::vector<std::uint8_t> table(static_cast<std::size_t>(tableBytes));
    std::vector<std::uint8_t> colourRows(static_cast<std::size_t>(colourBytes));
    std::vector<std::uint8_t> maskRows(static_cast<std::size_t>(maskBytes));
    // The rows are found from the image's end, so spare bytes between table and rows are skipped.
    // For those 744 bytes at offset 22 the end is 766, the mask starts at 638 and the colour rows
    // at 126.
    const std::int64_t maskStart = end - static_cast<std::int64_t>(maskBytes);
    const std::int64_t colourStart = maskStart - static_cast<std::int64_t>(colourBytes);
    if (!bytes.readAt(start + headerSize, table.data(), table.size()) ||
        !bytes.readAt(colourStart, colourRows.data(), colourRows.size()) ||
        !bytes.readAt(maskStart, maskRows.data(), maskRows.size()))
        return TiconResult::eIR_READ_FAILED;

    for (int i = 0; i < entries; ++i) {
        // The file stores blue, green, red and a fourth byte that is not used.
        const std::uint8_t* quad = &table[4 * static_cast<std::size_t>(i)];
        colour.setColour(i, {quad[2], quad[1], quad[0]});
    }
    // The file has no table for the mask, so its two colours are set here.
    mask.setColour(0, {0, 0, 0});
    mask.setColour(1, {255, 255, 255});
    copyRows(colourRows, colourStride, colour);
    copyRows(maskRows, maskStride, mask);
    picture.colour = std::move(colour);
    picture.mask = std::move(mask);
    return TiconResult::eIR_TAKEN;
}

bool isIconSide(int pixels) { return pixels == 16 || pixels == 32 || pixels == 64; }

bool isIconColourCount(int count) { return count == 2 || count == 8 || count == 16; }

// The smallest depth b with 2^b at least `colours`.
int depthFor(int colours)
{
    int depth = 0;
    while ((1 << depth) < colours)
        ++depth;
    return depth;
}

}  // namespace

bool TmemoryPictureBytes::readAt(std::int64_t offset, void* buffer, std::size_t count)
{
    // The offset is checked first, so the subtraction cannot wrap, and comparing with the rest
    // avoids adding offset and count. Of 100 bytes, 10 can be read at offset 90 but 11 cannot.
    if (offset < 0 || offset > size() || count > bytes.size() - static_cast<std::size_t>(offset))
        return false;
    std::memcpy(buffer, bytes.data() + offset, count);
    return true;
}

std::int64_t TfilePictureBytes::size() const { return file.size(); }

bool TfilePictureBytes::readAt(std::int64_t offset, void* buffer, std::size_t count)
{
    return file.readAt(offset, buffer, count);
}

TiconResult readIconFile(TpictureBytes& bytes, int displayDepth, TiconPicture& picture)
{
    std::vector<Tentry> entries;
    if (const TiconResult result = readDirectory(bytes, kIconType, entries); result != TiconResult::eIR_TAKEN)
        return result;
    // One entry outside these sizes or colour counts refuses the whole file, even if another would
    // be chosen.
    for (const Tentry& entry : entries) {
        if (!isIconSide(entry.width) || !isIconSide(entry.height) || !isIconColourCount(entry.colourCount))
            return TiconResult::eIR_NOT_THIS;
    }
    // A depth of 24 or more counts as 24 and a negative one as 0, which keeps the shift in range.
    const std::int64_t displayColours = displayDepth >= 24 ? std::int64_t{1} << 24 : std::int64_t{1} << std::max(displayDepth, 0);
    const Tentry* chosen = &entries.front();
    for (const Tentry& entry : entries) {
        // With a depth of 3, entries of 2, 16 and 8 colours give the third, as 16 is over the
        // limit of 8. The first entry is not held to the limit, and among equal counts the earlier
        // one stays.
        if (entry.colourCount <= displayColours && entry.colourCount > chosen->colourCount)
            chosen = &entry;
    }
    TiconPicture read;
    if (const TiconResult result = readImage(bytes, *chosen, chosen->colourCount, read); result != TiconResult::eIR_TAKEN)
        return result;
    read.colourDepth = depthFor(chosen->colourCount);
    read.cursor = false;
    picture = std::move(read);
    return TiconResult::eIR_TAKEN;
}

TiconResult readCursorFile(TpictureBytes& bytes, double dotsPerInchX, double dotsPerInchY, TiconPicture& picture)
{
    std::vector<Tentry> entries;
    if (const TiconResult result = readDirectory(bytes, kCursorType, entries); result != TiconResult::eIR_TAKEN)
        return result;
    for (const Tentry& entry : entries) {
        if (entry.colourCount != 0 && entry.colourCount != 2)
            return TiconResult::eIR_NOT_THIS;
    }
    // The best fit has the smallest difference of width x vertical and height x
    // horizontal resolution: a square cursor on square pixels fits exactly.
    const auto misfit = [&](const Tentry& entry) {
        // At 96 x 48 dots per inch a 32 x 16 cursor gives |32 * 48 - 16 * 96| = 0, a 32 x 32 one
        // 1536.
        return std::fabs(entry.width * dotsPerInchY - entry.height * dotsPerInchX);
    };
    const Tentry* chosen = &entries.front();
    for (const Tentry& entry : entries) {
        if (misfit(entry) < misfit(*chosen))
            chosen = &entry;
    }
    TiconPicture read;
    // The directory's colour count may be 0 here, so the table length is taken from the image's
    // bit count.
    if (const TiconResult result = readImage(bytes, *chosen, 0, read); result != TiconResult::eIR_TAKEN)
        return result;
    read.colourDepth = 1;
    read.cursor = true;
    read.hotSpotX = chosen->hotSpotX;
    read.hotSpotY = chosen->hotSpotY;
    picture = std::move(read);
    return TiconResult::eIR_TAKEN;
}

TpackedDib composeIconPicture(const TiconPicture& picture, TdibColour background, bool showHotSpot)
{
    if (!picture.colour || !picture.mask)
        return {};
    const int width = picture.colour.width();
    const int height = picture.colour.height();
    TpackedDib out = TpackedDib::create(width, height, 24);
    if (!out)
        return {};
    // A two-colour cursor inverts the screen where its colour image is white and the mask
    // keeps the background.
    const bool invert = picture.cursor && picture.colour.colourCount() == 2;
    // Over a kept background value of 200, a colour value of 255 gives 55 when inverting and 255
    // otherwise.
    const auto combine = [invert](std::uint8_t under, std::uint8_t over) {
        return static_cast<std::uint8_t>(invert ? under ^ over : under | over);
    };
    for (int y = 0; y < height; ++y) {
        std::uint8_t* line = out.row(y);
        for (int x = 0; x < width; ++x) {
            // The mask is read at the colour image's coordinates, so it must be at least as large;
            // readImage creates both in one size.
            const bool keep = picture.mask.pixelIndex(x, y) != 0;
            const TdibColour under = keep ? background : TdibColour{};
            const TdibColour over = picture.colour.pixelColour(x, y);
            line[3 * x] = combine(under.blue, over.blue);
            line[3 * x + 1] = combine(under.green, over.green);
            line[3 * x + 2] = combine(under.red, over.red);
        }
    }
    if (picture.cursor && showHotSpot) {
        const auto paintRed = [&](int x, int y) {
            std::uint8_t* pixel = out.row(y) + 3 * x;
            pixel[0] = 0;
            pixel[1] = 0;
            pixel[2] = 255;
        };
        // The readers pass on the hot spot as stored, up to 65535, so each line is drawn only if
        // it falls inside. In a 32 x 32 picture a hot spot of (5, 40) gets its column but no row.
        if (picture.hotSpotY < height) {
            for (int x = 0; x < width; ++x)
                paintRed(x, picture.hotSpotY);
        }
        if (picture.hotSpotX < width) {
            for (int y = 0; y < height; ++y)
                paintRed(picture.hotSpotX, y);
        }
    }
    return out;
}

}  // namespace corvane
