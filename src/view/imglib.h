#pragma once

// Corvane's image library: reads the picture formats the program does not decode itself
// into packed bitmaps, reduces their colours, scales them and names its own version.
// Reading rests on the toolkit's image readers; scaling and colour reduction work on
// the packed bitmaps directly. Called on the user-interface thread only.
//
// A bitmap handed out belongs to the caller; no call keeps a reference to a bitmap
// passed in.

#include "view/packeddib.h"

#include <cstddef>
#include <string>

namespace corvane {

// The codes of GetLastImgLibError.
enum TimgLibError : int {
    eILE_NONE = 0,
    eILE_CANNOT_OPEN = 1,     // missing, refused, or not a regular file
    eILE_BAD_DATA = 2,        // a known format, but the data cannot be decoded
    eILE_NO_MEMORY = 3,       // the picture is too large to hold
    eILE_UNKNOWN_FORMAT = 7,  // no reader recognises the file
};

// Reads the picture file at `path` (a host path; only regular files are opened, and
// opening never blocks). Null when the file cannot be read as a picture; the reason is
// then GetLastImgLibError's.
TpackedDib ReadFileIntoDIB(const std::string& path);

// The reason of the last failed ReadFileIntoDIB (eILE_NONE after a success).
int GetLastImgLibError();

// A new bitmap with at most `maxColours` colours (median cut, then each pixel takes the
// nearest colour of the new table), or null when there is nothing to reduce, or the
// request cannot be met; the caller then keeps its bitmap. Up to 256 colours give a
// bitmap with a colour table, more give 24-bit pixels truncated to fewer levels.
// `method` 1 is the only method.
TpackedDib ReduceDIB(const TpackedDib& dib, int maxColours, int method);

// The bitmap scaled to the given percentages of its width and height (nearest pixel,
// so a picture enlarged by whole factors keeps every pixel exact); 0 leaves that axis
// as it is. Gives `dib` itself back when nothing changes, or when the scaled bitmap
// cannot be had.
TpackedDib ZoomDIB(TpackedDib dib, int horizontalPercent, int verticalPercent);

// Gives a bitmap's block back; `dib` is null afterwards.
void DIBFree(TpackedDib& dib);

// Fills `buffer` with the library's version text (several lines, zero-terminated, cut
// to fit `size` bytes).
void GetImgLibVersion(char* buffer, std::size_t size);

}  // namespace corvane
