/*
 * Pins down the memory layout of a packed bitmap: a 40-byte header, a colour table of 4-byte
 * entries, then rows padded to 4 bytes and stored bottom row first. The tests create a block,
 * write through the accessors or straight into a row, and read back by the other way, so that both
 * must agree on the layout. The later tests cover ownership of the block and the two changes made
 * in place, turning the rows over and narrowing 32-bit pixels to 24.
 */
#include "view/packeddib.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(PackedDib, CreateLaysOutHeaderTableAndPaddedRows)
{
    // The stride is the row's bits rounded up to whole bytes and then to a multiple of 4: 33
    // pixels of 1 bit need 5 bytes, so 8. A coloursUsed of 0 means the full table for 1 bit and no
    // table for 16, 24 or 32 bits.
    struct Case {
        int width;
        int height;
        int bitCount;
        int coloursUsed;
        std::size_t stride;
        int tableEntries;   // the table the rows follow
        std::size_t size;   // the block, with room for the full table
    };
    const std::vector<Case> cases = {
        {1, 1, 1, 2, 4, 2, 40 + 2 * 4 + 4},
        {33, 2, 1, 0, 8, 2, 40 + 2 * 4 + 16},
        {3, 2, 4, 5, 4, 5, 40 + 16 * 4 + 8},
        {5, 3, 8, 256, 8, 256, 40 + 256 * 4 + 24},
        {5, 3, 24, 0, 16, 0, 40 + 48},
        {3, 1, 32, 0, 12, 0, 40 + 12},
        {3, 1, 16, 0, 8, 0, 40 + 8},
    };
    for (const Case& c : cases) {
        const TpackedDib dib = TpackedDib::create(c.width, c.height, c.bitCount, c.coloursUsed);
        ASSERT_FALSE(dib.isNull()) << c.width << "x" << c.height << "x" << c.bitCount;
        EXPECT_EQ(dib.data()[0], 40);
        EXPECT_EQ(dib.width(), c.width);
        EXPECT_EQ(dib.height(), c.height);
        EXPECT_EQ(dib.planes(), 1);
        EXPECT_EQ(dib.bitCount(), c.bitCount);
        EXPECT_EQ(dib.coloursUsed(), c.coloursUsed);
        EXPECT_EQ(dib.colourCount(), c.tableEntries);
        EXPECT_EQ(dib.stride(), c.stride);
        EXPECT_EQ(dib.size(), c.size);
        // The rows follow the table in use, not the room kept for a full one. With 5 colours at 4
        // bits they start at 40 + 20 = 60, though the block is sized for 16 entries.
        EXPECT_EQ(dib.bits(), dib.data() + 40 + 4 * c.tableEntries);
    }
}

// Refused are an empty or negative side, a depth of 2 bits, more colours than the depth can index
// (17 where 4 bits allow 16), a table for 24-bit pixels, and a picture whose pixels alone would
// take about 17 GB.
TEST(PackedDib, CreateRefusesWhatItCannotHold)
{
    EXPECT_TRUE(TpackedDib::create(0, 5, 8).isNull());
    EXPECT_TRUE(TpackedDib::create(5, -1, 8).isNull());
    EXPECT_TRUE(TpackedDib::create(5, 5, 2).isNull());
    EXPECT_TRUE(TpackedDib::create(5, 5, 4, 17).isNull());
    EXPECT_TRUE(TpackedDib::create(5, 5, 24, 1).isNull());
    EXPECT_TRUE(TpackedDib::create(65535, 65535, 32).isNull());
}

TEST(PackedDib, PixelsPackWithTheFirstInTheHighBits)
{
    for (const int bitCount : {1, 4, 8}) {
        // A width of 11 ends inside a byte at 1 and 4 bits, so the last pixel of a row shares its
        // byte with unused bits.
        TpackedDib dib = TpackedDib::create(11, 3, bitCount);
        ASSERT_FALSE(dib.isNull());
        const int mask = (1 << bitCount) - 1;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 11; ++x)
                dib.setPixelIndex(x, y, (x * 5 + y) & mask);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 11; ++x)
                EXPECT_EQ(dib.pixelIndex(x, y), (x * 5 + y) & mask) << bitCount;
        // Row 0 of the picture is stored last.
        EXPECT_EQ(dib.row(0), dib.bits() + 2 * dib.stride());
    }
    TpackedDib four = TpackedDib::create(3, 1, 4);
    const std::uint8_t indices[] = {0x1A, 0x0B, 0x0C};  // only the low bits count
    // 0x1A and 0x0B give the halves A and B of the first byte; the third pixel fills the high half
    // of the next, and its low half stays 0.
    packDibRow(indices, 3, 4, four.row(0));
    EXPECT_EQ(four.row(0)[0], 0xAB);
    EXPECT_EQ(four.row(0)[1], 0xC0);
    TpackedDib one = TpackedDib::create(10, 1, 1);
    const std::uint8_t bits[] = {1, 0, 1, 1, 0, 0, 0, 1, 1, 1};
    packDibRow(bits, 10, 1, one.row(0));
    // The first eight pixels read 1011 0001, which is 0xB1; the last two fill the top of the next
    // byte, 1100 0000.
    EXPECT_EQ(one.row(0)[0], 0xB1);
    EXPECT_EQ(one.row(0)[1], 0xC0);
}

