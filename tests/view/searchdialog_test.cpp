/*
 * Drives the search dialog and checks what it reads from and writes to the caller's variables, the
 * global flags and the search history. A test typically passes mode and query by reference,
 * changes the controls and then confirms or cancels; a refusal is read from the messages the
 * scripted seam has collected. The second fixture builds on the first and shows the dialog with
 * the key layer installed, so that simulated clicks and keys pass through the focus handling and
 * the hex filter.
 */
#include "view/searchdialog.h"

#include "model/searchcontext.h"
#include "platform/settingsfolder.h"
#include "ui/globals.h"
#include "ui/keylayer.h"

#include "support/keysender.h"
#include "support/scratchglobals.h"
#include "support/scriptedseam.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <memory>
#include <string>

namespace corvane {
namespace {

using testing::ScratchGlobals;

const char* const kHexMessage =
    "Binary Searches are made on pairs of hexidecimal digits, possibly separated by spaces.  "
    "Your query contains characters which are not hexidecimal digits.";

class SearchDialogTest : public ::testing::Test {
protected:
    // Quick dialogs change where a click leaves the focus, so tests start with them off and turn
    // them on where needed.
    void SetUp() override { globals->quickDialogs = 0; }

    std::vector<std::string> history() const
    {
        return {globals->searchHistory.begin(), globals->searchHistory.end()};
    }

