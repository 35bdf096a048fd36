/*
 * Checks reading picture files into packed bitmaps, zooming them, reducing their colours, and
 * converting them to and from QImage. The sources come from two builders: gradient gives pictures
 * with a great many colours, and indexedDib gives pictures with a colour table. Results are
 * compared pixel by pixel or, where the layout may change, by the set of colours they show. A file
 * that cannot be read gives a null bitmap, and the reason is asked for straight after that call.
 * Zooming takes over the bitmap it is given, while reducing leaves its source alone and returns
 * null when it makes no new bitmap.
 */
#include "view/dibutil.h"
#include "view/imglib.h"

#include "tempdir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <set>
#include <sys/stat.h>

namespace corvane {
namespace {

using testing::TempDir;

// While neither side is longer than 255, every pixel has a colour of its own, because red changes
// with each column and green with each row. At 64 x 48 that makes 3072 colours, well beyond what a
// table of 256 can hold.
QImage gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x * y) % 256));
    return image;
}

// Every table entry is distinct: red wraps round from index 20 on (20 * 13 = 260 becomes 4), but
// green, 255 - i, never repeats within 256 entries. The pixels step through the indices along each
// row, and each row starts three further on.
TpackedDib indexedDib(int width, int height, int bitCount)
{
    TpackedDib dib = TpackedDib::create(width, height, bitCount);
    for (int i = 0; i < dib.colourCount(); ++i)
        dib.setColour(i, {static_cast<std::uint8_t>(i * 13), static_cast<std::uint8_t>(255 - i), 77});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            dib.setPixelIndex(x, y, (x + 3 * y) % dib.colourCount());
    return dib;
}

// The colours a bitmap shows, as 0xRRGGBB. Table entries that no pixel uses are not counted, and
// alpha is left out.
std::set<std::uint32_t> coloursOf(const TpackedDib& dib)
{
    std::set<std::uint32_t> colours;
    for (int y = 0; y < dib.height(); ++y)
        for (int x = 0; x < dib.width(); ++x) {
            const TdibColour c = dib.pixelColour(x, y);
            colours.insert(static_cast<std::uint32_t>(c.red) << 16 | c.green << 8 | c.blue);
        }
    return colours;
}

TEST(ImgLib, ReadsPicturesOfTheToolkitsFormatsIntoPackedBitmaps)
{
    TempDir dir;
    // An odd width makes the row padding matter: 37 pixels of 3 bytes take 111 bytes, padded to
    // 112.
    const QImage photo = gradient(37, 21);
    QImage withAlpha = photo.convertToFormat(QImage::Format_ARGB32);
    // A fully transparent pixel must keep its colour too. The format is not premultiplied, so (10,
    // 20, 30) survives beside an alpha of 0.
    withAlpha.setPixel(3, 4, qRgba(10, 20, 30, 0));
    withAlpha.setPixel(5, 6, qRgba(200, 100, 50, 128));
    QImage mono(19, 5, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 0)});
    mono.fill(0);
    mono.setPixel(4, 2, 1);

    struct Case {
        const char* name;
        QImage image;
        const char* format;
        int bitCount;
    };
    const std::vector<Case> cases = {
        {"photo.png", photo, "PNG", 24},
        {"photo.bmp", photo, "BMP", 24},
        {"alpha.png", withAlpha, "PNG", 32},
        {"mono.png", mono, "PNG", 1},
        {"photo.tiff", photo, "TIFF", 24},
        {"photo.webp", photo, "WEBP", 24},  // lossless below
    };
    for (const Case& c : cases) {
        const std::string file = dir.path(c.name);
        // Quality 100 makes the toolkit's WebP writer lossless; a lossy file could not pass the
        // exact comparison below.
        ASSERT_TRUE(c.image.save(QString::fromStdString(file), c.format, 100)) << c.name;
        const TpackedDib dib = ReadFileIntoDIB(file);
        ASSERT_FALSE(dib.isNull()) << c.name;
        EXPECT_EQ(GetLastImgLibError(), eILE_NONE);
        EXPECT_EQ(dib.bitCount(), c.bitCount) << c.name;
        ASSERT_EQ(dib.width(), c.image.width());
        ASSERT_EQ(dib.height(), c.image.height());
        for (int y = 0; y < dib.height(); ++y)
            for (int x = 0; x < dib.width(); ++x) {
                const QRgb want = c.image.pixel(x, y);
                const TdibColour got = dib.pixelColour(x, y);
                ASSERT_EQ(got, (TdibColour{static_cast<std::uint8_t>(qRed(want)), static_cast<std::uint8_t>(qGreen(want)),
                                           static_cast<std::uint8_t>(qBlue(want))}))
                    << c.name << " " << x << "," << y;
                // Alpha is compared only where the bitmap has room for it, at 32 bits.
                if (c.bitCount == 32) {
                    ASSERT_EQ(dib.pixelAlpha(x, y), qAlpha(want)) << c.name;
                }
            }
    }
}

