#pragma once

// The pictures and cursors of the graphic view, drawn by the program itself: the two
// 128 x 64, 16-colour pictures shown when a file cannot be shown, and the open and closed
// hand cursors (32 x 32, black and white, hot spot at 19, 16) of panning.

#include "view/packeddib.h"

class QCursor;

namespace corvane {

enum class TgraphicResource {
    eUNRECOGNIZED_FORMAT_GRAPHIC,  // "Unrecognized Format": no reader knows the file
    eUNABLE_TO_LOAD_GRAPHIC,       // "Unable to Load": a reader knows it but failed
};

inline constexpr int kResourcePictureWidth = 128;
inline constexpr int kResourcePictureHeight = 64;

// A new copy of the picture, 4 bits a pixel; null when memory cannot be had.
TpackedDib resourcePicture(TgraphicResource which);

// The panning cursors; made on first use (a display is needed).
const QCursor& handOpenCursor();
const QCursor& handClosedCursor();

}  // namespace corvane
