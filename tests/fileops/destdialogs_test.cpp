/*
 * Drives the dialogs that settle where files go and what they are called, with no person at the
 * keyboard. A test builds a dialog over its own variables, calls setup() to fill it, changes a box
 * or enters a line, and presses OK; the variables then show what was handed back, and the seam
 * holds the messages raised on the way. Set Destination opens the other two dialogs from inside
 * itself, so handlers for them are queued before the call that opens them. Paths come back in
 * lower case while host directories keep their own spelling, which is why checks of the two sides
 * differ.
 */
#include "fileops/filenamedialog.h"
#include "fileops/pickdirdialog.h"
#include "fileops/setdestdialog.h"
#include "model/dirops.h"

#include "fileops_support.h"
#include "stalleddisk.h"
#include "support/stallingdisk.h"
#include "support/keysender.h"
#include "ui/simplecombo.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::DrivesTest;

// Gives the texts in row order, so that a test can compare a whole list at once, or find the row
// of a name with indexOf instead of relying on a fixed number.
QStringList linesOf(const QListWidget& list)
{
    QStringList lines;
    for (int row = 0; row < list.count(); ++row)
        lines << list.item(row)->text();
    return lines;
}

// Work is spelled with a capital on the host on purpose: it lets the tests tell the host's
// spelling from the lower case one the dialogs show.
class DestDialogsTest : public DrivesTest {
protected:
    void SetUp() override
    {
        DrivesTest::SetUp();
        for (const char* dir : {"c/Work/src", "c/work2", "c/alpha", "d/save"})
            fs::create_directories(host(dir));
        scratch().write("c/notes.txt", "n");
        // Comes last, so that the directories and the file are already there when C is read. D
        // gets a directory but is not logged here.
        logDisk('C');
    }
};

// ---- Set Destination

TEST_F(DestDialogsTest, SeveralFilesFormStartsFromTheOtherPaneAndHandsBackALowerCaseDirectory)
{
    // The other pane's directory goes into the text of the box, the history only into its list.
    // The list runs from the newest to the oldest, so the entry added second is item 0.
    globals->otherPaneDir = "d:\\save";
    globals->targetHistory.add("c:\\older");
    globals->targetHistory.add("c:\\newer");
    std::string destination = "unchanged";
    // Starts as true so that a ticked box can only come from the caller's flag; the box is cleared
    // further down to see the flag follow on OK.
    bool autoOverwrite = true;
    TsetDestDialog dialog(nullptr, QStringLiteral("Copy Files To"), "c:\\work", destination,
                          autoOverwrite);
    dialog.setup();

    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Set Destination"));
    EXPECT_EQ(dialog.sourceText()->text(), QStringLiteral("c:\\work"));
    EXPECT_EQ(dialog.captionText()->text(), QStringLiteral("Copy Files To"));
    EXPECT_EQ(dialog.destinationBox()->text(), QStringLiteral("d:\\save"));
    EXPECT_EQ(dialog.destinationBox()->item(0), QStringLiteral("c:\\newer"));
    EXPECT_EQ(dialog.destinationBox()->item(1), QStringLiteral("c:\\older"));
    EXPECT_TRUE(dialog.autoOverwriteBox()->isChecked()) << "the caller's flag";
    EXPECT_TRUE(dialog.autoOverwriteBox()->isEnabled());
    // The widgets that deal with a single name are disabled when several files are copied. The
    // casts give the braced list one element type, which the loop needs.
    for (QWidget* oneFileOnly : {static_cast<QWidget*>(dialog.fileNameText()),
                                 static_cast<QWidget*>(dialog.newNameText()),
                                 static_cast<QWidget*>(dialog.changeNameButton())})
        EXPECT_FALSE(oneFileOnly->isEnabled());

    dialog.autoOverwriteBox()->setChecked(false);
    // A name without a drive is taken below the source directory: SRC under c:\work becomes
    // c:\work\src\, in lower case and with a closing backslash.
    dialog.destinationBox()->setText(QStringLiteral("SRC"));
    ASSERT_TRUE(dialog.pressOk());
    EXPECT_EQ(destination, "c:\\work\\src\\");
    // The route keeps the host's root and each step as the host spells it, here Work and not work.
    // On a file system that tells capitals from small letters, the lower case path alone would not
    // lead to the directory.
    EXPECT_EQ(dialog.destinationRoute(), (TchainRoute{host("c"), {"Work", "src"}}));
    EXPECT_FALSE(autoOverwrite);
    EXPECT_TRUE(seam.messages().empty());
}

