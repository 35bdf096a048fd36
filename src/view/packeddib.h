#pragma once

// A packed device-independent bitmap: one block of memory holding the 40-byte bitmap
// information header, the colour table (4 bytes an entry: blue, green, red, 0) and the
// pixel rows, bottom row first, each padded to a multiple of 4 bytes. Pictures the
// program decodes itself and pictures the image library reads take this one form.
//
// TpackedDib owns its block. It moves and never copies by accident; clone() copies.
// A default-constructed TpackedDib is null, the form of "no bitmap".

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace corvane {

struct TdibColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const TdibColour&, const TdibColour&) = default;
};

inline constexpr std::size_t kDibHeaderSize = 40;

// No bitmap block grows beyond this; larger pictures cannot be had, as when memory runs
// out. Fuzzing builds hold it small, so each input stays quick to run.
#ifdef CORVANE_FUZZING
inline constexpr std::size_t kMaxDibBytes = std::size_t{16} << 20;
#else
inline constexpr std::size_t kMaxDibBytes = std::size_t{256} << 20;
#endif

class TpackedDib {
public:
    TpackedDib() = default;
    TpackedDib(TpackedDib&& other) noexcept;
    TpackedDib& operator=(TpackedDib&& other) noexcept;
    TpackedDib(const TpackedDib&) = delete;
    TpackedDib& operator=(const TpackedDib&) = delete;

    // A zero-filled bitmap of width x height pixels (rows bottom-up). Bit count 1, 4 or 8
    // with `coloursUsed` table entries (0: a full table of 2^bitCount, all black), or 16,
    // 24 or 32 without a table. The block always has room for 2^bitCount entries, so a
    // smaller table leaves spare bytes at its end. Null when the arguments are out of
    // range, the block would exceed kMaxDibBytes or memory cannot be had.
    static TpackedDib create(int width, int height, int bitCount, int coloursUsed = 0);

    bool isNull() const { return !block; }
    explicit operator bool() const { return block != nullptr; }

    int width() const { return cachedWidth; }
    int height() const { return cachedHeight; }
    int bitCount() const { return cachedBitCount; }
    int planes() const;
    int coloursUsed() const;  // the header's field
    int colourCount() const;  // entries of the colour table
    std::size_t stride() const { return cachedStride; }

    // The whole block, header first.
    const std::uint8_t* data() const { return block.get(); }
    std::size_t size() const { return blockSize; }
    const std::uint8_t* bits() const;

    TdibColour colour(int index) const;
    void setColour(int index, TdibColour colour);

    // Row y counted from the top of the picture (stored as row height - 1 - y).
    std::uint8_t* row(int y);
    const std::uint8_t* row(int y) const;

    // The colour index of a pixel of a bitmap with a colour table.
    int pixelIndex(int x, int y) const;
    void setPixelIndex(int x, int y, int index);

    // The colour of any pixel: through the table, or straight from a 16-bit (5-5-5),
    // 24-bit or 32-bit row.
    TdibColour pixelColour(int x, int y) const;
    // The fourth byte of a 32-bit pixel (its alpha where the picture has one), else 255.
    std::uint8_t pixelAlpha(int x, int y) const;

    TpackedDib clone() const;

    // Reverses the order of the rows in place (the top row becomes the bottom one).
    void flipRows();
    // Turns a 32-bit bitmap into a 24-bit one in place, dropping each pixel's fourth byte,
    // and gives the spare end of the block back. False, changing nothing, for other bit
    // counts.
    bool narrowTo24Bits();

private:
    struct FreeBlock {
        void operator()(std::uint8_t* memory) const { std::free(memory); }
    };
    std::uint32_t field(std::size_t offset, std::size_t width) const;

    // The header's layout, kept at hand: every pixel access needs it.
    void cacheLayout();

    std::unique_ptr<std::uint8_t[], FreeBlock> block;
    std::size_t blockSize = 0;
    int cachedWidth = 0;
    int cachedHeight = 0;
    int cachedBitCount = 0;
    std::size_t cachedStride = 0;
    std::size_t bitsOffset = 0;
};

// Packs colour indices (one byte each, only the low bitCount bits taken) into a DIB row
// of bit count 1, 4 or 8: the first pixel in the most significant bits.
void packDibRow(const std::uint8_t* indices, int count, int bitCount, std::uint8_t* row);

}  // namespace corvane
