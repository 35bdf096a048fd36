#pragma once

// The display font and its character cell, as the program's windows draw with them: the
// settings object's font and metrics while it exists, the application font otherwise.

#include "ui/globals.h"

#include <QApplication>
#include <QFontMetrics>

#include <algorithm>

namespace corvane {

inline QFont displayFont()
{
    return pGlobals != nullptr ? pGlobals->displayFont : QApplication::font();
}

// The width of one character cell, in pixels.
inline int displayCharWidth()
{
    if (pGlobals != nullptr && pGlobals->charWidth > 0)
        return pGlobals->charWidth;
    return std::max(1, QFontMetrics(displayFont()).horizontalAdvance(QLatin1Char('0')));
}

// The height of one line of text, in pixels.
inline int displayLineHeight()
{
    if (pGlobals != nullptr && pGlobals->lineHeight > 0)
        return pGlobals->lineHeight;
    return std::max(1, QFontMetrics(displayFont()).height());
}

// Where the base line of a line of text lies below its top.
inline int displayAscent() { return QFontMetrics(displayFont()).ascent(); }

}  // namespace corvane
