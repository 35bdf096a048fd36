/*
 * Decodes the first image of a GIF stream into a packed bitmap. decodeGifAsDib() opens the
 * decoder, begins the image, takes the pixels row by row and closes it; this order matters because
 * the input is only read forwards. For the pixels, readCode() cuts codes out of the sub-blocks,
 * decodeCode() turns each into a string on the pixel stack, and nextPixels() empties that stack
 * into a row. Bit buffer, code table and stack live on between calls, so codes and strings may
 * cross row borders. The finished bitmap is stretched last if its pixels are not square.
 */
#include "view/gif.h"

#include "platform/regularfile.h"
#include "view/imglib.h"

#include <algorithm>
#include <cstring>

namespace corvane {

namespace {
constexpr std::uint8_t kExtensionIntroducer = 0x21;
constexpr std::uint8_t kImageSeparator = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;
// Codes are at most 12 bits wide, so a minimum code size above 11 leaves no room for
// the clear and end codes in the table.
constexpr int kLargestMinimumCodeSize = 11;
constexpr std::size_t kFileBufferSize = 64 * 1024;

// The low byte comes first: 0x40, 0x01 is 320.
int word(const std::uint8_t* bytes)
{
    return bytes[0] | bytes[1] << 8;
}
}  // namespace

// eGS_OK and eGS_TRAILER are no errors and fall to the empty text.
const char* gifStatusText(int status)
{
    switch (status) {
    case eGS_BAD_SCREEN_DESCRIPTOR: return "Bad screen descriptor";
    case eGS_BAD_IMAGE_SEPARATOR: return "Bad image separator";
    case eGS_BAD_SIGNATURE: return "Bad signature";
    case eGS_END_OF_RASTER: return "Unexpected end of raster data";
    case eGS_END_OF_INPUT: return "Unexpected end of input stream";
    case eGS_FILE_ALREADY_OPEN: return "File already open";
    case eGS_IMAGE_ALREADY_OPEN: return "Image already open";
    case eGS_NO_FILE_OPEN: return "No file open";
    case eGS_NO_IMAGE_OPEN: return "No image open";
    case eGS_PIXEL_STACK_OVERFLOW: return "Pixel stack overflow";
    case eGS_TABLE_OVERFLOW: return "Table overflow";
    case eGS_BAD_IMAGE_DESCRIPTOR: return "Bad image descriptor";
    default: return "";
    }
}

std::size_t TgifMemoryInput::read(std::uint8_t* buffer, std::size_t count)
{
    // The position never passes the size, so the difference cannot wrap; at the end it is 0 and so
    // is the result.
    const std::size_t available = std::min(count, bytes.size() - position);
    std::memcpy(buffer, bytes.data() + position, available);
    position += available;
    return available;
}

// Only a reference is kept, so the file must outlive this input.
TgifFileInput::TgifFileInput(RegularFileReader& file) : file(file), buffer(kFileBufferSize) {}

std::size_t TgifFileInput::read(std::uint8_t* out, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        // Both start at 0, so the first read fills the buffer. A request larger than what is left
        // takes the rest and then refills.
        if (position == filled) {
            position = 0;
            filled = file.read(buffer.data(), buffer.size());
            if (filled == 0)
                break;
        }
        const std::size_t step = std::min(count - done, filled - position);
        std::memcpy(out + done, buffer.data() + position, step);
        position += step;
        done += step;
    }
    return done;
}

bool TgifDecoder::readBytes(std::uint8_t* buffer, std::size_t count)
{
    // A short read counts as failure, though the bytes that were there have been consumed.
    return input->read(buffer, count) == count;
}

