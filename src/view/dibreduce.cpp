// Colour reduction of packed bitmaps: median cut over a histogram of 5-bit-per-channel
// cells, then every pixel takes the table colour nearest to its cell's mean.

#include "view/imglib.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <unordered_map>
#include <vector>

namespace corvane {

namespace {

constexpr int kCellBits = 5;
constexpr int kCellCount = 1 << (3 * kCellBits);

std::uint32_t packed(TdibColour colour)
{
    return static_cast<std::uint32_t>(colour.red) << 16 | colour.green << 8 | colour.blue;
}

TdibColour unpacked(std::uint32_t value)
{
    return {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value)};
}

int cellOf(TdibColour colour)
{
    // Dropping the low three bits leaves 0 to 31 per channel. Red 255, green 128 and blue 8 become
    // 31, 16 and 1, which gives cell 31 * 1024 + 16 * 32 + 1 = 32257.
    constexpr int shift = 8 - kCellBits;
    return (colour.red >> shift) << (2 * kCellBits) | (colour.green >> shift) << kCellBits |
           (colour.blue >> shift);
}

template <typename Visit>
void forEachPixel(const TpackedDib& dib, Visit visit)
{
    for (int y = 0; y < dib.height(); ++y) {
        for (int x = 0; x < dib.width(); ++x)
            visit(x, y, dib.pixelColour(x, y));
    }
}

// The number of distinct colours, counted up to `limit` + 1.
int distinctColours(const TpackedDib& dib, int limit)
{
    // One bit per possible 24-bit colour, 2 MiB in all whatever the picture's size.
    std::vector<std::uint64_t> seen((1u << 24) / 64);
    int count = 0;
    for (int y = 0; y < dib.height() && count <= limit; ++y) {
        for (int x = 0; x < dib.width(); ++x) {
            const std::uint32_t value = packed(dib.pixelColour(x, y));
            std::uint64_t& word = seen[value / 64];
            const std::uint64_t bit = std::uint64_t{1} << (value % 64);
            if (word & bit)
                continue;
            word |= bit;
            // This leaves only the current row; the row loop then ends on its own test of count. A
            // result of limit + 1 means "too many", not an exact number.
            if (++count > limit)
                break;
        }
    }
    return count;
}

int bitCountForColours(int colours)
{
    if (colours <= 2)
        return 1;
    return colours <= 16 ? 4 : 8;
}

// indexOf turns a pixel's colour into a position in palette. It runs once per pixel, so a costly
// lookup needs a cache, as in medianCutCopy.
TpackedDib indexedCopy(const TpackedDib& dib, const std::vector<TdibColour>& palette,
                       const auto& indexOf)
{
    const int count = static_cast<int>(palette.size());
    TpackedDib reduced = TpackedDib::create(dib.width(), dib.height(), bitCountForColours(count), count);
    if (!reduced)
        return {};
    for (int i = 0; i < count; ++i)
        reduced.setColour(i, palette[static_cast<std::size_t>(i)]);
    forEachPixel(dib, [&](int x, int y, TdibColour colour) { reduced.setPixelIndex(x, y, indexOf(colour)); });
    return reduced;
}

// The picture's own colours, when they are few enough already.
TpackedDib exactPalette(const TpackedDib& dib)
{
    std::unordered_map<std::uint32_t, int> indices;
    forEachPixel(dib, [&](int, int, TdibColour colour) { indices.emplace(packed(colour), 0); });
    std::vector<std::uint32_t> values;
    for (const auto& entry : indices)
        values.push_back(entry.first);
    // The map's iteration order is unspecified; sorting by red, then green, then blue gives the
    // same picture the same table every time. The zero indices stored above get their real values
    // only in the loop below.
    std::sort(values.begin(), values.end());
    std::vector<TdibColour> palette;
    for (std::size_t i = 0; i < values.size(); ++i) {
        indices[values[i]] = static_cast<int>(i);
        palette.push_back(unpacked(values[i]));
    }
    return indexedCopy(dib, palette, [&](TdibColour colour) { return indices.at(packed(colour)); });
}

// The sums take the full 8-bit channel values, so a mean is finer than the cell grid. mean()
// divides by count and must not be called on an empty cell.
struct Cell {
    std::uint64_t count = 0;
    std::array<std::uint64_t, 3> sums{};
    std::array<int, 3> mean() const
    {
        return {static_cast<int>(sums[0] / count), static_cast<int>(sums[1] / count),
                static_cast<int>(sums[2] / count)};
    }
};

// A half-open range of positions in MedianCut's occupied list, not of cell numbers.
struct Box {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The constructor fills the histogram, then cuts one box of all occupied cells until there are
// maxColours boxes or none can be cut. The boxes partition occupied, and sorting stays inside one
// box's range, so the others remain valid. The picture needs at least one pixel, or palette()
// would divide by zero; ReduceDIB gets here only after counting more than two colours.
class MedianCut {
public:
    MedianCut(const TpackedDib& dib, int maxColours) : cells(kCellCount)
    {
        forEachPixel(dib, [&](int, int, TdibColour colour) {
            Cell& cell = cells[static_cast<std::size_t>(cellOf(colour))];
            ++cell.count;
            cell.sums[0] += colour.red;
            cell.sums[1] += colour.green;
            cell.sums[2] += colour.blue;
        });
        for (int i = 0; i < kCellCount; ++i) {
            if (cells[static_cast<std::size_t>(i)].count != 0)
                occupied.push_back(i);
        }
        boxes.push_back({0, occupied.size()});
        while (static_cast<int>(boxes.size()) < maxColours && splitWidestBox()) {
        }
    }

