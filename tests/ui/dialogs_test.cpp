/*
 * Tests message boxes, modal dialogs and input validators without a person at the screen. A
 * TscriptedSeam built on the stack takes the place of the program's dialog seam: answers and
 * dialog scripts are queued first, then messageBox or execDialog runs, and the recorded requests
 * and results are checked. The validator cases call a validator directly, or put text into a line
 * edit by key events and by insert. The last case has no double and lets a timer click a real
 * QMessageBox.
 */
#include "ui/dialogs.h"

#include "support/keysender.h"
#include "support/scriptedseam.h"
#include "ui/keylayer.h"
#include "ui/validators.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane {
namespace {

TEST(DialogSeam, RecordsEachMessageAndGivesTheScriptedAnswers)
{
    TscriptedSeam seam;
    seam.answer(eMA_NO);
    seam.answer(eMA_CANCEL);
    // A box with just the default OK button uses up no scripted answer: the queued eMA_NO is still
    // there for the yes/no question that follows, and eMA_CANCEL for the one after it.
    EXPECT_EQ(messageBox(nullptr, "Unable to open 'c:\\a.txt'.", "TtextViewWindow::activate",
                         eMI_STOP),
              eMA_OK);
    EXPECT_EQ(messageBox(nullptr, "Replace it?", "Question", eMI_QUESTION, eMB_YESNO), eMA_NO);
    EXPECT_EQ(messageBox(nullptr, "Skip?", "Copy", eMI_STOP, eMB_OKCANCEL), eMA_CANCEL);

    // Fatal on purpose, since the indexing below would run past the end of a shorter list.
    ASSERT_EQ(seam.messages().size(), 3u);
    const TmessageRequest& first = seam.messages()[0];
    EXPECT_EQ(first.text, QStringLiteral("Unable to open 'c:\\a.txt'."));
    EXPECT_EQ(first.caption, QStringLiteral("TtextViewWindow::activate"));
    EXPECT_EQ(first.icon, eMI_STOP);
    EXPECT_EQ(first.buttons, eMB_OK);
    EXPECT_EQ(seam.messages()[1].buttons, eMB_YESNO);
    EXPECT_EQ(seam.messages()[2].icon, eMI_STOP);
}

TEST(DialogSeam, AnUnscriptedQuestionFailsTheTestAndGetsTheSafeAnswer)
{
    TscriptedSeam seam;
    // Starts as the answer that must not come back, so a call that left it unchanged would be
    // noticed.
    TmessageAnswer answer = eMA_YES;
    // The macro catches the failure raised by the statement and passes if there is exactly one,
    // nonfatal and containing the given text; the expected failure therefore does not fail this
    // test.
    EXPECT_NONFATAL_FAILURE(
        answer = messageBox(nullptr, "Delete?", "Delete", eMI_QUESTION, eMB_YESNO),
        "unscripted question: \"Delete?\"");
    EXPECT_EQ(answer, eMA_NO);
    // With a Cancel button on offer the fallback is eMA_CANCEL; the yes/no box above has none and
    // falls back to eMA_NO.
    EXPECT_NONFATAL_FAILURE(
        answer = messageBox(nullptr, "Go on?", "Copy", eMI_QUESTION, eMB_YESNOCANCEL),
        "unscripted question");
    EXPECT_EQ(answer, eMA_CANCEL);
}

TEST(DialogSeam, RemovingTheDoubleRestoresThePreviousSeam)
{
    TdialogSeam* programSeam = &dialogSeam();
    {
        TscriptedSeam outer;
        {
            // Doubles nest by scope: the end of the inner one must bring back the outer one, not
            // the program's seam, which returns when the outer one ends.
            TscriptedSeam inner;
            EXPECT_EQ(&dialogSeam(), &inner);
        }
        EXPECT_EQ(&dialogSeam(), &outer);
    }
    EXPECT_EQ(&dialogSeam(), programSeam);
}

// A dialog with one edit for a line number between 1 and 40.
class TlineDialog : public Tdialog {
public:
    TlineDialog() : Tdialog(nullptr, QStringLiteral("Goto Line"))
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(edit);
        (new TrangeValidator(1, 40, edit))->attach(edit);
    }
    // Counts the runs of SetupWindow, so a test can tell whether a second execDialog repeats the
    // set-up.
    int setUps = 0;
    // Written by CanClose when the dialog may close; 0 until then.
    int chosen = 0;
    // Created before the constructor's body runs, which puts it in the layout; that makes the
    // dialog its Qt parent and so its owner.
    QLineEdit* edit = new QLineEdit;

protected:
    void SetupWindow() override
    {
        ++setUps;
        edit->setText(QStringLiteral("7"));
    }
    bool CanClose() override
    {
        // The base class has the validators' say. When it refuses, the method returns before
        // chosen is written, so a refused 41 does not get into it.
        if (!Tdialog::CanClose())
            return false;
        chosen = edit->text().toInt();
        return true;
    }
};

