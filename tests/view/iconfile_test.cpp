// Icon and cursor files: the entry each reader takes, the images it reads, every file it
// refuses without reading past the file, and the picture composed over a background.

#include "view/iconfile.h"

#include "iconbuilder.h"
#include "tempdir.h"

#include "platform/regularfile.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>

#include <functional>
#include <string>

namespace corvane {
namespace {

using testing::IconFileBuilder;
using testing::IconImage;
using testing::plainImage;
using Bytes = std::vector<std::uint8_t>;

constexpr TdibColour kBlack{0, 0, 0};
constexpr TdibColour kWhite{255, 255, 255};

// The sixteen-colour table: index i is (i * 16, 0, 255 - i * 16).
std::vector<std::uint32_t> rampTable(int count)
{
    // Sixteen is the largest count whose channels still fit a byte: index 15 gives red 240 and
    // blue 15, while index 16 would carry red into the bits above it and make blue negative.
    std::vector<std::uint32_t> table;
    for (int i = 0; i < count; ++i)
        table.push_back(static_cast<std::uint32_t>(i * 16) << 16 | static_cast<std::uint32_t>(255 - i * 16));
    return table;
}

// A 32 x 32 icon whose first entry has 2 colours and whose second has 16.
Bytes twoEntryIcon()
{
    // The fills differ so that a pixel tells which entry was read: index 1 of the first image is
    // white, and index 5 of the second is (80, 0, 175).
    return IconFileBuilder::build(IconFileBuilder::kIcon,
                                  {plainImage(32, 32, 2, 1, {0x000000, 0xFFFFFF}),
                                   plainImage(32, 32, 16, 4, rampTable(16), 5)});
}

TiconResult readIcon(const Bytes& bytes, int displayDepth, TiconPicture& picture)
{
    TmemoryPictureBytes source(bytes);
    return readIconFile(source, displayDepth, picture);
}

TiconResult readCursor(const Bytes& bytes, TiconPicture& picture, double dpiX = 96, double dpiY = 96)
{
    TmemoryPictureBytes source(bytes);
    return readCursorFile(source, dpiX, dpiY, picture);
}

// The file holds nothing above 4 bits, so displays of 4, 8 and 24 bits all take the second entry,
// and only a 1-bit display falls back to the two-colour one.
TEST(IconFile, TheEntryTakenIsTheRichestTheDisplayCanShow)
{
    const struct {
        int displayDepth;
        int colours;
        int shownDepth;
        TdibColour pixel;
    } cases[] = {
        {1, 2, 1, kWhite},
        {4, 16, 4, {80, 0, 175}},
        {8, 16, 4, {80, 0, 175}},
        {24, 16, 4, {80, 0, 175}},
    };
    const Bytes icon = twoEntryIcon();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.displayDepth);
        TiconPicture picture;
        ASSERT_EQ(readIcon(icon, c.displayDepth, picture), TiconResult::eIR_TAKEN);
        EXPECT_FALSE(picture.cursor);
        EXPECT_EQ(picture.colour.width(), 32);
        EXPECT_EQ(picture.colour.height(), 32);
        EXPECT_EQ(picture.colour.colourCount(), c.colours);
        EXPECT_EQ(picture.colourDepth, c.shownDepth);
        EXPECT_EQ(picture.colour.pixelColour(31, 31), c.pixel);
        // Index 0 in the mask means the image covers the background, which is how plainImage
        // leaves every pixel.
        EXPECT_EQ(picture.mask.pixelIndex(0, 0), 0);
    }
}

