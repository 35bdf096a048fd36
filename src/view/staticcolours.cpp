/*
 * Steps from the static colour nearest to a given one and packs colours into integers and back.
 */
#include "view/staticcolours.h"

namespace corvane {

namespace {

// The squared distance orders colours as the true one would, without a root.
int distance(TdibColour a, TdibColour b)
{
    const int red = a.red - b.red;
    const int green = a.green - b.green;
    const int blue = a.blue - b.blue;
    return red * red + green * green + blue * blue;
}

}  // namespace

TdibColour stepStaticColour(TdibColour colour, int step)
{
    int nearest = 0;
    for (int i = 1; i < int(kStaticColours.size()); ++i) {
        // On a tie the earlier entry stays.
        if (distance(kStaticColours[i], colour) < distance(kStaticColours[nearest], colour))
            nearest = i;
    }
    const int count = int(kStaticColours.size());
    // The remainder of a negative number is negative in C++: from entry 0, step -1 gives -1, then
    // 19.
    return kStaticColours[((nearest + step) % count + count) % count];
}

std::int32_t colourSetting(TdibColour colour)
{
    return std::int32_t{colour.red} | std::int32_t{colour.green} << 8 | std::int32_t{colour.blue} << 16;
}

TdibColour colourOfSetting(std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    return {static_cast<std::uint8_t>(bits & 0xFF), static_cast<std::uint8_t>(bits >> 8 & 0xFF),
            static_cast<std::uint8_t>(bits >> 16 & 0xFF)};
}

}  // namespace corvane
