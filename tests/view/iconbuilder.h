#pragma once

// Builds icon and cursor files byte by byte for the tests: the 6-byte header, the
// directory, and each image as a bitmap information header, a colour table, the colour
// rows and the mask rows, bottom row first and padded to four bytes as in real files.

#include <cstdint>
#include <vector>

namespace corvane::testing {

struct IconImage {
    int width = 32;
    int height = 32;
    int colourCount = 2;  // the directory's field
    int bitCount = 1;     // the information header's field
    std::vector<std::uint32_t> table;   // 0xRRGGBB, written as many as there are
    std::vector<std::uint8_t> indices;  // width x height colour indices, top row first
    std::vector<std::uint8_t> mask;     // width x height, 1 where the background shows
    int hotSpotX = 0;                   // cursors only
    int hotSpotY = 0;
};

// An image of one colour index everywhere, with the mask clear (no background).
inline IconImage plainImage(int width, int height, int colourCount, int bitCount,
                            std::vector<std::uint32_t> table, std::uint8_t index = 1)
{
    IconImage image;
    image.width = width;
    image.height = height;
    image.colourCount = colourCount;
    image.bitCount = bitCount;
    image.table = std::move(table);
    image.indices.assign(static_cast<std::size_t>(width * height), index);
    image.mask.assign(static_cast<std::size_t>(width * height), 0);
    return image;
}

class IconFileBuilder {
public:
    static constexpr int kIcon = 1;
    static constexpr int kCursor = 2;
    static constexpr std::size_t kHeaderSize = 6;
    static constexpr std::size_t kEntrySize = 16;

    // Where field `offset` of directory entry `entry` lies in the file.
    static std::size_t entryField(int entry, std::size_t offset)
    {
        return kHeaderSize + kEntrySize * static_cast<std::size_t>(entry) + offset;
    }

    static std::vector<std::uint8_t> build(int type, const std::vector<IconImage>& images)
    {
        std::vector<std::uint8_t> file;
        putWord(file, 0);
        putWord(file, type);
        putWord(file, static_cast<int>(images.size()));
        std::vector<std::vector<std::uint8_t>> bodies;
        for (const IconImage& image : images)
            bodies.push_back(body(image));
        std::uint32_t offset = static_cast<std::uint32_t>(kHeaderSize + kEntrySize * images.size());
        for (std::size_t i = 0; i < images.size(); ++i) {
            const IconImage& image = images[i];
            file.push_back(static_cast<std::uint8_t>(image.width));
            file.push_back(static_cast<std::uint8_t>(image.height));
            file.push_back(static_cast<std::uint8_t>(image.colourCount));
            file.push_back(0);
            if (type == kCursor) {
                putWord(file, image.hotSpotX);
                putWord(file, image.hotSpotY);
            } else {
                putWord(file, 1);
                putWord(file, image.bitCount);
            }
            putDoubleWord(file, static_cast<std::uint32_t>(bodies[i].size()));
            putDoubleWord(file, offset);
            offset += static_cast<std::uint32_t>(bodies[i].size());
        }
        for (const auto& bytes : bodies)
            file.insert(file.end(), bytes.begin(), bytes.end());
        return file;
    }

    static void putWord(std::vector<std::uint8_t>& out, int value)
    {
        out.push_back(static_cast<std::uint8_t>(value & 0xFF));
        out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    }
    static void putDoubleWord(std::vector<std::uint8_t>& out, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    static void setDoubleWord(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }

private:
    static void putRows(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& pixels,
                        int width, int height, int bitCount)
    {
        const std::size_t stride = (static_cast<std::size_t>(width) * static_cast<std::size_t>(bitCount) + 31) / 32 * 4;
        for (int y = height - 1; y >= 0; --y) {
            std::vector<std::uint8_t> row(stride, 0);
            for (int x = 0; x < width; ++x) {
                const int bit = x * bitCount;
                const int value = pixels[static_cast<std::size_t>(y * width + x)] & ((1 << bitCount) - 1);
                row[static_cast<std::size_t>(bit / 8)] |=
                    static_cast<std::uint8_t>(value << (8 - bitCount - bit % 8));
            }
            out.insert(out.end(), row.begin(), row.end());
        }
    }

    static std::vector<std::uint8_t> body(const IconImage& image)
    {
        std::vector<std::uint8_t> out;
        putDoubleWord(out, 40);
        putDoubleWord(out, static_cast<std::uint32_t>(image.width));
        putDoubleWord(out, static_cast<std::uint32_t>(2 * image.height));
        putWord(out, 1);
        putWord(out, image.bitCount);
        out.resize(40, 0);
        for (const std::uint32_t rgb : image.table) {
            out.push_back(static_cast<std::uint8_t>(rgb & 0xFF));
            out.push_back(static_cast<std::uint8_t>((rgb >> 8) & 0xFF));
            out.push_back(static_cast<std::uint8_t>((rgb >> 16) & 0xFF));
            out.push_back(0);
        }
        putRows(out, image.indices, image.width, image.height, image.bitCount);
        putRows(out, image.mask, image.width, image.height, 1);
        return out;
    }
};

}  // namespace corvane::testing