TEST_F(DestDialogsTest, ADriveAloneIsTakenAsItsRoot)
{
    std::string destination;
    bool autoOverwrite = false;
    TsetDestDialog dialog(nullptr, QStringLiteral("Move Files To"), "c:\\work", destination,
                          autoOverwrite);
    dialog.setup();
    dialog.destinationBox()->setText(QStringLiteral("D:"));
    ASSERT_TRUE(dialog.pressOk());
    EXPECT_EQ(destination, "d:\\");
    // A drive without a directory has no steps below its root, so the list is empty, and the text
    // gains the backslash that was not typed.
    EXPECT_EQ(dialog.destinationRoute(), (TchainRoute{host("d"), {}}));
}

TEST_F(DestDialogsTest, RefusalsKeepTheDialogOpenWithTheText)
{
    std::string destination = "unchanged";
    bool autoOverwrite = false;
    TsetDestDialog dialog(nullptr, QStringLiteral("Copy Files To"), "c:\\work", destination,
                          autoOverwrite);
    dialog.setup();

    // The length is checked before the directory is looked for: one stop message comes, and no
    // offer to create a directory of that name.
    const QString tooLong(260, QLatin1Char('a'));
    dialog.destinationBox()->setText(tooLong);
    EXPECT_FALSE(dialog.pressOk());
    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(seam.messages()[0].text,
              QStringLiteral("Destination Directory Name is too long.\nMax length is 260"));
    EXPECT_EQ(seam.messages()[0].caption, QStringLiteral("Set Destination"));
    EXPECT_EQ(seam.messages()[0].icon, eMI_STOP);

    dialog.destinationBox()->setText(QStringLiteral("Missing"));
    // The answer is queued first because the question is asked inside pressOk(). No leaves
    // everything as it was: the text in the box, the caller's string and the disk.
    seam.answer(eMA_NO);
    EXPECT_FALSE(dialog.pressOk());
    EXPECT_EQ(seam.messages().back().caption, QStringLiteral("Directory Name Validation"));
    EXPECT_EQ(dialog.destinationBox()->text(), QStringLiteral("Missing"));
    EXPECT_EQ(destination, "unchanged");
    EXPECT_FALSE(fs::exists(host("c/Work/missing")));

    // The same dialog and the same text are used again, which works only because the refusal kept
    // both. Yes creates the directory in lower case, below the host's own Work.
    seam.answer(eMA_YES);
    EXPECT_TRUE(dialog.pressOk());
    EXPECT_EQ(destination, "c:\\work\\missing\\");
    EXPECT_TRUE(fs::is_directory(host("c/Work/missing")));
}

TEST_F(DestDialogsTest, ADiskThatDoesNotAnswerKeepsTheDialogsOpen)
{
    std::string destination = "unchanged";
    bool autoOverwrite = false;
    TsetDestDialog dialog(nullptr, QStringLiteral("Copy Files To"), "c:\\work", destination, autoOverwrite);
    dialog.setup();
    dialog.destinationBox()->setText(QStringLiteral("src"));
    {
        // The directory src does exist, so the refusal comes from the silent disk alone. It must
        // not be mistaken for a missing directory, which would bring the offer to create it. The
        // block ends the stall object before the picker is built.
        testing::TstalledDisk stalled;
        EXPECT_FALSE(dialog.pressOk());
        ASSERT_EQ(seam.messages().size(), 1u);
        EXPECT_EQ(seam.messages()[0].text,
                  QStringLiteral("Destination directory 'c:\\work\\src' cannot be reached: the disk did not answer."));
        EXPECT_EQ(destination, "unchanged");
    }

    // Pick Directory: the names found, then the listing, which does not answer.
    seam.clear();
    std::string path = "c:\\work";
    TpickDirDlg picker(nullptr, path);
    {
        testing::TstalledDisk stalled(2);
        picker.setup();
        ASSERT_EQ(seam.messages().size(), 1u);
        EXPECT_EQ(seam.messages()[0].text, QStringLiteral("Unable to read directory 'c:\\work'."));
        EXPECT_EQ(seam.messages()[0].caption, QStringLiteral("Pick Directory"));
        // The line that leads upwards is there even though nothing could be read, so the user can
        // still move out of the directory.
        EXPECT_EQ(linesOf(*picker.directories()), (QStringList{".."}));
    }
}

