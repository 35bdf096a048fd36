#pragma once

// TgraphicViewWindow: the viewer's graphic view. It shows the current file as a picture:
// icon and cursor files read by the program (iconfile.h), GIF files through its own
// decoder (gif.h), every other format through the image library (imglib.h). An
// information panel on its left names the format, the size and the colour depth; the
// picture window (TbitmapWindow) on its right shows the picture at natural size or
// stretched, on a background colour the user steps through.
//
// Keys (typed, lower case): + or = and - or _ step the background colour through the 20
// static colours of the default palette, d turns the border on or off, s switches
// between natural and stretched size, h shows or hides a cursor's hot spot. The picture
// window pans with the cursor keys and the mouse.
//
// The background colour and the border flag are read from the settings (section
// GraphicViewer) when the view is made and written back when it is destroyed.

#include "ui/window.h"
#include "view/fileview.h"
#include "view/iconfile.h"
#include "view/packeddib.h"

#include <QString>

#include <array>
#include <optional>
#include <string>

class QLabel;
class QScreen;

namespace corvane {

class TbitmapWindow;
class TfileEntry;

// What the view needs to know of the display.
struct TgraphicDisplay {
    int colourDepth = 24;  // bits per pixel times planes, counted as 24 when above 8
    double dotsPerInchX = 96;
    double dotsPerInchY = 96;

    // The primary screen's, or the defaults without one.
    static TgraphicDisplay ofScreen(const QScreen* screen);
};

class TgraphicViewWindow : public Twindow, public TfileView {
    Q_OBJECT
public:
    // The hint window's mode while the view has the keyboard.
    static constexpr std::int32_t kHintMode = 10;

    // The value fields of the information panel, top to bottom.
    enum Tinfo { eGI_FORMAT, eGI_WIDTH, eGI_HEIGHT, eGI_COLOUR_DEPTH, eGI_SIZE, eGI_COUNT };

    explicit TgraphicViewWindow(QWidget* parent, std::optional<TgraphicDisplay> display = std::nullopt);
    ~TgraphicViewWindow() override;

    // Shows the entry's file; the entry shown already changes nothing.
    void activate(TfileEntry* entry);
    // The viewer's view slot: a picture has no place in the file to take or hand on.
    QWidget* viewWidget() override { return this; }
    void activate(bool severalDirectories, TfileEntry* entry, std::int64_t carriedPosition) override;
    // Drops the picture and forgets the entry.
    void deactivate() override;
    std::int64_t carriedPosition() override { return -1; }
    std::int32_t hintMode() const override { return kHintMode; }
    // Loads the file at `hostPath` as the picture; `shownPath` names it in messages.
    void showFile(const std::string& hostPath, const std::string& shownPath);

    const TfileEntry* entry() const { return shown; }
    QString info(Tinfo field) const;
    TbitmapWindow& pictureWindow() const { return *picture; }
    TdibColour backgroundColour() const { return background; }
    bool hotSpotShown() const { return showHotSpot; }

    bool PreProcessMsg(const TkeyMsg& msg) override;
    void EvGetHelpContext(std::uint32_t& context) override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    enum class Tprobe { eICON, eCURSOR };

    void buildInfoPanel();
    void setInfo(Tinfo field, const QString& text);
    void showSizeInfo();
    bool probeIconFile(Tprobe kind, const std::string& hostPath, const std::string& shownPath);
    void showIconPicture();
    void changeBackground(int step);

    TfileEntry* shown = nullptr;
    std::array<QLabel*, eGI_COUNT> infoValues{};
    TbitmapWindow* picture = nullptr;
    TdibColour background{};
    TgraphicDisplay display;
    std::optional<TiconPicture> iconPicture;  // for icons and cursors: the two source images
    bool showHotSpot = false;
};

}  // namespace corvane
