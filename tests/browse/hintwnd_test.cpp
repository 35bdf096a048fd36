/*
 * Checks the window that shows up to three rows of key hints for the current mode, and the
 * keyboard hook that turns F1 into a help request. The table tests read hintRows() directly. The
 * window tests set a mode, render the window into an image and count pixels of the text and key
 * letter colours in single character cells. The hook tests send keys to a focused window and note
 * whether they arrive as keys or as help requests; the key layer must be installed before the hook
 * can be attached. The last test varies the application palette to see which colour key letters
 * get.
 */
#include "browse/hintwnd.h"

#include "platform/settingsfolder.h"
#include "support/keysender.h"
#include "support/scratchdir.h"
#include "support/scriptedseam.h"
#include "ui/globals.h"
#include "ui/keylayer.h"
#include "ui/messages.h"
#include "ui/syscolours.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include <cstring>
#include <memory>
#include <string>

namespace corvane {
namespace {

std::string rowText(std::int32_t mode, int row) { return hintRows(mode)[row].text; }
std::string rowHot(std::int32_t mode, int row) { return hintRows(mode)[row].hotLetters; }

TEST(HintTable, HoldsTheRowsOfEveryModeAsWritten)
{
    EXPECT_EQ(rowText(1, 0), "            Corvane    Version 0.5.0 (alpha)");
    // The leading spaces count: they place the C in the column where the name starts in the text
    // row.
    EXPECT_EQ(rowHot(1, 0), "            C");
    EXPECT_EQ(rowText(2, 0),
              "DIR       Branch  Delete  File filter  Log  Make  Print  Rename  Showall");
    EXPECT_EQ(rowHot(2, 1), "          T    U      V        X       Q     ?  /");
    EXPECT_EQ(rowText(5, 2),
              "ENT tree  F3 relog  F5 compare dir  F6 compare file  F8 un/split  ESC tree");
    EXPECT_EQ(rowText(10, 1),
              "Options   Copy to clipboard  Draw border  Size  +/- change background color");
    EXPECT_EQ(rowHot(10, 2), "          ESC");
}

TEST(HintTable, HotLettersRepeatTheTextAtTheSamePositions)
{
    for (std::int32_t mode = 1; mode < kHintModes; ++mode) {
        for (int row = 0; row < kHintRows; ++row) {
            const std::string text = rowText(mode, row);
            const std::string hot = rowHot(mode, row);
            // A shorter row of key letters is fine and means that the rest of the text has none. A
            // longer one would make text[i] below run past the end, so the test stops here.
            ASSERT_LE(hot.size(), text.size()) << "mode " << mode << " row " << row;
            for (std::size_t i = 0; i < hot.size(); ++i) {
                if (hot[i] == ' ')
                    continue;
                EXPECT_EQ(hot[i], text[i]) << "mode " << mode << " row " << row << " at " << i;
            }
        }
    }
}

TEST(HintTable, ShortRowsAndTheViewSwitchLettersAreAsTheModesNeed)
{
    for (std::int32_t mode : {3, 6}) {
        EXPECT_EQ(rowText(mode, 2), "") << mode;  // only two rows drawn
        EXPECT_EQ(rowHot(mode, 2), "") << mode;
    }
    for (std::int32_t mode : {4, 7})
        EXPECT_EQ(rowText(mode, 2), "          ") << mode;  // the third row draws spaces
    // Row 1 of the views: "Switch to:  Binary  Format graphic  Text": the view shown is
    // not picked out.
    const std::size_t binary = rowText(8, 0).find("Binary");
    const std::size_t format = rowText(8, 0).find("Format");
    const std::size_t text = rowText(8, 0).find("Text    ");
    // The columns found in mode 8 are used for modes 9 and 10 as well, so these three rows must
    // keep the words in the same places. In mode 9, for example, F and T are key letters but B is
    // not.
    const struct {
        std::int32_t mode;
        bool b, f, t;
    } views[] = {{8, true, true, false}, {9, false, true, true}, {10, true, false, true}};
    for (const auto& view : views) {
        const std::string hot = rowHot(view.mode, 0);
        EXPECT_EQ(hot[binary] == 'B', view.b) << view.mode;
        EXPECT_EQ(hot[format] == 'F', view.f) << view.mode;
        EXPECT_EQ(hot[text] == 'T', view.t) << view.mode;
    }
    // Mode 0 and numbers beyond either end of the modes tested above give an empty first row.
    EXPECT_EQ(rowText(0, 0), "");
    EXPECT_EQ(rowText(11, 0), "");
    EXPECT_EQ(rowText(-1, 0), "");
}

class HintWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Remembered before the globals are built on the scratch folder, so that TearDown() can
        // put the earlier folder back.
        previousFolder = settingsFolder();
        globals = std::make_unique<Tglobals>(dir.path().string());
        hint = std::make_unique<ThintWindow>(nullptr);
        hint->resize(700, hint->height());
        hint->installEventFilter(&paints);
    }
    void TearDown() override
    {
        // The window is destroyed first, while the globals and the paint counter it was set up
        // with still exist.
        hint.reset();
        globals.reset();
        setSettingsFolder(previousFolder);
    }