TEST(PackedDib, ColoursAndDirectPixels)
{
    // Three colours leave 0 to 2 as valid table indices, so entry 2 lies at 40 + 2 * 4.
    TpackedDib indexed = TpackedDib::create(2, 2, 8, 3);
    indexed.setColour(2, {10, 20, 30});
    indexed.setColour(3, {1, 1, 1});  // beyond the table: ignored
    const std::uint8_t* entry = indexed.data() + 40 + 8;
    EXPECT_EQ(entry[0], 30);  // blue first
    EXPECT_EQ(entry[2], 10);
    EXPECT_EQ(indexed.colour(3), TdibColour{});
    indexed.setPixelIndex(1, 1, 2);
    EXPECT_EQ(indexed.pixelColour(1, 1), (TdibColour{10, 20, 30}));

    TpackedDib direct = TpackedDib::create(2, 1, 24);
    // Pixel 1 starts at byte 3 in the order blue, green, red. Its green byte is not written here,
    // so the expected 0 relies on create clearing the pixels.
    direct.row(0)[3] = 9;  // blue of pixel 1
    direct.row(0)[5] = 200;
    EXPECT_EQ(direct.pixelColour(1, 0), (TdibColour{200, 0, 9}));
    TpackedDib highColour = TpackedDib::create(1, 1, 16);
    // The two bytes make 0x7C1F, low byte first: five bits each for red, green and blue, here 31,
    // 0 and 31. The full value 31 must widen to 255, not to 248.
    highColour.row(0)[0] = 0x1F;  // blue at full
    highColour.row(0)[1] = 0x7C;  // red at full
    EXPECT_EQ(highColour.pixelColour(0, 0), (TdibColour{255, 0, 255}));
}

TEST(PackedDib, MovesAndClonesOwnTheirBlock)
{
    TpackedDib dib = TpackedDib::create(4, 4, 8);
    dib.setPixelIndex(1, 1, 7);
    TpackedDib copy = dib.clone();
    dib.setPixelIndex(1, 1, 3);
    EXPECT_EQ(copy.pixelIndex(1, 1), 7);
    EXPECT_NE(copy.data(), dib.data());
    const std::uint8_t* block = dib.data();
    // A move hands over the block itself, so pointers into it stay valid through the new owner;
    // clone makes a second block.
    TpackedDib moved = std::move(dib);
    EXPECT_EQ(moved.data(), block);
    EXPECT_TRUE(dib.isNull());  // NOLINT(bugprone-use-after-move): moved-from is null
    EXPECT_TRUE(TpackedDib().clone().isNull());
}

TEST(PackedDib, RowsTurnOverAndNarrowTo24BitsInPlace)
{
    // Widths whose 24-bit rows need 0, 1, 2 and 3 bytes of padding.
    for (const int width : {4, 5, 6, 7}) {
        SCOPED_TRACE(width);
        constexpr int kHeight = 3;
        TpackedDib dib = TpackedDib::create(width, kHeight, 32);
        ASSERT_FALSE(dib.isNull());
        // The colour differs for each position, so a pixel that lands in the wrong row or column
        // shows up in the comparison.
        const auto colourAt = [](int x, int y) {
            return TdibColour{static_cast<std::uint8_t>(10 * x + y), static_cast<std::uint8_t>(100 + y),
                              static_cast<std::uint8_t>(200 - x)};
        };
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < width; ++x) {
                const TdibColour c = colourAt(x, y);
                std::uint8_t* pixel = dib.row(y) + 4 * x;
                pixel[0] = c.blue;
                pixel[1] = c.green;
                pixel[2] = c.red;
                pixel[3] = 0xEE;  // dropped by the narrowing
            }
        }
        dib.flipRows();
        EXPECT_EQ(dib.pixelColour(0, 0), colourAt(0, kHeight - 1));
        EXPECT_EQ(dib.pixelColour(width - 1, kHeight - 1), colourAt(width - 1, 0));
        // The second turn restores the picture, so the checks after the narrowing can use colourAt
        // unchanged.
        dib.flipRows();

        ASSERT_TRUE(dib.narrowTo24Bits());
        EXPECT_EQ(dib.bitCount(), 24);
        // For a width of 5, (15 + 3) / 4 * 4 = 16 bytes a row, where the 32-bit rows took 20.
        const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
        EXPECT_EQ(dib.stride(), stride);
        EXPECT_EQ(dib.size(), kDibHeaderSize + stride * kHeight);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < width; ++x)
                EXPECT_EQ(dib.pixelColour(x, y), colourAt(x, y)) << x << "," << y;
            // The narrowed rows are written over the old pixels, so padding that is not cleared
            // would keep stray bytes of them.
            for (std::size_t pad = 3 * static_cast<std::size_t>(width); pad < stride; ++pad)
                EXPECT_EQ(dib.row(y)[pad], 0) << "padding of row " << y;
        }
        EXPECT_FALSE(dib.narrowTo24Bits()) << "already 24 bits";
    }
}

}  // namespace
}  // namespace corvane
