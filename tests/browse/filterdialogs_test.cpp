/*
 * Exercises the dialogs that ask for a file specification and for a sort order; both write their
 * answer into a variable handed to the constructor. A test either calls setup() and pressOk()
 * itself, or gives the seam a handler with onDialog() and lets execDialog() run the dialog, with
 * the handler acting as the user. The fixture supplies the globals, whose specification history
 * the filter dialog shows and extends. Sort orders are compared as numbers: the last hex digit
 * picks the key, 0x10 means ascending and 0x20 means path included.
 */
#include "browse/filesortdialog.h"
#include "browse/filespecdialog.h"

#include "platform/settingsfolder.h"
#include "ui/globals.h"
#include "ui/keylayer.h"
#include "ui/messages.h"
#include "ui/simplecombo.h"

#include "support/keysender.h"
#include "support/scratchglobals.h"
#include "support/scriptedseam.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include <memory>
#include <string>

namespace corvane {
namespace {

using testing::ScratchGlobals;

class FilterDialogTest : public ::testing::Test {
protected:
    // Quick dialogs stay off unless a test turns them on, because with the setting on a letter key
    // can close a dialog instead of just choosing a button.
    void SetUp() override { globals->quickDialogs = 0; }

    // Copies the history so that it can be compared in one expression; the front element is the
    // most recent specification.
    std::vector<std::string> specHistory() const
    {
        return {globals->fileSpecHistory.begin(), globals->fileSpecHistory.end()};
    }

    ScratchGlobals globals;
    TscriptedSeam seam;
};

// "ab ab ab ...": a specification of `length` characters that the filter accepts.
std::string validSpecOfLength(std::size_t length)
{
    // The length so far decides the next character: remainder 0 gives 'a', 1 gives 'b' and 2 a
    // space. A length of 255 therefore ends in a space, and 256 ends in the first letter of a new
    // word.
    std::string spec;
    while (spec.size() < length)
        spec += spec.size() % 3 == 2 ? ' ' : (spec.size() % 3 == 0 ? 'a' : 'b');
    return spec;
}

// Collects group box titles first, then the texts of the buttons. Check boxes and radio buttons
// are found too, since both derive from QAbstractButton. The ampersands that mark shortcut letters
// stay in, so expected strings must contain them.
QStringList textsOf(const QDialog& dialog)
{
    QStringList texts;
    for (const QGroupBox* group : dialog.findChildren<QGroupBox*>())
        texts << group->title();
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        texts << button->text();
    return texts;
}

TEST_F(FilterDialogTest, TheFilterDialogOffersTheHistoryMostRecentFirstWithAnEmptyEdit)
{
    globals->fileSpecHistory.add("*.doc");
    globals->fileSpecHistory.add("*.txt");
    // The edit opens empty although this variable already holds a value.
    std::string spec = "kept";
    TfileSpecDialog dialog(nullptr, spec);
    dialog.setup();

    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("File Filter"));
    EXPECT_TRUE(dialog.specBox()->text().isEmpty());
    ASSERT_EQ(dialog.specBox()->count(), 2);
    EXPECT_EQ(dialog.specBox()->item(0), QStringLiteral("*.txt"));
    EXPECT_EQ(dialog.specBox()->item(1), QStringLiteral("*.doc"));
    // isVisibleTo() tells whether the list would appear along with the dialog, so the dialog need
    // not be on screen.
    EXPECT_TRUE(dialog.specBox()->list()->isVisibleTo(&dialog));
    EXPECT_EQ(askHelpContext(&dialog), 510u);
    EXPECT_TRUE(textsOf(dialog).contains(QStringLiteral("OK")));
    EXPECT_TRUE(textsOf(dialog).contains(QStringLiteral("Cancel")));