    QImage render()
    {
        // render() draws the window even when it is not shown. Pixels are later compared for exact
        // equality, so the image needs a format that keeps full 8-bit colour channels.
        QImage image(hint->size(), QImage::Format_RGB32);
        hint->render(&image);
        return image;
    }

    // How many pixels of a colour lie in the character cell of a row and column.
    int pixelsInCell(const QImage& image, int row, int column, const QColor& colour) const
    {
        // One border pixel and a margin of five come before column 0. With a character width of 8,
        // column 10 covers x from 86 to 93. Rows have the border pixel above them but no margin.
        const int left = 1 + 5 + column * globals->charWidth;
        const int top = 1 + row * globals->lineHeight;
        int count = 0;
        for (int y = top; y < top + globals->lineHeight; ++y) {
            for (int x = left; x < left + globals->charWidth; ++x)
                count += image.pixelColor(x, y) == colour ? 1 : 0;
        }
        return count;
    }

    struct TpaintCounter : QObject {
        int count = 0;
        // Returning false passes the event on, so the window still paints while it is being
        // counted.
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    };

    testing::ScratchDir dir;
    std::string previousFolder;
    std::unique_ptr<Tglobals> globals;
    std::unique_ptr<ThintWindow> hint;
    TpaintCounter paints;
};

TEST_F(HintWindowTest, IsThreeLinesHighWithItsBorder)
{
    ASSERT_GT(globals->lineHeight, 0);
    // A line height of 16 gives 53 pixels: 2 for the border, 48 for the rows and 3 to spare below
    // the last row.
    EXPECT_EQ(hint->height(), 2 + 3 * globals->lineHeight + 3);
    EXPECT_EQ(hint->hintMode(), 0);
}

TEST_F(HintWindowTest, SettingTheModeItHasDoesNotRepaint)
{
    hint->show();
    // Lets the paint caused by show() happen now, so that it is part of the starting count.
    QApplication::processEvents();
    const int before = paints.count;
    hint->setMode(2);
    EXPECT_EQ(paints.count, before + 1);  // repainted at once, not later
    hint->setMode(2);
    // Gives a queued repaint the chance to arrive; otherwise a late one would go unnoticed.
    QApplication::processEvents();
    EXPECT_EQ(paints.count, before + 1);
    hint->setMode(5);
    EXPECT_EQ(paints.count, before + 2);
}

TEST_F(HintWindowTest, ModesChangeWhileHidden)
{
    hint->hide();
    // The window was not shown in this test, so the paint count stays at 0 in total, but the mode
    // must still be stored.
    hint->setMode(8);
    EXPECT_EQ(hint->hintMode(), 8);
    EXPECT_EQ(paints.count, 0);
}

