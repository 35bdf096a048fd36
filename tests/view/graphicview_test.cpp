// The graphic view: which reader shows a file and what the information panel says, the
// keys that change the background, border, size and hot spot, panning a large picture by
// keys and by mouse, the painting, and the settings it keeps.

#include "view/graphicview.h"

#include "gifbuilder.h"
#include "iconbuilder.h"
#include "tempdir.h"

#include "platform/profile.h"
#include "support/keysender.h"
#include "support/scratchglobals.h"
#include "support/scriptedseam.h"
#include "ui/keylayer.h"
#include "ui/messages.h"
#include "view/bitmapwnd.h"
#include "view/graphicresources.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace corvane {
namespace {

using testing::IconFileBuilder;
using testing::plainImage;

// Components run red, green, blue: the PNG fill `qRgb(10, 200, 30)` is later expected back as
// `{10, 200, 30}`.
constexpr TdibColour kBlack{0, 0, 0};
constexpr TdibColour kWhite{255, 255, 255};

// Equal means byte for byte over the whole packed bitmap, so the same image at another bit depth
// counts as different. The sizes are compared first because `std::equal` with one end pointer
// would otherwise read past the end of a shorter `b`.
bool samePicture(const TpackedDib& a, const TpackedDib& b)
{
    return a.size() == b.size() && std::equal(a.data(), a.data() + a.size(), b.data());
}

// A test calls `makeView` first, since `view` is null until then, then `showWithFocus` if it sends
// keys, then `show` with a file written into `files`. Keys are sent to `host` rather than to the
// picture window, so they take the route through the key layer that `SetUp` installs. Results are
// read back from the view's information, the picture window and the messages held by `seam`.
class GraphicViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(installKeyLayer());
        // Tests rely on this size: the 2000 by 1500 picture must exceed the picture window both
        // ways, and the 50 by 40 one must fit inside it.
        host.resize(900, 500);
    }

    // A view filling the host, on a display of `depth` bits.
    TgraphicViewWindow& makeView(int depth = 24)
    {
        // On a second call the new view is constructed before the assignment destroys the old one,
        // so both exist for a moment. A test that needs the old view gone first must reset `view`
        // itself.
        view = std::make_unique<TgraphicViewWindow>(&host, TgraphicDisplay{depth, 96, 96});
        view->setGeometry(host.rect());
        return *view;
    }

    // Needs `makeView` first, as it dereferences `view`. A failing ASSERT here returns from this
    // helper only; the calling test carries on with the failure recorded.
    void showWithFocus()
    {
        ASSERT_TRUE(test::showWithFocus(host, &view->pictureWindow()));
    }

    // The key code is the upper-case character, because Qt's codes for letters are those of the
    // capitals, while the text keeps the case given: "h" is sent as code 0x48, `Qt::Key_H`, with
    // the text "h".
    void type(const char* characters)
    {
        for (const char* c = characters; *c; ++c)
            test::sendKey(host, QChar::fromLatin1(*c).toUpper().unicode(), {}, QString(QChar::fromLatin1(*c)));
    }

    void press(int key) { test::sendKey(host, key); }

    // The single fill colour lets tests predict any pixel of the picture. The save is checked with
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    std::string writePng(const std::string& name, int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(qRgb(10, 200, 30));
        const std::string path = files.path(name);
        EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
        return path;
    }

    std::string show(const std::string& path)
    {
        view->showFile(path, path);
        return path;
    }

    // Walks the enumeration from 0 up to `eGI_COUNT`, so the expected lists follow its order:
    // format, width, height, depth, size. A new or reordered entry changes every such list.
    std::vector<QString> infoShown() const
    {
        std::vector<QString> shown;
        for (int i = 0; i < TgraphicViewWindow::eGI_COUNT; ++i)
            shown.push_back(view->info(static_cast<TgraphicViewWindow::Tinfo>(i)));
        return shown;
    }

    testing::ScratchGlobals globals;
    TscriptedSeam seam;
    testing::TempDir files;
    Twindow host;
    // Declared after `host` so that it is destroyed first, while its parent window still exists.
    std::unique_ptr<TgraphicViewWindow> view;
};