TEST(IconFile, SixteenPixelRowsAreReadWithTheirPadding)
{
    // 16 pixels of one bit take 2 bytes, padded to 4: a reader that packs the rows
    // tightly takes the wrong bytes for every row but the first.
    IconImage image = plainImage(16, 16, 2, 1, {0x000000, 0xFF0000}, 0);
    // The two diagonals run opposite ways, so the loops below fail if the colour and mask rows are
    // swapped, if either is read upside down, or if one is mirrored.
    for (int y = 0; y < 16; ++y) {
        image.indices[static_cast<std::size_t>(y * 16 + y)] = 1;       // a diagonal
        image.mask[static_cast<std::size_t>(y * 16 + 15 - y)] = 1;     // the other one
    }
    TiconPicture picture;
    ASSERT_EQ(readIcon(IconFileBuilder::build(IconFileBuilder::kIcon, {image}), 24, picture), TiconResult::eIR_TAKEN);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            EXPECT_EQ(picture.colour.pixelIndex(x, y), x == y ? 1 : 0) << x << "," << y;
            EXPECT_EQ(picture.mask.pixelIndex(x, y), x == 15 - y ? 1 : 0) << x << "," << y;
        }
    }
    // The table entry 0xFF0000 is stored blue first, so red here shows that the channels were put
    // back in order.
    EXPECT_EQ(picture.colour.pixelColour(3, 3), (TdibColour{255, 0, 0}));
}

TEST(IconFile, ACursorShowsOneBitAndKeepsItsHotSpot)
{
    // The directory says 0 colours while the information header says 4 bits. The reader must
    // accept that for a cursor and take the size of the table from the bits, hence 16 colours
    // below.
    IconImage image = plainImage(32, 32, 0, 4, rampTable(16), 3);
    image.hotSpotX = 7;
    image.hotSpotY = 21;
    TiconPicture picture;
    ASSERT_EQ(readCursor(IconFileBuilder::build(IconFileBuilder::kCursor, {image}), picture), TiconResult::eIR_TAKEN);
    EXPECT_TRUE(picture.cursor);
    // The reported depth is 1 although the table keeps all 16 colours. Index 3 still gives its own
    // colour: red 3 * 16 = 48 and blue 255 - 48 = 207.
    EXPECT_EQ(picture.colourDepth, 1);
    EXPECT_EQ(picture.colour.colourCount(), 16);
    EXPECT_EQ(picture.colour.pixelColour(0, 0), (TdibColour{48, 0, 207}));
    EXPECT_EQ(picture.hotSpotX, 7);
    EXPECT_EQ(picture.hotSpotY, 21);
}

TEST(IconFile, TheCursorTakenIsTheShapeThatFitsTheScreensPixels)
{
    // The first and third entries are alike, so a wide shape stands between two square ones and
    // the choice cannot rest on taking the first or the last entry.
    const Bytes cursor = IconFileBuilder::build(
        IconFileBuilder::kCursor,
        {plainImage(32, 32, 2, 1, {0, 0xFFFFFF}), plainImage(64, 32, 2, 1, {0, 0xFFFFFF}),
         plainImage(32, 32, 2, 1, {0, 0xFFFFFF})});
    // What counts is the ratio of the two resolutions. 192 by 96 is 2 to 1, which the 64 x 32
    // entry matches. 96 by 192 is 1 to 2, which no entry has, and the square shape is the nearer
    // one.
    const struct {
        double dpiX, dpiY;
        int width;
    } cases[] = {{96, 96, 32}, {192, 96, 64}, {96, 192, 32}};
    for (const auto& c : cases) {
        TiconPicture picture;
        ASSERT_EQ(readCursor(cursor, picture, c.dpiX, c.dpiY), TiconResult::eIR_TAKEN);
        EXPECT_EQ(picture.colour.width(), c.width) << c.dpiX << " x " << c.dpiY;
    }
}

