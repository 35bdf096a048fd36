// The directory compare (F5) of a disk window with the program's own dialogs, as the
// application's command table runs it: work\\new and work\\old on drive C:.

#include "app/commandtable.h"
#include "browse/commands_support.h"
#include "compare/comparedialog.h"
#include "compare/compdirparmdialog.h"
#include "platform/drives.h"
#include "platform/profile.h"
#include "support/scriptedseam.h"
#include "ui/simplecombo.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace corvane::testing {
namespace {

// Tests script the dialogs first and press F5 last, because the dialogs are answered while the key
// is still being handled. The handlers run in the order they were given.
class CompareCommandTest : public CommandsTest {
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        fillCommandTable(globals->commands);
        // Typed directories are found on drive C:, which is the scratch tree.
        TdriveSources sources;
        sources.mountInfo = settings.write("mountinfo", "");
        sources.sysBlock = settings.file("sys");
        sources.byLabel = settings.file("labels");
        sources.iniFile = settings.write("drives.ini", "[Drives]\nC=" + tree.path().string() + "\nH=\n");
        // The drive letters come from these scratch files, so the mounts of the machine running
        // the test play no part.
        installDriveMap(TdriveMap::build(sources));
        // The two directories differ in known ways: both.txt is equal on each side, changed.txt
        // has the same name and length but other bytes, fresh.txt exists in new alone and gone.txt
        // in old alone.
        tree.write("work/new/both.txt", "same");
        tree.write("work/new/fresh.txt", "only in new");
        tree.write("work/new/changed.txt", "one");
        tree.write("work/old/both.txt", "same");
        tree.write("work/old/changed.txt", "two");
        tree.write("work/old/gone.txt", "only in old");
    }

    // A window on new's files, in file mode when asked.
    TdiskWindow& onNew(bool fileMode)
    {
        TdiskWindow& window = open(&logDisk(0x6));
        showWithFocus(window);
        selectLine(window, "new");
        if (fileMode)
            enter();
        EXPECT_EQ(window.inFileMode(), fileMode);
        return window;
    }

    // Scripts the compare dialog: it must start from `shown`; `typed` is given as the
    // against directory.
    void againstDirectory(const QString& shown, const QString& typed)
    {
        // The strings are captured by value because the handler runs after this function has
        // returned. The cast to a reference throws when another dialog comes up, so a wrong order
        // does not pass unnoticed.
        seam.onDialog([shown, typed](QDialog& dialog) {
            auto& compare = dynamic_cast<TcompareDlg&>(dialog);
            EXPECT_EQ(compare.windowTitle(), QStringLiteral("Compare Directories"));
            EXPECT_EQ(compare.sourceDirText()->text(), QStringLiteral("c:\\work\\new"));
            EXPECT_EQ(compare.againstBox()->text(), shown);
            compare.againstBox()->setText(typed);
            return TscriptedSeam::pressOk(dialog);
        });
    }
    // Scripts the parameters dialog: it must show `against`; then the choices and OK.
    void parameters(const QString& against, TcompareSettings chosen)
    {
        // A chosen.tag of 0 picks untagging, another value tagging. One button is then checked for
        // each of name, date and content, so the outcome does not depend on what the dialog
        // started with.
        seam.onDialog([against, chosen](QDialog& dialog) {
            auto& parms = dynamic_cast<TcompDirParmDlg&>(dialog);
            EXPECT_EQ(parms.againstText()->text(), against);
            (chosen.tag != 0 ? parms.tagButton() : parms.untagButton())->setChecked(true);
            parms.fileNameButton(chosen.fileName)->setChecked(true);
            parms.dateButton(chosen.date)->setChecked(true);
            parms.contentButton(chosen.binComp)->setChecked(true);
            return TscriptedSeam::pressOk(dialog);
        });
    }
    void compare() { press(Qt::Key_F5); }

    TscriptedSeam seam;
};