    std::vector<TdibColour> palette() const
    {
        std::vector<TdibColour> colours;
        for (const Box& box : boxes) {
            Cell total;
            for (std::size_t i = box.begin; i < box.end; ++i) {
                const Cell& cell = cells[static_cast<std::size_t>(occupied[i])];
                total.count += cell.count;
                for (int c = 0; c < 3; ++c)
                    total.sums[c] += cell.sums[c];
            }
            const auto mean = total.mean();
            colours.push_back({static_cast<std::uint8_t>(mean[0]), static_cast<std::uint8_t>(mean[1]),
                               static_cast<std::uint8_t>(mean[2])});
        }
        return colours;
    }

    // The mean colour of the cell a colour falls into.
    std::array<int, 3> cellMean(TdibColour colour) const
    {
        return cells[static_cast<std::size_t>(cellOf(colour))].mean();
    }

private:
    int channelOf(int cell, int channel) const { return cell >> (kCellBits * (2 - channel)) & 0x1F; }

    // The channel with the widest spread inside a box, and that spread.
    std::pair<int, int> widestChannel(const Box& box) const
    {
        // Starting at -1 lets a spread of 0 be accepted, and the strict comparison keeps the
        // earlier channel on a tie. The box must not be empty.
        std::pair<int, int> widest{0, -1};
        for (int channel = 0; channel < 3; ++channel) {
            const auto [low, high] = std::minmax_element(
                occupied.begin() + static_cast<std::ptrdiff_t>(box.begin),
                occupied.begin() + static_cast<std::ptrdiff_t>(box.end),
                [&](int a, int b) { return channelOf(a, channel) < channelOf(b, channel); });
            const int spread = channelOf(*high, channel) - channelOf(*low, channel);
            if (spread > widest.second)
                widest = {channel, spread};
        }
        return widest;
    }

    bool splitWidestBox()
    {
        int chosen = -1;
        std::pair<int, int> chosenChannel{0, 0};
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            // A single cell cannot be divided. When only such boxes remain, cutting ends with
            // fewer colours than allowed.
            if (boxes[i].end - boxes[i].begin < 2)
                continue;
            const auto channel = widestChannel(boxes[i]);
            if (chosen < 0 || channel.second > chosenChannel.second) {
                chosen = static_cast<int>(i);
                chosenChannel = channel;
            }
        }
        if (chosen < 0)
            return false;
        Box& box = boxes[static_cast<std::size_t>(chosen)];
        const int channel = chosenChannel.first;
        auto first = occupied.begin() + static_cast<std::ptrdiff_t>(box.begin);
        auto last = occupied.begin() + static_cast<std::ptrdiff_t>(box.end);
        std::sort(first, last, [&](int a, int b) { return channelOf(a, channel) < channelOf(b, channel); });

