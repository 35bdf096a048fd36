#pragma once

// Tglobals: the one program-wide object holding what many windows share: the settings
// of corvane.ini, the display font with the glyphs drawn from it, the six history lists,
// the logged disks, the other pane's directory, the statistics and hint windows, and the
// command table through which the browsing windows run the operations of other libraries.
// The application makes it before its first window and destroys it after the last one;
// pGlobals reaches it in between. Destroying it saves the histories and the settings.

#include "model/diskmanager.h"
#include "ui/commands.h"
#include "ui/history.h"

#include <QColor>
#include <QFont>
#include <QPixmap>

#include <array>
#include <cstdint>
#include <string>

namespace corvane {

class TinfoWindow;
class ThintWindow;

class Tglobals {
public:
    // The variants of the tag mark, by the colours of the line it is drawn on.
    enum TtagMark {
        eTM_NORMAL,          // window-text on window
        eTM_HIGHLIGHT,       // highlight-text on highlight
        eTM_GROUP,           // the group colour on window
        eTM_GROUP_HIGHLIGHT, // highlight-text on highlight, current line of a multi-directory list
        eTM_COUNT
    };

    // `settingsDir` becomes this run's settings folder: corvane.ini and the history files
    // are read from it now and written to it at destruction.
    explicit Tglobals(const std::string& settingsDir);
    // This run's settings folder (the settings folder rule).
    Tglobals();
    ~Tglobals();
    Tglobals(const Tglobals&) = delete;
    Tglobals& operator=(const Tglobals&) = delete;

    // Takes a copy of the font, measures it and rebuilds the glyphs.
    void setFont(const QFont& font);
    // Redraws the tree glyphs and tag marks from the font metrics and the system colours.
    void rebuildGlyphs();

    // The display font as the program asks for it: "Courier New" 12 px, monospace.
    static QFont defaultDisplayFont();

    std::string exeDir;    // the settings folder, ending in '/': the history files live here
    std::string helpFile;  // corvane.hlp beside the executable or in its share folder
    QFont displayFont;
    std::int32_t charWidth = 0;
    std::int32_t lineHeight = 0;
    QPixmap teeGlyph;
    QPixmap cornerGlyph;
    QPixmap verticalGlyph;
    std::array<QPixmap, eTM_COUNT> tagMarks;
    QColor groupColour{0, 128, 0};
    TinfoWindow* infoWindow = nullptr;
    ThintWindow* hintWindow = nullptr;
    std::int32_t quickDialogs = 1;
    std::int32_t regex = 1;
    std::int32_t caseSensitive = 1;
    std::int32_t showHints = 0;
    std::int32_t historySize = 20;
    std::int32_t fileDisplay = 2;
    Thistory fileSpecHistory{historySize};
    Thistory searchHistory{historySize};
    Thistory makeDirHistory{historySize};
    Thistory targetHistory{historySize};
    Thistory fileNameHistory{historySize};
    Thistory compareHistory{historySize};
    TdiskManager diskManager;  // the logged disks, deleted with their trees at exit
    std::string otherPaneDir;  // with two disk windows, the inactive one's current directory
    TcommandTable commands;    // filled by the application at start-up
    std::string compareCommand;  // the file compare template, read from [Compare] FileCmd

private:
    void readSettings();
    void writeSettings() const;
    void loadHistories();
    void saveHistories() const;
};

// The program's settings object, valid while one exists.
extern Tglobals* pGlobals;

}  // namespace corvane
