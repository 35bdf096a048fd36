// The file window's own commands: tag and untag with a step down, tag and untag the whole
// list.

#include "browse/filespecdialog.h"
#include "commands_support.h"
#include "support/scriptedseam.h"
#include "ui/simplecombo.h"

namespace corvane::testing {
namespace {

class FileCommandsTest : public CommandsTest {
protected:
    // A window in file mode on the root's files, which tree builds first.
    TdiskWindow& fileModeOnTheRoot()
    {
        TdiskWindow& window = open(&logDisk(0x3));
        showWithFocus(window);
        enter();
        EXPECT_TRUE(window.inFileMode());
        return window;
    }
};

TEST_F(FileCommandsTest, TTagsTheCurrentFileAndStepsDownAndLowerCaseTJumps)
{
    for (const char* name : {"alpha.txt", "notes.txt", "tools.c"})
        tree.write(name, name);
    TdiskWindow& window = fileModeOnTheRoot();
    TdiskWindow& other = open(disk.get(), true);
    const std::uint64_t entries = disk->changeStamp;
    const std::uint64_t stamp = disk->marksStamp;

    type('t');
    EXPECT_EQ(window.files()->currentLine(), 2);
    EXPECT_EQ(tagsShown(window), (std::vector<std::string>{"alpha.txt", "notes.txt", "tools.c"}));
    press(Qt::Key_Home);

    type('T');
    EXPECT_EQ(window.files()->currentLine(), 1);
    type('T');
    type('T');  // the last file: tagged, and it stays current
    EXPECT_EQ(window.files()->currentLine(), 2);
    EXPECT_EQ(tagsShown(window), (std::vector<std::string>{"*alpha.txt", "*notes.txt", "*tools.c"}));
    EXPECT_EQ(info->taggedFiles, 3);
    EXPECT_EQ(info->taggedBytes, 9 + 9 + 7);

    press(Qt::Key_Home);
    type('U');
    EXPECT_EQ(window.files()->currentLine(), 1);
    EXPECT_EQ(tagsShown(window), (std::vector<std::string>{"alpha.txt", "*notes.txt", "*tools.c"}));
    EXPECT_EQ(info->taggedFiles, 2);

    // Each change is a change of marks: this window took the new marks stamp, the other
    // one repaints, and neither rebuilds.
    EXPECT_GT(disk->marksStamp, stamp);
    EXPECT_EQ(disk->changeStamp, entries);
    EXPECT_EQ(window.seenMarks, disk->marksStamp);
    EXPECT_EQ(window.resyncIfChanged(), 0);
    EXPECT_EQ(other.seenMarks, disk->marksStamp);  // repainted by its next paint
}

TEST_F(FileCommandsTest, CtrlTTagsOnlyTheListedFilesAndClearingTheFilterShowsTheOthersUntagged)
{
    for (const char* name : {"a.txt", "b.c", "c.txt", "d.h"})
        tree.write(name, "x");
    TdiskWindow& window = open(&logDisk(0x3));
    showWithFocus(window);
    TscriptedSeam seam;
    const auto typeFilter = [&](const char* text) {
        seam.onDialog([text](QDialog& dialog) {
            dynamic_cast<TfileSpecDialog&>(dialog).specBox()->setText(QString::fromLatin1(text));
            return TscriptedSeam::pressOk(dialog);
        });
        type('F');
    };
    typeFilter("*.txt");
    enter();
    ASSERT_TRUE(window.inFileMode());
    press(Qt::Key_Down);

    ctrl('T');
    EXPECT_EQ(tagsShown(window), (std::vector<std::string>{"*a.txt", "*c.txt"}));
    EXPECT_EQ(window.files()->currentLine(), 1);  // the current line does not move
    EXPECT_EQ(info->taggedFiles, 2);
    EXPECT_EQ(window.seenStamp, disk->changeStamp);

    typeFilter("");
    EXPECT_EQ(tagsShown(window), (std::vector<std::string>{"*a.txt", "b.c", "*c.txt", "d.h"}));
    ctrl('U');
    EXPECT_EQ(tagsShown(window), (std::vector<std::string>{"a.txt", "b.c", "c.txt", "d.h"}));
    EXPECT_EQ(info->taggedFiles, 0);
}

TEST_F(FileCommandsTest, WithAnEmptyListNoCommandChangesAnything)
{
    Thost standalone;
    TfileList empty(10, false);
    auto* files = new TfileWindow(&standalone, &empty);
    files->setGeometry(0, 0, 400, 200);
    ASSERT_TRUE(test::showWithFocus(standalone, files));
    files->setNotice(TfileWindow::eFN_EMPTY, false);
    TscriptedSeam seam;

    for (char letter : {'T', 'U', 'A', 'O', 'R'})
        test::sendKey(standalone, letter, Qt::ShiftModifier, QString(QChar::fromLatin1(letter)));
    for (char letter : {'T', 'U', 'S', 'A'})
        test::sendKey(standalone, letter, Qt::ControlModifier);
    EXPECT_TRUE(seam.messages().empty());
    EXPECT_EQ(files->currentLine(), 0);
    EXPECT_EQ(files->shownNotice(), TfileWindow::eFN_EMPTY);
}

}  // namespace
}  // namespace corvane::testing