        std::uint64_t population = 0;
        for (auto it = first; it != last; ++it)
            population += cells[static_cast<std::size_t>(*it)].count;
        // Split where the population reaches half, keeping a cell on either side.
        std::uint64_t running = 0;
        std::size_t split = box.begin + 1;
        // Cells of 1, 1, 1 and 5 pixels: the running total only gets to 3, short of half of 8, but
        // the loop stops before the last cell, so they split 3 and 1. Cells of 5, 1, 1 and 1 split
        // 1 and 3 at once.
        for (std::size_t i = box.begin; i + 1 < box.end; ++i) {
            running += cells[static_cast<std::size_t>(occupied[i])].count;
            split = i + 1;
            if (2 * running >= population)
                break;
        }
        const Box upper{split, box.end};
        // box refers into boxes and push_back may reallocate, so it is shortened first and not
        // touched afterwards.
        box.end = split;
        boxes.push_back(upper);
        return true;
    }

    std::vector<Cell> cells;
    std::vector<int> occupied;
    std::vector<Box> boxes;
};

int nearestColour(const std::vector<TdibColour>& palette, const std::array<int, 3>& colour)
{
    int best = 0;
    int bestDistance = INT32_MAX;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const int dr = palette[i].red - colour[0];
        const int dg = palette[i].green - colour[1];
        const int db = palette[i].blue - colour[2];
        // At most 3 * 255 * 255 = 195075, so an int is enough. On equal distances the lower index
        // wins.
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}

TpackedDib medianCutCopy(const TpackedDib& dib, int maxColours)
{
    const MedianCut cut(dib, maxColours);
    const std::vector<TdibColour> palette = cut.palette();
    // -1 marks a cell not looked up yet. Pixels of one cell share an index, so the palette is
    // searched at most once per occupied cell; the winner may come from another box than the
    // cell's own.
    std::vector<int> nearest(kCellCount, -1);
    return indexedCopy(dib, palette, [&](TdibColour colour) {
        int& index = nearest[static_cast<std::size_t>(cellOf(colour))];
        if (index < 0)
            index = nearestColour(palette, cut.cellMean(colour));
        return index;
    });
}

std::uint8_t truncatedChannel(std::uint8_t value, int bits)
{
    // The kept level is scaled back to 0 to 255 with rounding: 200 at 3 bits is level 6, and (6 *
    // 255 + 3) / 7 = 219. bits must be at least 1, or levels would be 0.
    const int levels = (1 << bits) - 1;
    const int level = value >> (8 - bits);
    return static_cast<std::uint8_t>((level * 255 + levels / 2) / levels);
}

// More colours than a table holds: each channel keeps only its high bits, together at
// most log2(maxColours) of them.
TpackedDib truncatedCopy(const TpackedDib& dib, int maxColours)
{
    int totalBits = 0;
    while (totalBits < 24 && (std::int64_t{1} << (totalBits + 1)) <= maxColours)
        ++totalBits;
    // Green gets the first spare bit and red the second. A limit of 1000 gives 9 bits, split 3, 3,
    // 3; a limit of 300 gives 8, with red 3, green 3 and blue 2.
    const std::array<int, 3> bits{totalBits / 3 + (totalBits % 3 >= 2 ? 1 : 0),
                                  totalBits / 3 + (totalBits % 3 >= 1 ? 1 : 0), totalBits / 3};
    TpackedDib reduced = TpackedDib::create(dib.width(), dib.height(), 24);
    if (!reduced)
        return {};
    forEachPixel(dib, [&](int x, int y, TdibColour colour) {
        std::uint8_t* pixel = reduced.row(y) + 3 * static_cast<std::size_t>(x);
        pixel[0] = truncatedChannel(colour.blue, bits[2]);
        pixel[1] = truncatedChannel(colour.green, bits[1]);
        pixel[2] = truncatedChannel(colour.red, bits[0]);
    });
    return reduced;
}

}  // namespace

// An empty result covers both a picture that needs no reduction and a copy that could not be
// created, so the caller cannot tell the two apart from it.
TpackedDib ReduceDIB(const TpackedDib& dib, int maxColours, int /*method*/)
{
    if (!dib || maxColours < 2)
        return {};
    if (dib.bitCount() <= 8 && dib.colourCount() <= maxColours)
        return {};
    const int limit = std::min(maxColours, 1 << 24);
    // An exact table holds at most 256 entries; above that, a picture with few enough colours gets
    // no copy. A 24-bit picture of 12 colours with a limit of 256 becomes a 4-bit one without
    // loss.
    if (distinctColours(dib, limit) <= limit)
        return maxColours <= 256 ? exactPalette(dib) : TpackedDib();
    if (maxColours <= 256)
        return medianCutCopy(dib, maxColours);
    return truncatedCopy(dib, maxColours);
}

}  // namespace corvane