TEST_F(HintWindowTest, DrawsTheKeyLettersInTheirOwnColour)
{
    const QColor face = systemColour(eSC_BTNFACE);
    const QColor text = systemColour(eSC_BTNTEXT);
    const QColor hot = hintKeyLetterColour();
    // With equal colours the counts below could not tell a key letter from plain text.
    ASSERT_NE(text, hot);

    QImage image = render();
    EXPECT_EQ(pixelsInCell(image, 0, 0, text), 0);  // mode 0 draws nothing
    EXPECT_EQ(image.pixelColor(hint->width() / 2, hint->height() / 2), face);

    hint->setMode(2);
    image = render();
    // "DIR       Branch": 'D' is text only, 'B' (column 10) is a key letter.
    EXPECT_GT(pixelsInCell(image, 0, 0, text), 0);
    EXPECT_EQ(pixelsInCell(image, 0, 0, hot), 0);
    EXPECT_GT(pixelsInCell(image, 0, 10, hot), 0);
    // The letters start 5 pixels inside the border: nothing is drawn left of that.
    for (int x = 1; x < 6; ++x) {
        for (int y = 1; y < hint->height() - 1; ++y)
            ASSERT_EQ(image.pixelColor(x, y), face) << x << "," << y;
    }
    // Row 3 of mode 2 starts with the key "ENT".
    EXPECT_GT(pixelsInCell(image, 2, 0, hot), 0);
}

TEST_F(HintWindowTest, AModeWithTwoRowsLeavesTheThirdEmpty)
{
    // The second row is checked before the third, because a window that painted nothing at all
    // would also have an empty third row.
    hint->setMode(3);
    const QImage image = render();
    const QColor text = systemColour(eSC_BTNTEXT);
    int secondRow = 0;
    for (int column = 0; column < 8; ++column)  // "COMMANDS"
        secondRow += pixelsInCell(image, 1, column, text);
    EXPECT_GT(secondRow, 0);
    for (int column = 0; column < 20; ++column)
        EXPECT_EQ(pixelsInCell(image, 2, column, text), 0) << column;
}

// A window that counts the help requests it receives.
class ThelpReceiver : public Twindow {
public:
    void EvHelpRequested() override { ++requests; }
    // Plain and system key messages go into one list, so an empty list means the press reached the
    // window by neither route.
    void EvKeyDown(const TkeyMsg& msg) override { keys.push_back(msg.key); }
    void EvSysKeyDown(const TkeyMsg& msg) override { keys.push_back(msg.key); }
    int requests = 0;
    std::vector<std::uint32_t> keys;
};

class KeyboardHookTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so no hook test runs without the
    // key layer and the focus.
    void SetUp() override
    {
        ASSERT_TRUE(installKeyLayer());
        receiver.resize(200, 100);
        receiver.setFocusPolicy(Qt::StrongFocus);
        ASSERT_TRUE(test::showWithFocus(receiver, &receiver));
    }
    // Runs before the receiver is destroyed, so the hook does not outlive its target. It also
    // follows a failed attach and a test that has already detached, so detaching must cope with no
    // hook being there.
    void TearDown() override { detachKeyboardHook(); }

    ThelpReceiver receiver;
};

