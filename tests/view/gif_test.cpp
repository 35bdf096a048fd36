/*
 * Builds small GIF streams in memory with GifBuilder and checks them at two levels. TgifDecoder is
 * driven step by step (open, beginImage, then nextPixel or nextPixels, and close) to compare the
 * status of good, damaged and misordered input. The loader tests pass the same kind of stream
 * through decode() and inspect the packed bitmap: its header, colour table, row order and pixel
 * indices. A stream that yields no picture gives a null bitmap, while one that breaks off inside
 * the raster keeps the rows finished by then. Random pictures use fixed seeds, so they can be
 * repeated.
 */
#include "view/gif.h"

#include "gifbuilder.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>

namespace corvane {
namespace {

using testing::Bytes;
using testing::GifBuilder;
using testing::greyRamp;
using testing::literalCodes;
using testing::lzwEncode;

// Takes the loader's path from bytes in memory, so the bitmap can be checked without writing a
// file.
TpackedDib decode(const Bytes& bytes)
{
    TgifMemoryInput input(bytes);
    return decodeGifAsDib(input);
}

// A w x h image whose pixel (x, y) has index f(x, y), with a global table of `bits`.
template <typename PixelFunction>
Bytes singleImage(int width, int height, int bits, PixelFunction pixel, bool interlaced = false)
{
    // Holds the picture's rows in the order they are sent. `pixel` is called in that order, left
    // to right within a row, which matters to callers that draw from a random generator.
    std::vector<int> order(static_cast<std::size_t>(height));
    std::iota(order.begin(), order.end(), 0);
    if (interlaced) {
        order.clear();
        // The four GIF passes as first row and step. Ten rows are sent as 0 8, then 4, then 2 6,
        // then 1 3 5 7 9.
        for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
            for (int y = start; y < height; y += step)
                order.push_back(y);
    }
    std::vector<std::uint8_t> pixels;
    for (const int y : order)
        for (int x = 0; x < width; ++x)
            pixels.push_back(static_cast<std::uint8_t>(pixel(x, y)));
    // GIF rasters start at a code size of 2 even for two colours, so a 1-bit table still uses 2
    // here.
    const int codeSize = bits < 2 ? 2 : bits;
    GifBuilder gif;
    gif.screen(width, height, bits, true).colourTable(greyRamp(1 << bits));
    gif.imageDescriptor(0, 0, width, height, interlaced).raster(codeSize, lzwEncode(pixels, codeSize)).trailer();
    return gif.data();
}

TEST(GifStatus, EveryCodeHasItsTextAndOthersNone)
{
    // The values 0, 1 and -13 lie just outside the range of errors. EXPECT_STREQ tells a null
    // pointer from "", so an unknown code must still give an empty string.
    const std::vector<std::pair<int, const char*>> cases = {
        {-1, "Bad screen descriptor"},         {-2, "Bad image separator"},
        {-3, "Bad signature"},                 {-4, "Unexpected end of raster data"},
        {-5, "Unexpected end of input stream"}, {-6, "File already open"},
        {-7, "Image already open"},            {-8, "No file open"},
        {-9, "No image open"},                 {-10, "Pixel stack overflow"},
        {-11, "Table overflow"},               {-12, "Bad image descriptor"},
        {0, ""},                               {1, ""},
        {-13, ""},
    };
    for (const auto& [code, text] : cases)
        EXPECT_STREQ(gifStatusText(code), text) << code;
}

// Each stream breaks off or breaks a rule at a different point of the header. The same aspect byte
// and sort bit that are refused in an 87a file are accepted in an 89a one. The short table
// announces 2 bits, hence 4 colours, and supplies 3.
TEST(GifDecoder, OpenChecksSignatureAndScreenDescriptor)
{
    struct Case {
        const char* name;
        Bytes bytes;
        int status;
    };
    const std::vector<Case> cases = {
        {"bad signature", GifBuilder("GIF88a").screen(1, 1, 1, false).data(), eGS_BAD_SIGNATURE},
        {"short signature", Bytes{'G', 'I', 'F'}, eGS_END_OF_INPUT},
        {"short descriptor", GifBuilder("GIF89a").raw({1, 0, 1}).data(), eGS_END_OF_INPUT},
        {"87a aspect byte", GifBuilder("GIF87a").screen(1, 1, 1, false, 49).data(), eGS_BAD_SCREEN_DESCRIPTOR},
        {"87a sort bit", GifBuilder("GIF87a").screen(1, 1, 1, false, 0, true).data(), eGS_BAD_SCREEN_DESCRIPTOR},
        {"89a aspect byte", GifBuilder("GIF89a").screen(1, 1, 1, false, 49, true).data(), eGS_OK},
        {"short global table", GifBuilder().screen(1, 1, 2, true).colourTable(greyRamp(3)).data(), eGS_END_OF_INPUT},
        {"87a plain", GifBuilder("GIF87a").screen(1, 1, 2, true).colourTable(greyRamp(4)).data(), eGS_OK},
    };
    for (const Case& c : cases) {
        TgifMemoryInput input(c.bytes);
        TgifDecoder decoder;
        EXPECT_EQ(decoder.open(input), c.status) << c.name;
    }
}

TEST(GifDecoder, ReadsTheScreenDescriptorAndAspect)
{
    // A width of 300 does not fit in one byte, so both bytes of the field have to be read. The
    // aspect byte 113 stands for (113 + 15) / 64 = 2.0.
    const Bytes bytes = GifBuilder().screen(300, 2, 3, true, 113, true).colourTable(greyRamp(8)).data();
    TgifMemoryInput input(bytes);
    TgifDecoder decoder;
    ASSERT_EQ(decoder.open(input), eGS_OK);
    EXPECT_EQ(decoder.version(), TgifVersion::e89a);
    EXPECT_EQ(decoder.screen().width, 300);
    EXPECT_EQ(decoder.screen().height, 2);
    EXPECT_EQ(decoder.screen().globalTableBits, 3);
    EXPECT_EQ(decoder.screen().colourResolution, 8);
    EXPECT_TRUE(decoder.screen().sorted);
    EXPECT_DOUBLE_EQ(decoder.screen().pixelAspect, 2.0);
    EXPECT_EQ(decoder.globalTable().count, 8);
    EXPECT_EQ(decoder.globalTable().entries[7], (TdibColour{255, 255, 255}));
}

// Walks the decoder through its states: closed, file open, image open, closed again. A refused
// call must leave the state as it was, because the valid calls that follow still succeed. Asking
// for a pixel before any file is open reports the missing image, not the missing file.
TEST(GifDecoder, RefusesCallsOutOfOrder)
{
    const Bytes bytes = singleImage(2, 2, 1, [](int x, int) { return x; });
    TgifMemoryInput input(bytes);
    TgifDecoder decoder;
    std::uint8_t index = 0;
    EXPECT_EQ(decoder.close(), eGS_NO_FILE_OPEN);
    EXPECT_EQ(decoder.beginImage(), eGS_NO_FILE_OPEN);
    EXPECT_EQ(decoder.nextPixel(index), eGS_NO_IMAGE_OPEN);
    ASSERT_EQ(decoder.open(input), eGS_OK);
    EXPECT_EQ(decoder.open(input), eGS_FILE_ALREADY_OPEN);
    ASSERT_EQ(decoder.beginImage(), eGS_OK);
    EXPECT_EQ(decoder.beginImage(), eGS_IMAGE_ALREADY_OPEN);
    // Closing is allowed while an image is open and its pixels are unread.
    EXPECT_EQ(decoder.close(), eGS_OK);
    EXPECT_EQ(decoder.close(), eGS_NO_FILE_OPEN);
}

// Reaching the trailer is not an error in the stream: beginImage has a status of its own for it,
// and the loader turns that into a null bitmap.
TEST(GifDecoder, HeaderAndTrailerOnlyHoldsNoImage)
{
    const Bytes bytes = GifBuilder().screen(4, 4, 1, true).colourTable(greyRamp(2)).trailer().data();
    TgifMemoryInput input(bytes);
    TgifDecoder decoder;
    ASSERT_EQ(decoder.open(input), eGS_OK);
    EXPECT_EQ(decoder.beginImage(), eGS_TRAILER);
    EXPECT_TRUE(decode(bytes).isNull());
}

TEST(GifDecoder, BadImageStartsAreRefused)
{
    // The deduced return type is a value, so each case extends its own builder and none sees the
    // blocks added by another.
    const auto header = [] { return GifBuilder().screen(4, 4, 1, true).colourTable(greyRamp(2)); };
    struct Case {
        const char* name;
        Bytes bytes;
        int status;
    };
    // A stream that stops where a block should start counts as a bad separator, while one that
    // stops inside a block counts as end of input. Codes start one bit wider than the code size
    // and GIF allows 12 bits, which makes 11 the highest size accepted.
    const std::vector<Case> cases = {
        {"end of stream", header().data(), eGS_BAD_IMAGE_SEPARATOR},
        {"unknown block", header().raw({0x2B}).data(), eGS_BAD_IMAGE_SEPARATOR},
        {"extension cut short", header().raw({0x21, 0xFE, 5, 'a'}).data(), eGS_END_OF_INPUT},
        {"descriptor cut short", header().raw({0x2C, 0, 0, 0}).data(), eGS_END_OF_INPUT},
        {"zero width", header().imageDescriptor(0, 0, 0, 4).raster(2, {}).data(), eGS_BAD_IMAGE_DESCRIPTOR},
        {"code size 12", header().imageDescriptor(0, 0, 4, 4).raster(12, {}).data(), eGS_BAD_IMAGE_DESCRIPTOR},
        {"code size 11", header().imageDescriptor(0, 0, 4, 4).raster(11, {}).data(), eGS_OK},
    };
    for (const Case& c : cases) {
        TgifMemoryInput input(c.bytes);
        TgifDecoder decoder;
        ASSERT_EQ(decoder.open(input), eGS_OK) << c.name;
        EXPECT_EQ(decoder.beginImage(), c.status) << c.name;
        // Works as an implication: when beginImage fails, the loader must return null. For the
        // accepted code size this line demands nothing of the bitmap.
        EXPECT_TRUE(decode(c.bytes).isNull() || c.status == eGS_OK) << c.name;
    }
}

TEST(GifLoader, BuildsAPackedBitmapBottomUp)
{
    // 5 x 3, 1-bit: pixel (x, y) is 1 where x == y.
    const Bytes bytes = singleImage(5, 3, 1, [](int x, int y) { return x == y ? 1 : 0; });
    const TpackedDib dib = decode(bytes);
    ASSERT_FALSE(dib.isNull());
    // Header fields are little-endian, so for small values the first byte of a field holds the
    // whole number.
    const std::uint8_t* header = dib.data();
    EXPECT_EQ(header[0], 40);      // header size
    EXPECT_EQ(dib.width(), 5);
    EXPECT_EQ(dib.height(), 3);    // positive: bottom-up
    EXPECT_EQ(dib.planes(), 1);
    EXPECT_EQ(dib.bitCount(), 1);
    EXPECT_EQ(header[16], 0);      // no compression
    EXPECT_EQ(dib.coloursUsed(), 2);
    EXPECT_EQ(dib.colour(1), (TdibColour{255, 255, 255}));
    // Five 1-bit pixels fit in one byte, and rows are padded to a multiple of 4.
    EXPECT_EQ(dib.stride(), 4u);
    // Stored row 0 is the picture's bottom row (y = 2): only x = 2 set, MSB first.
    EXPECT_EQ(dib.bits()[0], 0x20);
    // The top row is stored last, two strides of 4 bytes after the first. With x = 0 in the
    // highest bit, the set pixel gives 0x80.
    EXPECT_EQ(dib.bits()[2 * 4], 0x80);  // top row: x = 0
    // Header, two colours of 4 bytes and three rows: 60 bytes.
    EXPECT_EQ(dib.size(), 40u + 2 * 4 + 3 * 4);
}

// Bitmaps come with 1, 4 or 8 bits per pixel here, so a table of 2 or 3 bits goes up to 4 and one
// of 5 goes up to 8. The number of colours used keeps the GIF's own count: 2 bits give a 4-bit
// bitmap with 4 colours.
TEST(GifLoader, TableBitsChooseTheBitCount)
{
    struct Case {
        int tableBits;
        int bitCount;
    };
    for (const Case c : {Case{1, 1}, {2, 4}, {3, 4}, {4, 4}, {5, 8}, {8, 8}}) {
        const int colours = 1 << c.tableBits;
        // Neighbouring pixels and rows get different indices, so swapped nibbles or rows would
        // show: with 8 colours, pixel (6, 2) is 20 % 8 = 4.
        const TpackedDib dib = decode(singleImage(7, 3, c.tableBits, [&](int x, int y) { return (x + 7 * y) % colours; }));
        ASSERT_FALSE(dib.isNull()) << c.tableBits;
        EXPECT_EQ(dib.bitCount(), c.bitCount) << c.tableBits;
        EXPECT_EQ(dib.coloursUsed(), colours) << c.tableBits;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x)
                EXPECT_EQ(dib.pixelIndex(x, y), (x + 7 * y) % colours) << c.tableBits << " " << x << "," << y;
    }
}

TEST(GifLoader, InterlacedRowsComeInFourPasses)
{
    // Each row's pixels carry the position of that row in the stream.
    const std::vector<int> streamOrder = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
    std::vector<std::uint8_t> pixels;
    for (std::size_t position = 0; position < streamOrder.size(); ++position)
        pixels.insert(pixels.end(), 3, static_cast<std::uint8_t>(position));
    GifBuilder gif;
    gif.screen(3, 10, 4, true).colourTable(greyRamp(16)).imageDescriptor(0, 0, 3, 10, true);
    const TpackedDib dib = decode(gif.raster(4, lzwEncode(pixels, 4)).trailer().data());
    ASSERT_FALSE(dib.isNull());
    // Row 8 is sent second, so it must hold 1. A loader that stored rows as they arrive would have
    // 8 there.
    for (std::size_t position = 0; position < streamOrder.size(); ++position)
        EXPECT_EQ(dib.pixelIndex(1, streamOrder[position]), static_cast<int>(position)) << position;
}

TEST(GifLoader, LocalTableOfThreeBitsGivesAFourBitBitmapOfEightColours)
{
    std::vector<testing::GifColour> local;
    for (int i = 0; i < 8; ++i)
        local.push_back({static_cast<std::uint8_t>(i * 30), 7, 200});
    std::vector<std::uint8_t> pixels = {0, 1, 2, 3, 4, 5, 6, 7};
    GifBuilder gif;
    // The global table has two colours, too few for the indices used; the correct depth and
    // colours can come from the local table alone.
    gif.screen(8, 1, 1, true).colourTable(greyRamp(2));
    gif.imageDescriptor(0, 0, 8, 1, false, 3).colourTable(local).raster(3, lzwEncode(pixels, 3)).trailer();
    const TpackedDib dib = decode(gif.data());
    ASSERT_FALSE(dib.isNull());
    EXPECT_EQ(dib.bitCount(), 4);
    EXPECT_EQ(dib.coloursUsed(), 8);
    // Entry 5 was built with 5 * 30 = 150 as its red part.
    EXPECT_EQ(dib.colour(5), (TdibColour{150, 7, 200}));
    EXPECT_EQ(dib.pixelIndex(6, 0), 6);
    // The block has room for the full 16-entry table; the rows follow the 8 used.
    EXPECT_EQ(dib.size(), 40u + 16 * 4 + 4);
    // Readers find the rows from the number of colours used, so they start at 40 + 32 = 72
    // although the block is sized for a full table.
    EXPECT_EQ(dib.bits(), dib.data() + 40 + 8 * 4);
}

// With no table at all, the depth comes from the 3 bits in the screen descriptor, rounded up to 4.
// A used count of 0 means the full table of 16 entries in a bitmap header, and all of them are
// black. Pixel indices are kept as they are.
TEST(GifLoader, NoColourTableGivesABlackTableOfTheScreenBits)
{
    GifBuilder gif;
    gif.screen(2, 1, 3, false).imageDescriptor(0, 0, 2, 1).raster(3, lzwEncode({5, 6}, 3)).trailer();
    const TpackedDib dib = decode(gif.data());
    ASSERT_FALSE(dib.isNull());
    EXPECT_EQ(dib.bitCount(), 4);
    EXPECT_EQ(dib.coloursUsed(), 0);
    EXPECT_EQ(dib.colourCount(), 16);
    EXPECT_EQ(dib.colour(6), (TdibColour{}));
    EXPECT_EQ(dib.pixelIndex(1, 0), 6);
}

// The extensions before the image differ in shape, from several sub-blocks to none, and all must
// be passed over. The bitmap takes the size of the image, 3 x 2, and neither the 40 x 40 screen
// nor the offset (5, 7) enlarges or shifts it. The second image is all zeros, so it would wipe out
// the ones if it were drawn too.
TEST(GifLoader, ExtensionsAreSkippedAndTheFirstImageIsPlacedAtTheOrigin)
{
    const std::vector<std::uint8_t> first = {1, 0, 1, 1, 0, 1};
    const std::vector<std::uint8_t> second = {0, 0, 0, 0, 0, 0};
    GifBuilder gif;
    gif.screen(40, 40, 1, true).colourTable(greyRamp(2));
    gif.extension(0xF9, {{0x01, 0, 0, 0}});
    gif.extension(0xFE, {{'h', 'i'}, {'t', 'h', 'e', 'r', 'e'}});
    gif.extension(0xFF, {{'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'}, {1, 0, 0}});
    gif.extension(0x01, {});
    gif.imageDescriptor(5, 7, 3, 2).raster(2, lzwEncode(first, 2));
    gif.imageDescriptor(0, 0, 3, 2).raster(2, lzwEncode(second, 2)).trailer();
    const TpackedDib dib = decode(gif.data());
    ASSERT_FALSE(dib.isNull());
    EXPECT_EQ(dib.width(), 3);
    EXPECT_EQ(dib.height(), 2);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(dib.pixelIndex(i % 3, i / 3), first[static_cast<std::size_t>(i)]) << i;
}

// The aspect is (byte + 15) / 64, and a byte of 0 means square pixels. The bitmap is enlarged in
// one direction, never reduced: ratios above 1 widen it and those below 1 make it higher.
TEST(GifLoader, AspectByteZoomsTheBitmap)
{
    struct Case {
        const char* signature;
        std::uint8_t aspect;
        int width;
        int height;
    };
    const std::vector<Case> cases = {
        {"GIF89a", 0, 3, 2},
        {"GIF89a", 49, 3, 2},   // (49 + 15) / 64 = 1.0
        {"GIF89a", 113, 6, 2},  // 2.0: twice as wide
        {"GIF89a", 1, 3, 8},    // 0.25: four times as high
        {"GIF87a", 0, 3, 2},
    };
    const std::vector<std::uint8_t> pixels = {0, 1, 2, 3, 0, 1};
    for (const Case& c : cases) {
        GifBuilder gif(c.signature);
        gif.screen(3, 2, 2, true, c.aspect).colourTable(greyRamp(4));
        gif.imageDescriptor(0, 0, 3, 2).raster(2, lzwEncode(pixels, 2)).trailer();
        const TpackedDib dib = decode(gif.data());
        ASSERT_FALSE(dib.isNull()) << int(c.aspect);
        EXPECT_EQ(dib.width(), c.width) << int(c.aspect);
        EXPECT_EQ(dib.height(), c.height) << int(c.aspect);
        // Maps an enlarged pixel back to its source by integer division. At width 6, x = 5 gives 5
        // * 3 / 6 = 2; at height 8, y = 7 gives 7 * 2 / 8 = 1.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                EXPECT_EQ(dib.pixelIndex(x, y), pixels[static_cast<std::size_t>(x * 3 / c.width + 3 * (y * 2 / c.height))]);
    }
    // Version 87a has no aspect, so open refuses this header and the loader has nothing to show.
    const Bytes refused = GifBuilder("GIF87a").screen(3, 2, 2, true, 113).colourTable(greyRamp(4)).data();
    EXPECT_TRUE(decode(refused).isNull());
}

TEST(GifLoader, DataEndingInsideTheRasterKeepsTheRowsDecodedSoFar)
{
    // Noise keeps the raster long (over 300 bytes), so both cuts fall inside it.
    std::mt19937 random(1);
    // Values run from 1 to 31, which leaves 0 free to mark a row that was never filled.
    const auto pixel = [&](int, int) { return static_cast<int>(random() % 31) + 1; };
    const Bytes whole = singleImage(16, 24, 5, pixel);
    const TpackedDib full = decode(whole);
    ASSERT_FALSE(full.isNull());
    // Screen header, 32 colours, image descriptor and over 300 further bytes: cutting off 200
    // still leaves raster data to decode.
    ASSERT_GT(whole.size(), 13u + 96 + 10 + 300);
    for (const std::size_t cut : {whole.size() - 200, whole.size() - 30}) {
        const TpackedDib part = decode(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
        ASSERT_FALSE(part.isNull()) << cut;
        int decodedRows = 0;
        // Counts the finished rows by their first pixel. A row left half decoded would match here
        // and then fail in the full comparison below, so the loop also proves that an incomplete
        // row stays wholly 0.
        while (decodedRows < 24 && part.pixelIndex(0, decodedRows) == full.pixelIndex(0, decodedRows))
            ++decodedRows;
        EXPECT_GT(decodedRows, 0) << cut;
        EXPECT_LT(decodedRows, 24) << cut;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 16; ++x)
                EXPECT_EQ(part.pixelIndex(x, y), y < decodedRows ? full.pixelIndex(x, y) : 0) << x << "," << y;
    }
}

TEST(GifLoader, RunsOfOnePixelDecodeThroughTheCodeBeingDefined)
{
    // Long runs make the encoder send codes the decoder is still defining.
    std::vector<std::uint8_t> pixels(200, 3);
    pixels.insert(pixels.end(), {1, 2, 1, 2, 1, 2, 1, 2, 1});
    pixels.insert(pixels.end(), 100, 0);
    GifBuilder gif;
    gif.screen(static_cast<int>(pixels.size()), 1, 2, true).colourTable(greyRamp(4));
    gif.imageDescriptor(0, 0, static_cast<int>(pixels.size()), 1).raster(2, lzwEncode(pixels, 2)).trailer();
    const TpackedDib dib = decode(gif.data());
    ASSERT_FALSE(dib.isNull());
    for (std::size_t x = 0; x < pixels.size(); ++x)
        ASSERT_EQ(dib.pixelIndex(static_cast<int>(x), 0), pixels[x]) << x;
}

TEST(GifLoader, LargeNoisyImagesFillTheTableAndClearIt)
{
    std::mt19937 random(42);
    const auto noise = [&](int, int) { return static_cast<int>(random() % 256); };
    // The 33667 noisy pixels compress badly, so they need far more codes than the 4096 entries of
    // the table.
    const Bytes bytes = singleImage(257, 131, 8, noise);
    // Replays the same random sequence for the comparison. The loops below must therefore go row
    // by row from the top, just as singleImage drew the values.
    random.seed(42);
    const TpackedDib dib = decode(bytes);
    ASSERT_FALSE(dib.isNull());
    for (int y = 0; y < 131; ++y)
        for (int x = 0; x < 257; ++x)
            ASSERT_EQ(dib.pixelIndex(x, y), static_cast<int>(random() % 256)) << x << "," << y;
}

// Decodes one stream twice, pixel by pixel and in chunks, whole and shortened, and expects the
// same pixels and the same final status.
TEST(GifDecoder, ARunOfPixelsMatchesPixelByPixel)
{
    std::mt19937 random(7);
    std::vector<std::uint8_t> pixels(5000);
    // Stretches of 50 equal pixels alternate with 47 random ones, so both long and short codes
    // occur.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i % 97 < 50 ? 9 : random() % 16);
    GifBuilder gif;
    gif.screen(100, 50, 4, true).colourTable(greyRamp(16));
    gif.imageDescriptor(0, 0, 100, 50).raster(4, lzwEncode(pixels, 4), 17).trailer();
    const Bytes whole = gif.data();
    for (const std::size_t cut : {whole.size(), whole.size() - 300}) {
        const Bytes bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        TgifMemoryInput singleInput(bytes);
        TgifMemoryInput runInput(bytes);
        TgifDecoder single;
        TgifDecoder runs;
        ASSERT_EQ(single.open(singleInput), eGS_OK);
        ASSERT_EQ(single.beginImage(), eGS_OK);
        ASSERT_EQ(runs.open(runInput), eGS_OK);
        ASSERT_EQ(runs.beginImage(), eGS_OK);
        std::vector<std::uint8_t> one;
        TgifStatus singleStatus = eGS_OK;
        // The limit of 10 extra pixels ends the loop even if the decoder never reports an end.
        for (std::uint8_t index = 0; one.size() < pixels.size() + 10;) {
            singleStatus = single.nextPixel(index);
            if (singleStatus != eGS_OK)
                break;
            one.push_back(index);
        }
        std::vector<std::uint8_t> many;
        TgifStatus runStatus = eGS_OK;
        while (runStatus == eGS_OK && many.size() < pixels.size() + 10) {
            // Chunks of 33 do not divide 5000, so the last one meets the end code after 17 pixels
            // and `many` stops at 4983. The filler 0xEE lies outside the 16 colours, so a place
            // left unwritten in a successful chunk shows up as a mismatch.
            std::vector<std::uint8_t> chunk(33, 0xEE);
            runStatus = runs.nextPixels(chunk.data(), chunk.size());
            if (runStatus == eGS_OK)
                many.insert(many.end(), chunk.begin(), chunk.end());
        }
        EXPECT_EQ(singleStatus, runStatus) << cut;
        // The run decoder stops at the failing chunk; compare what both delivered in full.
        ASSERT_LE(many.size(), one.size()) << cut;
        // The length check before this keeps std::equal from reading past the end of `one`.
        EXPECT_TRUE(std::equal(many.begin(), many.end(), one.begin())) << cut;
        if (cut == whole.size()) {
            EXPECT_EQ(singleStatus, eGS_END_OF_INPUT);  // the end code
            EXPECT_EQ(one, pixels);
        }
    }
}

TEST(GifDecoder, AStreamNeedingA4097thEntryOverflowsTheTable)
{
    // Literal codes without a clear: each code after the first defines an entry, 6 to 4095.
    constexpr int kEntries = 4096 - 6;
    // Code 4 clears the table, and the first literal after it defines nothing. Of the 4092
    // literals, the 4091st fills entry 4095 and the last one needs an entry that does not exist.
    std::vector<int> codes = {4};
    for (int i = 0; i < kEntries + 2; ++i)
        codes.push_back(i % 4);
    GifBuilder gif;
    // The image has 4096 pixels, more than the 4091 delivered, so the table gives out before the
    // picture is complete.
    gif.screen(64, 64, 2, true).colourTable(greyRamp(4));
    gif.imageDescriptor(0, 0, 64, 64).raster(2, literalCodes(codes, 2)).trailer();
    TgifMemoryInput input(gif.data());
    TgifDecoder decoder;
    ASSERT_EQ(decoder.open(input), eGS_OK);
    ASSERT_EQ(decoder.beginImage(), eGS_OK);
    int pixels = 0;
    std::uint8_t index = 0;
    TgifStatus status = eGS_OK;
    while ((status = decoder.nextPixel(index)) == eGS_OK) {
        EXPECT_EQ(index, pixels % 4);
        ++pixels;
    }
    EXPECT_EQ(status, eGS_TABLE_OVERFLOW);
    EXPECT_EQ(pixels, kEntries + 1);
    // The loader keeps the rows decoded before the overflow.
    const TpackedDib dib = decode(gif.data());
    ASSERT_FALSE(dib.isNull());
    EXPECT_EQ(dib.pixelIndex(3, 0), 3);
    // Row 63 starts at pixel 4032 and receives 59 of its 64 pixels. Had it been kept, this pixel
    // would be 3; 0 shows that the unfinished row was dropped.
    EXPECT_EQ(dib.pixelIndex(3, 63), 0);
}

// Following such a chain never reaches a plain pixel value, so the limit of the pixel stack has to
// stop it.
TEST(GifDecoder, ACycleOfCodesOverflowsThePixelStack)
{
    // Codes at or above the next free code make entries 6 and 7 point at each other.
    GifBuilder gif;
    gif.screen(8, 8, 2, true).colourTable(greyRamp(4));
    gif.imageDescriptor(0, 0, 8, 8).raster(2, literalCodes({4, 7, 6, 7, 7}, 2)).trailer();
    TgifMemoryInput input(gif.data());
    TgifDecoder decoder;
    ASSERT_EQ(decoder.open(input), eGS_OK);
    ASSERT_EQ(decoder.beginImage(), eGS_OK);
    std::uint8_t index = 0;
    TgifStatus status = eGS_OK;
    // The cap on calls keeps the test finite if the overflow is never reported.
    for (int i = 0; i < 100 && status == eGS_OK; ++i)
        status = decoder.nextPixel(index);
    EXPECT_EQ(status, eGS_PIXEL_STACK_OVERFLOW);
}

TEST(GifDecoder, RasterEndsAreReported)
{
    // Writes the code size and a single sub-block by hand and stops there, so each case decides
    // what comes after it. The length is one byte, which limits the codes to 255 bytes.
    const auto image = [](const Bytes& raster) {
        GifBuilder gif;
        gif.screen(4, 4, 2, true).colourTable(greyRamp(4)).imageDescriptor(0, 0, 4, 4);
        gif.raw({2});
        gif.raw({static_cast<std::uint8_t>(raster.size())});
        Bytes bytes = gif.data();
        bytes.insert(bytes.end(), raster.begin(), raster.end());
        return bytes;
    };
    struct Case {
        const char* name;
        Bytes bytes;
        int status;
    };
    // Clear and one pixel take 6 bits, too few to leave a further 3-bit code in the byte. The
    // second nextPixel must therefore ask for another sub-block, and it finds either a zero length
    // or the end of the stream.
    Bytes terminated = image(literalCodes({4, 1}, 2));
    terminated.push_back(0);
    // An end code and a stream that runs out share one status; the empty block has its own.
    const std::vector<Case> cases = {
        {"end code", image(literalCodes({4, 1, 5}, 2)), eGS_END_OF_INPUT},
        {"zero-length block", terminated, eGS_END_OF_RASTER},
        {"stream ends", image(literalCodes({4, 1}, 2)), eGS_END_OF_INPUT},
    };
    for (const Case& c : cases) {
        TgifMemoryInput input(c.bytes);
        TgifDecoder decoder;
        ASSERT_EQ(decoder.open(input), eGS_OK) << c.name;
        ASSERT_EQ(decoder.beginImage(), eGS_OK) << c.name;
        std::uint8_t index = 0;
        ASSERT_EQ(decoder.nextPixel(index), eGS_OK) << c.name;
        EXPECT_EQ(index, 1) << c.name;
        EXPECT_EQ(decoder.nextPixel(index), c.status) << c.name;
    }
}

TEST(GifLoader, OnlyRegularFilesAreOpened)
{
    EXPECT_TRUE(loadGifAsDib("/nonexistent/picture.gif").isNull());
    // The root directory does exist, so null here comes from its being no regular file.
    EXPECT_TRUE(loadGifAsDib("/").isNull());
}

}  // namespace
}  // namespace corvane
