#pragma once

// Corvane's GIF decoder: reads GIF87a and GIF89a streams (LZW-compressed raster data in
// sub-blocks, global and local colour tables, interlaced rows) and turns the first image
// of a file into a packed device-independent bitmap. Extensions, further images and the
// logical screen's size and background are read past or ignored.
//
// This module uses no window library, so it can be tested and fuzzed on its own.

#include "view/packeddib.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace corvane {

class RegularFileReader;

enum TgifStatus : int {
    eGS_OK = 0,
    eGS_TRAILER = 1,  // Begin image met the trailer: the file holds no (further) image
    eGS_BAD_SCREEN_DESCRIPTOR = -1,
    eGS_BAD_IMAGE_SEPARATOR = -2,
    eGS_BAD_SIGNATURE = -3,
    eGS_END_OF_RASTER = -4,
    eGS_END_OF_INPUT = -5,
    eGS_FILE_ALREADY_OPEN = -6,
    eGS_IMAGE_ALREADY_OPEN = -7,
    eGS_NO_FILE_OPEN = -8,
    eGS_NO_IMAGE_OPEN = -9,
    eGS_PIXEL_STACK_OVERFLOW = -10,
    eGS_TABLE_OVERFLOW = -11,
    eGS_BAD_IMAGE_DESCRIPTOR = -12,
};

// The text of a status code; empty for codes without one.
const char* gifStatusText(int status);

// Where the decoder reads its bytes from.
class TgifInput {
public:
    virtual ~TgifInput() = default;
    // Reads up to `count` bytes; fewer only at the end of the stream.
    virtual std::size_t read(std::uint8_t* buffer, std::size_t count) = 0;
};

class TgifMemoryInput final : public TgifInput {
public:
    explicit TgifMemoryInput(std::span<const std::uint8_t> bytes) : bytes(bytes) {}
    std::size_t read(std::uint8_t* buffer, std::size_t count) override;

private:
    std::span<const std::uint8_t> bytes;
    std::size_t position = 0;
};

// Reads an open file through a buffer, so the decoder's small reads stay cheap.
class TgifFileInput final : public TgifInput {
public:
    explicit TgifFileInput(RegularFileReader& file);
    std::size_t read(std::uint8_t* buffer, std::size_t count) override;

private:
    RegularFileReader& file;
    std::vector<std::uint8_t> buffer;
    std::size_t position = 0;
    std::size_t filled = 0;
};

enum class TgifVersion { e87a, e89a };

struct TgifColourTable {
    int count = 0;  // 2^bits, or 0 when the stream has no such table
    std::array<TdibColour, 256> entries{};
};

struct TgifScreenDescriptor {
    int width = 0;
    int height = 0;
    bool hasGlobalTable = false;
    int colourResolution = 0;
    int globalTableBits = 0;
    int backgroundIndex = 0;
    bool sorted = false;
    double pixelAspect = 1.0;
};

struct TgifImageDescriptor {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool hasLocalTable = false;
    bool interlaced = false;
    int localTableBits = 0;
};

class TgifDecoder {
public:
    // Reads the signature, the logical screen descriptor and the global colour table.
    // The stream must outlive the decoder's use of it (until close()).
    TgifStatus open(TgifInput& input);
    // Skips extensions up to the next image and reads its descriptor and local table:
    // eGS_OK when an image is ready, eGS_TRAILER when the trailer comes first.
    TgifStatus beginImage();
    // The next pixel's colour index.
    TgifStatus nextPixel(std::uint8_t& index);
    // The next `count` colour indices, taken from the string stack in runs: the same
    // pixels and the same status as `count` calls of nextPixel. On a failure the pixels
    // before it are in `indices`.
    TgifStatus nextPixels(std::uint8_t* indices, std::size_t count);
    TgifStatus close();

    TgifVersion version() const { return streamVersion; }
    const TgifScreenDescriptor& screen() const { return screenDescriptor; }
    const TgifColourTable& globalTable() const { return globalColours; }
    const TgifImageDescriptor& image() const { return imageDescriptor; }
    const TgifColourTable& localTable() const { return localColours; }

private:
    static constexpr int kTableSize = 4096;
    static constexpr int kNoCode = -1;

    bool readBytes(std::uint8_t* buffer, std::size_t count);
    TgifStatus readColourTable(int bits, TgifColourTable& table);
    TgifStatus skipExtension();
    void resetCodeTable();
    TgifStatus readCode(int& code);
    TgifStatus decodeCode();
    TgifStatus pushString(int code);

    bool fileOpen = false;
    bool imageOpen = false;
    TgifInput* input = nullptr;
    TgifVersion streamVersion = TgifVersion::e87a;
    TgifScreenDescriptor screenDescriptor;
    TgifColourTable globalColours;
    TgifImageDescriptor imageDescriptor;
    TgifColourTable localColours;

    // LZW state
    int minimumCodeSize = 0;
    int clearCode = 0;
    int endCode = 0;
    int codeWidth = 0;
    int codeMask = 0;
    int previousCode = kNoCode;
    std::uint32_t bitBuffer = 0;
    int bitCount = 0;
    std::array<std::uint8_t, 255> subBlock{};
    int subBlockLength = 0;
    int subBlockPosition = 0;
    int nextFreeCode = 0;
    std::array<std::int16_t, kTableSize> prefix{};
    std::array<std::uint8_t, kTableSize> suffix{};
    std::array<std::uint8_t, kTableSize> pixelStack{};
    int stackCount = 0;
    std::uint8_t firstCharacter = 0;
};

// Decodes the first image of a GIF stream into a packed bitmap (Load GIF as bitmap from
// an open stream); null when the stream is no GIF or holds no image. Decoding that stops
// early keeps the rows decoded so far; the others keep colour index 0.
TpackedDib decodeGifAsDib(TgifInput& input);

// Loads the GIF file at `path` (a host path; only regular files are opened).
TpackedDib loadGifAsDib(const std::string& path);

}  // namespace corvane