    ScratchGlobals globals;
    TscriptedSeam seam;
};

TEST_F(SearchDialogTest, OpensInTheModeGivenWithTheFlagsAndTheHistory)
{
    globals->searchHistory.add("older");
    globals->searchHistory.add("newer");
    globals->regex = 0;
    globals->caseSensitive = 1;

    int mode = kSearchText;
    std::string query;
    TsearchDialog text(nullptr, mode, query);
    text.setup();
    EXPECT_EQ(text.windowTitle(), QStringLiteral("Search"));
    EXPECT_TRUE(text.modeButton(TsearchDialog::eID_TEXT)->isChecked());
    EXPECT_FALSE(text.regexBox()->isChecked());
    EXPECT_TRUE(text.caseSensitiveBox()->isChecked());
    EXPECT_TRUE(text.regexBox()->isEnabled());
    EXPECT_FALSE(text.hexFilterAttached());
    EXPECT_TRUE(text.queryBox()->text().isEmpty());
    ASSERT_EQ(text.queryBox()->count(), 2);
    EXPECT_EQ(text.queryBox()->item(0), QStringLiteral("newer"));
    for (const char* caption : {"&Text", "&Binary", "&Regular Expressions", "&Case Sensitive"}) {
        const auto buttons = text.findChildren<QAbstractButton*>();
        EXPECT_TRUE(std::any_of(buttons.begin(), buttons.end(), [&](QAbstractButton* b) {
            return b->text() == QLatin1String(caption);
        })) << caption;
    }

    int binaryMode = kSearchBinary;
    TsearchDialog binary(nullptr, binaryMode, query);
    binary.setup();
    EXPECT_TRUE(binary.modeButton(TsearchDialog::eID_BINARY)->isChecked());
    EXPECT_FALSE(binary.regexBox()->isEnabled());
    EXPECT_FALSE(binary.caseSensitiveBox()->isEnabled());
    EXPECT_TRUE(binary.hexFilterAttached());

    // A mode change after setup() has to switch the boxes and the filter together, just as the
    // mode given at the start did, and going back has to undo both.
    binary.modeButton(TsearchDialog::eID_TEXT)->click();
    EXPECT_TRUE(binary.regexBox()->isEnabled());
    EXPECT_TRUE(binary.caseSensitiveBox()->isEnabled());
    EXPECT_FALSE(binary.hexFilterAttached());
    binary.modeButton(TsearchDialog::eID_BINARY)->click();
    EXPECT_FALSE(binary.regexBox()->isEnabled());
    EXPECT_TRUE(binary.hexFilterAttached());
}

TEST_F(SearchDialogTest, OkChecksTheQueryInOrder)
{
    struct Case {
        int mode;
        bool regex;
        bool caseSensitive;
        std::string query;
        const char* message;  // nullptr: accepted
    };
    // The rows fix which check wins. Two hundred G's are both too long and not hex, and the length
    // message is expected; 127 characters pass and 128 do not. Binary mode ignores the regular
    // expression flag, so "A 1B" and two spaces are accepted with it set. "*a" is refused as an
    // expression but accepted as plain text.
    const Case cases[] = {
        {kSearchText, false, true, std::string(127, 'q'), nullptr},
        {kSearchText, false, true, std::string(128, 'q'), "Query is too long.\nMax length is 128"},
        {kSearchBinary, false, true, std::string(200, 'G'), "Query is too long.\nMax length is 128"},
        {kSearchText, true, true, "", "Query has a length of zero."},
        {kSearchBinary, false, true, "4G", kHexMessage},
        {kSearchBinary, true, true, "A 1B", nullptr},
        {kSearchBinary, true, true, "  ", nullptr},
        {kSearchText, true, true, "*a", "Query is an illegal regular expression."},
        {kSearchText, true, true, "a**", "Query regular expression is too long."},
        {kSearchText, true, false, "^*", "Query regular expression is too long."},
        {kSearchText, false, true, "*a", nullptr},
        {kSearchText, true, false, "a[bc]+d", nullptr},
    };
    for (const Case& c : cases) {
        seam.clear();
        // Both flags start set and the mode starts as the opposite of the row's, so a written
        // mode, or a flag written as false, can be told from one left alone.
        globals->regex = 1;
        globals->caseSensitive = 1;
        int mode = c.mode == kSearchText ? kSearchBinary : kSearchText;  // the dialog decides
        std::string query = "before";
        TsearchDialog dialog(nullptr, mode, query);
        dialog.setup();
        dialog.modeButton(c.mode == kSearchText ? TsearchDialog::eID_TEXT
                                                : TsearchDialog::eID_BINARY)
            ->click();
        dialog.regexBox()->setChecked(c.regex);
        dialog.caseSensitiveBox()->setChecked(c.caseSensitive);
        // Setting the text from code does not raise the message for refused keys, so "4G" reaches
        // the check behind OK.
        dialog.queryBox()->setText(QString::fromStdString(c.query));

        const bool closed = dialog.pressOk();
        const std::string label = "'" + c.query + "'";
        if (c.message == nullptr) {
            EXPECT_TRUE(closed) << label;
            EXPECT_TRUE(seam.messages().empty()) << label;
            EXPECT_EQ(query, c.query);
            EXPECT_EQ(history().front(), c.query);
        } else {
            EXPECT_FALSE(closed) << label;
            ASSERT_EQ(seam.messages().size(), 1u) << label;
            EXPECT_EQ(seam.messages()[0].text, QString::fromLatin1(c.message)) << label;
            EXPECT_EQ(seam.messages()[0].caption, QStringLiteral("Search"));
            EXPECT_EQ(seam.messages()[0].icon, eMI_STOP);
            EXPECT_EQ(query, "before") << label;
            // The history is not cleared between rows, so its front is the query accepted last.
            // For "*a" this works because the refused row comes before the one that accepts it.
            EXPECT_TRUE(history().empty() || history().front() != c.query) << label;
        }
        // Mode and flags are written once the length checks pass, even when a later check fails.
        const bool lengthsPassed = !c.query.empty() && c.query.size() < 128;
        // "4G" shows the difference: its two characters pass the length checks, so mode becomes
        // binary although the query is refused and stays "before".
        EXPECT_EQ(mode, lengthsPassed ? c.mode : (c.mode == kSearchText ? kSearchBinary : kSearchText))
            << label;
        EXPECT_EQ(globals->regex, lengthsPassed ? int(c.regex) : 1) << label;
        EXPECT_EQ(globals->caseSensitive, lengthsPassed ? int(c.caseSensitive) : 1) << label;
    }
}

TEST_F(SearchDialogTest, CancelWritesNothing)
{
    int mode = kSearchText;
    std::string query;
    TsearchDialog dialog(nullptr, mode, query);
    // The script has to be in place before execDialog() runs. It changes the mode and the query
    // first, so that there is something a cancel could wrongly write back.
    seam.onDialog([](QDialog& d) {
        auto& search = dynamic_cast<TsearchDialog&>(d);
        search.modeButton(TsearchDialog::eID_BINARY)->click();
        search.queryBox()->setText(QStringLiteral("41"));
        return TscriptedSeam::pressCancel(d);
    });
    EXPECT_EQ(execDialog(dialog), QDialog::Rejected);
    EXPECT_EQ(mode, kSearchText);
    EXPECT_TRUE(query.empty());
    EXPECT_TRUE(history().empty());
}

class ShownSearchDialogTest : public SearchDialogTest {
protected:
    void SetUp() override
    {
        SearchDialogTest::SetUp();
        ASSERT_TRUE(installKeyLayer());
        dialog = std::make_unique<TsearchDialog>(nullptr, mode, query);
        dialog->setup();
        ASSERT_TRUE(test::showWithFocus(*dialog, dialog->queryBox()->edit()));
    }
    void TearDown() override
    {
        // The dialog goes first, while the globals, the seam and the two variables it refers to
        // still exist.
        dialog.reset();
        SearchDialogTest::TearDown();
    }

