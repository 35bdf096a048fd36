/*
 * Draws the strip of three hint lines that tells which keys work in the current mode, and keeps
 * the program-wide hook that turns F1 into a help request. A mode set on the window picks three
 * rows of a fixed table; each row is painted twice, first the full text and then its hot letters
 * over it in another colour. The hook half is independent of any hint window: it shares one
 * attached flag and one receiver, set by attachKeyboardHook and cleared by detachKeyboardHook.
 */
#include "browse/hintwnd.h"

#include "ui/dialogs.h"
#include "ui/globals.h"
#include "ui/keylayer.h"
#include "ui/messages.h"
#include "ui/syscolours.h"

#include <cmath>
#include <algorithm>

#include <QFontMetrics>
#include <QPainter>
#include <QPointer>

namespace corvane {

namespace {

// Text line and hot-letter line of every row, modes 0 to 10.
constexpr ThintRow hintTable[kHintModes][kHintRows] = {
    {{"", ""}, {"", ""}, {"", ""}},  // mode 0: nothing
    {
        // mode 1: the banner
        {"            Corvane    Version 0.5.0 (alpha)",
         "            C"},
        {"            A keyboard-driven disk and file manager", ""},
        {"            Written and drawn by the Corvane developers", ""},
    },
    {
        // mode 2: disk window, tree has the keyboard
        {"DIR       Branch  Delete  File filter  Log  Make  Print  Rename  Showall",
         "          B       D       F            L    M     P      R       S"},
        {"COMMANDS  Tag  Untag  Volume  eXecute  Quit  ?or/ stats",
         "          T    U      V        X       Q     ?  /"},
        {"ENT file  F3 relog  F5 compare  F8 un/split  + expand  - contract  * log branch",
         "ENT       F3        F5          F8           +         -           *           "},
    },
    {
        // mode 3: as 2 with Ctrl held
        {"CTRL DIR  Branch  previous File filter  Invert  Log  Showall tagged files",
         "          B                F            I       L    S"},
        {"COMMANDS  Tag  Untag",
         "          T    U"},
        {"", ""},
    },
    {
        // mode 4: as 2 with Alt held
        {"ALT DIR   About  Delete branch  File display  Move branch  Release disk",
         "          A      D              F             M            R"},
        {"COMMANDS  Sort criteria  Tag  Untag",
         "          S              T    U"},
        {"          ", "          "},
    },
    {
        // mode 5: disk window, file window has the keyboard
        {"FILE      Attributes  Copy  Delete  Edit  File filter  Log  Move  New date",
         "          A           C     D       E     F            L    M     N"},
        {"COMMANDS  Open  Print  Rename  Tag  Untag  View  eXecute          Quit",
         "          O     P      R       T    U      V      X               Q"},
        {"ENT tree  F3 relog  F5 compare dir  F6 compare file  F8 un/split  ESC tree",
         "ENT       F3        F5              F6               F8           ESC"},
    },
    {
        // mode 6: as 5 with Ctrl held
        {"CTRL FILE Attributes  Batch  Copy  Delete  previous File filter  Move",
         "          A           B      C     D                F            M"},
        {"COMMANDS  Search  Tag  Untag  View",
         "          S       T    U      V"},
        {"", ""},
    },
    {
        // mode 7: as 5 with Alt held
        {"ALT FILE  About  Copy  File display  Move  Sort criteria  Tag  Untag",
         "          A      C     F             M     S              T    U"},
        {"COMMANDS  ", "          "},
        {"          ", "          "},
    },
    {
        // mode 8: text view has the keyboard
        {"TEXT      Switch to:  Binary  Format graphic  Text    Next file  Prev file",
         "                      B       F                       N          P"},
        {"Options   Copy lines  Edit  Goto line  Line numbers  Mask  Search  Wrap line",
         "          C           E     G          L             M     S"},
        {"          ESC file list  SPACE next hit  BACKSPACE prev hit  TAB size",
         "          ESC            SPACE           BACKSPACE           TAB"},
    },
    {
        // mode 9: binary view has the keyboard
        {"BINARY    Switch to:  Binary  Format graphic  Text    Next file  Prev file",
         "                              F               T       N          P"},
        {"Options   Addr(Hex/Dec)  Copy lines  Edit  Goto addr  In-line edit  Search",
         "          A              C           E     G          I             S"},
        {"          ESC file list  SPACE next hit  BACKSPACE prev hit",
         "          ESC            SPACE           BACKSPACE"},
    },
    {
        // mode 10: graphic view has the keyboard
        {"GRAPHIC   Switch to:  Binary  Format graphic  Text    Next file  Prev file",
         "                      B                       T       N          P"},
        {"Options   Copy to clipboard  Draw border  Size  +/- change background color",
         "          C                  D            S     + -"},
        {"          ESC file list", "          ESC"},
    },
};

constexpr int kBorder = 1;       // the system border, in pixels
constexpr int kTextLeft = 5;     // where the rows start inside the border

QFont displayFont(const QWidget& window)
{
    return pGlobals != nullptr ? pGlobals->displayFont : window.font();
}

int displayLineHeight(const QWidget& window)
{
    // A line height of 0 counts as not set, and the font is measured instead.
    if (pGlobals != nullptr && pGlobals->lineHeight > 0)
        return pGlobals->lineHeight;
    return QFontMetrics(displayFont(window)).height();
}

// The keyboard hook's program-wide state.
bool hookAttached = false;
// A QPointer becomes null by itself when its object is destroyed, so the hook cannot be left with
// a dangling receiver.
QPointer<QObject> helpReceiver;

// Answers true for a plain F1 press alone, after the help request has been sent; any other key
// message gets false and has no effect here.
bool helpHook(const TkeyMsg& msg)
{
    if (msg.kind != eKM_KEYDOWN || msg.key != eVK_F1)
        return false;  // releases never come here; Alt+F1 is a system key down
    sendHelpRequested(helpReceiver.data());
    return true;
}

}  // namespace

// A mode outside the table gets the blank rows of mode 0, so the result is never null and can be
// read for kHintRows rows.
const ThintRow* hintRows(std::int32_t mode)
{
    if (mode < 0 || mode >= kHintModes)
        return hintTable[0];
    return hintTable[mode];
}

ThintWindow::ThintWindow(QWidget* parent) : Twindow(parent)
{
    setObjectName(QStringLiteral("ThintWindow"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Set once from the line height known now; nothing in this class adapts the height to a later
    // font.
    setFixedHeight(heightFor(displayLineHeight(*this)));
}

// Top and bottom border, three lines and 3 spare pixels: a line height of 16 gives 2 + 48 + 3 =
// 53.
int ThintWindow::heightFor(int lineHeight) { return 2 * kBorder + 3 * lineHeight + 3; }

void ThintWindow::setMode(std::int32_t m)
{
    if (m == mode)
        return;
    mode = m;
    update();
    // update alone would wait for the event loop; repaint draws the new hints before this call
    // returns, even if the program is busy afterwards.
    repaint();
}

void ThintWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), systemColour(eSC_BTNFACE));
    painter.setPen(systemColour(eSC_WINDOWTEXT));
    // A one-pixel pen draws the right and bottom sides just outside the rectangle's size, so
    // without the -1 those two sides would fall off the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (mode == 0)
        return;

