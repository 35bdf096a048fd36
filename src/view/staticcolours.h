#pragma once

// The background colours the graphic view steps through with + and -: the 20 static
// colours of the system's default palette, in palette order, and the INI form of a colour.

#include "view/packeddib.h"

#include <array>
#include <cstdint>

namespace corvane {

inline constexpr std::array<TdibColour, 20> kStaticColours{{
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
}};

// The static colour `step` entries after the one nearest to `colour` (negative steps go
// back), wrapping around the palette.
TdibColour stepStaticColour(TdibColour colour, int step);

// A colour as the settings hold it: the decimal value of 0x00BBGGRR.
std::int32_t colourSetting(TdibColour colour);
// The colour of a setting; bits above the 24 of the colour are ignored.
TdibColour colourOfSetting(std::int32_t value);

}  // namespace corvane
