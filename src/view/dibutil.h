#pragma once

// Bitmap helpers between packed bitmaps and the toolkit's images, for drawing and for
// the image library's readers.

#include "view/packeddib.h"

#include <QImage>

namespace corvane {

// The picture of a packed bitmap. Colour indices beyond the bitmap's table show black;
// a 32-bit bitmap keeps its fourth bytes as alpha unless they are all 0 (plain pixels).
QImage dibToImage(const TpackedDib& dib);

// The rows of a 24- or 32-bit bitmap as an image that shares them, without a copy: the
// bottom row comes first, so drawn as it is the picture stands upside down. It is valid
// while the bitmap lives. Null for bitmaps of other bit counts.
QImage dibRowsAsImage(const TpackedDib& dib);

// A packed bitmap of an image: 1, 4 or 8 bits with a table for images with a colour
// table (and for grey images), 32 bits with alpha for images with an alpha channel,
// 24 bits otherwise. Null for a null image or when the bitmap cannot be had.
TpackedDib imageToDib(const QImage& image);

}  // namespace corvane