TEST_F(CompareCommandTest, ChangeDirectoryGoesBackToTheCompareDialogAndOnAgain)
{
    TdiskWindow& window = onNew(false);
    globals->otherPaneDir = "c:\\";
    againstDirectory(QStringLiteral("c:\\"), QStringLiteral("c:\\WORK"));
    seam.onDialog([](QDialog& dialog) {
        auto& parms = dynamic_cast<TcompDirParmDlg&>(dialog);
        // The path typed as c:\WORK comes back in lower case.
        EXPECT_EQ(parms.againstText()->text(), QStringLiteral("c:\\work"));
        parms.changeDirButton()->click();
        return dialog.result();
    });
    // Back in the compare dialog: the other pane's directory again, the last one on top.
    seam.onDialog([](QDialog& dialog) {
        auto& compare = dynamic_cast<TcompareDlg&>(dialog);
        EXPECT_EQ(compare.againstBox()->text(), QStringLiteral("c:\\"));
        EXPECT_EQ(compare.againstBox()->item(0), QStringLiteral("c:\\work"));
        // Relative to the source directory: from c:\work\new, ..\OLD leads to c:\work\old.
        compare.againstBox()->setText(QStringLiteral("..\\OLD"));
        return TscriptedSeam::pressOk(dialog);
    });
    parameters(QStringLiteral("c:\\work\\old"), {1, eFNT_UNIQUE, eDT_IGNORED, eCT_DIFFERENT});
    compare();

    ASSERT_EQ(seam.dialogs().size(), 4u);
    EXPECT_EQ(seam.dialogs()[1].result, TcompDirParmDlg::eCDP_CHANGE_DIRECTORY);
    EXPECT_EQ(tagsShown(window), (std::vector<std::string>{"both.txt", "*changed.txt", "*fresh.txt"}));
    EXPECT_EQ(info->taggedFiles, 2);
    EXPECT_TRUE(seam.messages().empty());
    EXPECT_EQ(getProfileInt("CompareDir", "BinComp", -1), eCT_DIFFERENT);
    EXPECT_EQ(getProfileInt("CompareDir", "FileName", -1), eFNT_UNIQUE);
}

// Round 0 cancels the compare dialog itself; round 1 accepts it and cancels the parameters dialog,
// so the count of dialogs is 1 and then 2. The default of -1 coming back from the profile shows
// that no choice was stored.
TEST_F(CompareCommandTest, CancelInEitherDialogChangesNothing)
{
    TdiskWindow& window = onNew(true);
    for (int cancelled = 0; cancelled < 2; ++cancelled) {
        SCOPED_TRACE(cancelled);
        if (cancelled == 1)
            againstDirectory(QString(), QStringLiteral("c:\\work\\old"));
        seam.onDialog(TscriptedSeam::pressCancel);
        compare();
        EXPECT_EQ(seam.dialogs().size(), static_cast<std::size_t>(cancelled + 1));
        seam.clear();
    }
    EXPECT_EQ(tagsShown(window), (std::vector<std::string>{"both.txt", "changed.txt", "fresh.txt"}));
    EXPECT_EQ(getProfileInt("CompareDir", "FileName", -1), -1);
}

TEST_F(CompareCommandTest, TagsAreAChangeOfMarksAndATaggedOnlyViewIsBuiltAgain)
{
    TdiskWindow& window = onNew(false);
    TdiskWindow& other = open(disk.get(), true);
    other.resyncIfChanged();
    // The stamps are taken after both windows are open, so a later difference comes from the
    // compare.
    const std::uint64_t entries = disk->changeStamp;
    const std::uint64_t marks = disk->marksStamp;

    againstDirectory(QString(), QStringLiteral("c:\\work\\old"));
    // Tagging by equal names takes both.txt and changed.txt, as content is ignored; fresh.txt has
    // no partner in old.
    parameters(QStringLiteral("c:\\work\\old"), {1, eFNT_IDENTICAL, eDT_IGNORED, eCT_IGNORED});
    compare();
    EXPECT_EQ(tagsShown(window), (std::vector<std::string>{"*both.txt", "*changed.txt", "fresh.txt"}));
    EXPECT_EQ(disk->changeStamp, entries) << "tags change no entry";
    EXPECT_GT(disk->marksStamp, marks);
    EXPECT_EQ(info->taggedFiles, 2);

    // In the list of tagged files only, the files untagged leave it; when none is left the
    // window goes back to the tree.
    ctrl('B');
    ASSERT_TRUE(window.inFileMode());
    ASSERT_EQ(tagsShown(window), (std::vector<std::string>{"*both.txt", "*changed.txt"}));
    againstDirectory(QString(), QStringLiteral("c:\\work\\old"));
    // Untagging by equal content drops both.txt; changed.txt differs and stays in the list.
    parameters(QStringLiteral("c:\\work\\old"), {0, eFNT_IGNORED, eDT_IGNORED, eCT_IDENTICAL});
    compare();
    EXPECT_EQ(tagsShown(window), (std::vector<std::string>{"*changed.txt"}));
    againstDirectory(QString(), QStringLiteral("c:\\work\\old"));
    // Untagging by equal names drops changed.txt, the last one, which empties the list.
    parameters(QStringLiteral("c:\\work\\old"), {0, eFNT_IDENTICAL, eDT_IGNORED, eCT_IGNORED});
    compare();
    EXPECT_FALSE(window.inFileMode());
    EXPECT_EQ(info->taggedFiles, 0);
}

}  // namespace
}  // namespace corvane::testing
