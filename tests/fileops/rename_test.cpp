// Renaming the file window's current file ("R").

#include "commands_fixture.h"
#include "fileops/filenamedialog.h"
#include "ui/simplecombo.h"

#include <QLabel>

namespace corvane::testing {
namespace {

using Lines = std::vector<std::string>;

// Drives the rename command through a scripted dialog and checks that the image, the disk and the
// name history agree afterwards. Each test writes files to the scratch tree, shows them, queues an
// answer with answerWith and only then types 'R', which opens the dialog and runs that answer. The
// answer stores the caption and the old name in the fixture, where a test can read them after the
// command returns.
class RenameTest : public FileOpsCommandsTest {
protected:
    // The dialog is given the name and OK is pressed; a refusal cancels it.
    void answerWith(const std::string& name)
    {
        // Runs later, while 'R' has the dialog open, so the name is captured by value.
        seam.onDialog([this, name](QDialog& dialog) {
            auto& rename = dynamic_cast<TchangeFileNameDialog&>(dialog);
            shownCaption = rename.windowTitle().toStdString();
            shownName = rename.currentNameText()->text().toStdString();
            rename.newNameBox()->setText(QString::fromStdString(name));
            const int result = TscriptedSeam::pressOk(dialog);
            return result == QDialog::Accepted ? result : TscriptedSeam::pressCancel(dialog);
        });
    }
    void makeCurrent(TdiskWindow& window, const std::string& name)
    {
        for (TfileListIter it(window.fileList); it; ++it) {
            if (it.current()->name() == name)
                window.files()->select(it.index());
        }
        // With no match the selection stays as it was and this fails; a fatal check in a helper
        // leaves only the helper, so the calling test runs on.
        ASSERT_EQ(window.currentFile()->name(), name);
    }
    std::vector<std::string> listedNames(TdiskWindow& window) const
    {
        std::vector<std::string> names;
        for (TfileListIter it(window.fileList); it; ++it)
            names.emplace_back(it.current()->name());
        return names;
    }

    std::string shownCaption;
    std::string shownName;
};

TEST_F(RenameTest, TheFileTakesTheNewNameInLowerCaseAndKeepsItsPlace)
{
    tree.write("a.txt", "a");
    tree.write("m.txt", "moved");
    tree.write("z.txt", "z");
    TdiskWindow& window = showRootFiles();
    makeCurrent(window, "m.txt");
    // Kept to show below that the rename changes this same entry and does not put a new one in its
    // place.
    TfileEntry* file = window.currentFile();
    answerWith("Zz.TXT");

    type('R');
    EXPECT_EQ(shownCaption, "Rename File");
    EXPECT_EQ(shownName, "m.txt");
    EXPECT_FALSE(onDisk("m.txt"));
    EXPECT_EQ(tree.read("zz.txt"), "moved");
    // In name order '.' comes before 'z', so z.txt would precede zz.txt; zz.txt still standing
    // second, where m.txt was, shows that the list kept its order.
    EXPECT_EQ(listedNames(window), (Lines{"a.txt", "zz.txt", "z.txt"})) << "not sorted again";
    EXPECT_EQ(window.currentFile(), file);
    EXPECT_EQ(file->fullPath(), "c:\\zz.txt");
    EXPECT_EQ(file->hostPath(), tree.file("zz.txt"));
    EXPECT_EQ(std::vector<std::string>(globals->fileNameHistory.begin(), globals->fileNameHistory.end()),
              Lines{"zz.txt"});
    EXPECT_EQ(window.seenStamp, disk->changeStamp) << "this window keeps its display";
    EXPECT_TRUE(seam.messages().empty());
}

TEST_F(RenameTest, ANameThatIsTakenOnTheDiskChangesNothing)
{
    // Names the image may not know: the rename itself refuses to replace them.
    const char* taken[] = {"other.txt", "subdir", "link", "late.txt"};
    tree.write("mine.txt", "mine");
    tree.write("other.txt", "other");
    tree.write("subdir/inner", "inner");
    std::filesystem::create_symlink("other.txt", tree.path() / "link");
    TdiskWindow& window = showRootFiles();
    tree.write("late.txt", "late");  // appeared after logging
    for (const char* name : taken) {
        SCOPED_TRACE(name);
        makeCurrent(window, "mine.txt");
        // Read on each pass after the selection, so that the comparison below covers the command
        // alone.
        const std::uint64_t stamp = disk->changeStamp;
        seam.clear();
        answerWith(name);

        type('R');
        EXPECT_EQ(asked(), Lines{"Rename: Unable to rename file."});
        EXPECT_EQ(tree.read("mine.txt"), "mine");
        EXPECT_EQ(window.currentFile()->name(), "mine.txt");
        EXPECT_EQ(disk->changeStamp, stamp);
        // A refused name is not recorded, so the history is still empty on every pass.
        EXPECT_TRUE(globals->fileNameHistory.begin() == globals->fileNameHistory.end());
    }
    EXPECT_EQ(tree.read("other.txt"), "other");
    EXPECT_EQ(tree.read("subdir/inner"), "inner");
    EXPECT_EQ(tree.read("late.txt"), "late");
    EXPECT_TRUE(std::filesystem::is_symlink(tree.path() / "link"));
}

TEST_F(RenameTest, AFileGoneFromTheDiskIsReportedAndKeepsItsEntry)
{
    tree.write("gone.txt", "x");
    TdiskWindow& window = showRootFiles();
    // Removed after the listing, so the image still has an entry for a file that the rename cannot
    // find.
    std::filesystem::remove(tree.path() / "gone.txt");
    answerWith("new.txt");

    type('R');
    EXPECT_EQ(asked(), Lines{"Rename: Unable to rename file."});
    EXPECT_FALSE(onDisk("new.txt"));
    EXPECT_EQ(window.currentFile()->name(), "gone.txt");
}

}  // namespace
}  // namespace corvane::testing
