#pragma once

// What each fuzz target does with one input. The fuzz targets call these, and the
// regression test of the normal test suites runs them on every input kept in
// tests/fixtures/fuzz, so a fault found once stays found.

#include "view/gif.h"
#include "view/iconfile.h"
#include "view/imglib.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

namespace corvane::fuzz {

// Reads the whole block, so a block shorter than its header claims shows up under the
// address checks, and the pixels of the corners and the first and last rows through the
// accessors.
inline std::uint32_t checksum(const TpackedDib& dib)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < dib.size(); ++i)
        sum += dib.data()[i];
    const auto visit = [&](int x, int y) {
        const TdibColour colour = dib.pixelColour(x, y);
        sum = sum * 31 + colour.red + colour.green + colour.blue + dib.pixelAlpha(x, y);
    };
    const int width = dib.width();
    const int height = dib.height();
    for (int x = 0; x < width && x < 4096; ++x) {
        visit(x, 0);
        visit(x, height - 1);
    }
    for (int y = 0; y < height && y < 4096; ++y) {
        visit(0, y);
        visit(width - 1, y);
    }
    return sum;
}

// The GIF loader on bytes in memory; small pictures also go through zooming and colour
// reduction.
inline std::uint32_t runGifLoader(std::span<const std::uint8_t> bytes)
{
    TgifMemoryInput input(bytes);
    TpackedDib dib = decodeGifAsDib(input);
    if (!dib)
        return 0;
    std::uint32_t sum = checksum(dib);
    if (static_cast<std::int64_t>(dib.width()) * dib.height() <= 64 * 64) {
        sum += checksum(ReduceDIB(dib, 4, 1));
        dib = ZoomDIB(std::move(dib), 150, 50);
        sum += checksum(dib);
    }
    return sum;
}

// The image library on a file holding the bytes; the name's extension is taken from the
// input's length, so the readers chosen by extension are reached as well.
inline std::uint32_t runReadFileIntoDib(std::span<const std::uint8_t> bytes, const std::string& directory)
{
    static const char* const kNames[] = {"input", "input.tga", "input.ico", "input.gif"};
    const std::string path = directory + "/" + kNames[bytes.size() % 4];
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    } else {
        return 0;
    }
    const TpackedDib dib = ReadFileIntoDIB(path);
    std::remove(path.c_str());
    if (!dib)
        return static_cast<std::uint32_t>(GetLastImgLibError());
    std::uint32_t sum = checksum(dib);
    if (static_cast<std::int64_t>(dib.width()) * dib.height() <= 64 * 64)
        sum += checksum(ReduceDIB(dib, 16, 1));
    return sum;
}

// Bytes in memory that end the run when a reader asks for any byte past their end: the
// icon and cursor readers check every offset and size against the length first.
class TboundedBytes final : public TpictureBytes {
public:
    explicit TboundedBytes(std::span<const std::uint8_t> bytes) : bytes(bytes) {}
    std::int64_t size() const override { return static_cast<std::int64_t>(bytes.size()); }
    bool readAt(std::int64_t offset, void* buffer, std::size_t count) override
    {
        if (offset < 0 || offset > size() || count > bytes.size() - static_cast<std::size_t>(offset)) {
            std::fprintf(stderr, "read of %zu bytes at %lld past the end (%zu bytes)\n", count,
                         static_cast<long long>(offset), bytes.size());
            std::abort();
        }
        std::memcpy(buffer, bytes.data() + offset, count);
        return true;
    }

private:
    std::span<const std::uint8_t> bytes;
};

// The icon reader on displays of 2, 16 and many colours, the cursor reader on square and
// wide pixels, and the composing of what they take.
inline std::uint32_t runIconReaders(std::span<const std::uint8_t> bytes)
{
    TboundedBytes source(bytes);
    std::uint32_t sum = 0;
    for (const int depth : {1, 4, 24}) {
        TiconPicture picture;
        if (readIconFile(source, depth, picture) == TiconResult::eIR_TAKEN)
            sum += checksum(picture.colour) + checksum(picture.mask) +
                   checksum(composeIconPicture(picture, {1, 2, 3}, false));
    }
    for (const double dotsPerInchX : {96.0, 192.0}) {
        TiconPicture picture;
        if (readCursorFile(source, dotsPerInchX, 96.0, picture) == TiconResult::eIR_TAKEN)
            sum += checksum(picture.colour) + checksum(composeIconPicture(picture, {200, 100, 50}, true));
    }
    return sum;
}

}  // namespace corvane::fuzz