TEST(ImgLib, HeaderlessTargaPicturesAreRead)
{
    // 3 x 2, uncompressed true colour, rows from the top, pixels blue-green-red. The
    // toolkit's reader does not know such a file by its contents, only by its name.
    std::vector<std::uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 24, 0x20};
    // Pixel i is red 200 + i, green 100 and blue i. The last one, at column 2 of row 1, is i = 5,
    // which gives the (205, 100, 5) expected below.
    for (int i = 0; i < 6; ++i)
        tga.insert(tga.end(), {static_cast<std::uint8_t>(i), 100, static_cast<std::uint8_t>(200 + i)});
    const std::string footer = "TRUEVISION-XFILE.";
    // A Targa footer is 26 bytes: two four-byte offsets, zero here as there are no further areas,
    // then the signature with its full stop, and a closing zero byte.
    tga.insert(tga.end(), 8, 0);
    tga.insert(tga.end(), footer.begin(), footer.end());
    tga.push_back(0);
    TempDir dir;
    // The same bytes are refused under one name and read under the other, and the capital letters
    // show that the case of the suffix does not matter.
    EXPECT_TRUE(ReadFileIntoDIB(dir.write("picture.bin", tga)).isNull());
    const TpackedDib dib = ReadFileIntoDIB(dir.write("picture.TGA", tga));
    ASSERT_FALSE(dib.isNull()) << GetLastImgLibError();
    EXPECT_EQ(dib.width(), 3);
    EXPECT_EQ(dib.height(), 2);
    EXPECT_EQ(dib.pixelColour(0, 0), (TdibColour{200, 100, 0}));
    EXPECT_EQ(dib.pixelColour(2, 1), (TdibColour{205, 100, 5}));
}

TEST(ImgLib, FailuresTellAnUnknownFormatFromOtherErrors)
{
    TempDir dir;
    const std::string zeros = dir.write("zeros.bin", std::vector<std::uint8_t>(6, 0));
    const std::string empty = dir.write("empty.png", {});
    // The contents are no GIF, whose signatures are GIF87a and GIF89a, and no TIFF either, so the
    // suffix alone must not turn this into a damaged picture.
    const std::string misnamed = dir.write("misnamed.tiff", {'G', 'I', 'F', '8', '9', 'b'});
    const std::string text = dir.write("notes.txt", {'h', 'e', 'l', 'l', 'o', '\n'});
    QImage photo = gradient(40, 40);
    ASSERT_TRUE(photo.save(QString::fromStdString(dir.path("whole.png")), "PNG"));
    std::vector<std::uint8_t> png = testing::readAll(dir.path("whole.png"));
    // Half a file still has its signature, so the format is recognised and the error is about the
    // data, unlike the files above.
    png.resize(png.size() / 2);
    const std::string broken = dir.write("broken.png", png);
    const std::string fifo = dir.path("pipe");
    // The mode lets the owner read and write, so a refusal is not a matter of permissions.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    struct Case {
        std::string path;
        int error;
    };
    const std::vector<Case> cases = {
        {zeros, eILE_UNKNOWN_FORMAT},
        {empty, eILE_UNKNOWN_FORMAT},
        {misnamed, eILE_UNKNOWN_FORMAT},
        {text, eILE_UNKNOWN_FORMAT},
        {broken, eILE_BAD_DATA},
        {dir.path("missing.png"), eILE_CANNOT_OPEN},
        {dir.path(""), eILE_CANNOT_OPEN},  // a directory
        {fifo, eILE_CANNOT_OPEN},          // refused without waiting for a writer
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(ReadFileIntoDIB(c.path).isNull()) << c.path;
        // The code belongs to the latest read, so it is checked before the next file is tried.
        EXPECT_EQ(GetLastImgLibError(), c.error) << c.path;
    }
}