TEST(DialogSeam, RunsTheSetUpOnceAndTheScriptDrivesTheOkLogic)
{
    TscriptedSeam seam;
    TlineDialog dialog;
    // The script runs inside execDialog, after SetupWindow has filled the edit, and what it
    // returns becomes the result of execDialog.
    seam.onDialog([&](QDialog& d) {
        EXPECT_EQ(dialog.edit->text(), QStringLiteral("7"));
        dialog.edit->setText(QStringLiteral("41"));
        // 41 is one above the upper bound, so CanClose refuses and the message checked below is
        // recorded. It needs no scripted answer, and the script carries on with the same open
        // dialog.
        EXPECT_EQ(TscriptedSeam::pressOk(d), QDialog::Rejected);  // stays open
        dialog.edit->setText(QStringLiteral("12"));
        return TscriptedSeam::pressOk(d);
    });
    EXPECT_EQ(execDialog(dialog), QDialog::Accepted);
    EXPECT_EQ(dialog.chosen, 12);
    EXPECT_EQ(dialog.setUps, 1);

    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(seam.messages()[0].text, QStringLiteral("Value is not in the range 1 to 40."));
    EXPECT_EQ(seam.messages()[0].caption, QStringLiteral("Corvane"));
    EXPECT_EQ(seam.messages()[0].icon, eMI_EXCLAMATION);
    ASSERT_EQ(seam.dialogs().size(), 1u);
    EXPECT_EQ(seam.dialogs()[0].caption, QStringLiteral("Goto Line"));
    EXPECT_EQ(seam.dialogs()[0].result, QDialog::Accepted);

    // The second run uses the same dialog object: it gets its own script and result, but setUps
    // stays at 1 because the set-up is done once per dialog, not once per run.
    seam.onDialog(&TscriptedSeam::pressCancel);
    EXPECT_EQ(execDialog(dialog), QDialog::Rejected);
    EXPECT_EQ(dialog.setUps, 1);
}

TEST(DialogSeam, DialogsOpenCentredOnTheScreen)
{
    TscriptedSeam seam;
    TlineDialog dialog;
    dialog.resize(200, 100);
    QRect placed;
    // The geometry is taken inside the script, while the dialog is open and has been placed.
    seam.onDialog([&](QDialog& d) {
        placed = QRect(d.pos(), d.size());
        return TscriptedSeam::pressCancel(d);
    });
    execDialog(dialog);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // One pixel of difference is allowed because QRect::center rounds to whole pixels: a rectangle
    // 200 wide starting at 0 ends at 199 and has its centre at 99.
    EXPECT_LE(std::abs(placed.center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(placed.center().y() - screen.center().y()), 1);
}

TEST(DialogSeam, AnUnscriptedDialogFailsTheTestAndIsRejected)
{
    TscriptedSeam seam;
    TlineDialog dialog;
    int result = QDialog::Accepted;
    EXPECT_NONFATAL_FAILURE(result = execDialog(dialog), "unscripted dialog");
    EXPECT_EQ(result, QDialog::Rejected);
}

TEST(RangeValidator, AcceptsOnlyIntegersInsideItsBounds)
{
    // Both bounds belong to the range: -5 and 300 pass, while -6 and 301, one step outside, do
    // not.
    const TrangeValidator validator(-5, 300);
    const struct {
        const char* text;
        bool valid;
    } cases[] = {{"0", true},   {"300", true}, {"-5", true}, {"+7", true}, {"301", false},
                 {"-6", false}, {"", false},   {"-", false}, {"1a", false}};
    for (const auto& c : cases)
        EXPECT_EQ(validator.isValid(QString::fromLatin1(c.text)), c.valid) << c.text;
    // validate takes the text and the position by non-const reference, so both have to be
    // variables.
    QString typed = QStringLiteral("12x");
    int position = 3;
    EXPECT_EQ(validator.validate(typed, position), QValidator::Invalid);
    // While typing, a lone minus may still grow into -5 and is Intermediate; as a finished value
    // isValid refuses it, as the table above shows.
    typed = QStringLiteral("-");
    EXPECT_EQ(validator.validate(typed, position), QValidator::Intermediate);
}

TEST(CharSet, ReadsRangesAndLiteralDashes)
{
    // A dash at either end of the text stands for itself, and one between two characters makes a
    // range. The set is thus the dash, 0 to 9, A to F and z.
    const TcharSet set(QStringLiteral("-0-9A-Fz-"));
    for (char32_t c : std::u32string(U"-05AFz"))
        EXPECT_TRUE(set.contains(c)) << static_cast<int>(c);
    // Characters just outside the ranges: '/' comes right before '0' and 'G' right after 'F'. The
    // 'a' shows that letter case counts.
    for (char32_t c : std::u32string(U"aGy/"))
        EXPECT_FALSE(set.contains(c)) << static_cast<int>(c);
}

// Gives each test a shown dialog whose focused edit takes only the letters c, d and h in either
// case.
class FilterValidatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without the key layer the typed keys would not pass through the message path that these
        // tests rely on; a failure here skips the test body.
        ASSERT_TRUE(installKeyLayer());
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(edit);
        validator->attach(edit);
        ASSERT_TRUE(test::showWithFocus(dialog, edit));
    }

    Tdialog dialog{nullptr, QStringLiteral("Select Disk To Log")};
    // Must stay declared before validator, whose initialiser uses it. SetUp hands it to the dialog
    // through the layout.
    QLineEdit* edit = new QLineEdit;
    TfilterValidator* validator = new TfilterValidator(QStringLiteral("cdhCDH"), edit);
};

