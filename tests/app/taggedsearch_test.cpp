// The search over the tagged files of a file window with the program's own Search dialog
// and search engine, as the application's command table runs it.

#include "app/commandtable.h"
#include "browse/commands_support.h"
#include "support/keysender.h"
#include "support/scriptedseam.h"
#include "ui/progress.h"
#include "view/search.h"
#include "view/searchdialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRadioButton>

#include <algorithm>
#include <filesystem>
#include <functional>

#include <sys/stat.h>

namespace corvane::testing {
namespace {

class TaggedSearchTest : public CommandsTest {
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        fillCommandTable(globals->commands);
    }

    // A window in file mode on the root's files, every one of them tagged.
    TdiskWindow& allTaggedOnTheRoot()
    {
        TdiskWindow& window = open(&logDisk(0x3));
        showWithFocus(window);
        enter();
        EXPECT_TRUE(window.inFileMode());
        ctrl('T');
        return window;
    }

    // Scripts the Search dialog: it must open in Text mode with an empty query.
    void searchFor(const char* query)
    {
        seam.onDialog([query](QDialog& dialog) {
            auto& search = dynamic_cast<TsearchDialog&>(dialog);
            EXPECT_TRUE(search.modeButton(TsearchDialog::eID_TEXT)->isChecked());
            EXPECT_TRUE(search.queryBox()->text().isEmpty());
            search.queryBox()->setText(QString::fromLatin1(query));
            return TscriptedSeam::pressOk(dialog);
        });
        ctrl('S');
    }

    TscriptedSeam seam;
};

// A clock for the progress window that makes every poll a second later than the one before,
// so the window is up from the first file on; once it is up, `whileUp` runs once.
class TlongSearch {
public:
    explicit TlongSearch(std::function<void(Tprogress&)> whileUp)
        : previous(setProgressClock([this, whileUp] {
              Tprogress* progress = Tprogress::current();
              if (!ran && progress != nullptr && progress->isShown()) {
                  ran = true;
                  whileUp(*progress);
              }
              return time += 1000;
          }))
    {
    }
    ~TlongSearch() { setProgressClock(previous); }

private:
    std::int64_t time = 0;
    bool ran = false;
    TprogressClock previous;
};

TEST_F(TaggedSearchTest, TaggedFilesWithoutAHitAreUntaggedAndTakenOffTheStatistics)
{
    const std::string hitText = "one line\nwith a needle in it\n";
    const std::string lateText = std::string(70000, 'x') + "needle";  // beyond the first read
    tree.write("hit.txt", hitText);
    tree.write("miss.txt", "nothing to find here\n");
    tree.write("second.txt", lateText);
    TdiskWindow& window = allTaggedOnTheRoot();
    ASSERT_EQ(info->taggedFiles, 3);
    press(Qt::Key_End);

    searchFor("needle");
    EXPECT_EQ(tagsShown(window), (std::vector<std::string>{"*hit.txt", "miss.txt", "*second.txt"}));
    EXPECT_EQ(window.files()->currentLine(), 0);
    EXPECT_EQ(info->taggedFiles, 2);
    EXPECT_EQ(info->taggedBytes, static_cast<std::int64_t>(hitText.size() + lateText.size()));
    EXPECT_TRUE(seam.messages().empty());
    EXPECT_EQ(globals->searchHistory.head()->value, "needle");

    // The hits found stay with the files for the views.
    const TfileEntry* hit = lockedEntry(window.fileList, 0);
    ASSERT_NE(hit->pSearchContext, nullptr);
    ASSERT_FALSE(hit->pSearchContext->empty());
    EXPECT_EQ(hit->pSearchContext->front().line, 1);
}

TEST_F(TaggedSearchTest, FilesWithALineTooLongForTheExpressionKeepTheirTagsAndAreCounted)
{
    const std::string tooLong(TsearchScanner::kLongestLine + 1, 'x');
    tree.write("long.txt", tooLong + "\n");
    tree.write("longhit.txt", tooLong + "\nneedle\n");
    tree.write("miss.txt", "nothing to find here\n");
    TdiskWindow& window = allTaggedOnTheRoot();
    ASSERT_EQ(globals->regex, 1);

    searchFor("ne+dle");
    EXPECT_EQ(tagsShown(window), (std::vector<std::string>{"*long.txt", "*longhit.txt", "miss.txt"}));
    EXPECT_EQ(info->taggedFiles, 2);
    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(seam.messages()[0].text, "1 tagged files could not be searched: a line is too long.");
    EXPECT_EQ(seam.messages()[0].caption, "Search Results");
    EXPECT_EQ(seam.messages()[0].icon, eMI_INFORMATION);
}

TEST_F(TaggedSearchTest, FilesThatCannotBeReadAreUntagged)
{
    tree.write("readable.txt", "needle");
    tree.write("vanished.txt", "needle");
    ASSERT_EQ(mkfifo(tree.file("pipe").c_str(), 0644), 0);
    TdiskWindow& window = allTaggedOnTheRoot();
    ASSERT_EQ(tagsShown(window), (std::vector<std::string>{"*pipe", "*readable.txt",
                                                           "*vanished.txt"}));
    std::filesystem::remove(tree.file("vanished.txt"));

    searchFor("needle");  // the pipe must not block the search
    EXPECT_EQ(tagsShown(window), (std::vector<std::string>{"pipe", "*readable.txt",
                                                           "vanished.txt"}));
    EXPECT_EQ(info->taggedFiles, 1);
    EXPECT_TRUE(seam.messages().empty());
}

TEST_F(TaggedSearchTest, TheOtherPaneRepaintsTheTagsItKeepsItsList)
{
    tree.write("hit.txt", "needle");
    tree.write("miss.txt", "none");
    TdiskWindow& window = allTaggedOnTheRoot();
    TdiskWindow& other = open(disk.get(), true);
    other.resyncIfChanged();
    const std::uint64_t entries = disk->changeStamp;
    const std::uint64_t marks = disk->marksStamp;

    searchFor("needle");
    EXPECT_EQ(tagsShown(window), (std::vector<std::string>{"*hit.txt", "miss.txt"}));
    EXPECT_EQ(disk->changeStamp, entries);  // untagging changes no entry: nothing rebuilds
    EXPECT_GT(disk->marksStamp, marks);
    EXPECT_EQ(other.resyncIfChanged(), 0);
    EXPECT_EQ(other.seenMarks, disk->marksStamp);
}

// The windows do not paint for every file searched: a short search paints the file window
// once when it ends, and a long one makes the file being searched current at each refresh
// of its progress window.
TEST_F(TaggedSearchTest, TheFilesArePaintedAtTheRefreshesOfTheProgressNotForEveryFile)
{
    constexpr int kFiles = 60;
    for (int index = 0; index < kFiles; ++index)
        tree.write("file" + std::to_string(100 + index) + ".txt", "nothing here");
    TdiskWindow& window = allTaggedOnTheRoot();
    QApplication::processEvents();
    const std::int64_t before = window.files()->paintedRows();

    searchFor("needle");
    QApplication::processEvents();
    EXPECT_FALSE(window.anyTagged());
    EXPECT_LE(window.files()->paintedRows() - before, 2 * window.files()->linesPerPage());

    // A long search: every poll is a second after the one before, so each file's poll is
    // a refresh; the current line follows the file searched.
    ctrl('T');
    std::vector<int> currentAtRefresh;
    std::int64_t time = 0;
    const TprogressClock previous = setProgressClock([&] {
        Tprogress* progress = Tprogress::current();
        if (progress != nullptr && progress->isShown())
            currentAtRefresh.push_back(window.files()->currentLine());
        return time += 1000;
    });
    searchFor("needle");
    setProgressClock(previous);
    ASSERT_GE(currentAtRefresh.size(), static_cast<std::size_t>(kFiles / 2));
    EXPECT_TRUE(std::is_sorted(currentAtRefresh.begin(), currentAtRefresh.end()));
    EXPECT_EQ(currentAtRefresh.back(), kFiles - 1);
    EXPECT_EQ(window.files()->currentLine(), 0);  // back on the first file at the end
}

TEST_F(TaggedSearchTest, EscInTheProgressWindowStopsTheSearchAndTheRestKeepTheirTags)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        tree.write(name, "nothing here");
    TdiskWindow& window = allTaggedOnTheRoot();
    // A search that runs long: the progress window is up from the first file on, and Esc
    // is pressed in it while the first file is searched.
    TlongSearch slow([](Tprogress& progress) { test::sendKey(*progress.window(), Qt::Key_Escape); });