TEST(DibUtil, PackedBitmapsRoundTripThroughImages)
{
    std::vector<TpackedDib> dibs;
    for (const int bitCount : {1, 4, 8})
        dibs.push_back(indexedDib(13, 7, bitCount));
    for (const int bitCount : {16, 24, 32}) {
        TpackedDib dib = TpackedDib::create(13, 7, bitCount);
        // Without a table the pixel bytes are written directly. The loop covers the pixels only,
        // not the padding: at 24 bits that is 39 bytes of a 40-byte row. The values wrap at 256.
        for (int y = 0; y < 7; ++y)
            for (std::size_t i = 0; i < 13 * static_cast<std::size_t>(bitCount / 8); ++i)
                dib.row(y)[i] = static_cast<std::uint8_t>(i * 7 + y * 31);
        // A 16-bit pixel is stored low byte first, so its top bit is in the byte at 2 * x + 1.
        if (bitCount == 16)  // keep the unused top bit clear
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 13; ++x)
                    dib.row(y)[2 * x + 1] &= 0x7F;
        dibs.push_back(std::move(dib));
    }
    for (const TpackedDib& dib : dibs) {
        const QImage image = dibToImage(dib);
        ASSERT_FALSE(image.isNull()) << dib.bitCount();
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 13; ++x) {
                const TdibColour want = dib.pixelColour(x, y);
                const QRgb got = image.pixel(x, y);
                ASSERT_EQ(want, (TdibColour{static_cast<std::uint8_t>(qRed(got)), static_cast<std::uint8_t>(qGreen(got)),
                                            static_cast<std::uint8_t>(qBlue(got))}))
                    << dib.bitCount() << " " << x << "," << y;
                if (dib.bitCount() == 32) {
                    ASSERT_EQ(dib.pixelAlpha(x, y), qAlpha(got));
                }
            }
        const TpackedDib back = imageToDib(image);
        ASSERT_FALSE(back.isNull());
        // The way back may choose another depth or order its table differently, so only the
        // colours shown are compared. A picture with a table must keep its depth as well.
        EXPECT_EQ(coloursOf(back), coloursOf(dib)) << dib.bitCount();
        if (dib.bitCount() <= 8) {
            EXPECT_EQ(back.bitCount(), dib.bitCount());
        }
    }
}

TEST(DibUtil, IndicesBeyondTheTableShowBlack)
{
    // The pixels have 8 bits but the table only 2 entries, so index 200 can be stored and has no
    // colour.
    TpackedDib dib = TpackedDib::create(2, 1, 8, 2);
    dib.setColour(0, {255, 255, 255});
    dib.setPixelIndex(1, 0, 200);
    const QImage image = dibToImage(dib);
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(1, 0), qRgb(0, 0, 0));
    EXPECT_TRUE(dibToImage(TpackedDib()).isNull());
    EXPECT_TRUE(imageToDib(QImage()).isNull());
}

TEST(ImgLib, ZoomScalesEachAxisByItsPercentage)
{
    struct Case {
        int horizontal;
        int vertical;
        int width;
        int height;
    };
    // 0 leaves an axis as it is, just as 100 does. One per cent of 10 or of 6 rounds down to 0 and
    // is raised to one pixel.
    const std::vector<Case> cases = {
        {200, 0, 20, 6}, {0, 300, 10, 18}, {50, 50, 5, 3}, {100, 100, 10, 6}, {0, 0, 10, 6}, {1, 1, 1, 1},
    };
    for (const int bitCount : {1, 4, 8, 24}) {
        TpackedDib source = bitCount == 24 ? imageToDib(gradient(10, 6)) : indexedDib(10, 6, bitCount);
        ASSERT_EQ(source.bitCount(), bitCount);
        for (const Case& c : cases) {
            // The zoom takes over its bitmap, so it gets a copy, and the source stays whole for
            // the comparison.
            const TpackedDib zoomed = ZoomDIB(source.clone(), c.horizontal, c.vertical);
            ASSERT_FALSE(zoomed.isNull());
            EXPECT_EQ(zoomed.width(), c.width) << bitCount << " " << c.horizontal;
            EXPECT_EQ(zoomed.height(), c.height) << bitCount << " " << c.vertical;
            EXPECT_EQ(zoomed.bitCount(), bitCount);
            // Each pixel comes from the nearest source pixel, rounded down, with no blending: at
            // 20 wide, column 19 shows source column 19 * 10 / 20 = 9, and at 5 wide, column 4
            // shows column 8.
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    ASSERT_EQ(zoomed.pixelColour(x, y), source.pixelColour(x * 10 / c.width, y * 6 / c.height))
                        << bitCount << " " << c.horizontal << "/" << c.vertical << " at " << x << "," << y;
        }
    }
}

