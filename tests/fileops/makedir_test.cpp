// Making a directory below the tree's current one ("M" in tree mode).

#include "commands_fixture.h"
#include "fileops/makedir.h"
#include "ui/simplecombo.h"

#include <QLabel>

namespace corvane::testing {
namespace {

using Lines = std::vector<std::string>;

class MakeDirTest : public FileOpsCommandsTest {
protected:
    // The dialog types the name and presses OK; whether it closed goes to `closed`.
    void answerWith(const std::string& name, bool* closed = nullptr)
    {
        // The handler runs later, when the key opens the dialog, so the name is captured by value.
        // The variable behind closed must still exist by then.
        seam.onDialog([name, closed](QDialog& dialog) {
            // The cast to a reference throws if some other dialog opens, so a wrong dialog cannot
            // pass unnoticed.
            auto& makeDir = dynamic_cast<TmakeDirDialog&>(dialog);
            makeDir.nameBox()->setText(QString::fromStdString(name));
            const int result = TscriptedSeam::pressOk(dialog);
            if (closed != nullptr)
                *closed = result == QDialog::Accepted;
            // A refused name leaves the dialog open, and Cancel then ends it so that the command
            // can return to the test.
            return result == QDialog::Accepted ? result : TscriptedSeam::pressCancel(dialog);
        });
    }
    static std::vector<std::string> history(const Thistory& list)
    {
        return std::vector<std::string>(list.begin(), list.end());
    }
};

TEST_F(MakeDirTest, ANameInCapitalsMakesTheLowerCaseDirectoryAndKeepsTheCapitalsInTheHistory)
{
    tree.write("work/old/f", "x");
    TdiskWindow& window = showTree();
    selectLine(window, "work");
    answerWith("NewDir");

    type('M');
    EXPECT_TRUE(onDisk("work/newdir"));
    EXPECT_FALSE(onDisk("work/NewDir"));
    // Each line begins with its depth: newdir appears at depth 2 under work, sorted ahead of old.
    EXPECT_EQ(lines(window), (Lines{"0 \\", "1 work", "2 newdir", "2 old"}));
    EXPECT_EQ(window.currentDir()->name, "work") << "the selection stays";
    EXPECT_EQ(history(globals->makeDirHistory), Lines{"NewDir"});
    // newdir sorts before old, so the new entry is the first child.
    TdirEntry* made = (*window.currentDir()->pDirsSorted)[0];
    EXPECT_NE(made->pFiles, nullptr) << "read with its files";
    // The window has already taken in its own change, so it does not see the disk as altered by
    // someone else.
    EXPECT_EQ(window.seenStamp, disk->changeStamp);
    EXPECT_TRUE(seam.messages().empty());
}

TEST_F(MakeDirTest, NamesThatCannotBeMadeKeepTheDialogOpenAndMakeNothing)
{
    tree.write("Sub/f", "x");
    tree.write("file.txt", "x");
    TdiskWindow& window = showTree();
    // Made after the tree was logged, so the check for a unique name passes and it is the creation
    // on the disk that fails. That is why "later" gets a different message from "SUB".
    std::filesystem::create_directory(tree.path() / "later");  // not in the image
    struct Case {
        std::string name;
        std::string asked;
    };
    // Uniqueness ignores letter case and counts files as well as directories, so "File.Txt"
    // collides with file.txt. Names with a separator, ".." and the empty name are refused without
    // making anything.
    const Case cases[] = {
        {"SUB", "Make Directory: Directory name is NOT unique."},
        {"File.Txt", "Make Directory: Directory name is NOT unique."},
        {std::string(260, 'n'), "Make Directory: New Directory Name is too long.\nMax length is 260"},
        {"a\\b", "Make Directory: Unable to create new directory."},
        {"a/b", "Make Directory: Unable to create new directory."},
        {"..", "Make Directory: Unable to create new directory."},
        {"", "Make Directory: Unable to create new directory."},
        {"later", "Make Directory: Unable to create new directory."},
    };
    const auto before = lines(window);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seam.clear();
        // Starts as true so that the check below also fails if the dialog never opened.
        bool closed = true;
        answerWith(c.name, &closed);
        type('M');
        EXPECT_FALSE(closed);
        EXPECT_EQ(asked(), Lines{c.asked});
        EXPECT_EQ(lines(window), before);
    }
    EXPECT_FALSE(onDisk("a"));
    // A name enters the history only when its directory was made.
    EXPECT_TRUE(history(globals->makeDirHistory).empty());
}

TEST_F(MakeDirTest, TheDialogShowsTheParentAndOffersTheHistory)
{
    tree.write("work/f", "x");
    showTree();
    globals->makeDirHistory.add("Older");
    globals->makeDirHistory.add("Recent");
    TdirEntry* work = (*disk->pDir->pDirsSorted)[0];
    TmakeDirDialog dialog(nullptr, *work);
    dialog.setup();
    EXPECT_EQ(dialog.windowTitle(), "Make Directory");
    EXPECT_EQ(dialog.currentDirectoryText()->text(), "c:\\work");
    ASSERT_EQ(dialog.nameBox()->count(), 2);
    // The history offers its newest entry first, and the name box still starts out empty.
    EXPECT_EQ(dialog.nameBox()->item(0), "Recent");
    EXPECT_TRUE(dialog.nameBox()->text().isEmpty());
}

TEST_F(MakeDirTest, ADirectoryWhoseFilesAreNotLoggedTakesNoNewOne)
{
    tree.write("work/f", "x");
    TdiskWindow& window = showTree(0x1);
    type('M');
    EXPECT_EQ(asked(), Lines{"Make Directory: Directory NOT logged."});
    // The refusal comes before any dialog is opened, and the tree keeps its two lines, the root
    // and work.
    EXPECT_TRUE(seam.dialogs().empty());
    EXPECT_EQ(lines(window).size(), 2u);
}

}  // namespace
}  // namespace corvane::testing