    const QFont font = displayFont(*this);
    const int lineHeight = displayLineHeight(*this);
    const int ascent = QFontMetrics(font).ascent();
    painter.setFont(font);
    painter.setBackgroundMode(Qt::TransparentMode);
    // Keeps long hint lines from being painted over the border.
    painter.setClipRect(rect().adjusted(kBorder, kBorder, -kBorder, -kBorder));
    const ThintRow* rows = hintRows(mode);
    const QColor keyLetters = hintKeyLetterColour();
    int y = kBorder;
    for (int row = 0; row < kHintRows; ++row, y += lineHeight) {
        // drawText takes the baseline, not the top of the line. With a line height of 16 and an
        // ascent of 12 the baselines are 13, 29 and 45.
        const QPoint origin(kBorder + kTextLeft, y + ascent);
        painter.setPen(systemColour(eSC_BTNTEXT));
        painter.drawText(origin, QString::fromLatin1(rows[row].text));
        painter.setPen(keyLetters);
        // Drawn at the same origin, so a letter covers its twin only when both strings have it in
        // the same column, as the B of "Branch" in mode 2, column 10 in both. The blanks must be
        // as wide as the text above them, which takes a fixed-pitch font; a change to a text needs
        // its hot letters moved too.
        painter.drawText(origin, QString::fromLatin1(rows[row].hotLetters));
    }
}

namespace {

// WCAG relative luminance, for telling whether two colours can be told apart.
double luminance(const QColor& colour)
{
    // Undoes the sRGB curve, because the weights below apply to linear light. They add up to 1, so
    // black gives 0 and white gives 1.
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double first = luminance(a);
    const double second = luminance(b);
    // The order of the two colours does not matter. Equal colours give 1, black and white give
    // 1.05 / 0.05 = 21, and the 0.05 also keeps a black colour from causing a division by zero.
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

}  // namespace

QColor hintKeyLetterColour()
{
    constexpr double kReadableContrast = 1.8;  // white letters on the classic silver face
    const QColor edge = systemColour(eSC_BTNHIGHLIGHT);
    // White on a silver of 192, luminance about 0.527, gives 1.05 / 0.577 = 1.82 and just passes.
    // On a face of 240 it drops to about 1.14, and the highlight colour is used so that the
    // letters stay visible.
    if (contrast(edge, systemColour(eSC_BTNFACE)) >= kReadableContrast)
        return edge;
    return systemColour(eSC_HIGHLIGHT);
}

bool attachKeyboardHook(QObject* receiver)
{
    // A second call succeeds without effect: the first receiver stays until detachKeyboardHook has
    // run.
    if (hookAttached)
        return true;
    // The flag and receiver are set only after this succeeds, so a failed attempt leaves the state
    // as it was and can be repeated.
    if (!setKeyHook(&helpHook)) {
        messageBox(nullptr, QStringLiteral("Unable to attach keyboard hook function."),
                   QStringLiteral("Error"), eMI_STOP);
        return false;
    }
    hookAttached = true;
    helpReceiver = receiver;
    return true;
}

void detachKeyboardHook()
{
    // Clears the hook only if it was attached here, so calling this early or twice does not remove
    // a hook set by other code.
    if (hookAttached)
        clearKeyHook();
    hookAttached = false;
    helpReceiver = nullptr;
}

}  // namespace corvane