// Six bytes are just the length of an icon file's header, but a type field of 0 is neither icon
// (1) nor cursor (2), and there is no GIF signature either.
TEST_F(GraphicViewTest, SixZeroBytesAreNoPictureTheLibraryKnows)
{
    makeView();
    show(files.write("zeros", std::vector<std::uint8_t>(6, 0)));
    EXPECT_EQ(infoShown(), (std::vector<QString>{"Unknown", "", "", "", "Natural"}));
    const TpackedDib& shown = view->pictureWindow().picture();
    EXPECT_TRUE(samePicture(shown, resourcePicture(TgraphicResource::eUNRECOGNIZED_FORMAT_GRAPHIC)));
    EXPECT_EQ(shown.width(), 128);
    EXPECT_EQ(shown.height(), 64);
    EXPECT_EQ(shown.bitCount(), 4);
    EXPECT_TRUE(seam.messages().empty());
}

TEST_F(GraphicViewTest, AFileThatCannotBeOpenedIsToldByBothProbesAndShownAsUnableToLoad)
{
    makeView();
    const std::string missing = files.path("gone.ico");
    show(missing);
    // One message from each probe, so the same text is expected twice. The count is asserted
    // because the loop below would pass on an empty list.
    ASSERT_EQ(seam.messages().size(), 2u);
    for (const TmessageRequest& message : seam.messages()) {
        EXPECT_EQ(message.text, QString::fromStdString("Unable to open '" + missing + "'."));
        EXPECT_EQ(message.caption, "TgraphicViewWindow::openFile");
        EXPECT_EQ(message.icon, eMI_STOP);
    }
    EXPECT_TRUE(samePicture(view->pictureWindow().picture(), resourcePicture(TgraphicResource::eUNABLE_TO_LOAD_GRAPHIC)));
    // Without this the check above could not tell which of the two notices was shown.
    EXPECT_FALSE(samePicture(resourcePicture(TgraphicResource::eUNABLE_TO_LOAD_GRAPHIC),
                             resourcePicture(TgraphicResource::eUNRECOGNIZED_FORMAT_GRAPHIC)));
}

TEST_F(GraphicViewTest, TheTwoEntryIconShowsTheEntryTheDisplayCanShow)
{
    const std::string icon = files.write(
        "two.ico", IconFileBuilder::build(IconFileBuilder::kIcon,
                                          {plainImage(32, 32, 2, 1, {0x000000, 0xFFFFFF}),
                                           plainImage(32, 32, 16, 4, std::vector<std::uint32_t>(16, 0x102030), 9)}));
    // The deepest entry that does not exceed the display is expected: at depth 8 both the 1-bit
    // and the 4-bit entry qualify, and the 4-bit one is taken.
    const struct {
        int depth;
        const char* shown;
    } cases[] = {{1, "1-bit"}, {4, "4-bit"}, {8, "4-bit"}};
    for (const auto& c : cases) {
        // The depth is handed to the constructor, so each case needs a new view.
        makeView(c.depth);
        show(icon);
        EXPECT_EQ(infoShown(), (std::vector<QString>{"Windows Icon", "32", "32", c.shown, "Natural"})) << c.depth;
    }
    EXPECT_TRUE(seam.messages().empty());
}

TEST_F(GraphicViewTest, ACursorShowsOneBitAndHDrawsItsHotSpot)
{
    testing::IconImage arrow = plainImage(32, 32, 0, 4, std::vector<std::uint32_t>(16, 0x0000FF), 0);
    arrow.hotSpotX = 4;
    arrow.hotSpotY = 9;
    const std::string cursor = files.write("arrow.cur", IconFileBuilder::build(IconFileBuilder::kCursor, {arrow}));
    const std::string icon = files.write(
        "plain.ico", IconFileBuilder::build(IconFileBuilder::kIcon, {plainImage(32, 32, 2, 1, {0, 0x00FF00})}));
    makeView();
    showWithFocus();

    show(icon);
    // A copy is needed: `picture()` refers to the window's own picture, and comparing that with
    // itself after the key would prove nothing.
    const TpackedDib before = view->pictureWindow().picture().clone();
    type("h");
    EXPECT_FALSE(view->hotSpotShown()) << "h is for cursors only";
    EXPECT_TRUE(samePicture(view->pictureWindow().picture(), before));

    show(cursor);
    // The image was built with 4 bits but is reported as 1-bit, and the next check shows that its
    // blue survives.
    EXPECT_EQ(infoShown(), (std::vector<QString>{"Windows Cursor", "32", "32", "1-bit", "Natural"}));
    EXPECT_EQ(view->pictureWindow().picture().pixelColour(20, 9), (TdibColour{0, 0, 255}));
    type("h");
    const TdibColour red{255, 0, 0};
    // The hot spot (4, 9) is marked by a red row and a red column: (20, 9) lies on row 9, (4, 30)
    // on column 4, and (5, 30) on neither, so it stays blue.
    EXPECT_EQ(view->pictureWindow().picture().pixelColour(20, 9), red);
    EXPECT_EQ(view->pictureWindow().picture().pixelColour(4, 30), red);
    EXPECT_EQ(view->pictureWindow().picture().pixelColour(5, 30), (TdibColour{0, 0, 255}));
    type("h");
    EXPECT_EQ(view->pictureWindow().picture().pixelColour(20, 9), (TdibColour{0, 0, 255}));
}