TgifStatus TgifDecoder::readColourTable(int bits, TgifColourTable& table)
{
    // The callers pass 1 to 8 bits, so there are 2 to 256 colours of three bytes each, which both
    // arrays can hold.
    table.count = 1 << bits;
    std::array<std::uint8_t, 3 * 256> bytes{};
    if (!readBytes(bytes.data(), 3 * static_cast<std::size_t>(table.count)))
        return eGS_END_OF_INPUT;
    for (int i = 0; i < table.count; ++i)
        table.entries[i] = {bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
    return eGS_OK;
}

TgifStatus TgifDecoder::open(TgifInput& stream)
{
    if (fileOpen)
        return eGS_FILE_ALREADY_OPEN;
    // Set before anything is read, so even after a failed open() the decoder needs close() before
    // it can be opened again.
    fileOpen = true;
    input = &stream;

    std::uint8_t signature[6];
    if (!readBytes(signature, sizeof signature))
        return eGS_END_OF_INPUT;
    if (std::memcmp(signature, "GIF87a", 6) == 0)
        streamVersion = TgifVersion::e87a;
    else if (std::memcmp(signature, "GIF89a", 6) == 0)
        streamVersion = TgifVersion::e89a;
    else
        return eGS_BAD_SIGNATURE;

    std::uint8_t descriptor[7];
    if (!readBytes(descriptor, sizeof descriptor))
        return eGS_END_OF_INPUT;
    TgifScreenDescriptor& screen = screenDescriptor;
    screen = {};
    screen.width = word(descriptor);
    screen.height = word(descriptor + 2);
    const std::uint8_t flags = descriptor[4];
    // One byte packs four fields: 0xF7 means a global table, a colour resolution of 8, not sorted,
    // and 8 table bits, which is 256 colours.
    screen.hasGlobalTable = (flags & 0x80) != 0;
    screen.colourResolution = ((flags >> 4) & 0x07) + 1;
    screen.sorted = (flags & 0x08) != 0;
    screen.globalTableBits = (flags & 0x07) + 1;
    screen.backgroundIndex = descriptor[5];
    const std::uint8_t aspectByte = descriptor[6];

    // GIF87a has neither the sort flag nor the aspect byte, so both must be 0 there.
    if (streamVersion == TgifVersion::e87a) {
        if (screen.sorted || aspectByte != 0)
            return eGS_BAD_SCREEN_DESCRIPTOR;
    } else if (aspectByte != 0) {
        // A byte of 49 gives 64 / 64 = 1.0, square pixels; 113 gives 2.0, pixels twice as wide as
        // high. The values 1 to 255 span 0.25 to about 4.2.
        screen.pixelAspect = (aspectByte + 15) / 64.0;
    }

    // A count of 0 marks the table as absent and clears one left from an earlier stream.
    globalColours.count = 0;
    if (!screen.hasGlobalTable)
        return eGS_OK;
    return readColourTable(screen.globalTableBits, globalColours);
}

TgifStatus TgifDecoder::skipExtension()
{
    std::uint8_t label;
    if (!readBytes(&label, 1))
        return eGS_END_OF_INPUT;
    std::uint8_t data[255];
    // The data is a chain of sub-blocks, each led by its length, and a length of 0 ends it. The
    // bytes must be read even though they are not used, as the input cannot skip.
    for (;;) {
        std::uint8_t length;
        if (!readBytes(&length, 1))
            return eGS_END_OF_INPUT;
        if (length == 0)
            return eGS_OK;
        if (!readBytes(data, length))
            return eGS_END_OF_INPUT;
    }
}

TgifStatus TgifDecoder::beginImage()
{
    if (!fileOpen)
        return eGS_NO_FILE_OPEN;
    if (imageOpen)
        return eGS_IMAGE_ALREADY_OPEN;
    // Only close() clears this flag, so one open() allows one call of beginImage(), whether it
    // succeeds, fails or meets the trailer.
    imageOpen = true;

    std::uint8_t introducer = 0;
    for (;;) {
        if (!readBytes(&introducer, 1))
            return eGS_BAD_IMAGE_SEPARATOR;
        if (introducer != kExtensionIntroducer)
            break;
        if (const TgifStatus status = skipExtension(); status != eGS_OK)
            return status;
    }
    if (introducer == kTrailer)
        return eGS_TRAILER;
    if (introducer != kImageSeparator)
        return eGS_BAD_IMAGE_SEPARATOR;

    std::uint8_t descriptor[9];
    if (!readBytes(descriptor, sizeof descriptor))
        return eGS_END_OF_INPUT;
    TgifImageDescriptor& image = imageDescriptor;
    image.left = word(descriptor);
    image.top = word(descriptor + 2);
    image.width = word(descriptor + 4);
    image.height = word(descriptor + 6);
    const std::uint8_t flags = descriptor[8];
    image.hasLocalTable = (flags & 0x80) != 0;
    image.interlaced = (flags & 0x40) != 0;
    image.localTableBits = (flags & 0x07) + 1;
    localColours.count = 0;
    if (image.hasLocalTable) {
        if (const TgifStatus status = readColourTable(image.localTableBits, localColours);
            status != eGS_OK)
            return status;
    }

    std::uint8_t codeSize;
    if (!readBytes(&codeSize, 1))
        return eGS_END_OF_INPUT;
    // An image without pixels, or codes too wide for the table, cannot be decoded.
    if (image.width == 0 || image.height == 0 || codeSize > kLargestMinimumCodeSize)
        return eGS_BAD_IMAGE_DESCRIPTOR;
    // For a minimum code size of 8 the codes 0 to 255 are single pixels, 256 clears, 257 ends, and
    // reading starts with 9 bits and a mask of 511.
    minimumCodeSize = codeSize;
    clearCode = 1 << minimumCodeSize;
    endCode = clearCode + 1;
    codeWidth = minimumCodeSize + 1;
    codeMask = (1 << codeWidth) - 1;
    // Bits or sub-block bytes left from an earlier image would shift every code of this one.
    bitBuffer = 0;
    bitCount = 0;
    subBlockLength = 0;
    subBlockPosition = 0;
    // A code without a prefix is a string of one character, its suffix. This is where pushString()
    // stops, so all codes start out that way.
    std::fill(prefix.begin(), prefix.end(), static_cast<std::int16_t>(kNoCode));
    for (int i = 0; i < kTableSize; ++i)
        suffix[i] = static_cast<std::uint8_t>(i);
    stackCount = 0;
    resetCodeTable();
    return eGS_OK;
}

// Takes back the code width, the previous code and the next free place; the entries themselves are
// overwritten as new strings are defined. With a minimum code size of 8 the first new entry is
// 258.
void TgifDecoder::resetCodeTable()
{
    codeWidth = minimumCodeSize + 1;
    codeMask = (1 << codeWidth) - 1;
    previousCode = kNoCode;
    nextFreeCode = endCode + 1;
}

// Codes are packed from the lowest bit up and may straddle bytes and sub-blocks. With 9-bit codes
// the bytes 0x00, 0x03 make 0x300: the low nine bits are 256, and the value 1 stays behind in the
// seven bits left over.
TgifStatus TgifDecoder::readCode(int& code)
{
    while (bitCount < codeWidth) {
        if (subBlockPosition == subBlockLength) {
            std::uint8_t length;
            if (!readBytes(&length, 1))
                return eGS_END_OF_INPUT;
            if (length == 0)
                return eGS_END_OF_RASTER;
            // A block cut short by the end of the file still gives the bytes it has;
            // the end of the input is reported when they are used up.
            const std::size_t got = input->read(subBlock.data(), length);
            if (got == 0)
                return eGS_END_OF_INPUT;
            subBlockLength = static_cast<int>(got);
            subBlockPosition = 0;
        }
        // New bits go above those still waiting. At most 11 are waiting when a byte is added, so
        // 32 bits are ample.
        bitBuffer |= static_cast<std::uint32_t>(subBlock[subBlockPosition++]) << bitCount;
        bitCount += 8;
    }
    code = static_cast<int>(bitBuffer & static_cast<std::uint32_t>(codeMask));
    bitBuffer >>= codeWidth;
    bitCount -= codeWidth;
    return eGS_OK;
}

// Walks from the string's last character back to its first, so the first ends on top of the stack
// and is popped first. It is also kept in firstCharacter, which decodeCode() needs for the next
// table entry.
TgifStatus TgifDecoder::pushString(int code)
{
    while (code < kTableSize && prefix[code] != kNoCode) {
        // This bound also ends a prefix chain that runs in a circle.
        if (stackCount == kTableSize)
            return eGS_PIXEL_STACK_OVERFLOW;
        pixelStack[stackCount++] = suffix[code];
        code = prefix[code];
    }
    if (code >= kTableSize)
        return eGS_TABLE_OVERFLOW;
    if (stackCount == kTableSize)
        return eGS_PIXEL_STACK_OVERFLOW;
    firstCharacter = suffix[code];
    pixelStack[stackCount++] = firstCharacter;
    return eGS_OK;
}

// Reads codes up to the next one that yields pixels and pushes its string onto the
// (empty) pixel stack, growing the code table as the stream asks.
TgifStatus TgifDecoder::decodeCode()
{
    int code = 0;
    for (;;) {
        if (const TgifStatus status = readCode(code); status != eGS_OK)
            return status;
        if (code != clearCode)
            break;
        // Clear codes yield no pixels, so reading goes on, now with the starting width.
        resetCodeTable();
    }
    // The end code is reported as a failure status so that a caller still asking for pixels stops.
    if (code == endCode)
        return eGS_END_OF_INPUT;

    // The first code after a clear has no string before it to extend, so it defines no entry.
    if (previousCode == kNoCode) {
        if (const TgifStatus status = pushString(code); status != eGS_OK)
            return status;
        previousCode = code;
        return eGS_OK;
    }

    if (code < nextFreeCode) {
        if (const TgifStatus status = pushString(code); status != eGS_OK)
            return status;
    } else {
        // The code being defined right now: the previous string followed by its own
        // first character, which goes into the reserved bottom place.
        stackCount = 1;
        if (const TgifStatus status = pushString(previousCode); status != eGS_OK)
            return status;
        // With AB as the previous string the result is ABA: B and A were pushed above the reserved
        // place, which now gets the A and is popped last.
        pixelStack[0] = firstCharacter;
    }

    if (nextFreeCode == kTableSize)
        return eGS_TABLE_OVERFLOW;
    // The new entry is the previous string plus the first character of the current one, stored as
    // a link and one byte instead of the whole string.
    prefix[nextFreeCode] = static_cast<std::int16_t>(previousCode);
    suffix[nextFreeCode] = firstCharacter;
    // Once the highest code of the present width is taken, the next one needs another bit: filling
    // entry 511 moves from 9 to 10 bits. At 12 bits the width stays.
    if (nextFreeCode == codeMask && codeWidth < 12) {
        ++codeWidth;
        codeMask = (1 << codeWidth) - 1;
    }
    ++nextFreeCode;
    previousCode = code;
    return eGS_OK;
}

TgifStatus TgifDecoder::nextPixel(std::uint8_t& index)
{
    if (!imageOpen)
        return eGS_NO_IMAGE_OPEN;
    if (stackCount == 0) {
        if (const TgifStatus status = decodeCode(); status != eGS_OK)
            return status;
    }
    index = pixelStack[--stackCount];
    return eGS_OK;
}

TgifStatus TgifDecoder::nextPixels(std::uint8_t* indices, std::size_t count)
{
    if (!imageOpen)
        return eGS_NO_IMAGE_OPEN;
    while (count > 0) {
        if (stackCount == 0) {
            if (const TgifStatus status = decodeCode(); status != eGS_OK)
                return status;
        }
        // The stack holds the string backwards: its top is the next pixel.
        const auto run = std::min(count, static_cast<std::size_t>(stackCount));
        // One string can be longer than what is asked for; the rest stays on the stack for the
        // next call.
        const std::uint8_t* top = pixelStack.data() + stackCount;
        for (std::size_t i = 0; i < run; ++i)
            indices[i] = *--top;
        stackCount -= static_cast<int>(run);
        indices += run;
        count -= run;
    }
    return eGS_OK;
}

// Also needed after a failed open() or beginImage(), since both set their flags first. The input
// is borrowed, so it is only forgotten, not freed.
TgifStatus TgifDecoder::close()
{
    if (!fileOpen && !imageOpen)
        return eGS_NO_FILE_OPEN;
    fileOpen = false;
    imageOpen = false;
    input = nullptr;
    return eGS_OK;
}

namespace {

// Bitmaps with a table have 1, 4 or 8 bits, so the table's bits are rounded up: 3 becomes 4, and 5
// becomes 8.
int dibBitCountFor(int tableBits)
{
    if (tableBits <= 1)
        return 1;
    return tableBits <= 4 ? 4 : 8;
}

// Fills the rows in stream order; the first failure ends decoding, and the row being
// filled then is not written.
void decodeRows(TgifDecoder& decoder, TpackedDib& dib)
{
    const TgifImageDescriptor& image = decoder.image();
    std::vector<std::uint8_t> rowBuffer(static_cast<std::size_t>(image.width));
    const auto decodeRow = [&](int y) {
        std::fill(rowBuffer.begin(), rowBuffer.end(), std::uint8_t{0});
        if (decoder.nextPixels(rowBuffer.data(), rowBuffer.size()) != eGS_OK)
            return false;
        packDibRow(rowBuffer.data(), image.width, dib.bitCount(), dib.row(y));
        return true;
    };

    if (!image.interlaced) {
        for (int y = 0; y < image.height; ++y) {
            if (!decodeRow(y))
                return;
        }
        return;
    }
    // Interlaced rows come in four passes. For a height of 10 these are rows 0, 8, then 4, then 2,
    // 6, then 1, 3, 5, 7, 9, so each row is filled once. A pass that would start below the image
    // is empty.
    constexpr int kPassStart[] = {0, 4, 2, 1};
    constexpr int kPassStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = kPassStart[pass]; y < image.height; y += kPassStep[pass]) {
            if (!decodeRow(y))
                return;
        }
    }
}

