#pragma once

// Reading icon (.ico) and cursor (.cur) files into their colour and mask images, and
// composing the two over a background for display.
//
// Both files start with a 6-byte header (reserved 0, type 1 for icons or 2 for cursors,
// the entry count) and a directory of 16-byte entries, each pointing at one image: a
// bitmap information header, a colour table, the colour rows and then the 1-bit mask
// rows that end the image. The readers trust nothing in the file: every count, size and
// offset is checked against the file's length, and against overflow, before anything is
// read or allocated. A file that fails a check is simply not of that format.
//
// This module uses no window library, so it can be tested and fuzzed on its own.

#include "view/packeddib.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace corvane {

class RegularFileReader;

// Where a reader takes its bytes from.
class TpictureBytes {
public:
    virtual ~TpictureBytes() = default;
    virtual std::int64_t size() const = 0;
    // Reads exactly `count` bytes at `offset`; false when they cannot all be read.
    virtual bool readAt(std::int64_t offset, void* buffer, std::size_t count) = 0;
};

class TmemoryPictureBytes final : public TpictureBytes {
public:
    explicit TmemoryPictureBytes(std::span<const std::uint8_t> bytes) : bytes(bytes) {}
    std::int64_t size() const override { return static_cast<std::int64_t>(bytes.size()); }
    bool readAt(std::int64_t offset, void* buffer, std::size_t count) override;

private:
    std::span<const std::uint8_t> bytes;
};

// An open file; its size is the one it had when it was opened.
class TfilePictureBytes final : public TpictureBytes {
public:
    explicit TfilePictureBytes(RegularFileReader& file) : file(file) {}
    std::int64_t size() const override;
    bool readAt(std::int64_t offset, void* buffer, std::size_t count) override;

private:
    RegularFileReader& file;
};

// The image chosen from an icon or cursor file.
struct TiconPicture {
    TpackedDib colour;        // the colour image, with the file's colour table
    TpackedDib mask;          // 1 bit a pixel: index 0 black, 1 white
    int colourDepth = 0;      // the depth the information panel shows
    bool cursor = false;
    int hotSpotX = 0;         // cursors only
    int hotSpotY = 0;
};

enum class TiconResult {
    eIR_TAKEN,        // the picture is filled
    eIR_NOT_THIS,     // not a file of this format (or a check failed)
    eIR_READ_FAILED,  // the bytes the checks promised could not be read
    eIR_NO_MEMORY,    // the images could not be had
};

// Reads an icon file: every entry must be 16, 32 or 64 pixels wide and high with 2, 8
// or 16 colours. The first entry is taken, or a later one with more colours that the
// display can still show (at most 2^displayDepth).
TiconResult readIconFile(TpictureBytes& bytes, int displayDepth, TiconPicture& picture);

// Reads a cursor file: colour count 0 or 2 and reserved 0 in every entry. The entry whose
// shape best fits the screen's pixel aspect is taken (the first one of equal fit).
TiconResult readCursorFile(TpictureBytes& bytes, double dotsPerInchX, double dotsPerInchY,
                           TiconPicture& picture);

// The picture to show: the background with the mask ANDed over it, then the colour image
// ORed on (XORed for a cursor whose colour image has exactly two colours), and for a
// cursor with `showHotSpot` a one-pixel red line across the picture at the hot spot's
// row and one down its column. A 24-bit bitmap, or null when memory cannot be had.
TpackedDib composeIconPicture(const TiconPicture& picture, TdibColour background, bool showHotSpot);

}  // namespace corvane