TEST_F(GraphicViewTest, GifAndOtherFormatsGoThroughTheDecoderAndTheLibrary)
{
    const std::vector<std::uint8_t> pixels(12, 1);
    testing::GifBuilder gif;
    // `globalBits` of 2 announces 1 << 2 = 4 colours, which must match the four entries of
    // `greyRamp(4)`, or the decoder would lose its place after the table. The twelve equal pixels
    // become the codes 4 (clear), 1, 6, 7, 8, 6, 5 (end), standing for runs of 1, 2, 3, 4 and 2
    // pixels.
    gif.screen(4, 3, 2, true).colourTable(testing::greyRamp(4)).imageDescriptor(0, 0, 4, 3).raster(2, testing::lzwEncode(pixels, 2)).trailer();
    const std::string gifFile = files.write("grey.gif", gif.data());
    const std::string png = writePng("green.png", 40, 30);

    makeView();
    show(gifFile);
    // The four-colour GIF is reported as 4-bit, not as the 2 bits its own table uses.
    EXPECT_EQ(infoShown(), (std::vector<QString>{"GIF", "4", "3", "4-bit", "Natural"}));
    show(png);
    EXPECT_EQ(infoShown(), (std::vector<QString>{"Uncertain", "40", "30", "24-bit", "Natural"}));

    // A display of 256 colours gets the picture reduced to what it can show.
    makeView(8);
    show(png);
    EXPECT_LE(view->pictureWindow().picture().bitCount(), 8);
    // The picture has a single colour, so reducing it to a palette must keep that colour exactly.
    EXPECT_EQ(view->pictureWindow().picture().pixelColour(0, 0), (TdibColour{10, 200, 30}));
}

TEST_F(GraphicViewTest, PlusTwentyTimesComesBackToBlackAndTheColourIsKeptInTheSettings)
{
    makeView();
    showWithFocus();
    // The colour steps below are counted from black, so a different starting colour would make
    // them all meaningless.
    ASSERT_EQ(view->backgroundColour(), kBlack);
    type("+");
    EXPECT_EQ(view->backgroundColour(), (TdibColour{128, 0, 0}));
    // "=" steps forward just like "+", and together with the first "+" the string goes once round
    // the list of colours.
    type("=++++++++++++++++++");
    EXPECT_EQ(view->backgroundColour(), kBlack);
    // Stepping back from black wraps to white, the last colour; "_" acts like "-" and goes one
    // further back.
    type("-");
    EXPECT_EQ(view->backgroundColour(), kWhite);
    type("_");
    EXPECT_EQ(view->backgroundColour(), (TdibColour{0, 255, 255}));
    type("+d");
    EXPECT_EQ(view->pictureWindow().background(), kWhite);
    EXPECT_TRUE(view->pictureWindow().border());

    // Destroys the view before the settings are read. `makeView` alone would construct the next
    // view while this one was still alive.
    view.reset();
    // White is stored as a decimal number: 255 + 255 * 256 + 255 * 65536 = 16777215.
    EXPECT_EQ(getProfileString("GraphicViewer", "BackgroundColor", ""), "16777215");
    EXPECT_EQ(getProfileString("GraphicViewer", "DrawBorder", ""), "1");
    makeView();
    EXPECT_EQ(view->backgroundColour(), kWhite);
    EXPECT_TRUE(view->pictureWindow().border());
}