TEST_F(KeyboardHookTest, F1SendsOneHelpRequestAndGoesNoFurther)
{
    ASSERT_TRUE(attachKeyboardHook(&receiver));
    test::sendKey(receiver, Qt::Key_F1);
    EXPECT_EQ(receiver.requests, 1);
    EXPECT_TRUE(receiver.keys.empty());
    test::sendKey(receiver, Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_EQ(receiver.requests, 2);
}

TEST_F(KeyboardHookTest, HoldingF1RepeatsTheRequest)
{
    ASSERT_TRUE(attachKeyboardHook(&receiver));
    // The first press is a fresh one and the next two are marked as repeats. Three presses and one
    // release give three requests, so the release adds none.
    for (int press = 0; press < 3; ++press)
        test::holdKey(receiver, Qt::Key_F1, {}, {}, press > 0);
    test::releaseKey(receiver, Qt::Key_F1);
    EXPECT_EQ(receiver.requests, 3);
}

TEST_F(KeyboardHookTest, AltF1NeverReachesTheHelpMechanism)
{
    ASSERT_TRUE(attachKeyboardHook(&receiver));
    // With Alt held, the hook lets the key through and the window receives it once.
    test::sendKey(receiver, Qt::Key_F1, Qt::AltModifier);
    EXPECT_EQ(receiver.requests, 0);
    EXPECT_EQ(receiver.keys, std::vector<std::uint32_t>{eVK_F1});
}

TEST_F(KeyboardHookTest, IsInstalledOnceAndRemovedByDetach)
{
    ThelpReceiver other;
    ASSERT_TRUE(attachKeyboardHook(&receiver));
    ASSERT_TRUE(attachKeyboardHook(&other));  // already installed: the first receiver stays
    test::sendKey(receiver, Qt::Key_F1);
    EXPECT_EQ(receiver.requests, 1);
    EXPECT_EQ(other.requests, 0);
    detachKeyboardHook();
    // After detaching, F1 is an ordinary key again: the request count stands still and the key
    // turns up in the window's list.
    test::sendKey(receiver, Qt::Key_F1);
    EXPECT_EQ(receiver.requests, 1);
    EXPECT_EQ(receiver.keys, std::vector<std::uint32_t>{eVK_F1});
}

TEST_F(KeyboardHookTest, AFailedInstallIsReportedAndF1DoesNothing)
{
    TscriptedSeam seam;
    // Taking the key layer away is what makes the attach fail.
    removeKeyLayer();
    EXPECT_FALSE(attachKeyboardHook(&receiver));
    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(seam.messages()[0].text, QStringLiteral("Unable to attach keyboard hook function."));
    EXPECT_EQ(seam.messages()[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(seam.messages()[0].icon, eMI_STOP);
    // With the layer back, F1 still makes no request, which shows that the failed attach left
    // nothing waiting to take effect.
    ASSERT_TRUE(installKeyLayer());
    test::sendKey(receiver, Qt::Key_F1);
    EXPECT_EQ(receiver.requests, 0);
}

}  // namespace
}  // namespace corvane

// Key letters take the palette's Light colour unless it is too close to the button face. Per
// channel, gaps of 255 - 192 = 63 and 200 - 60 = 140 keep it, while 255 - 239 = 16 switches to
// Highlight. The test does not fix where between 16 and 63 the limit lies.
TEST(HintKeyLetterColour, FallsBackToTheHighlightWhenTheLightEdgeVanishesOnTheFace)
{
    // The palette belongs to the whole application, so it has to be restored for the tests that
    // follow.
    const QPalette original = QApplication::palette();
    struct Case {
        QColor face, light, expected;
    };
    const QColor selection(0, 0, 128);
    for (const Case& c : {Case{QColor(192, 192, 192), QColor(255, 255, 255), QColor(255, 255, 255)},
                          Case{QColor(239, 239, 239), QColor(255, 255, 255), selection},
                          Case{QColor(60, 60, 60), QColor(200, 200, 200), QColor(200, 200, 200)}}) {
        QPalette palette = original;
        palette.setColor(QPalette::Button, c.face);
        palette.setColor(QPalette::Light, c.light);
        palette.setColor(QPalette::Highlight, selection);
        QApplication::setPalette(palette);
        // EXPECT lets the loop go on after a mismatch, so the palette is still restored below;
        // ASSERT would leave the test early.
        EXPECT_EQ(corvane::hintKeyLetterColour(), c.expected) << c.face.name().toStdString();
    }
    QApplication::setPalette(original);
}