TEST_F(DestDialogsTest, OneFileFormChangesTheNameOnlyOnOkAndAlwaysFromTheGivenName)
{
    std::string destination;
    std::string fileName = "notes.txt";
    // Passing a file name in place of the overwrite flag selects the form for one file.
    TsetDestDialog dialog(nullptr, QStringLiteral("Copy File To"), "c:\\", destination, fileName);
    dialog.setup();
    EXPECT_EQ(dialog.fileNameText()->text(), QStringLiteral("notes.txt"));
    EXPECT_EQ(dialog.newNameText()->text(), QStringLiteral("notes.txt"));
    EXPECT_FALSE(dialog.autoOverwriteBox()->isEnabled());
    // The dialog is never shown, so isVisible() would be false for every widget in it.
    // isVisibleTo() asks instead whether the box would appear if the dialog did.
    EXPECT_FALSE(dialog.autoOverwriteBox()->isVisibleTo(&dialog));

    QStringList openedOn;
    // Builds a handler that notes the name the dialog opened on and then types a new one. The
    // pointer typed is captured by value, because the parameter is gone by the time the handler
    // runs; the literals it points to stay.
    auto rename = [&openedOn](const char* typed) {
        return [&openedOn, typed](QDialog& d) {
            auto& change = dynamic_cast<TchangeFileNameDialog&>(d);
            openedOn << change.currentNameText()->text();
            change.newNameBox()->setText(QString::fromLatin1(typed));
            return TscriptedSeam::pressOk(d);
        };
    };
    seam.onDialog(rename("First.TXT"));
    dialog.changeFileName();
    EXPECT_EQ(dialog.newNameText()->text(), QStringLiteral("first.txt"));
    seam.onDialog(rename("second.txt"));
    dialog.changeFileName();
    // The second change starts from notes.txt again and not from first.txt, so changes do not
    // build on one another.
    EXPECT_EQ(openedOn, (QStringList{QStringLiteral("notes.txt"), QStringLiteral("notes.txt")}));
    EXPECT_EQ(fileName, "notes.txt") << "only OK hands the name back";
    // The name enters the history as soon as the inner dialog is accepted, even though the outer
    // one has not been confirmed yet. The newest comes first.
    EXPECT_EQ(*globals->fileNameHistory.begin(), "second.txt");

    dialog.destinationBox()->setText(QStringLiteral("d:\\save"));
    ASSERT_TRUE(dialog.pressOk());
    EXPECT_EQ(fileName, "second.txt");
    EXPECT_EQ(destination, "d:\\save\\");
}