// Every file the readers must refuse as not of their format, each a small change to a
// good file. Offsets and sizes point anywhere, up to the largest 32-bit values.
TEST(IconFile, FilesThatFailACheckAreNotIconsOrCursors)
{
    // Both files hold a single entry, so the image starts at 6 + 16 = 22. The icon's image takes
    // 40 bytes of header, 64 of table, 512 of colour rows and 128 of mask rows, 744 in all, and
    // the file is 766 bytes long.
    const Bytes icon = IconFileBuilder::build(IconFileBuilder::kIcon, {plainImage(32, 32, 16, 4, rampTable(16))});
    const Bytes cursor = IconFileBuilder::build(IconFileBuilder::kCursor, {plainImage(32, 32, 2, 1, {0, 0xFFFFFF})});
    const std::size_t imageSize = IconFileBuilder::entryField(0, 8);
    const std::size_t imageOffset = IconFileBuilder::entryField(0, 12);
    const std::size_t image = IconFileBuilder::kHeaderSize + IconFileBuilder::kEntrySize;
    using Tchange = std::function<void(Bytes&)>;
    // The changes capture by value because they run after this call has returned. Neither helper
    // checks the position, so it must lie inside the good file; setLong overwrites four bytes from
    // there.
    const auto set = [](std::size_t at, std::uint8_t value) { return Tchange([=](Bytes& b) { b[at] = value; }); };
    const auto setLong = [](std::size_t at, std::uint32_t value) {
        return Tchange([=](Bytes& b) { IconFileBuilder::setDoubleWord(b, at, value); });
    };
    // Several cases turn on exact numbers. 200 entries would need a directory of 3206 bytes. The
    // offset 0xFFFFFFF0 plus 744 wraps to 728 in 32 bits, which would seem to lie inside the file,
    // so the sum has to be made in a wider type. The size 0xFFFFFFFF wraps in the same way. The
    // image smaller than its rows is given 743 bytes, one too few. In the information header,
    // offset 0 is its own size and offset 14 its bits per pixel.
    const struct {
        const char* name;
        bool isCursor;
        Tchange change;
    } cases[] = {
        {"six zero bytes", false, [](Bytes& b) { b.assign(6, 0); }},
        {"six zero bytes as a cursor", true, [](Bytes& b) { b.assign(6, 0); }},
        {"shorter than its header", false, [](Bytes& b) { b.resize(5); }},
        {"no entries", false, set(4, 0)},
        {"a cursor read as an icon", false, [&](Bytes& b) { b = cursor; }},
        {"an icon read as a cursor", true, [&](Bytes& b) { b = icon; }},
        {"a 48 x 48 entry", false, [](Bytes& b) { b[IconFileBuilder::entryField(0, 0)] = b[IconFileBuilder::entryField(0, 1)] = 48; }},
        {"4 colours", false, set(IconFileBuilder::entryField(0, 2), 4)},
        {"more entries than the file holds", false, set(4, 200)},
        {"the image ends past the file", false, setLong(imageSize, 0xFFFFFFFF)},
        {"the image starts past the file", false, setLong(imageOffset, 0xFFFFFFF0)},
        {"an image smaller than its rows", false, [=](Bytes& b) { IconFileBuilder::setDoubleWord(b, imageSize, static_cast<std::uint32_t>(b.size() - image - 1)); }},
        {"an information header larger than the image", false, setLong(image, 0xFFFFFFFF)},
        {"an information header shorter than its fields", false, setLong(image, 12)},
        {"24 bits a pixel", false, set(image + 14, 24)},
        {"a table longer than its bits can index", false, set(image + 14, 1)},
        {"a cursor of 16 colours", true, set(IconFileBuilder::entryField(0, 2), 16)},
        {"a cursor's reserved byte set", true, set(IconFileBuilder::entryField(0, 3), 1)},
        {"a cursor 0 pixels wide", true, set(IconFileBuilder::entryField(0, 0), 0)},
    };
    for (const auto& c : cases) {
        // Each case changes its own copy, so no change carries over to the next one.
        Bytes bytes = c.isCursor ? cursor : icon;
        c.change(bytes);
        TiconPicture picture;
        const TiconResult result = c.isCursor ? readCursor(bytes, picture) : readIcon(bytes, 24, picture);
        EXPECT_EQ(result, TiconResult::eIR_NOT_THIS) << c.name;
        // A refused file must also leave the picture without an image, not half filled.
        EXPECT_TRUE(picture.colour.isNull()) << c.name;
    }
}

