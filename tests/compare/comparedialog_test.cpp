// The compare dialog in its two forms, on drives C: and D: of scratch trees.

#include "compare/comparedialog.h"

#include "fileops/filenamedialog.h"
#include "fileops/fileops_support.h"
#include "fileops/pickdirdialog.h"
#include "platform/profile.h"
#include "support/keysender.h"
#include "ui/simplecombo.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::DrivesTest;

// Each test builds a dialog over the scratch drives, calls setup(), edits the controls and calls
// pressOk() directly. The outcome is read from three places: the caller's variables handed to the
// constructor, the messages kept by seam, and the histories in globals.
class CompareDialogTest : public DrivesTest {
protected:
    void SetUp() override
    {
        DrivesTest::SetUp();
        // The directories and Notes.TXT carry capitals on disk, while the tests name them in lower
        // case, so an expected host path shows whether the disk's spelling was looked up.
        for (const char* dir : {"c/work/New", "c/work/Old", "d/save"})
            fs::create_directories(host(dir));
        scratch().write("c/work/Old/Notes.TXT", "n");
        logDisk('C');
    }
};

TEST_F(CompareDialogTest, DirectoriesFormStartsFromTheOtherPaneAndResolvesARelativeName)
{
    globals->otherPaneDir = "d:\\save";
    // Added oldest first: the box must list the newest first, so item 0 is c:\newer.
    globals->compareHistory.add("c:\\older");
    globals->compareHistory.add("c:\\newer");
    std::string against = "unchanged";
    // Without a file name and a wait flag the constructor gives the directories form.
    TcompareDlg dialog(nullptr, "c:\\work\\new", against);
    dialog.setup();

    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Compare Directories"));
    EXPECT_FALSE(dialog.isFilesForm());
    EXPECT_EQ(dialog.sourceDirText()->text(), QStringLiteral("c:\\work\\new"));
    EXPECT_EQ(dialog.againstBox()->text(), QStringLiteral("d:\\save"));
    ASSERT_EQ(dialog.againstBox()->count(), 2);
    EXPECT_EQ(dialog.againstBox()->item(0), QStringLiteral("c:\\newer"));
    EXPECT_EQ(dialog.changeDirButton()->text(), QStringLiteral("Change &Directory"));
    EXPECT_TRUE(dialog.changeDirButton()->isEnabled());
    // The controls of the files form exist here too, but disabled and hidden. The dialog was never
    // shown, so isVisible() would be false for its other children as well; isHidden() is true just
    // for a widget hidden explicitly.
    for (QWidget* filesOnly : {static_cast<QWidget*>(dialog.sourceNameText()),
                               static_cast<QWidget*>(dialog.againstNameText()),
                               static_cast<QWidget*>(dialog.changeNameButton()),
                               static_cast<QWidget*>(dialog.waitBox())}) {
        EXPECT_FALSE(filesOnly->isEnabled());
        EXPECT_TRUE(filesOnly->isHidden());
    }

    // A relative name is resolved from the source directory: from c:\work\new, ".." gives c:\work,
    // and OLD is lowered to make c:\work\old. The caller and the history both get this full path,
    // not the typed text.
    dialog.againstBox()->setText(QStringLiteral("..\\OLD"));
    ASSERT_TRUE(dialog.pressOk());
    EXPECT_EQ(against, "c:\\work\\old");
    EXPECT_EQ(dialog.againstHostPath(), host("c/work/Old"));
    EXPECT_EQ(globals->compareHistory.head()->value, "c:\\work\\old");
    EXPECT_TRUE(seam.messages().empty());
}

TEST_F(CompareDialogTest, RefusalsKeepTheDialogOpen)
{
    std::string against = "unchanged";
    TcompareDlg dialog(nullptr, "c:\\work\\new", against);
    dialog.setup();

    dialog.againstBox()->setText(QString(259, QLatin1Char('a')));
    EXPECT_FALSE(dialog.pressOk());  // validated, and missing: 259 is not too long
    EXPECT_EQ(seam.messages().back().caption, QStringLiteral("Directory Name Validation"));

    seam.clear();
    // One character more crosses the limit, so the refusal now comes from the length check, with
    // its own caption and no second message from the validation.
    dialog.againstBox()->setText(QString(260, QLatin1Char('a')));
    EXPECT_FALSE(dialog.pressOk());
    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(seam.messages()[0].text,
              QStringLiteral("Against Directory Name is too long.\nMax length is 260"));
    EXPECT_EQ(seam.messages()[0].caption, QStringLiteral("Compare"));
    EXPECT_EQ(seam.messages()[0].icon, eMI_STOP);

    // A directory that does not exist is refused, never created.
    seam.clear();
    dialog.againstBox()->setText(QStringLiteral("..\\missing"));
    EXPECT_FALSE(dialog.pressOk());
    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(seam.messages()[0].caption, QStringLiteral("Directory Name Validation"));
    EXPECT_FALSE(fs::exists(host("c/work/missing")));
    // After three refusals the caller's variable and the history are as they were: neither may
    // change before OK is accepted.
    EXPECT_EQ(against, "unchanged");
    EXPECT_EQ(globals->compareHistory.head(), nullptr);
}

