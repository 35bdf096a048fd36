#pragma once

// Builds GIF streams byte by byte for the decoder's tests: headers, colour tables,
// extensions, image descriptors and raster data, from pixels (through a small LZW
// encoder) or from hand-picked codes.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace corvane::testing {

using Bytes = std::vector<std::uint8_t>;

// Packs codes of varying widths least significant bit first.
class CodePacker {
public:
    void put(int code, int width)
    {
        buffer |= static_cast<std::uint32_t>(code) << bits;
        bits += width;
        while (bits >= 8) {
            bytes.push_back(static_cast<std::uint8_t>(buffer));
            buffer >>= 8;
            bits -= 8;
        }
    }
    Bytes finish()
    {
        if (bits > 0)
            bytes.push_back(static_cast<std::uint8_t>(buffer));
        bits = 0;
        buffer = 0;
        return std::move(bytes);
    }

private:
    Bytes bytes;
    std::uint32_t buffer = 0;
    int bits = 0;
};

// The decoder's rule for code widths: after a code that adds a table entry, the width
// grows when the entry added was the largest code of the current width.
class CodeWidthTracker {
public:
    explicit CodeWidthTracker(int minimumCodeSize) : size(minimumCodeSize) { clear(); }
    void clear()
    {
        width = size + 1;
        nextFree = (1 << size) + 2;
        first = true;
    }
    int current() const { return width; }
    // Called after a data code was written.
    void codeWritten()
    {
        if (first) {
            first = false;
            return;
        }
        if (nextFree < 4096) {
            if (nextFree == (1 << width) - 1 && width < 12)
                ++width;
            ++nextFree;
        }
    }
    int nextFreeCode() const { return nextFree; }

private:
    int size;
    int width = 0;
    int nextFree = 0;
    bool first = true;
};

// Raster codes for `pixels` with real LZW compression: clear first, a clear whenever
// the table is full, the end code last.
inline Bytes lzwEncode(const std::vector<std::uint8_t>& pixels, int minimumCodeSize)
{
    const int clearCode = 1 << minimumCodeSize;
    const int endCode = clearCode + 1;
    CodePacker packer;
    CodeWidthTracker widths(minimumCodeSize);
    std::map<std::pair<int, int>, int> table;
    int nextCode = endCode + 1;
    packer.put(clearCode, widths.current());
    int prefix = -1;
    for (const std::uint8_t pixel : pixels) {
        if (prefix < 0) {
            prefix = pixel;
            continue;
        }
        const auto found = table.find({prefix, pixel});
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        packer.put(prefix, widths.current());
        widths.codeWritten();
        if (nextCode < 4096) {
            table[{prefix, pixel}] = nextCode++;
        } else {
            packer.put(clearCode, widths.current());
            widths.clear();
            table.clear();
            nextCode = endCode + 1;
        }
        prefix = pixel;
    }
    if (prefix >= 0) {
        packer.put(prefix, widths.current());
        widths.codeWritten();
    }
    packer.put(endCode, widths.current());
    return packer.finish();
}

// Raster codes given one by one, each with the width the decoder expects for it.
inline Bytes literalCodes(const std::vector<int>& codes, int minimumCodeSize)
{
    const int clearCode = 1 << minimumCodeSize;
    CodePacker packer;
    CodeWidthTracker widths(minimumCodeSize);
    for (const int code : codes) {
        packer.put(code, widths.current());
        if (code == clearCode)
            widths.clear();
        else
            widths.codeWritten();
    }
    return packer.finish();
}

struct GifColour {
    std::uint8_t red, green, blue;
};

class GifBuilder {
public:
    explicit GifBuilder(const std::string& signature = "GIF89a") { append(signature); }

    GifBuilder& screen(int width, int height, int globalBits, bool globalTable,
                       std::uint8_t aspect = 0, bool sorted = false)
    {
        word(width);
        word(height);
        std::uint8_t flags = static_cast<std::uint8_t>((globalBits - 1) & 0x07);
        if (globalTable)
            flags |= 0x80;
        if (sorted)
            flags |= 0x08;
        flags |= 0x70;  // colour resolution 8 bits
        bytes.push_back(flags);
        bytes.push_back(0);  // background
        bytes.push_back(aspect);
        return *this;
    }

    GifBuilder& colourTable(const std::vector<GifColour>& colours)
    {
        for (const GifColour& colour : colours) {
            bytes.push_back(colour.red);
            bytes.push_back(colour.green);
            bytes.push_back(colour.blue);
        }
        return *this;
    }

    GifBuilder& extension(std::uint8_t label, const std::vector<Bytes>& blocks)
    {
        bytes.push_back(0x21);
        bytes.push_back(label);
        for (const Bytes& block : blocks) {
            bytes.push_back(static_cast<std::uint8_t>(block.size()));
            bytes.insert(bytes.end(), block.begin(), block.end());
        }
        bytes.push_back(0);
        return *this;
    }

    GifBuilder& imageDescriptor(int left, int top, int width, int height, bool interlaced = false,
                                int localBits = 0)
    {
        bytes.push_back(0x2C);
        word(left);
        word(top);
        word(width);
        word(height);
        std::uint8_t flags = 0;
        if (interlaced)
            flags |= 0x40;
        if (localBits > 0)
            flags |= static_cast<std::uint8_t>(0x80 | (localBits - 1));
        bytes.push_back(flags);
        return *this;
    }

    // The minimum code size byte and the raster bytes in sub-blocks of up to 255 bytes,
    // then the block terminator.
    GifBuilder& raster(int minimumCodeSize, const Bytes& data, std::size_t blockSize = 255)
    {
        bytes.push_back(static_cast<std::uint8_t>(minimumCodeSize));
        for (std::size_t at = 0; at < data.size(); at += blockSize) {
            const std::size_t length = std::min(blockSize, data.size() - at);
            bytes.push_back(static_cast<std::uint8_t>(length));
            bytes.insert(bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                         data.begin() + static_cast<std::ptrdiff_t>(at + length));
        }
        bytes.push_back(0);
        return *this;
    }

    GifBuilder& trailer()
    {
        bytes.push_back(0x3B);
        return *this;
    }

    GifBuilder& raw(std::initializer_list<std::uint8_t> more)
    {
        bytes.insert(bytes.end(), more);
        return *this;
    }

    const Bytes& data() const { return bytes; }

private:
    void append(const std::string& text) { bytes.insert(bytes.end(), text.begin(), text.end()); }
    void word(int value)
    {
        bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    }

    Bytes bytes;
};

inline std::vector<GifColour> greyRamp(int count)
{
    std::vector<GifColour> colours;
    for (int i = 0; i < count; ++i) {
        const auto level = static_cast<std::uint8_t>(count > 1 ? i * 255 / (count - 1) : 0);
        colours.push_back({level, level, level});
    }
    return colours;
}

}  // namespace corvane::testing
