/*
 * Each colour is read from the application palette at the moment of the call, so a caller that
 * stores one does not follow a later palette change. The Active group is used throughout, which
 * keeps the colours the same when a window loses the focus.
 */
#include "ui/syscolours.h"

#include <QGuiApplication>
#include <QPalette>

namespace corvane {

QColor systemColour(TsysColour colour)
{
    const QPalette palette = QGuiApplication::palette();
    switch (colour) {
    case eSC_WINDOW:
        return palette.color(QPalette::Active, QPalette::Base);
    case eSC_WINDOWTEXT:
        return palette.color(QPalette::Active, QPalette::Text);
    case eSC_HIGHLIGHT:
        return palette.color(QPalette::Active, QPalette::Highlight);
    case eSC_HIGHLIGHTTEXT:
        return palette.color(QPalette::Active, QPalette::HighlightedText);
    case eSC_BTNFACE:
        return palette.color(QPalette::Active, QPalette::Button);
    case eSC_BTNTEXT:
        return palette.color(QPalette::Active, QPalette::ButtonText);
    case eSC_BTNHIGHLIGHT:
        return palette.color(QPalette::Active, QPalette::Light);
    case eSC_APPWORKSPACE:
        return palette.color(QPalette::Active, QPalette::Dark);
    }
    // Only a value outside the enumeration gets here; it yields an invalid QColor.
    return {};
}

}  // namespace corvane