// Bytes that the file's length promised but that cannot be read, as when a disk fails.
class FailingBytes final : public TpictureBytes {
public:
    // The count is the number of calls to readAt that succeed before the first failure, whatever
    // their length.
    FailingBytes(const Bytes& bytes, int readsThatWork) : inner(bytes), left(readsThatWork) {}
    // The full length is still reported, so checks against the file's size pass and only the read
    // itself fails.
    std::int64_t size() const override { return inner.size(); }
    bool readAt(std::int64_t offset, void* buffer, std::size_t count) override
    {
        // The count drops on each call, and once it is used up the inner source is not asked at
        // all. With 2, the first two calls go through and the third fails.
        return left-- > 0 && inner.readAt(offset, buffer, count);
    }

private:
    TmemoryPictureBytes inner;
    int left;
};

TEST(IconFile, AReadThatFailsIsToldApartFromAFileOfAnotherFormat)
{
    const Bytes icon = twoEntryIcon();
    // The last round lets four reads succeed and still expects a failure, so this relies on the
    // reader making at least five reads for this icon. Joining reads together in the reader means
    // lowering the bound here.
    for (int reads = 0; reads < 5; ++reads) {
        FailingBytes bytes(icon, reads);
        TiconPicture picture;
        EXPECT_EQ(readIconFile(bytes, 24, picture), TiconResult::eIR_READ_FAILED) << reads;
    }
}

TEST(IconFile, TheMaskKeepsTheBackgroundAndTheColourImageIsDrawnOverIt)
{
    IconImage image = plainImage(16, 16, 16, 4, rampTable(16), 2);
    image.mask[0] = 1;                       // top-left: background, colour index 2 ORed on
    image.indices[1] = 0;                    // next to it: colour 0 (blue 255) on black
    image.mask[2] = 1;
    image.indices[2] = 0;
    TiconPicture picture;
    ASSERT_EQ(readIcon(IconFileBuilder::build(IconFileBuilder::kIcon, {image}), 24, picture), TiconResult::eIR_TAKEN);
    // The background's red 0x30 shares a bit with the image's red 32 (0x20). ORing keeps 0x30
    // where an exclusive or would give 0x10, so the first pixel below tells the two apart.
    const TdibColour background{0x30, 0x0F, 0x00};
    const TpackedDib shown = composeIconPicture(picture, background, true);
    // The composed picture has 24 bits because mixing with the background makes colours that are
    // not in the image's table.
    ASSERT_EQ(shown.bitCount(), 24);
    EXPECT_EQ(shown.pixelColour(0, 0), (TdibColour{0x30 | 32, 0x0F, 0xDF}));
    EXPECT_EQ(shown.pixelColour(1, 0), (TdibColour{0, 0, 255}));
    EXPECT_EQ(shown.pixelColour(2, 0), (TdibColour{0x30, 0x0F, 0xFF}));
    EXPECT_EQ(shown.pixelColour(5, 5), (TdibColour{32, 0, 223})) << "an icon has no hot spot to draw";
}

