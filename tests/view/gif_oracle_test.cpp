// Decodes GIFs that ImageMagick makes and checks every pixel against giflib's gif2rgb.
// Both tools are installed by the set-up script; a missing tool fails the test.

#include "platform/regularfile.h"
#include "view/gif.h"

#include "tempdir.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <optional>

namespace corvane {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::TempDir;

// Runs a tool to its end and reports through `failure` why it did not succeed. A program that
// cannot start, a run over two minutes, a crash and a non-zero exit code all count as failures.
// The channels are merged so that error output ends up in the message too.
bool run(const QString& program, const QStringList& arguments, std::string& failure)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        failure = program.toStdString() + " cannot be started (is it installed?)";
        return false;
    }
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        failure = program.toStdString() + " " + arguments.join(' ').toStdString() + " failed: " +
                  process.readAll().toStdString();
        return false;
    }
    return true;
}

// Bit 7 of a GIF flags byte says that a table follows, and the low three bits n give 2^(n+1)
// entries of three bytes. So 0x87 gives 3 << 8 = 768 bytes, and 0x07 gives none.
std::size_t colourTableBytes(std::uint8_t flags)
{
    return (flags & 0x80) ? 3u << ((flags & 0x07) + 1) : 0;
}

// Moves the global colour table of a single-image GIF into its image descriptor, so the
// same picture comes with a local table only.
std::optional<Bytes> moveGlobalTableToLocal(const Bytes& gif)
{
    // The signature takes 6 bytes and the screen descriptor 7, which puts its flags at offset 10
    // and the table at 13. Without a global table there is nothing to move.
    if (gif.size() < 13 || !(gif[10] & 0x80))
        return std::nullopt;
    const std::uint8_t screenFlags = gif[10];
    const std::size_t tableBytes = colourTableBytes(screenFlags);
    const Bytes table(gif.begin() + 13, gif.begin() + 13 + static_cast<std::ptrdiff_t>(tableBytes));
    std::size_t at = 13 + tableBytes;
    while (at < gif.size() && gif[at] == 0x21) {  // extensions: label, then sub-blocks
        // Steps over the introducer and the label, then from one length byte to the next; the zero
        // length that stops the inner loop is passed by the final increment.
        at += 2;
        while (at < gif.size() && gif[at] != 0)
            at += gif[at] + 1u;
        ++at;
    }
    // The image descriptor is 10 bytes with its flags last. An image that already has a local
    // table is refused, since a second one cannot be added.
    if (at + 10 > gif.size() || gif[at] != 0x2C || (gif[at + 9] & 0x80))
        return std::nullopt;
    Bytes moved(gif.begin(), gif.begin() + 13);
    moved[10] = static_cast<std::uint8_t>(screenFlags & 0x70);  // no global table
    moved.insert(moved.end(), gif.begin() + 13 + static_cast<std::ptrdiff_t>(tableBytes),
                 gif.begin() + static_cast<std::ptrdiff_t>(at + 10));
    // The copy so far ends with the descriptor's flags, so back() is that byte. The interlace bit
    // stays, and the table bit and size come from the global table: 32 colours without interlacing
    // give 0x84. The table must follow directly, before the raster data.
    moved.back() = static_cast<std::uint8_t>((moved.back() & 0x40) | 0x80 | (screenFlags & 0x07));
    moved.insert(moved.end(), table.begin(), table.end());
    moved.insert(moved.end(), gif.begin() + static_cast<std::ptrdiff_t>(at + 10), gif.end());
    return moved;
}

struct OracleCase {
    const char* name;
    QStringList make;        // ImageMagick arguments before the output file
    int tableBits = 0;       // expected bits of the colour table in use, 0 for any
    bool interlaced = false;
    bool localTable = false;
    bool firstFrameOfSeveral = false;
};