TEST_F(DestDialogsTest, ChangeDirNamePicksFromTheRootOfTheSourceDrive)
{
    std::string destination;
    bool autoOverwrite = false;
    TsetDestDialog dialog(nullptr, QStringLiteral("Copy Files To"), "c:\\work\\src", destination,
                          autoOverwrite);
    dialog.setup();
    QString pickedFrom;
    seam.onDialog([&pickedFrom](QDialog& d) {
        auto& pick = dynamic_cast<TpickDirDlg&>(d);
        pickedFrom = pick.pathText()->text();
        // The row is looked up by name, so the test does not depend on how many directories sort
        // before it. Entering the line makes it the current path, which OK then hands back.
        pick.enterLine(linesOf(*pick.directories()).indexOf(QStringLiteral("alpha")));
        return TscriptedSeam::pressOk(d);
    });
    dialog.pickDirectory();
    // The source is c:\work\src, yet the picker opens on c:\: only the drive of the source is
    // used.
    EXPECT_EQ(pickedFrom, QStringLiteral("c:\\"));
    EXPECT_EQ(dialog.destinationBox()->text(), QStringLiteral("c:\\alpha"));

    // After Cancel the box must keep the directory picked before, and not fall back to the source
    // or to empty text.
    seam.onDialog(TscriptedSeam::pressCancel);
    dialog.pickDirectory();
    EXPECT_EQ(dialog.destinationBox()->text(), QStringLiteral("c:\\alpha"));
}

// ---- Pick Directory

TEST_F(DestDialogsTest, PickDirectoryListsSubDirectoriesAndWalksUpAndDown)
{
    std::string path = "c:\\";
    TpickDirDlg dialog(nullptr, path);
    dialog.setup();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Pick Directory"));
    // X is offered although it has no disk in it; that is found out only when the user switches to
    // it.
    EXPECT_EQ(dialog.disksStrip()->text(), QStringLiteral(" C D X "));
    // Only directories are listed, so notes.txt is missing, and Work appears in lower case.
    EXPECT_EQ(linesOf(*dialog.directories()),
              (QStringList{"..", "alpha", "work", "work2"}));

    dialog.enterLine(0);  // ".." at the root
    EXPECT_EQ(dialog.currentPath(), "c:\\");
    dialog.enterLine(linesOf(*dialog.directories()).indexOf(QStringLiteral("work")));
    EXPECT_EQ(dialog.pathText()->text(), QStringLiteral("c:\\work"));
    EXPECT_EQ(linesOf(*dialog.directories()), (QStringList{"..", "src"}));
    dialog.enterLine(1);
    EXPECT_EQ(linesOf(*dialog.directories()), (QStringList{".."}));
    // Two steps up undo the two steps down: from c:\work\src to c:\work, then to the root.
    dialog.enterLine(0);
    dialog.enterLine(0);
    EXPECT_EQ(dialog.currentPath(), "c:\\");

    dialog.enterLine(linesOf(*dialog.directories()).indexOf(QStringLiteral("work")));
    ASSERT_TRUE(dialog.pressOk());
    // Here a directory is handed back without a closing backslash, unlike the destination from Set
    // Destination.
    EXPECT_EQ(path, "c:\\work");
}