    // Picking an entry copies it into the edit. OK then moves it to the front of the history
    // without leaving a second copy behind.
    dialog.specBox()->selectItem(1);
    EXPECT_EQ(dialog.specBox()->text(), QStringLiteral("*.doc"));
    ASSERT_TRUE(dialog.pressOk());
    EXPECT_EQ(spec, "*.doc");
    EXPECT_EQ(specHistory(), (std::vector<std::string>{"*.doc", "*.txt"}));
}

TEST_F(FilterDialogTest, TheFilterDialogChecksLengthThenTheSpecification)
{
    struct Case {
        std::string typed;
        const char* message;  // nullptr: accepted
        const char* caption;
    };
    // Lengths 255 and 256 lie on either side of the limit. Both are built from acceptable words,
    // so the second can be refused for its length alone. The last case shows that capitals are
    // kept as typed.
    const Case cases[] = {
        {validSpecOfLength(255), nullptr, nullptr},
        {validSpecOfLength(256), "File Specification is too long.\nMax length is 256",
         "File Specification"},
        {std::string(300, 'a'), "File Specification is too long.\nMax length is 256",
         "File Specification"},
        {"*.txt a++", "Invalid File Specification", "Error"},
        {"*.TXT -*.bak", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // Without this, messages from earlier refusals would add to the count of one expected
        // below.
        seam.clear();
        std::string spec = "before";
        TfileSpecDialog dialog(nullptr, spec);
        dialog.setup();
        dialog.specBox()->setText(QString::fromStdString(c.typed));
        const bool closed = dialog.pressOk();
        if (c.message == nullptr) {
            EXPECT_TRUE(closed) << c.typed;
            EXPECT_TRUE(seam.messages().empty()) << c.typed;
            EXPECT_EQ(spec, c.typed);
            EXPECT_EQ(specHistory().front(), c.typed);
            continue;
        }
        EXPECT_FALSE(closed) << c.typed;
        EXPECT_EQ(spec, "before") << c.typed;
        ASSERT_EQ(seam.messages().size(), 1u) << c.typed;
        EXPECT_EQ(seam.messages()[0].text, QString::fromLatin1(c.message));
        EXPECT_EQ(seam.messages()[0].caption, QString::fromLatin1(c.caption));
        EXPECT_EQ(seam.messages()[0].icon, eMI_STOP);
        EXPECT_EQ(dialog.specBox()->text(), QString::fromStdString(c.typed)) << "kept for mending";
        // The history lives through the whole loop and may hold entries accepted earlier, so the
        // check is that the refused text did not reach the front.
        EXPECT_TRUE(specHistory().empty() || specHistory().front() != c.typed);
    }
}

TEST_F(FilterDialogTest, AnEmptySpecificationIsAcceptedButNotRemembered)
{
    globals->fileSpecHistory.add("*.txt");
    std::string spec = "*.txt";
    TfileSpecDialog dialog(nullptr, spec);
    // OK is pressed without typing. As the edit opens empty, the old "*.txt" is replaced by an
    // empty specification.
    seam.onDialog(TscriptedSeam::pressOk);
    EXPECT_EQ(execDialog(dialog), QDialog::Accepted);
    EXPECT_EQ(spec, "");
    EXPECT_EQ(specHistory(), std::vector<std::string>{"*.txt"});
}

TEST_F(FilterDialogTest, CancelLeavesSpecificationAndHistoryAlone)
{
    std::string spec = "*.txt";
    TfileSpecDialog dialog(nullptr, spec);
    // Text is typed first so that Cancel has something to discard. The cast to a reference throws
    // if some other dialog was opened, so a mix-up cannot pass unnoticed.
    seam.onDialog([](QDialog& d) {
        dynamic_cast<TfileSpecDialog&>(d).specBox()->setText(QStringLiteral("*.c"));
        return TscriptedSeam::pressCancel(d);
    });
    EXPECT_EQ(execDialog(dialog), QDialog::Rejected);
    EXPECT_EQ(spec, "*.txt");
    EXPECT_TRUE(specHistory().empty());
}

TEST_F(FilterDialogTest, TheSortDialogOpensOnTheCriteria)
{
    struct Case {
        std::uint32_t criteria;
        int checked;  // 0: no key button checked
        bool descending;
        bool pathIncluded;
    };
    // Take 0x24: the digit 4 is Size, 0x10 is missing, so the order is descending, and 0x20
    // includes the path. A key digit of 7 or 0 leaves the key buttons unchecked, yet the two check
    // boxes still follow their bits.
    const Case cases[] = {
        {0x11, TfileSortDialog::eID_NAME, false, false},
        {0x02, TfileSortDialog::eID_EXTENSION, true, false},
        {0x33, TfileSortDialog::eID_DATE_TIME, false, true},
        {0x24, TfileSortDialog::eID_SIZE, true, true},
        {0x15, TfileSortDialog::eID_NATURAL, false, false},
        {0x17, 0, false, false},
        {0x00, 0, true, false},
    };
    for (const Case& c : cases) {
        TsortCriteria criteria(c.criteria);
        TfileSortDialog dialog(nullptr, criteria);
        dialog.setup();
        // Counting from one identifier to the other requires the key identifiers to be
        // consecutive, and none of them may be 0, which the table uses for "no button".
        for (int id = TfileSortDialog::eID_NAME; id <= TfileSortDialog::eID_NATURAL; ++id)
            EXPECT_EQ(dialog.keyButton(id)->isChecked(), id == c.checked) << c.criteria << " " << id;
        EXPECT_EQ(dialog.descendingBox()->isChecked(), c.descending) << c.criteria;
        EXPECT_EQ(dialog.pathIncludedBox()->isChecked(), c.pathIncluded) << c.criteria;
    }

    TsortCriteria criteria;
    // The title and captions are read without calling setup(), so they must be in place once the
    // dialog is constructed.
    TfileSortDialog dialog(nullptr, criteria);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("File Sort Criteria"));
    for (const char* expected : {"Sort Files By", "Options", "&Name", "&Extension",
                                 "&Date and Time", "&Size", "&Unsorted (Natural)",
                                 "Descending &Order", "&Path Included", "OK", "Cancel"})
        EXPECT_TRUE(textsOf(dialog).contains(QString::fromLatin1(expected))) << expected;
}

TEST_F(FilterDialogTest, SortDialogOkRebuildsTheValue)
{
    struct Case {
        std::uint32_t before;
        int click;  // 0: no key button clicked
        bool descending;
        bool pathIncluded;
        std::uint32_t after;
    };
    // 0x35 with Date and Time, descending and path included becomes 0x23: the key digit is now 3,
    // 0x10 is dropped and 0x20 stays. The second row shows that clicking the key already chosen
    // keeps it chosen.
    const Case cases[] = {
        {0x11, TfileSortDialog::eID_SIZE, false, false, 0x14},
        {0x11, TfileSortDialog::eID_NAME, true, false, 0x01},
        {0x01, TfileSortDialog::eID_NAME, false, false, 0x11},
        {0x11, TfileSortDialog::eID_EXTENSION, false, true, 0x32},
        {0x35, TfileSortDialog::eID_DATE_TIME, true, true, 0x23},
        // No key checked: the previous value stays, only the two bits change.
        {0x17, 0, true, true, 0x27},
        {0x07, 0, false, false, 0x17},
    };
    for (const Case& c : cases) {
        TsortCriteria criteria(c.before);
        TfileSortDialog dialog(nullptr, criteria);
        dialog.setup();
        if (c.click != 0)
            dialog.keyButton(c.click)->click();
        // setChecked() states the wanted end state; a click would toggle and so depend on how the
        // box opened.
        dialog.descendingBox()->setChecked(c.descending);
        dialog.pathIncludedBox()->setChecked(c.pathIncluded);
        ASSERT_TRUE(dialog.pressOk());
        EXPECT_EQ(criteria.value, c.after) << std::hex << c.before << " -> " << c.after;
    }
}

TEST_F(FilterDialogTest, SortDialogCancelChangesNothing)
{
    TsortCriteria criteria(0x11);
    TfileSortDialog dialog(nullptr, criteria);
    // A key and the order are both changed before Cancel, so a dialog that wrote to the criteria
    // while being operated would be caught.
    seam.onDialog([](QDialog& d) {
        auto& sort = dynamic_cast<TfileSortDialog&>(d);
        sort.keyButton(TfileSortDialog::eID_SIZE)->click();
        sort.descendingBox()->setChecked(true);
        return TscriptedSeam::pressCancel(d);
    });
    EXPECT_EQ(execDialog(dialog), QDialog::Rejected);
    EXPECT_EQ(criteria.value, 0x11u);
}

TEST_F(FilterDialogTest, WithQuickDialogsTheLetterSClosesTheSortDialogWithSize)
{
    ASSERT_TRUE(installKeyLayer());
    globals->quickDialogs = 1;
    TsortCriteria criteria(0x31);
    TfileSortDialog dialog(nullptr, criteria);
    seam.onDialog([](QDialog& d) {
        auto& sort = dynamic_cast<TfileSortDialog&>(d);
        // Without focus the key would prove nothing, so the handler gives up with Rejected and the
        // test fails on the outcome.
        if (!test::showWithFocus(sort, sort.keyButton(TfileSortDialog::eID_NAME)))
            return int(QDialog::Rejected);
        test::sendKey(sort, Qt::Key_S, Qt::ShiftModifier, "S");
        // The key press should already have closed the dialog, so its own result is passed on and
        // no button is pressed here. In 0x31 the key digit changes from 1 to 4 while 0x30 stays.
        return sort.result();
    });
    EXPECT_EQ(execDialog(dialog), QDialog::Accepted);
    EXPECT_EQ(criteria.value, 0x34u) << "Size, with the check boxes as they were";
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(FilterDialogTest, WithoutQuickDialogsALetterOnlyChoosesItsButton)
{
    ASSERT_TRUE(installKeyLayer());
    TsortCriteria criteria(0x11);
    TfileSortDialog dialog(nullptr, criteria);
    dialog.setup();
    ASSERT_TRUE(test::showWithFocus(dialog, dialog.keyButton(TfileSortDialog::eID_NAME)));

    // Letters act on the buttons at once, but the criteria stay at 0x11 until OK is pressed.
    test::sendKey(dialog, Qt::Key_E, {}, "e");
    EXPECT_TRUE(dialog.keyButton(TfileSortDialog::eID_EXTENSION)->isChecked());
    test::sendKey(dialog, Qt::Key_O, Qt::ShiftModifier, "O");
    EXPECT_TRUE(dialog.descendingBox()->isChecked());
    test::sendKey(dialog, Qt::Key_X, {}, "x");
    EXPECT_TRUE(dialog.isVisible()) << "a letter of no button does nothing";
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(criteria.value, 0x11u);

    ASSERT_TRUE(dialog.pressOk());
    // Extension gives the digit 2, and 0x10 is gone because Descending was switched on with the
    // letter O.
    EXPECT_EQ(criteria.value, 0x02u);
}

}  // namespace
}  // namespace corvane