TEST(IconFile, ATwoColourCursorInvertsTheBackgroundAndShowsItsHotSpot)
{
    // Index 0 is black and the mask is set everywhere, so every pixel but the first leaves the
    // background as it is.
    IconImage image = plainImage(32, 32, 2, 1, {0x000000, 0xFFFFFF}, 0);
    image.mask.assign(image.mask.size(), 1);
    image.indices[0] = 1;  // white over a kept background: inverted
    image.hotSpotX = 10;
    image.hotSpotY = 20;
    TiconPicture picture;
    ASSERT_EQ(readCursor(IconFileBuilder::build(IconFileBuilder::kCursor, {image}), picture), TiconResult::eIR_TAKEN);
    const TdibColour background{0x12, 0x34, 0x56};
    const TpackedDib plain = composeIconPicture(picture, background, false);
    // Each channel is 255 minus the background's: 0x12 becomes 0xED, 0x34 becomes 0xCB and 0x56
    // becomes 0xA9. The sixteen-colour icon above is ORed instead.
    EXPECT_EQ(plain.pixelColour(0, 0), (TdibColour{0xED, 0xCB, 0xA9}));
    EXPECT_EQ(plain.pixelColour(1, 0), background);
    EXPECT_EQ(plain.pixelColour(10, 20), background);

    const TpackedDib crossed = composeIconPicture(picture, background, true);
    const TdibColour red{255, 0, 0};
    // The hot spot is marked by a full row and a full column that cross at (10, 20), drawn over
    // whatever the picture shows there.
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(crossed.pixelColour(i, 20), red) << i;
        EXPECT_EQ(crossed.pixelColour(10, i), red) << i;
    }
    EXPECT_EQ(crossed.pixelColour(11, 21), background);

    // Each line is judged by its own coordinate: column 400 is dropped, while row 5 is inside the
    // 32 rows and is still drawn.
    picture.hotSpotX = 400;  // outside the picture: no line to draw there
    picture.hotSpotY = 5;
    const TpackedDib outside = composeIconPicture(picture, background, true);
    EXPECT_EQ(outside.pixelColour(3, 5), red);
    EXPECT_EQ(outside.pixelColour(3, 6), background);
}

TEST(IconFile, IconsImageMagickWritesAreReadPixelForPixel)
{
    // The same colours written as an icon and as a PNG: 16 colours at 4 bits a pixel, and
    // 2 colours at 1 bit in rows of 16 pixels, which the file pads to 4 bytes.
    const struct {
        const char* size;
        const char* colours;
        int depth;
    } cases[] = {{"32x32", "16", 4}, {"16x16", "2", 1}};
    testing::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string icon = dir.path(std::string(c.size) + ".ico");
        const std::string png = dir.path(std::string(c.size) + ".png");
        QProcess convert;
        // With both channels merged, the failure message below also carries what the tool wrote to
        // its error output.
        convert.setProcessChannelMode(QProcess::MergedChannels);
        // The fixed seed gives the same picture on every run. The PNG is written part-way through
        // the same command, after the colours have been reduced, so both files come from one set
        // of pixels.
        convert.start("convert-im6.q16", {"-size", c.size, "-seed", "5", "plasma:fractal", "+dither", "-colors",
                                          c.colours, "+write", QString::fromStdString(png), QString::fromStdString(icon)});
        ASSERT_TRUE(convert.waitForFinished(60000) && convert.exitCode() == 0)
            << "ImageMagick (convert-im6.q16) is installed by the set-up script: " << convert.readAll().toStdString();

        RegularFileReader file;
        ASSERT_TRUE(file.open(icon));
        TfilePictureBytes bytes(file);
        TiconPicture picture;
        ASSERT_EQ(readIconFile(bytes, 24, picture), TiconResult::eIR_TAKEN);
        EXPECT_EQ(picture.colourDepth, c.depth);
        const QImage expected(QString::fromStdString(png));
        ASSERT_EQ(expected.size(), QSize(picture.colour.width(), picture.colour.height()));
        // The picture is opaque, so this background must not show anywhere; a wrongly read mask
        // would let it through.
        const TpackedDib shown = composeIconPicture(picture, {1, 2, 3}, false);
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                const QRgb pixel = expected.pixel(x, y);
                // The casts are needed because qRed and its fellows return int, which braces do
                // not narrow to a byte.
                ASSERT_EQ(shown.pixelColour(x, y), (TdibColour{static_cast<std::uint8_t>(qRed(pixel)),
                                                               static_cast<std::uint8_t>(qGreen(pixel)),
                                                               static_cast<std::uint8_t>(qBlue(pixel))}))
                    << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace corvane