TEST_F(DestDialogsTest, PickDirectoryTakesCapitalsForDisksAndSmallLettersForLines)
{
    std::string path = "d:\\";
    TpickDirDlg dialog(nullptr, path);
    dialog.setup();
    // The keys sent below need a visible dialog with the focus on its list.
    ASSERT_TRUE(test::showWithFocus(dialog, dialog.directories()));

    test::sendKey(dialog, Qt::Key_C, Qt::ShiftModifier, QStringLiteral("C"));
    EXPECT_EQ(dialog.currentPath(), "c:\\");
    // Both work and work2 begin with this letter, and the first of them is selected. A small
    // letter only moves the selection, so the path stays the same until Enter.
    test::sendKey(dialog, Qt::Key_W, {}, QStringLiteral("w"));
    EXPECT_EQ(dialog.directories()->currentItem()->text(), QStringLiteral("work"));
    EXPECT_EQ(dialog.currentPath(), "c:\\");

    // Enter on a selected line goes into it and keeps the dialog open.
    test::sendKey(dialog, Qt::Key_Return, {}, QStringLiteral("\r"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.currentPath(), "c:\\work");

    // X: has no medium: No abandons the switch.
    seam.answer(eMA_NO);
    test::sendKey(dialog, Qt::Key_X, Qt::ShiftModifier, QStringLiteral("X"));
    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(seam.messages()[0].text,
              QStringLiteral("There is no disk in drive X:.\nDo you wish to try again?"));
    EXPECT_EQ(seam.messages()[0].caption, QStringLiteral("No disk present."));
    // The directory is kept as well as the drive: abandoning the switch does not send the user
    // back to the root of C.
    EXPECT_EQ(dialog.currentPath(), "c:\\work");
    dialog.close();
}

TEST_F(DestDialogsTest, PickDirectoryAsksAgainAboutADriveThatDoesNotAnswer)
{
    std::string path = "c:\\";
    TpickDirDlg dialog(nullptr, path);
    dialog.setup();
    ASSERT_TRUE(test::showWithFocus(dialog, dialog.directories()));

    testing::StallingDisk disk;
    // Only the host directory behind D stalls. C goes on answering, so the dialog can stay where
    // it was.
    disk.stall(host("d"));
    seam.answer(eMA_NO);
    test::sendKey(dialog, Qt::Key_D, Qt::ShiftModifier, QStringLiteral("D"));
    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(seam.messages()[0].text, QStringLiteral("Drive D: does not answer.\nDo you wish to try again?"));
    EXPECT_EQ(seam.messages()[0].caption, QStringLiteral("Drive not answering."));
    EXPECT_EQ(dialog.currentPath(), "c:\\");
    // The stalled drive was not touched on the thread that runs the dialog; a call made there
    // would freeze the window until the disk answered.
    EXPECT_EQ(disk.callsOnTestThread(), 0);
    dialog.close();
}

// ---- Change File Name

TEST_F(DestDialogsTest, ChangeFileNameRefusesNamesThatNameNoOtherFile)
{
    // Each row pairs what is typed with the refusal it brings. Both kinds of slash are refused,
    // since either would turn the name into a path. The last row differs from readme.md only in
    // its capitals, and names are compared without regard to case.
    const char* refused[][2] = {
        {"", "New File Name is invalid."},
        {".", "New File Name is invalid."},
        {"..", "New File Name is invalid."},
        {"sub/name", "New File Name is invalid."},
        {"sub\\name", "New File Name is invalid."},
        {"README.md", "New File Name is the same."},
    };
    for (const auto& c : refused) {
        std::string name = "readme.md";
        TchangeFileNameDialog dialog(nullptr, name, QStringLiteral("Rename File"));
        dialog.setup();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Rename File"));
        dialog.newNameBox()->setText(QString::fromLatin1(c[0]));
        // Messages pile up in the seam, so those of the row before are dropped for the count of
        // one to hold.
        seam.clear();
        EXPECT_FALSE(dialog.pressOk()) << c[0];
        ASSERT_EQ(seam.messages().size(), 1u);
        EXPECT_EQ(seam.messages()[0].text.toStdString(), c[1]) << c[0];
        // The caption of the refusal stays the same even when the caller gave the window another
        // title.
        EXPECT_EQ(seam.messages()[0].caption, QStringLiteral("Change File Name"));
        EXPECT_EQ(dialog.newNameBox()->text(), QString::fromLatin1(c[0]));
        EXPECT_EQ(name, "readme.md");
    }

    globals->fileNameHistory.add("kept.txt");
    std::string name = "readme.md";
    TchangeFileNameDialog dialog(nullptr, name);
    dialog.setup();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Change File Name"));
    EXPECT_EQ(dialog.newNameBox()->item(0), QStringLiteral("kept.txt"));
    // The history is offered in the list only; the box itself starts empty, so OK pressed at once
    // is refused as in the first row above.
    EXPECT_TRUE(dialog.newNameBox()->text().isEmpty());
    // A space inside the name is accepted, and the capitals are turned into small letters on the
    // way out.
    dialog.newNameBox()->setText(QStringLiteral("Read Me.MD"));
    ASSERT_TRUE(dialog.pressOk());
    EXPECT_EQ(name, "read me.md");
    EXPECT_EQ(globals->fileNameHistory.count(), 1u) << "the callers add to the history";
}

}  // namespace
}  // namespace corvane
