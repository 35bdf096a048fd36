#pragma once

// The system colours the program draws with, taken from the application palette.

#include <QColor>

namespace corvane {

enum TsysColour {
    eSC_WINDOW,            // background of lists, views and edits
    eSC_WINDOWTEXT,        // text on eSC_WINDOW
    eSC_HIGHLIGHT,         // background of the current line
    eSC_HIGHLIGHTTEXT,     // text on eSC_HIGHLIGHT
    eSC_BTNFACE,           // face of buttons, strips and dialogs
    eSC_BTNTEXT,           // text on eSC_BTNFACE
    eSC_BTNHIGHLIGHT,      // the lit edge of raised elements
    eSC_APPWORKSPACE,      // background behind the child windows
};

QColor systemColour(TsysColour colour);

}  // namespace corvane