    searchFor("needle");
    EXPECT_EQ(tagsShown(window), (std::vector<std::string>{"a.txt", "*b.txt", "*c.txt"}));
    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(seam.messages()[0].text, "Search stopped: 2 tagged files were not searched.");
    EXPECT_EQ(seam.messages()[0].caption, "Search Results");
    EXPECT_EQ(seam.messages()[0].icon, eMI_INFORMATION);
    EXPECT_TRUE(window.inFileMode());  // the Esc went to the search, not to the window
    EXPECT_EQ(info->taggedFiles, 2);
    EXPECT_EQ(window.files()->currentLine(), 0);
}

TEST_F(TaggedSearchTest, KeysForTheWindowsWhileTheProgressIsUpAreNotCommands)
{
    tree.write("a.txt", "needle");
    tree.write("b.txt", "needle");
    TdiskWindow& window = allTaggedOnTheRoot();
    TlongSearch slow([&window](Tprogress&) {
        for (int i = 0; i < 2; ++i)
            QCoreApplication::postEvent(window.files(), new QKeyEvent(QEvent::KeyPress, Qt::Key_U,
                                                                      Qt::ShiftModifier, "U"));
    });

    searchFor("needle");
    QApplication::processEvents();
    EXPECT_EQ(tagsShown(window), (std::vector<std::string>{"*a.txt", "*b.txt"}));
    EXPECT_TRUE(seam.messages().empty());
}

TEST_F(TaggedSearchTest, CancellingTheSearchDialogChangesNothing)
{
    tree.write("a.txt", "nothing here");
    TdiskWindow& window = allTaggedOnTheRoot();
    seam.onDialog(TscriptedSeam::pressCancel);
    ctrl('S');
    EXPECT_EQ(tagsShown(window), (std::vector<std::string>{"*a.txt"}));
    EXPECT_TRUE(seam.messages().empty());
}

TEST_F(TaggedSearchTest, WithoutTaggedFilesTheSearchIsNotOffered)
{
    tree.write("a.txt", "needle");
    TdiskWindow& window = open(&logDisk(0x3));
    showWithFocus(window);
    enter();
    ASSERT_TRUE(window.inFileMode());

    ctrl('S');
    EXPECT_TRUE(seam.dialogs().empty());
    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(seam.messages()[0].text, "No files tagged for searching.");
    EXPECT_EQ(seam.messages()[0].caption, "Search");
    EXPECT_EQ(seam.messages()[0].icon, eMI_STOP);
}

}  // namespace
}  // namespace corvane::testing