TEST_F(CompareDialogTest, FilesFormNamesTheAgainstFileAndTakesTheWaitSettingFromTheIniFile)
{
    // The casts give both elements one type; a string literal and a bare nullptr in the braces
    // would not let the range's type be deduced.
    for (const char* fileWait : {static_cast<const char*>("0"), static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(fileWait != nullptr ? fileWait : "no FileWait key");
        if (fileWait != nullptr)
            writeProfileString("Compare", "FileWait", fileWait);
        std::string against;
        bool wait = fileWait != nullptr;  // the opposite of what the dialog must show
        TcompareDlg dialog(nullptr, "c:\\work\\new", "notes.txt", against, wait);
        dialog.setup();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Compare Files"));
        EXPECT_EQ(dialog.sourceNameText()->text(), QStringLiteral("notes.txt"));
        EXPECT_EQ(dialog.againstNameText()->text(), QStringLiteral("notes.txt"));
        EXPECT_TRUE(dialog.changeNameButton()->isEnabled());
        EXPECT_EQ(dialog.waitBox()->isChecked(), fileWait == nullptr);

        dialog.againstBox()->setText(QStringLiteral("c:\\work\\old"));
        ASSERT_TRUE(dialog.pressOk());
        // The files form returns directory and file name joined, where the directories form
        // returns the directory alone.
        EXPECT_EQ(against, "c:\\work\\old\\notes.txt");
        EXPECT_EQ(dialog.againstHostPath(), host("c/work/Old/Notes.TXT")) << "the disk's spelling";
        EXPECT_EQ(wait, fileWait == nullptr);
        EXPECT_EQ(globals->compareHistory.head()->value, "c:\\work\\old") << "the directory alone";
        writeProfileString("Compare", "FileWait", "1");
    }
}

TEST_F(CompareDialogTest, FilesFormRefusesAnAgainstFileThatDoesNotExist)
{
    std::string against = "unchanged";
    bool wait = true;
    TcompareDlg dialog(nullptr, "c:\\work\\new", "gone.txt", against, wait);
    dialog.setup();
    // The trailing backslash must not be doubled when the file name is appended. The directory
    // itself exists, so the refusal comes from the check of the file.
    dialog.againstBox()->setText(QStringLiteral("..\\old\\"));
    EXPECT_FALSE(dialog.pressOk());
    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(seam.messages()[0].text,
              QStringLiteral("Against File Name does not exist.\nc:\\work\\old\\gone.txt"));
    EXPECT_EQ(seam.messages()[0].caption, QStringLiteral("Compare"));
    EXPECT_EQ(against, "unchanged");
}

TEST_F(CompareDialogTest, ChangeFileNameRenamesTheAgainstFileOnlyOnOkAndAddsItToTheHistory)
{
    std::string against;
    bool wait = false;
    TcompareDlg dialog(nullptr, "c:\\work\\new", "draft.txt", against, wait);
    dialog.setup();
    // The handler plays the user while changeFileName() runs its dialog. Cancel must leave both
    // the name and the history alone.
    seam.onDialog(TscriptedSeam::pressCancel);
    dialog.changeFileName();
    EXPECT_EQ(dialog.againstNameText()->text(), QStringLiteral("draft.txt"));
    EXPECT_EQ(globals->fileNameHistory.head(), nullptr);

    seam.onDialog([](QDialog& shown) {
        // A cast to a reference throws std::bad_cast if some other dialog came up, so the test
        // fails instead of going on with the wrong one.
        auto& rename = dynamic_cast<TchangeFileNameDialog&>(shown);
        rename.newNameBox()->setText(QStringLiteral("NOTES.txt"));
        return TscriptedSeam::pressOk(shown);
    });
    dialog.changeFileName();
    EXPECT_EQ(dialog.againstNameText()->text(), QStringLiteral("notes.txt"));
    EXPECT_EQ(globals->fileNameHistory.head()->value, "notes.txt");
    EXPECT_EQ(dialog.sourceNameText()->text(), QStringLiteral("draft.txt"));

    // The old directory holds no draft.txt, so OK can succeed here just because the new name is
    // the one looked up.
    dialog.againstBox()->setText(QStringLiteral("..\\old"));
    ASSERT_TRUE(dialog.pressOk());
    EXPECT_EQ(against, "c:\\work\\old\\notes.txt");
}

TEST_F(CompareDialogTest, ChangeDirectoryPicksFromTheSourceDrivesRootAndQuickDialogsBringsTheFocusBack)
{
    for (const int quick : {0, 1}) {
        SCOPED_TRACE(quick);
        globals->quickDialogs = quick;
        std::string against;
        bool wait = true;
        TcompareDlg dialog(nullptr, "c:\\work\\new", "notes.txt", against, wait);
        dialog.setup();
        // The box must start checked, because the click further down is expected to clear it.
        ASSERT_TRUE(dialog.waitBox()->isChecked());
        ASSERT_TRUE(test::showWithFocus(dialog, dialog.waitBox()));
        seam.onDialog([](QDialog& shown) {
            auto& picker = dynamic_cast<TpickDirDlg&>(shown);
            // The picker starts at the root of drive C:, not in c:\work\new; accepting it
            // unchanged puts that root in the box.
            EXPECT_EQ(picker.currentPath(), "c:\\");
            return TscriptedSeam::pressOk(shown);
        });
        // pickDirectory() is called directly, without a click, so the focus is first put where a
        // user's click would have left it.
        dialog.changeDirButton()->setFocus();
        dialog.pickDirectory();
        EXPECT_EQ(dialog.againstBox()->text(), QStringLiteral("c:\\"));
        // Comparing with quick == 1 checks both passes: the focus must move to the edit field when
        // quickDialogs is 1 and must stay away from it when it is 0.
        EXPECT_EQ(QApplication::focusWidget() == dialog.againstBox()->edit(), quick == 1);

        dialog.waitBox()->setFocus();
        dialog.waitBox()->click();
        EXPECT_EQ(QApplication::focusWidget() == dialog.againstBox()->edit(), quick == 1);
        EXPECT_FALSE(dialog.waitBox()->isChecked());
    }
}

}  // namespace
}  // namespace corvane