    void clickOn(QAbstractButton* button)
    {
        // Near the left edge is where a check box or radio button draws its indicator; the middle
        // of a wide widget may lie outside the part that takes clicks.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
        QApplication::processEvents();
    }

    int mode = kSearchText;
    std::string query;
    std::unique_ptr<TsearchDialog> dialog;
};

TEST_F(ShownSearchDialogTest, BinaryModeRefusesTypedCharactersOutsideTheHexSet)
{
    clickOn(dialog->modeButton(TsearchDialog::eID_BINARY));
    // With quick dialogs off the click leaves the focus on the radio button, so it is given back
    // before typing.
    dialog->queryBox()->edit()->setFocus();
    QApplication::processEvents();
    test::sendKey(*dialog, Qt::Key_4, {}, "4");
    test::sendKey(*dialog, Qt::Key_G, {}, "g");
    test::sendKey(*dialog, Qt::Key_Space, {}, " ");
    test::sendKey(*dialog, Qt::Key_F, Qt::ShiftModifier, "F");
    EXPECT_EQ(dialog->queryBox()->text(), QStringLiteral("4 F"));
    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(seam.messages()[0].text, QStringLiteral("Invalid character in input"));
}

TEST_F(ShownSearchDialogTest, WithQuickDialogsAClickGivesTheFocusBackToTheQuery)
{
    globals->quickDialogs = 1;
    // The order matters: the case box is clicked in text mode, since binary mode disables it, and
    // the text button comes last so that the regular expression box is enabled again for the click
    // below. The casts give the list one element type.
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(dialog->caseSensitiveBox()),
          static_cast<QAbstractButton*>(dialog->modeButton(TsearchDialog::eID_BINARY)),
          static_cast<QAbstractButton*>(dialog->modeButton(TsearchDialog::eID_TEXT))}) {
        clickOn(button);
        EXPECT_EQ(QApplication::focusWidget(), dialog->queryBox()->edit()) << button->text().toStdString();
    }
    EXPECT_NE(dialog->result(), QDialog::Accepted) << "a click does not confirm the search dialog";

    globals->quickDialogs = 0;
    clickOn(dialog->regexBox());
    EXPECT_EQ(QApplication::focusWidget(), dialog->regexBox());
}

}  // namespace
}  // namespace corvane