std::vector<OracleCase> oracleCases()
{
    // The fixed seed makes the same picture on each run.
    const auto plasma = [](int width, int height, int colours) {
        return QStringList{"-size", QString("%1x%2").arg(width).arg(height), "-seed", "3",
                           "plasma:fractal", "+dither", "-colors", QString::number(colours)};
    };
    std::vector<OracleCase> cases;
    const int sizes[][2] = {{1, 1}, {3, 7}, {33, 5}, {13, 101}, {64, 64}, {255, 9}, {101, 77}, {250, 190}};
    for (int bits = 1; bits <= 8; ++bits) {
        const auto [width, height] = sizes[bits - 1];
        const int colours = bits == 1 ? 2 : 1 << bits;
        // A picture with fewer pixels than colours cannot use them all, so the 1 x 1 size at 1 bit
        // is left out (1 < 2). "one pixel" below covers that size with no expected depth.
        if (width * height >= colours)
            cases.push_back({"bits", plasma(width, height, colours), bits});
    }
    cases.push_back({"one pixel", plasma(1, 1, 2)});
    cases.push_back({"interlaced", plasma(67, 43, 256) << "-interlace" << "GIF", 8, true});
    cases.push_back({"interlaced short", plasma(9, 5, 16) << "-interlace" << "GIF", 4, true});
    // ImageMagick writes these two with a global table; the test moves it before decoding.
    cases.push_back({"local table", plasma(45, 31, 32), 5, false, true});
    cases.push_back({"local interlaced", plasma(45, 31, 128) << "-interlace" << "GIF", 7, true, true});
    cases.push_back({"transparency",
                     {"-size", "40x30", "xc:white", "-fill", "red", "-draw", "circle 20,15 20,5", "-fill",
                      "blue", "-draw", "rectangle 2,2 8,27", "-transparent", "white"}});
    cases.push_back({"several frames",
                     {"-size", "37x23", "-seed", "5", "plasma:fractal", "+dither", "-colors", "64", "-size",
                      "37x23", "xc:navy", "-size", "37x23", "gradient:yellow-green", "+dither", "-colors", "16"},
                     0, false, false, true});
    cases.push_back({"large", plasma(1301, 1033, 256), 8});
    cases.push_back({"large interlaced", plasma(1031, 1201, 256) << "-interlace" << "GIF", 8, true});
    return cases;
}

// For each case, makes the GIF, has gif2rgb write the reference pixels, checks the header fields
// through TgifDecoder and then compares the bitmap from loadGifAsDib with the reference.
TEST(GifOracle, EveryPixelMatchesGif2rgb)
{
    TempDir dir;
    int number = 0;
    for (const OracleCase& c : oracleCases()) {
        SCOPED_TRACE(c.name);
        const std::string stem = dir.path("case" + std::to_string(number++));
        std::string failure;
        std::string gifFile = stem + ".gif";
        ASSERT_TRUE(run("convert-im6.q16", QStringList(c.make) << QString::fromStdString(gifFile), failure))
            << failure;
        if (c.localTable) {
            const std::optional<Bytes> moved = moveGlobalTableToLocal(testing::readAll(gifFile));
            ASSERT_TRUE(moved.has_value());
            gifFile = dir.write("local" + std::to_string(number) + ".gif", *moved);
        }
        // gif2rgb paints every frame onto the screen; its reference is the first frame alone.
        std::string referenceGif = gifFile;
        if (c.firstFrameOfSeveral) {
            referenceGif = stem + "-first.gif";
            // "[0]" selects the first frame, and +repage drops its canvas size and offset, so the
            // reference covers the frame itself.
            ASSERT_TRUE(run("convert-im6.q16", {QString::fromStdString(gifFile + "[0]"), "+repage",
                                                QString::fromStdString(referenceGif)},
                            failure))
                << failure;
        }
        const std::string rgbFile = stem + ".rgb";
        // With -1 the output is a single file of interleaved RGB triplets.
        ASSERT_TRUE(run("gif2rgb", {"-1", "-o", QString::fromStdString(rgbFile), QString::fromStdString(referenceGif)},
                        failure))
            << failure;
        const Bytes rgb = testing::readAll(rgbFile);

        RegularFileReader file;
        ASSERT_TRUE(file.open(gifFile));
        TgifFileInput input(file);
        TgifDecoder decoder;
        ASSERT_EQ(decoder.open(input), eGS_OK);
        ASSERT_EQ(decoder.beginImage(), eGS_OK);
        EXPECT_EQ(decoder.image().interlaced, c.interlaced);
        EXPECT_EQ(decoder.image().hasLocalTable, c.localTable);
        const int bits = c.localTable ? decoder.image().localTableBits : decoder.screen().globalTableBits;
        if (c.tableBits != 0) {
            EXPECT_EQ(bits, c.tableBits);
        }
        decoder.close();

        const TpackedDib dib = loadGifAsDib(gifFile);
        ASSERT_FALSE(dib.isNull());
        // Guards the indexing below and shows that both decoders agree on the picture's size: 67 x
        // 43 needs 8643 bytes.
        ASSERT_EQ(rgb.size(), 3u * static_cast<std::size_t>(dib.width()) * static_cast<std::size_t>(dib.height()));
        int differing = 0;
        for (int y = 0; y < dib.height(); ++y)
            for (int x = 0; x < dib.width(); ++x) {
                // The reference is stored top row first, as pixelColour counts y; in a picture 37
                // wide, pixel (2, 1) starts at 3 * (37 + 2) = 117.
                const std::size_t at = 3 * (static_cast<std::size_t>(y) * dib.width() + x);
                const TdibColour want{rgb[at], rgb[at + 1], rgb[at + 2]};
                // The counter moves on mismatches alone, so the first five are named and the rest
                // still count towards the total checked at the end.
                if (dib.pixelColour(x, y) != want && differing++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " differs from gif2rgb";
            }
        EXPECT_EQ(differing, 0);
    }
}

}  // namespace
}  // namespace corvane