TEST_F(FilterValidatorTest, ARefusedTypedCharacterIsReportedThroughTheSeam)
{
    TscriptedSeam seam;
    test::sendKey(dialog, Qt::Key_X, {}, "x");
    EXPECT_TRUE(edit->text().isEmpty());
    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(seam.messages()[0].text, QStringLiteral("Invalid character in input"));
    EXPECT_EQ(seam.messages()[0].icon, eMI_EXCLAMATION);
    EXPECT_EQ(seam.messages()[0].owner, &dialog);

    // Backspace sends the character "\b", which is not in the filter's set; it must still delete
    // the D and raise no second message.
    test::sendKey(dialog, Qt::Key_D, Qt::ShiftModifier, "D");
    test::sendKey(dialog, Qt::Key_Backspace, {}, "\b");
    test::sendKey(dialog, Qt::Key_H, {}, "h");
    EXPECT_EQ(edit->text(), QStringLiteral("h"));
    EXPECT_EQ(seam.messages().size(), 1u);
}

TEST_F(FilterValidatorTest, PastedTextWithARefusedCharacterIsRefused)
{
    TscriptedSeam seam;
    // insert changes the text without a key event. One refused character rejects the whole text,
    // so the allowed 'c' is dropped too, and no message is shown.
    edit->insert(QStringLiteral("cq"));
    EXPECT_TRUE(edit->text().isEmpty());
    edit->insert(QStringLiteral("cd"));
    EXPECT_EQ(edit->text(), QStringLiteral("cd"));
    EXPECT_TRUE(seam.messages().empty());
}

TEST_F(FilterValidatorTest, ADetachedFilterRefusesNothing)
{
    TscriptedSeam seam;
    // Detaching must end both the refusal and the message: x is outside the set and now goes in
    // silently.
    validator->detach(edit);
    test::sendKey(dialog, Qt::Key_X, {}, "x");
    EXPECT_EQ(edit->text(), QStringLiteral("x"));
    EXPECT_TRUE(seam.messages().empty());
}

// The program's own seam shows a real message box; a person (here a timer) answers it.
TEST(ProgramSeam, ShowsAMessageBoxWithTheAskedButtonsAndReturnsTheOneClicked)
{
    QString seenText;
    QString seenCaption;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    int buttonCount = 0;
    // Has to be started before messageBox blocks. The timer fires from the event loop that the box
    // itself runs, when the box is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seenText = box->text();
        seenCaption = box->windowTitle();
        seenIcon = box->icon();
        buttonCount = static_cast<int>(box->buttons().size());
        // The click ends the box's loop and lets messageBox return, so all that the test wants to
        // know is read before it.
        box->button(QMessageBox::No)->click();
    });
    const TmessageAnswer answer = messageBox(nullptr, QStringLiteral("Do you wish to try again?"),
                                             QStringLiteral("No disk present."), eMI_QUESTION,
                                             eMB_YESNOCANCEL);
    EXPECT_EQ(answer, eMA_NO);
    EXPECT_EQ(seenText, QStringLiteral("Do you wish to try again?"));
    EXPECT_EQ(seenCaption, QStringLiteral("No disk present."));
    EXPECT_EQ(seenIcon, QMessageBox::Question);
    EXPECT_EQ(buttonCount, 3);
}

}  // namespace
}  // namespace corvane