TEST_F(GraphicViewTest, ALargePictureOpensCentredPansWithinItsEdgesAndFitsWithS)
{
    makeView();
    showWithFocus();
    show(writePng("large.png", 2000, 1500));
    TbitmapWindow& window = view->pictureWindow();
    // Measured from the picture window instead of assumed from the host's 900 by 500, since all
    // expected origins derive from it.
    const QSize client = window.size();
    ASSERT_LT(client.width(), 2000);
    ASSERT_LT(client.height(), 1500);
    ASSERT_TRUE(window.canPan());
    EXPECT_EQ(window.cursor().shape(), Qt::BitmapCursor);
    // Origins of a picture larger than the window are zero or negative. With a window 700 wide,
    // the centred x is (700 - 2000) / 2 = -650 and the far edge is at -1300.
    const QPoint centred((client.width() - 2000) / 2, (client.height() - 1500) / 2);
    const QPoint farCorner(client.width() - 2000, client.height() - 1500);
    EXPECT_EQ(window.pictureOrigin(), centred);

    // The rows run in order, each starting from the origin the previous one left. Arrows move by a
    // tenth of the window, and the second Left must change nothing because the left edge is
    // already reached. Home, PageUp, End and PageDown lead to the corners where those keys sit on
    // the numeric keypad.
    const struct {
        int key;
        QPoint origin;
    } keys[] = {
        {Qt::Key_Home, {0, 0}},
        {Qt::Key_Right, {-(client.width() / 10), 0}},
        {Qt::Key_Down, {-(client.width() / 10), -(client.height() / 10)}},
        {Qt::Key_Left, {0, -(client.height() / 10)}},
        {Qt::Key_Left, {0, -(client.height() / 10)}},
        {Qt::Key_PageDown, farCorner},
        {Qt::Key_PageUp, {farCorner.x(), 0}},
        {Qt::Key_End, {0, farCorner.y()}},
    };
    for (const auto& k : keys) {
        press(k.key);
        EXPECT_EQ(window.pictureOrigin(), k.origin) << k.key;
    }
    // Clear centres it: as far from each edge as from the other, to a pixel.
    press(Qt::Key_Clear);
    const TpanLimits centre = window.panLimits();
    // An odd surplus cannot be halved evenly: 1299 pixels split into 649 and 650.
    EXPECT_LE(std::abs(centre.left - centre.right), 1);
    EXPECT_LE(std::abs(centre.up - centre.down), 1);

    // Dragging moves the picture with the mouse, never past its edges.
    press(Qt::Key_Home);
    const QPoint start(client.width() / 2, client.height() / 2);
    QTest::mousePress(&window, Qt::LeftButton, {}, start);
    EXPECT_TRUE(window.isDragging());
    EXPECT_EQ(window.cursor().shape(), Qt::BitmapCursor);
    QTest::mouseMove(&window, start + QPoint(-150, -100));
    EXPECT_EQ(window.pictureOrigin(), QPoint(-150, -100));
    // From the press point this would put the origin at (300, 300), which is held at (0, 0) so
    // that no gap opens beside the picture.
    QTest::mouseMove(&window, start + QPoint(300, 300));
    EXPECT_EQ(window.pictureOrigin(), QPoint(0, 0));
    const TpanLimits limits = window.panLimits();
    // At the top left corner the picture can still move by its whole surplus one way and not at
    // all the other.
    EXPECT_EQ(limits, (TpanLimits{2000 - client.width(), 1500 - client.height(), 0, 0}));
    // The release moves the picture too, and by its distance from the press point. Were it
    // measured from the previous mouse position at (300, 300), the origin would become (-350,
    // -340) instead of (-50, -40).
    QTest::mouseRelease(&window, Qt::LeftButton, {}, start + QPoint(-50, -40));
    EXPECT_FALSE(window.isDragging());
    EXPECT_EQ(window.pictureOrigin(), QPoint(-50, -40));

    type("s");
    EXPECT_EQ(view->info(TgraphicViewWindow::eGI_SIZE), "Stretched");
    EXPECT_FALSE(window.canPan());
    EXPECT_NE(window.cursor().shape(), Qt::BitmapCursor);
    // Fitted with the aspect kept: 4 by 3 in the window's height, or its width.
    QSize fitted(2000 * client.height() / 1500, client.height());
    // In a window 700 by 480 the full height gives 2000 * 480 / 1500 = 640, which fits. In one 600
    // by 480 it does not, so the width decides and the height becomes 1500 * 600 / 2000 = 450.
    if (fitted.width() > client.width())
        fitted = QSize(client.width(), 1500 * client.width() / 2000);
    EXPECT_EQ(window.pictureRect(), QRect(QPoint((client.width() - fitted.width()) / 2, (client.height() - fitted.height()) / 2), fitted));
    // A fitted picture has nothing to pan, so Home must leave it as it is.
    press(Qt::Key_Home);
    EXPECT_EQ(window.pictureRect().size(), fitted);
}

