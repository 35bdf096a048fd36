/*
 * Shows one file as a picture beside a panel of facts about it. showFile tries the readers in a
 * fixed order, icon, cursor, GIF, then the image library, and the first that takes the file fills
 * the panel and supplies the picture; if none does, a drawn card is shown. An icon or cursor is
 * also kept in iconPicture, because it has to be composed again when the background or the hot
 * spot flag changes. The constructor reads the settings and the destructor writes them back.
 */
#include "view/graphicview.h"

#include "model/fileent.h"
#include "platform/profile.h"
#include "platform/regularfile.h"
#include "ui/dialogs.h"
#include "ui/globals.h"
#include "ui/hourglass.h"
#include "view/bitmapwnd.h"
#include "view/gif.h"
#include "view/graphicresources.h"
#include "view/imglib.h"
#include "view/staticcolours.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <qdrawutil.h>

namespace corvane {

namespace {

constexpr std::uint32_t kGraphicViewHelpContext = 180;
const char* const kSettingsSection = "GraphicViewer";
constexpr int kSeparator = 6;

QFont panelFont()
{
    // Without the globals the default font is used, so the view can be built before they exist.
    return pGlobals ? pGlobals->displayFont : Tglobals::defaultDisplayFont();
}

QString pathText(const std::string& path) { return QString::fromStdString(path); }

}  // namespace

TgraphicDisplay TgraphicDisplay::ofScreen(const QScreen* screen)
{
    TgraphicDisplay display;
    if (!screen)
        return display;
    // Depths of 16 and 32 both count as 24, which keeps them clear of the colour reduction in
    // showFile; 8 and below stay as they are.
    display.colourDepth = screen->depth() > 8 ? 24 : screen->depth();
    display.dotsPerInchX = screen->physicalDotsPerInchX();
    display.dotsPerInchY = screen->physicalDotsPerInchY();
    return display;
}

TgraphicViewWindow::TgraphicViewWindow(QWidget* parent, std::optional<TgraphicDisplay> givenDisplay)
    : Twindow(parent),
      picture(new TbitmapWindow(this)),
      background(colourOfSetting(getProfileInt(kSettingsSection, "BackgroundColor", 0))),
      display(givenDisplay ? *givenDisplay : TgraphicDisplay::ofScreen(QGuiApplication::primaryScreen()))
{
    setFocusPolicy(Qt::StrongFocus);
    // The colour is held here and handed to the picture window; changeBackground has to update
    // both.
    picture->setBackground(background);
    picture->setBorder(getProfileInt(kSettingsSection, "DrawBorder", 0) != 0);
    // Must come before setInfo and showSizeInfo, since infoValues holds null pointers until the
    // panel is built.
    buildInfoPanel();
    setInfo(eGI_FORMAT, QStringLiteral("Unknown"));
    showSizeInfo();
}

TgraphicViewWindow::~TgraphicViewWindow()
{
    // Both keys reach the file in one replacement of it.
    const TprofileBatch batch(iniPath());
    writeProfileInt(kSettingsSection, "BackgroundColor", colourSetting(background));
    // picture is a child widget, deleted by the QWidget destructor after this body, so its border
    // flag can still be read.
    writeProfileInt(kSettingsSection, "DrawBorder", picture->border() ? 1 : 0);
}

void TgraphicViewWindow::buildInfoPanel()
{
    // A strip of fields in the fixed font down the left edge: the heading, then a label
    // above the value of each field.
    auto* panel = new QWidget(this);
    panel->setFont(panelFont());
    const QFontMetrics metrics(panel->font());
    // The width is a number of '0' characters plus the frame on both sides, so the frame has to be
    // set first. With a digit 8 pixels wide, a framed field of 18 characters is 8 * 18 + 2 = 146
    // pixels.
    const auto field = [&](const QString& text, int characters, QFrame::Shadow shadow, bool framed) {
        auto* label = new QLabel(text, panel);
        label->setAlignment(Qt::AlignCenter);
        if (framed) {
            label->setFrameStyle(QFrame::Panel | shadow);
            label->setLineWidth(1);
        }
        label->setFixedWidth(metrics.horizontalAdvance(QLatin1Char('0')) * characters + 2 * label->frameWidth());
        label->setMinimumHeight(metrics.height() + 2 * label->frameWidth() + 2);
        return label;
    };
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(4, 0, 4, 0);
    column->setSpacing(0);
    column->addSpacing(kSeparator);
    column->addWidget(field(QStringLiteral("File Info"), 18, QFrame::Raised, true), 0, Qt::AlignHCenter);
    column->addSpacing(kSeparator);
    // Must follow the order of Tinfo: the same index picks the label here and the value field in
    // infoValues.
    static const char* const kLabels[eGI_COUNT] = {"Format", "Width", "Height", "Color Depth", "Size"};
    for (int i = 0; i < eGI_COUNT; ++i) {
        column->addWidget(field(QString::fromLatin1(kLabels[i]), 20, QFrame::Plain, false), 0, Qt::AlignHCenter);
        infoValues[i] = field(QString(), 18, QFrame::Sunken, true);
        column->addWidget(infoValues[i], 0, Qt::AlignHCenter);
    }
    column->addStretch(1);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(0);
    row->addWidget(panel);
    // The stretch factor gives the extra width to the picture; the panel keeps the width of its
    // fields.
    row->addWidget(picture, 1);
}

// field is used as an index unchecked, so eGI_COUNT must not be passed.
QString TgraphicViewWindow::info(Tinfo field) const { return infoValues[field]->text(); }

void TgraphicViewWindow::setInfo(Tinfo field, const QString& text) { infoValues[field]->setText(text); }

void TgraphicViewWindow::showSizeInfo()
{
    setInfo(eGI_SIZE, picture->stretch() ? QStringLiteral("Stretched") : QStringLiteral("Natural"));
}

// An entry already shown is not read again, even if its file has changed; deactivate has to come
// between for that.
void TgraphicViewWindow::activate(TfileEntry* entry)
{
    if (entry == shown)
        return;
    if (!entry) {
        deactivate();
        return;
    }
    showFile(entry->hostPath(), entry->fullPath());
    // Set after showFile, which clears shown at its start.
    shown = entry;
}

void TgraphicViewWindow::activate(bool, TfileEntry* entry, std::int64_t)
{
    activate(entry);
}

void TgraphicViewWindow::deactivate()
{
    picture->dropPicture();
    iconPicture.reset();
    shown = nullptr;
}

// Can be called without an entry, in which case shown stays null. The panel is reset first, so a
// file that no reader takes leaves "Unknown" and empty fields beside the card.
void TgraphicViewWindow::showFile(const std::string& hostPath, const std::string& shownPath)
{
    const ThourGlass hourGlass;
    shown = nullptr;
    setInfo(eGI_FORMAT, QStringLiteral("Unknown"));
    setInfo(eGI_WIDTH, {});
    setInfo(eGI_HEIGHT, {});
    setInfo(eGI_COLOUR_DEPTH, {});
    showSizeInfo();
    // Forgotten before the new file is read; otherwise a later step of the background would bring
    // the old icon back over the new picture.
    iconPicture.reset();

    // The cursor probe runs when the icon probe has not taken the file.
    if (probeIconFile(Tprobe::eICON, hostPath, shownPath) || probeIconFile(Tprobe::eCURSOR, hostPath, shownPath)) {
        showIconPicture();
        return;
    }
    const auto showInfo = [this](const char* format, const TpackedDib& dib) {
        setInfo(eGI_FORMAT, QString::fromLatin1(format));
        setInfo(eGI_WIDTH, QString::number(dib.width()));
        setInfo(eGI_HEIGHT, QString::number(dib.height()));
        // Bits and planes are multiplied: 4 bits in 1 plane show as "4-bit", 1 bit in 4 planes as
        // well.
        setInfo(eGI_COLOUR_DEPTH, QStringLiteral("%1-bit").arg(dib.bitCount() * dib.planes()));
    };
    if (TpackedDib gif = loadGifAsDib(hostPath)) {
        // The panel is filled before the move, after which gif no longer holds the picture.
        showInfo("GIF", gif);
        picture->setPicture(std::move(gif));
        return;
    }
    TpackedDib read = ReadFileIntoDIB(hostPath);
    if (!read) {
        // The error is asked for straight after the failed read, before another library call can
        // replace it.
        picture->setPicture(resourcePicture(GetLastImgLibError() == eILE_UNKNOWN_FORMAT
                                                ? TgraphicResource::eUNRECOGNIZED_FORMAT_GRAPHIC
                                                : TgraphicResource::eUNABLE_TO_LOAD_GRAPHIC));
        return;
    }
    // A display of few colours gets the picture reduced to what it can show.
    if (display.colourDepth <= 8) {
        // The shift turns depth into a number of colours: 4 gives 16, 8 gives 256. If the
        // reduction fails, the picture is shown as it was read.
        if (TpackedDib reduced = ReduceDIB(read, 1 << display.colourDepth, 1))
            read = std::move(reduced);
    }
    // Runs after the reduction, so the panel describes the picture on show and not the one in the
    // file.
    showInfo("Uncertain", read);
    picture->setPicture(std::move(read));
}

// Returns true when the file was taken, with the panel filled and iconPicture set. Any other
// result is false, and showFile goes on to the next reader; failures to open or read are reported
// here first.
bool TgraphicViewWindow::probeIconFile(Tprobe kind, const std::string& hostPath, const std::string& shownPath)
{
    RegularFileReader file;
    if (!file.open(hostPath)) {
        messageBox(this, QStringLiteral("Unable to open '%1'.").arg(pathText(shownPath)),
                   QStringLiteral("TgraphicViewWindow::openFile"), eMI_STOP);
        return false;
    }
    TfilePictureBytes bytes(file);
    TiconPicture read;
    const TiconResult result = kind == Tprobe::eICON
                                   ? readIconFile(bytes, display.colourDepth, read)
                                   : readCursorFile(bytes, display.dotsPerInchX, display.dotsPerInchY, read);
    file.close();
    if (result == TiconResult::eIR_READ_FAILED) {
        messageBox(this, QStringLiteral("Unable to read '%1'.").arg(pathText(shownPath)),
                   QStringLiteral("TgraphicViewWindow::loadDib"), eMI_STOP);
    }
    if (result != TiconResult::eIR_TAKEN)
        return false;
    setInfo(eGI_FORMAT, read.cursor ? QStringLiteral("Windows Cursor") : QStringLiteral("Windows Icon"));
    setInfo(eGI_WIDTH, QString::number(read.colour.width()));
    setInfo(eGI_HEIGHT, QString::number(read.colour.height()));
    setInfo(eGI_COLOUR_DEPTH, QStringLiteral("%1-bit").arg(read.colourDepth));
    // Comes last because the fields above still read from the object that is moved away.
    iconPicture = std::move(read);
    return true;
}

// Does nothing unless an icon or cursor is held. The source images stay in iconPicture, so each
// call composes afresh and no earlier background or hot spot mark is left behind.
void TgraphicViewWindow::showIconPicture()
{
    if (iconPicture)
        picture->setPicture(composeIconPicture(*iconPicture, background, showHotSpot));
}

// Keeps the view's colour and the picture window's equal before composing.
void TgraphicViewWindow::changeBackground(int step)
{
    background = stepStaticColour(background, step);
    picture->setBackground(background);
    // An icon or cursor is composed on the background; other pictures are drawn over it.
    showIconPicture();
}

bool TgraphicViewWindow::PreProcessMsg(const TkeyMsg& msg)
{
    // Key releases, control combinations and the like go to the base class; the cases below
    // compare typed characters, so 'D' is not 'd'.
    if (msg.kind != eKM_CHAR || msg.ctrl)
        return Twindow::PreProcessMsg(msg);
    switch (msg.key) {
    case '+':
    case '=':
        changeBackground(1);
        return true;
    case '-':
    case '_':
        changeBackground(-1);
        return true;
    case 'd':
        picture->setBorder(!picture->border());
        return true;
    case 's':
        picture->setStretch(!picture->stretch());
        showSizeInfo();
        return true;
    case 'h':
        // The flag changes only while a cursor is shown, but it is kept for later files. The key
        // counts as handled either way.
        if (iconPicture && iconPicture->cursor) {
            showHotSpot = !showHotSpot;
            showIconPicture();
        }
        return true;
    default:
        return Twindow::PreProcessMsg(msg);
    }
}

void TgraphicViewWindow::EvGetHelpContext(std::uint32_t& context) { context = kGraphicViewHelpContext; }

void TgraphicViewWindow::focusInEvent(QFocusEvent* event)
{
    Twindow::focusInEvent(event);
    // Passes the keyboard on to the picture window, which does the panning.
    picture->setFocus();
}

void TgraphicViewWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The one-pixel sunken edge stays visible because the layout leaves a margin of 2 around the
    // child widgets.
    qDrawShadePanel(&painter, rect(), palette(), true, 1);
}

}  // namespace corvane
