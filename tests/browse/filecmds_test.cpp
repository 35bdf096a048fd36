// The file window's commands: tag and untag with a step down, tag and untag the whole list,
// and the search over the tagged files (here with an engine the test plays).

#include "browse/filespecdialog.h"
#include "browse/searchhooks.h"
#include "commands_support.h"
#include "model/searchcontext.h"
#include "support/scriptedseam.h"
#include "ui/simplecombo.h"

#include <map>

namespace corvane::testing {
namespace {

class FileCommandsTest : public CommandsTest {
protected:
    void TearDown() override
    {
        setSearchHooks({});
        CommandsTest::TearDown();
    }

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
    const std::uint64_t stamp = disk->changeStamp;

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

    // Each change is noted: this window took the new stamp, the other one rebuilds.
    EXPECT_GT(disk->changeStamp, stamp);
    EXPECT_EQ(window.seenStamp, disk->changeStamp);
    EXPECT_EQ(window.resyncIfChanged(), 0);
    EXPECT_EQ(other.seenStamp, disk->changeStamp);  // rebuilt by its next paint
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

TEST_F(FileCommandsTest, WithAnEmptyListNoCommandChangesAnythingAndCtrlSSaysNothingIsTagged)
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
    for (char letter : {'T', 'U'})
        test::sendKey(standalone, letter, Qt::ControlModifier);
    EXPECT_TRUE(seam.messages().empty());
    EXPECT_EQ(files->currentLine(), 0);
    EXPECT_EQ(files->shownNotice(), TfileWindow::eFN_EMPTY);

    test::sendKey(standalone, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(seam.messages()[0].text, "No files tagged for searching.");
    EXPECT_EQ(seam.messages()[0].caption, "Search");
    EXPECT_EQ(seam.messages()[0].icon, eMI_STOP);
}

// An engine the test plays: which files hold a hit, and what the file window showed while
// each was searched.
struct TfakeSearch {
    std::map<std::string, bool> holdsHit;  // by name; files not named hold none
    bool settable = true;
    bool dialogAccepts = true;
    int dialogMode = -1;
    std::string dialogQuery = "unset";
    std::string setQuery;
    std::vector<std::string> searched;
    std::vector<std::string> currentWhileSearched;
    TfileWindow* files = nullptr;

    void install()
    {
        TsearchHooks hooks;
        hooks.runDialog = [this](QWidget*, int& mode, std::string& query) {
            dialogMode = mode;
            dialogQuery = query;
            query = "needle";
            return dialogAccepts;
        };
        hooks.setSearch = [this](const std::string& query, int) {
            setQuery = query;
            return settable;
        };
        hooks.fileHoldsHit = [this](TfileEntry& entry) {
            searched.emplace_back(entry.name());
            const TfileEntry* current = files->currentFile();
            currentWhileSearched.emplace_back(current != nullptr ? current->name() : "");
            return holdsHit[std::string(entry.name())];
        };
        setSearchHooks(std::move(hooks));
    }
};

TEST_F(FileCommandsTest, CtrlSKeepsOnlyTheTaggedFilesWithAHitShowingEachFileAsItIsSearched)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        tree.write(name, "12345");
    TdiskWindow& window = fileModeOnTheRoot();
    TdiskWindow& other = open(disk.get(), true);
    for (TfileListIter it(window.fileList); it; ++it)
        it.current()->tagged = it.current()->name() != "c.txt";
    info->update(false);
    ASSERT_EQ(info->taggedFiles, 3);
    press(Qt::Key_End);
    TfakeSearch search;
    search.files = window.files();
    search.holdsHit = {{"b.txt", true}};
    search.install();
    TscriptedSeam seam;

    ctrl('S');
    EXPECT_EQ(search.dialogMode, kSearchText);
    EXPECT_EQ(search.dialogQuery, "");
    EXPECT_EQ(search.setQuery, "needle");
    EXPECT_EQ(search.searched, (std::vector<std::string>{"a.txt", "b.txt", "d.txt"}));
    EXPECT_EQ(search.currentWhileSearched, search.searched);
    EXPECT_EQ(tagsShown(window), (std::vector<std::string>{"a.txt", "*b.txt", "c.txt", "d.txt"}));
    EXPECT_EQ(window.files()->currentLine(), 0);
    // The statistics took each untagged file off without counting again.
    EXPECT_EQ(info->taggedFiles, 1);
    EXPECT_EQ(info->taggedBytes, 5);
    EXPECT_EQ(window.seenStamp, disk->changeStamp);
    EXPECT_EQ(other.seenStamp, disk->changeStamp);
    EXPECT_TRUE(seam.messages().empty());
}

TEST_F(FileCommandsTest, CtrlSStopsOnCancelAndWhenTheSearchCannotBeSet)
{
    tree.write("a.txt", "1");
    TdiskWindow& window = fileModeOnTheRoot();
    type('T');
    TfakeSearch search;
    search.files = window.files();
    search.install();
    TscriptedSeam seam;

    search.dialogAccepts = false;
    ctrl('S');
    EXPECT_TRUE(search.setQuery.empty());
    EXPECT_TRUE(search.searched.empty());

    search.dialogAccepts = true;
    search.settable = false;
    ctrl('S');
    EXPECT_TRUE(search.searched.empty());
    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(seam.messages()[0].text, "Unable to set search context.");
    EXPECT_EQ(seam.messages()[0].caption, "TdiskWindow::EvChar");
    EXPECT_EQ(seam.messages()[0].icon, eMI_STOP);
    EXPECT_EQ(tagsShown(window), (std::vector<std::string>{"*a.txt"}));
}

}  // namespace
}  // namespace corvane::testing