TEST_F(GraphicViewTest, ASmallPictureIsCentredAndCannotBeDragged)
{
    makeView();
    showWithFocus();
    show(writePng("small.png", 50, 40));
    TbitmapWindow& window = view->pictureWindow();
    const QRect centred(QPoint((window.width() - 50) / 2, (window.height() - 40) / 2), QSize(50, 40));
    EXPECT_FALSE(window.canPan());
    // Tests that the widget has no cursor of its own set, rather than comparing shapes, so it goes
    // on using its parent's.
    EXPECT_FALSE(window.testAttribute(Qt::WA_SetCursor)) << "the arrow stays";
    QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(&window, QPoint(60, 70));
    QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(60, 70));
    EXPECT_FALSE(window.isDragging());
    EXPECT_EQ(window.pictureRect(), centred);
    press(Qt::Key_Home);
    EXPECT_EQ(window.pictureRect(), centred);
}

TEST_F(GraphicViewTest, ThePictureIsPaintedOnTheBackgroundInsideItsBorder)
{
    makeView();
    showWithFocus();
    show(writePng("small.png", 50, 40));
    type("-d");  // white, with the border
    TbitmapWindow& window = view->pictureWindow();
    const QImage painted = window.grab().toImage();
    const QRect at = window.pictureRect();
    EXPECT_EQ(painted.pixelColor(at.topLeft()), QColor(10, 200, 30));
    EXPECT_EQ(painted.pixelColor(at.bottomRight()), QColor(10, 200, 30));
    // `QRect::right()` and `bottom()` name the last pixel inside, so ring 1 is the first pixel
    // outside on each side. Rings 1 and 2 are blue, 3 and 4 cyan, and the fifth pixel is
    // background again.
    for (int ring = 1; ring <= 4; ++ring) {
        const QColor expected = ring <= 2 ? QColor(0, 0, 255) : QColor(0, 255, 255);
        EXPECT_EQ(painted.pixelColor(at.left() - ring, at.center().y()), expected) << ring;
        EXPECT_EQ(painted.pixelColor(at.right() + ring, at.center().y()), expected) << ring;
        EXPECT_EQ(painted.pixelColor(at.center().x(), at.top() - ring), expected) << ring;
        EXPECT_EQ(painted.pixelColor(at.center().x(), at.bottom() + ring), expected) << ring;
    }
    EXPECT_EQ(painted.pixelColor(at.left() - 5, at.top()), QColor(255, 255, 255));
    EXPECT_EQ(painted.pixelColor(0, 0), QColor(255, 255, 255));

    type("s");  // stretched: the whole height, no blending of pixels
    const QImage stretched = window.grab().toImage();
    const QRect fitted = window.pictureRect();
    EXPECT_EQ(fitted.height(), window.height());
    EXPECT_EQ(stretched.pixelColor(fitted.center()), QColor(10, 200, 30));
    // At full height there is no room above or below the picture, so the border is looked for at
    // its side.
    EXPECT_EQ(stretched.pixelColor(fitted.left() - 1, fitted.center().y()), QColor(0, 0, 255));
}

TEST_F(GraphicViewTest, TheViewAnswersItsHelpContextAndHandsTheKeyboardToThePicture)
{
    makeView();
    EXPECT_EQ(askHelpContext(view.get()), 180u);
    host.show();
    // Qt reports no focus widget until a window of the application is active, so the focus check
    // must wait for this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    view->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), &view->pictureWindow());
}

TEST_F(GraphicViewTest, DeactivatingDropsThePicture)
{
    makeView();
    show(writePng("small.png", 5, 4));
    // Makes sure there is a picture to drop; otherwise the null check after `deactivate` could
    // pass without it doing anything.
    ASSERT_FALSE(view->pictureWindow().picture().isNull());
    view->deactivate();
    EXPECT_TRUE(view->pictureWindow().picture().isNull());
    EXPECT_EQ(view->entry(), nullptr);
}

}  // namespace
}  // namespace corvane