TEST(ImgLib, ZoomGivesTheSameBlockBackWhenNothingChanges)
{
    TpackedDib dib = indexedDib(10, 6, 8);
    // The address is noted before the bitmap is moved away, to show afterwards that the very same
    // block came back and not an equal copy.
    const std::uint8_t* block = dib.data();
    TpackedDib same = ZoomDIB(std::move(dib), 0, 100);
    EXPECT_EQ(same.data(), block);
    EXPECT_TRUE(ZoomDIB(TpackedDib(), 200, 200).isNull());
    // Ten times each way would be 40000 x 40000, 1.6 thousand million bytes. The caller then gets
    // the unzoomed picture back, not a null one.
    TpackedDib huge = ZoomDIB(TpackedDib::create(4000, 4000, 8), 1000, 1000);  // beyond any block
    EXPECT_EQ(huge.width(), 4000);
    DIBFree(huge);
    EXPECT_TRUE(huge.isNull());
}

TEST(ImgLib, ReduceKeepsAtMostTheGivenNumberOfColours)
{
    const TpackedDib photo = imageToDib(gradient(64, 48));
    ASSERT_GT(coloursOf(photo).size(), 256u);
    for (const int colours : {2, 16, 256}) {
        const TpackedDib reduced = ReduceDIB(photo, colours, 1);
        ASSERT_FALSE(reduced.isNull()) << colours;
        EXPECT_LE(reduced.bitCount(), 8);
        EXPECT_LE(reduced.coloursUsed(), colours);
        EXPECT_LE(coloursOf(reduced).size(), static_cast<std::size_t>(colours));
        // The limit alone would be met by a picture of one colour, so more than half of the
        // colours must be in use: both of 2, at least 9 of 16, at least 129 of 256.
        EXPECT_GT(coloursOf(reduced).size(), static_cast<std::size_t>(colours / 2)) << colours;
        EXPECT_EQ(reduced.width(), 64);
        // Each pixel stays near its colour: median cut over 256 boxes is close everywhere.
        if (colours == 256) {
            for (int y = 0; y < 48; y += 5)
                for (int x = 0; x < 64; x += 5) {
                    const TdibColour a = photo.pixelColour(x, y);
                    const TdibColour b = reduced.pixelColour(x, y);
                    // The bound is on the sum over the three channels, for instance 20 in each.
                    EXPECT_LE(std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue), 60);
                }
        }
    }
    // A thousand colours do not fit an 8-bit table, so the result has 24 bits, yet its pixels are
    // still held to the limit.
    const TpackedDib manyColours = ReduceDIB(photo, 1000, 1);
    ASSERT_FALSE(manyColours.isNull());
    EXPECT_EQ(manyColours.bitCount(), 24);
    EXPECT_LE(coloursOf(manyColours).size(), 1000u);
    EXPECT_GT(coloursOf(manyColours).size(), 256u);
}

TEST(ImgLib, ReduceLeavesPicturesThatFitAlone)
{
    const TpackedDib sixteen = indexedDib(9, 9, 4);
    // Null here means there is nothing to reduce, as sixteen colours already fit both limits. An
    // empty source and a limit below two colours give null as well.
    EXPECT_TRUE(ReduceDIB(sixteen, 16, 1).isNull());
    EXPECT_TRUE(ReduceDIB(sixteen, 256, 1).isNull());
    EXPECT_TRUE(ReduceDIB(TpackedDib(), 16, 1).isNull());
    EXPECT_TRUE(ReduceDIB(sixteen, 1, 1).isNull());
    // An 8-bit table whose pixels use few colours keeps exactly those colours.
    const TpackedDib few = indexedDib(3, 1, 8);
    const TpackedDib exact = ReduceDIB(few, 4, 1);
    ASSERT_FALSE(exact.isNull());
    EXPECT_EQ(exact.coloursUsed(), 3);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(exact.pixelColour(x, 0), few.pixelColour(x, 0));
    // Sixteen pixels cannot exceed a limit of 1048576 colours, so there is again nothing to do.
    EXPECT_TRUE(ReduceDIB(imageToDib(gradient(4, 4)), 1 << 20, 1).isNull());
}

TEST(ImgLib, VersionNamesTheToolkitAndItsFormats)
{
    char buffer[512];
    GetImgLibVersion(buffer, sizeof buffer);
    const std::string text = buffer;
    EXPECT_NE(text.find(std::string("Qt ") + qVersion()), std::string::npos) << text;
    for (const char* format : {"png", "jpeg", "gif", "tiff", "webp", "bmp"})
        EXPECT_NE(text.find(format), std::string::npos) << format;
    EXPECT_EQ(text.find("Registered"), std::string::npos);
    char small[8];
    GetImgLibVersion(small, sizeof small);
    // Eight bytes hold seven characters and the closing zero, so a text that is too long is cut
    // short and still ends properly.
    EXPECT_EQ(std::string(small), text.substr(0, 7));
}

}  // namespace
}  // namespace corvane
