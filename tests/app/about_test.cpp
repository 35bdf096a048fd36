// The About and Acknowledgements dialogs: their texts, the build date text, the picture,
// and the Acknowledgements button.

#include "app/aboutdialog.h"

#include "app/help.h"
#include "support/scratchglobals.h"
#include "support/scriptedseam.h"
#include "view/imglib.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include <sys/stat.h>

namespace corvane {
namespace {

const std::string shippedHelpFile = CORVANE_BINARY_DIR "/corvane.hlp";

struct TbuildDateCase {
    QDateTime when;
    QLocale locale;
    const char* expected;
};

// The cases pin the rounding and the padding: seconds go down to an even number, so 3 becomes 02,
// 59 becomes 58 and 7 becomes 06, while 6 stays. A one-digit hour gets a leading space, a
// one-digit day a leading zero, and the month name follows the locale given.
TEST(BuildDate, TheTextShowsTheTimeWithEvenSecondsAndTheDateInTheLocale)
{
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    const TbuildDateCase cases[] = {
        {QDateTime(QDate(1996, 3, 3), QTime(9, 5, 6)), english, " 9:05:06  03 March 1996"},
        {QDateTime(QDate(1995, 7, 28), QTime(23, 25, 3)), english, "23:25:02  28 July 1995"},
        {QDateTime(QDate(2026, 12, 1), QTime(0, 0, 59)), english, " 0:00:58  01 December 2026"},
        {QDateTime(QDate(1996, 3, 3), QTime(9, 5, 7)), QLocale(QLocale::German, QLocale::Germany),
         " 9:05:06  03 März 1996"},
    };
    for (const TbuildDateCase& c : cases)
        EXPECT_EQ(formatBuildDate(c.when, c.locale).toStdString(), c.expected);
}

TEST(BuildDate, IsWhenTheExecutableWasWrittenAndStaysTheSameForTheRun)
{
    // stat() follows the /proc/self/exe link, so this is the modification time of the running test
    // executable. Asking for the text twice shows that a second call gives the same answer.
    struct stat status{};
    ASSERT_EQ(stat("/proc/self/exe", &status), 0);
    const QString expected =
        formatBuildDate(QDateTime::fromSecsSinceEpoch(status.st_mtim.tv_sec), QLocale());
    EXPECT_EQ(buildDateText(), expected);
    EXPECT_EQ(buildDateText(), expected);
}

// The cut falls at the start of the word, so the line break before it survives; a text that begins
// with the word leaves nothing, and one without it comes back whole.
TEST(Acknowledgements, TheLibraryTextIsCutBeforeRegisteredAndOtherwiseShownWhole)
{
    EXPECT_EQ(acknowledgedLibraryText("Library 2.1\nRegistered to someone\nmore"),
              "Library 2.1\n");
    EXPECT_EQ(acknowledgedLibraryText("Registered"), "");
    EXPECT_EQ(acknowledgedLibraryText("Library 2.1\nFormats: bmp"), "Library 2.1\nFormats: bmp");
}

class AboutDialogTest : public ::testing::Test {
protected:
    // Built anew for each test, as the fixture itself is.
    testing::ScratchGlobals globals;
};

TEST_F(AboutDialogTest, ShowsThePictureTheVersionTheBuildDateAndTheCredit)
{
    TaboutDialog dialog(nullptr);
    dialog.setup();
    EXPECT_EQ(dialog.windowTitle(), "About");
    EXPECT_EQ(dialog.text(TaboutDialog::eID_VERSION)->text(), "Version 0.5.0 (alpha)");
    EXPECT_EQ(dialog.text(TaboutDialog::eID_BUILD_DATE)->text(), buildDateText());
    EXPECT_EQ(dialog.text(TaboutDialog::eID_CREDIT)->text(), "Written with care by its authors");
    EXPECT_EQ(dialog.text(TaboutDialog::eID_ALPHA)->text(), "(alpha)");
    EXPECT_EQ(dialog.acknowledgementsButton()->text(), "&Acknowledgements");
    EXPECT_TRUE(dialog.okButton()->isDefault());
    EXPECT_EQ(dialog.okButton()->text(), "OK");

    // The picture is the program's bitmap with its colour table, drawn at its own size
    // from the button's top-left corner.
    TpictureButton* picture = dialog.pictureButton();
    const QImage& image = picture->picture();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.format(), QImage::Format_Indexed8);
    EXPECT_GT(image.colorCount(), 2);
    EXPECT_EQ(picture->size(), image.size());
    EXPECT_TRUE(picture->text().isEmpty());
    dialog.show();
    QApplication::processEvents();
    // The button is grabbed as drawn and compared at two opposite corners and the middle. pixel()
    // turns the index of a colour-table image into its colour, so the two images can be compared
    // although their formats may differ.
    const QImage shown = picture->grab().toImage();
    for (const QPoint point : {QPoint(0, 0), QPoint(image.width() / 2, image.height() / 2),
                               QPoint(image.width() - 1, image.height() - 1)})
        EXPECT_EQ(shown.pixel(point), image.pixel(point)) << point.x() << "," << point.y();
}

TEST_F(AboutDialogTest, TheAcknowledgementsButtonOpensTheirDialogOverTheAboutBox)
{
    TaboutDialog about(nullptr);
    about.setup();
    TscriptedSeam seam;
    QString libraryText;
    QString gifCredit;
    // The handler is in place before the click, since the dialog is answered while click() is
    // still running. It copies the texts out for the checks that follow.
    seam.onDialog([&](QDialog& dialog) {
        auto& acknowledgements = dynamic_cast<TacknowledgementsDialog&>(dialog);
        EXPECT_EQ(dialog.parentWidget(), &about);
        libraryText = acknowledgements.libraryVersionText()->text();
        gifCredit = acknowledgements.gifCreditText()->text();
        return TscriptedSeam::pressOk(dialog);
    });
    about.acknowledgementsButton()->click();
    ASSERT_EQ(seam.dialogs().size(), 1u);
    EXPECT_EQ(seam.dialogs()[0].caption, "Acknowledgements");
    char version[512] = {};
    GetImgLibVersion(version, sizeof version);
    // Makes sure the cut has nothing to act on here; otherwise the comparison with the whole text
    // below would fail for a reason that has nothing to do with the dialog.
    ASSERT_EQ(QString::fromUtf8(version).indexOf("Registered"), -1);
    EXPECT_EQ(libraryText, QString::fromUtf8(version));  // nothing to cut: shown whole
    EXPECT_FALSE(gifCredit.isEmpty());
}

TEST_F(AboutDialogTest, ClosingTheAboutBoxClosesTheProgramsHelp)
{
    globals->helpFile = shippedHelpFile;
    ASSERT_TRUE(openHelp(shippedHelpFile, 140));
    ASSERT_NE(openHelpWindow(), nullptr);
    TaboutDialog dialog(nullptr);
    dialog.setup();
    dialog.okButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The help window is looked for after pending events have run, so a close finished by the
    // event loop counts.
    QApplication::processEvents();
    EXPECT_EQ(openHelpWindow(), nullptr);
}

}  // namespace
}  // namespace corvane