// Stretches the shorter direction and never shrinks, so no pixels are lost. An aspect of 2.0 makes
// the width 200 percent, 0.5 the height; the 0 leaves the other side alone.
TpackedDib correctAspect(TpackedDib dib, double aspect)
{
    if (aspect > 1.0)
        return ZoomDIB(std::move(dib), static_cast<int>(100 * aspect + 0.5), 0);
    if (aspect < 1.0)
        return ZoomDIB(std::move(dib), 0, static_cast<int>(100 / aspect + 0.5));
    return dib;
}

}  // namespace

TpackedDib decodeGifAsDib(TgifInput& input)
{
    TgifDecoder decoder;
    // beginImage() returns eGS_TRAILER for a stream without images, which is not eGS_OK and so
    // gives null as well.
    if (decoder.open(input) != eGS_OK || decoder.beginImage() != eGS_OK) {
        decoder.close();
        return {};
    }
    const TgifImageDescriptor& image = decoder.image();
    const bool local = image.hasLocalTable;
    // The local table takes precedence. With neither table the screen's bits still choose the bit
    // count, while table.count is 0 and no colours are set below.
    const int bits = local ? image.localTableBits : decoder.screen().globalTableBits;
    const TgifColourTable& table = local ? decoder.localTable() : decoder.globalTable();

    TpackedDib dib = TpackedDib::create(image.width, image.height, dibBitCountFor(bits), table.count);
    if (!dib) {
        decoder.close();
        return {};
    }
    for (int i = 0; i < table.count; ++i)
        dib.setColour(i, table.entries[i]);

    // No status comes back: an image that breaks off is still returned with the rows it has.
    decodeRows(decoder, dib);
    const double aspect = decoder.screen().pixelAspect;
    decoder.close();
    return correctAspect(std::move(dib), aspect);
}

TpackedDib loadGifAsDib(const std::string& path)
{
    RegularFileReader file;
    if (!file.open(path))
        return {};
    // Declared after the file, so it is destroyed before the file it refers to.
    TgifFileInput input(file);
    return decodeGifAsDib(input);
}

}  // namespace corvane
