// The keys of the disk window and the file window that run an operation of the command
// table: each runs its own entry, with the window it was pressed in as the site, in the
// mode the key belongs to; an entry nothing filled in does nothing.

#include "commands_support.h"
#include "support/scriptedseam.h"

namespace corvane::testing {
namespace {

class CommandKeysTest : public CommandsTest {
protected:
    struct Tran {
        Tcommand command;
        TcommandSite* site;
        bool treeMode;
        friend bool operator==(const Tran&, const Tran&) = default;
    };

    // Every entry records that it ran.
    void recordEveryCommand()
    {
        for (int command = 0; command < eCMD_COUNT; ++command) {
            globals->commands.set(static_cast<Tcommand>(command), [this, command](TcommandSite& site) {
                runs.push_back({static_cast<Tcommand>(command), &site, site.inTreeMode()});
            });
        }
    }

    std::vector<Tran> runs;
};

TEST_F(CommandKeysTest, EachCommandKeyRunsItsEntryOnTheWindowInItsMode)
{
    tree.write("a.txt", "a");
    tree.write("dir/x.txt", "x");
    TdiskWindow& window = open(&logDisk(0x3));
    showWithFocus(window);
    recordEveryCommand();
    TcommandSite* site = &window;

    // Tree mode; "d" and "m" jump and Alt with a capital is no command.
    type('D');
    type('M');
    type('V');
    alt('d');
    press(Qt::Key_F5);
    type('d');
    type('m');
    alt('D');
    EXPECT_EQ(runs, (std::vector<Tran>{{eCMD_DELETE_DIRECTORY, site, true},
                                       {eCMD_MAKE_DIRECTORY, site, true},
                                       {eCMD_SET_VOLUME_LABEL, site, true},
                                       {eCMD_DELETE_BRANCH, site, true},
                                       {eCMD_COMPARE_DIRECTORIES, site, true}}));

    runs.clear();
    press(Qt::Key_Home);  // back on the root, whose files are listed
    enter();
    ASSERT_TRUE(window.inFileMode());
    type('C');
    type('M');
    type('D');
    ctrl('C');
    ctrl('M');
    ctrl('D');
    alt('c');
    alt('m');
    press(Qt::Key_F5);
    type('A');
    ctrl('A');
    type('O');
    type('R');
    press(Qt::Key_F6);
    ctrl('S');
    type('V');  // viewing belongs to the client window
    EXPECT_EQ(runs, (std::vector<Tran>{{eCMD_COPY_FILE, site, false},
                                       {eCMD_MOVE_FILE, site, false},
                                       {eCMD_DELETE_FILE, site, false},
                                       {eCMD_COPY_TAGGED, site, false},
                                       {eCMD_MOVE_TAGGED, site, false},
                                       {eCMD_DELETE_TAGGED, site, false},
                                       {eCMD_DUPLICATE_COPY, site, false},
                                       {eCMD_DUPLICATE_MOVE, site, false},
                                       {eCMD_COMPARE_DIRECTORIES, site, false},
                                       {eCMD_SET_ATTRIBUTES, site, false},
                                       {eCMD_SET_TAGGED_ATTRIBUTES, site, false},
                                       {eCMD_OPEN_FILE, site, false},
                                       {eCMD_RENAME_FILE, site, false},
                                       {eCMD_COMPARE_FILE, site, false},
                                       {eCMD_SEARCH_TAGGED, site, false}}));
    EXPECT_TRUE(window.inFileMode());
}

TEST_F(CommandKeysTest, WithAnEmptyListOnlyTheCommandsOnTheTaggedFilesRun)
{
    tree.write("a.txt", "a");
    TdiskWindow& window = open(&logDisk(0x3));
    showWithFocus(window);
    enter();
    ASSERT_TRUE(window.inFileMode());
    {
        TlistLock write(window.shownFiles(), eSLT_WRITE);
        window.shownFiles().flush();
    }
    window.files()->setNotice(TfileWindow::eFN_EMPTY, false);
    recordEveryCommand();

    for (char letter : {'A', 'O', 'R', 'T', 'U'})
        type(letter);
    press(Qt::Key_F6);
    for (char letter : {'A', 'S', 'T', 'U'})
        ctrl(letter);
    // Ctrl-A and Ctrl-S go on to say that no file is tagged.
    EXPECT_EQ(runs, (std::vector<Tran>{{eCMD_SET_TAGGED_ATTRIBUTES, &window, false},
                                       {eCMD_SEARCH_TAGGED, &window, false}}));
    EXPECT_EQ(window.files()->shownNotice(), TfileWindow::eFN_EMPTY);
    EXPECT_EQ(disk->pDir->pFiles->count(), 1);
    EXPECT_FALSE((*disk->pDir->pFiles)[0]->tagged);
}

// The hint lines name "E", "N", "P", "X", Ctrl-B, Alt-t and Alt-u, which have no action in
// file mode, nor have other control codes and lower-case Alt letters.
TEST_F(CommandKeysTest, KeysWithoutAnActionInFileModeChangeNothing)
{
    tree.write("a.txt", "a");
    tree.write("b.txt", "b");
    TdiskWindow& window = open(&logDisk(0x3));
    showWithFocus(window);
    enter();
    press(Qt::Key_Down);
    recordEveryCommand();

    for (char letter : {'E', 'N', 'P', 'X', 'B', 'Z'})
        type(letter);
    for (char letter : {'B', 'E', 'N', 'X'})
        ctrl(letter);
    for (char letter : {'t', 'u', 'x'})
        alt(letter);
    EXPECT_TRUE(runs.empty());
    EXPECT_TRUE(window.inFileMode());
    EXPECT_EQ(window.files()->currentLine(), 1);
    EXPECT_EQ(fileNames(window), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_FALSE(window.anyTagged());
}

TEST_F(CommandKeysTest, KeysOfEntriesNothingFilledInDoNothing)
{
    tree.write("a.txt", "a");
    tree.write("b.txt", "b");
    TdiskWindow& window = open(&logDisk(0x3));
    showWithFocus(window);
    TscriptedSeam seam;
    enter();
    press(Qt::Key_Down);

    for (char letter : {'C', 'M', 'D', 'A', 'O', 'R'})
        type(letter);
    for (char letter : {'C', 'M', 'D', 'A', 'S'})
        ctrl(letter);
    press(Qt::Key_F6);
    EXPECT_TRUE(window.inFileMode());
    EXPECT_EQ(window.files()->currentLine(), 1);
    EXPECT_EQ(fileNames(window), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_TRUE(seam.messages().empty());
    EXPECT_TRUE(seam.dialogs().empty());
}

}  // namespace
}  // namespace corvane::testing
