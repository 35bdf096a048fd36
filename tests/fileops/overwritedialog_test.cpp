/*
 * Checks which texts ToverwriteDialog shows for a source file and the file already there, and
 * which answer each way of closing it gives. The dialog takes file entries, so the tests write
 * real files on drives C: and D:, log both drives and fetch the entries from their images. The
 * files and their permissions must be in place before logging, since the entries hold what was
 * read then. Buttons, Esc and single letters all have to end in the same set of answers.
 */
#include "fileops/overwritedialog.h"

#include "fileops_support.h"
#include "model/fileent.h"
#include "model/filelist.h"
#include "support/keysender.h"

#include <QLabel>
#include <QPushButton>

#include <sys/stat.h>

namespace corvane {
namespace {

using testing::DrivesTest;

// Compares with the spelling on the disk, so "Report.txt" is found although the dialog shows it in
// lower case. A missing directory, or one without a file list, gives null, so the result of
// imageDir() can be passed straight in and callers need only check the end result.
TfileEntry* fileIn(TdirEntry* dir, const std::string& name)
{
    if (dir == nullptr || dir->pFiles == nullptr)
        return nullptr;
    for (TfileListIter it(*dir->pFiles); it; ++it) {
        if (it.current()->diskName() == name)
            return it.current();
    }
    return nullptr;
}

class OverwriteDialogTest : public DrivesTest {};

TEST_F(OverwriteDialogTest, ShowsBothFilesAndAnswersYesNoOrCancel)
{
    scratch().write("c/src/Report.txt", "twelve bytes");
    scratch().write("d/Report.txt", "old");
    // Done before logging so that the entry is read as read-only, which later shows as an "r" in
    // its attribute text.
    ASSERT_EQ(chmod(host("d/Report.txt").c_str(), 0444), 0);
    logDisk('C');
    logDisk('D');
    TfileEntry* source = fileIn(imageDir('C', "c:\\src"), "Report.txt");
    // The root directory is looked up as "d:" without a backslash, while the dialog shows it as
    // "d:\".
    TfileEntry* existing = fileIn(imageDir('D', "d:"), "Report.txt");
    ASSERT_NE(source, nullptr);
    ASSERT_NE(existing, nullptr);

    struct Case {
        std::string target;
        const char* targetDir;
    };
    // The folder shown is cut from the target path and not taken from the existing entry: the
    // second case shows d:\keep although the entry lies in the root. Only the root keeps its
    // trailing backslash.
    for (const Case& which : {Case{"d:\\report.txt", "d:\\"}, Case{"d:\\keep\\report.txt", "d:\\keep"}}) {
        ToverwriteDialog dialog(nullptr, *source, which.target, *existing);
        dialog.setup();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Verify Overwrite"));
        EXPECT_EQ(dialog.text(ToverwriteDialog::eID_SOURCE_DIR)->text(), QStringLiteral("c:\\src"));
        EXPECT_EQ(dialog.text(ToverwriteDialog::eID_SOURCE_NAME)->text(), QStringLiteral("report.txt"));
        // "twelve bytes" is 12 characters long and "old" is 3; the texts are trimmed because only
        // the digits matter here.
        EXPECT_EQ(dialog.text(ToverwriteDialog::eID_SOURCE_SIZE)->text().trimmed(), QStringLiteral("12"));
        EXPECT_EQ(dialog.text(ToverwriteDialog::eID_SOURCE_SIZE)->alignment() & Qt::AlignRight, Qt::AlignRight);
        EXPECT_EQ(dialog.text(ToverwriteDialog::eID_SOURCE_DATE)->text().toStdString(), source->dateText());
        EXPECT_EQ(dialog.text(ToverwriteDialog::eID_TARGET_DIR)->text(), QString::fromLatin1(which.targetDir));
        EXPECT_EQ(dialog.text(ToverwriteDialog::eID_TARGET_SIZE)->text().trimmed(), QStringLiteral("3"));
        EXPECT_EQ(dialog.text(ToverwriteDialog::eID_TARGET_ATTRIBUTES)->text().toStdString(),
                  existing->attributeText());
        EXPECT_NE(existing->attributeText().find('r'), std::string::npos) << existing->attributeText();
        EXPECT_EQ(dialog.text(ToverwriteDialog::eID_TARGET_NAME)->text(), QStringLiteral("report.txt"));
        // An identifier that belongs to none of the texts gives null.
        EXPECT_EQ(dialog.text(190), nullptr);
    }

    const struct {
        const char* button;
        int result;
    } answers[] = {{"&Yes", eMA_YES}, {"&No", eMA_NO}, {"&Cancel", eMA_CANCEL}};
    // Every answer closes its dialog, so each one gets a fresh dialog.
    for (const auto& answer : answers) {
        ToverwriteDialog dialog(nullptr, *source, "d:\\report.txt", *existing);
        dialog.setup();
        QPushButton* button = nullptr;
        // The buttons are found by their label, in which the ampersand marks the shortcut letter
        // and is part of the text.
        for (QPushButton* candidate : dialog.findChildren<QPushButton*>()) {
            if (candidate->text() == QString::fromLatin1(answer.button))
                button = candidate;
        }
        ASSERT_NE(button, nullptr) << answer.button;
        button->click();
        EXPECT_EQ(dialog.result(), answer.result) << answer.button;
    }
    ToverwriteDialog dialog(nullptr, *source, "d:\\report.txt", *existing);
    dialog.setup();
    dialog.reject();  // Esc
    // Esc has to give the same answer as the Cancel button, so a caller does not need a separate
    // case for it.
    EXPECT_EQ(dialog.result(), eMA_CANCEL);
}

TEST_F(OverwriteDialogTest, TheLettersYNAndCAnswerAsTheButtonsDo)
{
    scratch().write("c/a.txt", "new");
    scratch().write("d/a.txt", "old");
    logDisk('C');
    logDisk('D');
    TfileEntry* source = fileIn(imageDir('C', "c:"), "a.txt");
    TfileEntry* existing = fileIn(imageDir('D', "d:"), "a.txt");
    ASSERT_NE(source, nullptr);
    ASSERT_NE(existing, nullptr);
    const struct {
        int key;
        const char* text;
        Qt::KeyboardModifiers modifiers;
        int result;
    } letters[] = {
        {Qt::Key_Y, "y", {}, eMA_YES},
        {Qt::Key_N, "N", Qt::ShiftModifier, eMA_NO},
        {Qt::Key_C, "c", {}, eMA_CANCEL},
    };
    for (const auto& letter : letters) {
        SCOPED_TRACE(letter.text);
        ToverwriteDialog dialog(nullptr, *source, "d:\\a.txt", *existing);
        dialog.setup();
        // The key goes to a dialog that is on screen and has the focus, as it would for a user;
        // visibility is also what shows below that the letter closed it.
        ASSERT_TRUE(test::showWithFocus(dialog, nullptr));
        test::sendKey(dialog, letter.key, letter.modifiers, QString::fromLatin1(letter.text));
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), letter.result);
    }
}

}  // namespace
}  // namespace corvane
