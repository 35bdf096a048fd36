#include "ui/globals.h"

#include "platform/profile.h"
#include "platform/settingsfolder.h"
#include "ui/syscolours.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <utility>

#include <unistd.h>

namespace corvane {

Tglobals* pGlobals = nullptr;

namespace {

struct ThistoryFile {
    Thistory Tglobals::*list;
    const char* name;
};

// In the order they are loaded and saved.
constexpr std::array kHistoryFiles{
    ThistoryFile{&Tglobals::fileSpecHistory, "cvfilesp.hst"},
    ThistoryFile{&Tglobals::searchHistory, "cvsearch.hst"},
    ThistoryFile{&Tglobals::makeDirHistory, "cvmakdir.hst"},
    ThistoryFile{&Tglobals::targetHistory, "cvtarget.hst"},
    ThistoryFile{&Tglobals::fileNameHistory, "cvfilnam.hst"},
    ThistoryFile{&Tglobals::compareHistory, "cvcomp.hst"},
};

struct Tsetting {
    std::int32_t Tglobals::*value;
    const char* section;
    const char* key;
    std::int32_t defaultValue;
};

// In the order they are written at exit.
constexpr std::array kSettings{
    Tsetting{&Tglobals::quickDialogs, "Global", "QuickDialogs", 1},
    Tsetting{&Tglobals::showHints, "Global", "ShowHints", 0},
    Tsetting{&Tglobals::historySize, "Global", "HistorySize", 20},
    Tsetting{&Tglobals::fileDisplay, "Global", "FileDisplay", 2},
    Tsetting{&Tglobals::regex, "Search", "Regex", 1},
    Tsetting{&Tglobals::caseSensitive, "Search", "CaseSensitive", 1},
};

std::string withSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// The help file ships beside the executable, or in the share folder of an installation.
std::string findHelpFile()
{
    const std::string programDir = withSlash(executableDirectory());
    const std::string beside = programDir + "corvane.hlp";
    const std::string installed = programDir + CORVANE_HELP_FROM_BIN "/corvane.hlp";
    // The share folder is where an installation keeps it, so a missing file is looked for
    // (and reported) there.
    return access(beside.c_str(), R_OK) == 0 ? beside : installed;
}

QPixmap filledPixmap(int width, int height, const QColor& background)
{
    QPixmap pixmap(std::max(width, 1), std::max(height, 1));
    pixmap.fill(background);
    return pixmap;
}

// A tree glyph: a vertical line at half a character width, from the top down to
// `verticalEnd` (exclusive), and, when `horizontal`, a line from the middle row to the
// right edge.
QPixmap treeGlyph(int charWidth, int lineHeight, int verticalEnd, bool horizontal)
{
    const QColor background = systemColour(eSC_WINDOW);
    const QColor line = systemColour(eSC_WINDOWTEXT);
    QPixmap glyph = filledPixmap(3 * charWidth, lineHeight, background);
    QPainter painter(&glyph);
    const int x = charWidth / 2;
    const int middle = lineHeight / 2;
    painter.fillRect(x, 0, 1, verticalEnd, line);
    if (horizontal)
        painter.fillRect(x, middle, glyph.width() - x, 1, line);
    return glyph;
}

// The tag mark: a solid diamond centred in one character cell.
QPixmap tagMark(int charWidth, int lineHeight, const QColor& mark, const QColor& background)
{
    QPixmap cell = filledPixmap(charWidth, lineHeight, background);
    QPainter painter(&cell);
    const int smaller = std::min(charWidth, lineHeight);
    const int middleColumn = charWidth / 2;
    int width = smaller % 2 == 1 ? 1 : 2;
    for (int row = (lineHeight - smaller) / 2; row < lineHeight && width > 0; ++row) {
        const int left = std::max(0, middleColumn - width / 2);
        const int right = std::min(charWidth, left + width);
        painter.fillRect(left, row, right - left, 1, mark);
        width += row + 1 < lineHeight / 2 ? 2 : -2;
    }
    return cell;
}

}  // namespace

Tglobals::Tglobals() : Tglobals(settingsFolder()) {}

Tglobals::Tglobals(const std::string& settingsDir)
    : exeDir(withSlash(settingsDir)), helpFile(findHelpFile())
{
    setSettingsFolder(settingsDir);
    setFont(defaultDisplayFont());
    readSettings();
    loadHistories();
    pGlobals = this;
}

Tglobals::~Tglobals()
{
    if (pGlobals == this)
        pGlobals = nullptr;
    displayFont = QFont();
    teeGlyph = cornerGlyph = verticalGlyph = QPixmap();
    tagMarks.fill(QPixmap());
    saveHistories();
    writeSettings();
}

QFont Tglobals::defaultDisplayFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(12);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    // Whole-pixel advances, so that text lines up with the character cells drawn around it.
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

void Tglobals::setFont(const QFont& font)
{
    displayFont = font;
    const QFontMetrics metrics(displayFont);
    // Cells are one advance wide: for a fixed-pitch font that is its average width.
    charWidth = std::max(1, metrics.horizontalAdvance(QLatin1Char('0')));
    lineHeight = std::max(1, metrics.height());
    rebuildGlyphs();
}

void Tglobals::rebuildGlyphs()
{
    teeGlyph = treeGlyph(charWidth, lineHeight, lineHeight, true);
    cornerGlyph = treeGlyph(charWidth, lineHeight, lineHeight / 2 + 1, true);
    verticalGlyph = treeGlyph(charWidth, lineHeight, lineHeight, false);

    const QColor window = systemColour(eSC_WINDOW);
    const QColor windowText = systemColour(eSC_WINDOWTEXT);
    const QColor highlight = systemColour(eSC_HIGHLIGHT);
    const QColor highlightText = systemColour(eSC_HIGHLIGHTTEXT);
    tagMarks[eTM_NORMAL] = tagMark(charWidth, lineHeight, windowText, window);
    tagMarks[eTM_HIGHLIGHT] = tagMark(charWidth, lineHeight, highlightText, highlight);
    tagMarks[eTM_GROUP] = tagMark(charWidth, lineHeight, groupColour, window);
    tagMarks[eTM_GROUP_HIGHLIGHT] = tagMark(charWidth, lineHeight, highlightText, highlight);
}

void Tglobals::readSettings()
{
    const TprofileBatch batch(iniPath());
    for (const Tsetting& setting : kSettings)
        this->*setting.value = getProfileInt(setting.section, setting.key, setting.defaultValue);
}

void Tglobals::writeSettings() const
{
    // A failed write is ignored beyond the one line on standard error that the settings
    // files give: there is no window left to tell. The keys reach the file together, in one
    // replacement of it.
    const TprofileBatch batch(iniPath());
    for (const Tsetting& setting : kSettings)
        writeProfileInt(setting.section, setting.key, this->*setting.value);
}

void Tglobals::loadHistories()
{
    for (const ThistoryFile& file : kHistoryFiles)
        (this->*file.list).load(exeDir + file.name);
}

void Tglobals::saveHistories() const
{
    for (const ThistoryFile& file : kHistoryFiles)
        (this->*file.list).save(exeDir + file.name);
}

}  // namespace corvane
