// The disk window as the site of the command table's operations: what an operation that
// moves or deletes files sees of the file list while it removes them, and what the window,
// the image, the other windows and the statistics show once it has finished.

#include "commands_support.h"
#include "model/fileremoval.h"
#include "ui/dialogs.h"

#include <QApplication>

#include <algorithm>
#include <filesystem>

namespace corvane::testing {
namespace {

class CommandSiteTest : public CommandsTest {
protected:
    // A window in file mode on the root's files a.txt to f.txt, with another window on the
    // same disk in file mode too.
    TdiskWindow& fileModeWithAnotherWindow()
    {
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt"})
            tree.write(name, "12");
        TdiskWindow& window = open(&logDisk(0x3));
        other = &open(disk.get(), true);
        showWithFocus(window);
        enter();
        EXPECT_TRUE(window.inFileMode());
        return window;
    }

    // Ctrl-D runs a loop that deletes the tagged files and drops them, as the delete
    // command does; `seen` records the list and the current file after each drop.
    void bindTaggedDelete()
    {
        globals->commands.set(eCMD_DELETE_TAGGED, [this](TcommandSite& site) {
            TfileRemoval gone;
            for (int index = 0; TfileEntry* file = lockedEntry(site.shownFiles(), index);) {
                if (!file->tagged) {
                    ++index;
                    continue;
                }
                site.makeCurrent(index);
                std::filesystem::remove(file->hostPath());
                site.dropFileEntry(*file, index, gone);
                seen.push_back(std::to_string(site.currentFileIndex()) + " " +
                               std::string(site.currentFile()->name()));
            }
            site.finishRemoval(gone);
        });
    }

    void tag(TdiskWindow& window, std::initializer_list<const char*> names)
    {
        for (TfileListIter it(window.fileList); it; ++it) {
            for (const char* name : names)
                it.current()->tagged = it.current()->tagged || it.current()->name() == name;
        }
        info->update(true);
    }

    TdiskWindow* other = nullptr;
    std::vector<std::string> seen;
};

TEST_F(CommandSiteTest, DroppedFilesLeaveTheListAtOnceAndTheImageWhenTheLoopFinishes)
{
    TdiskWindow& window = fileModeWithAnotherWindow();
    tag(window, {"b.txt", "c.txt", "e.txt"});
    bindTaggedDelete();
    ASSERT_EQ(info->loggedFiles, 6);

    ctrl('D');
    // Each drop moved the rest up: the walk stayed at the index, on the next file (after
    // the last one, on the file before).
    EXPECT_EQ(seen, (std::vector<std::string>{"1 c.txt", "1 d.txt", "2 f.txt"}));
    EXPECT_EQ(fileNames(window), (std::vector<std::string>{"a.txt", "d.txt", "f.txt"}));
    EXPECT_EQ(window.files()->currentLine(), 2);
    std::vector<std::string> image;
    for (TfileListIter it(*disk->pDir->pFiles); it; ++it)
        image.emplace_back(it.current()->name());
    std::sort(image.begin(), image.end());
    EXPECT_EQ(image, (std::vector<std::string>{"a.txt", "d.txt", "f.txt"}));
    EXPECT_EQ(info->loggedFiles, 3);
    EXPECT_EQ(info->taggedFiles, 0);
    // This window showed the change already; the other one rebuilt from the image.
    EXPECT_EQ(window.seenStamp, disk->changeStamp);
    other->resyncIfChanged();
    EXPECT_EQ(other->seenStamp, disk->changeStamp);
    EXPECT_EQ(fileNames(*other), (std::vector<std::string>{"a.txt", "d.txt", "f.txt"}));
}

TEST_F(CommandSiteTest, FilesDroppedWithoutTheirIndexLeaveTheListWhenTheLoopFinishes)
{
    TdiskWindow& window = fileModeWithAnotherWindow();
    globals->commands.set(eCMD_DUPLICATE_MOVE, [](TcommandSite& site) {
        // A loop over a directory's own list, as the duplicate-paths move walks it.
        TfileRemoval gone;
        std::vector<TfileEntry*> moved;
        for (TfileListIter it(*site.currentDir()->pFiles); it; ++it) {
            if (it.current()->name() == "a.txt" || it.current()->name() == "f.txt")
                moved.push_back(it.current());
        }
        for (TfileEntry* file : moved)
            site.dropFileEntry(*file, -1, gone);
        EXPECT_EQ(lockedCount(site.shownFiles()), 6);
        site.finishRemoval(gone);
    });

    alt('m');
    EXPECT_EQ(fileNames(window), (std::vector<std::string>{"b.txt", "c.txt", "d.txt", "e.txt"}));
    EXPECT_EQ(lockedCount(*disk->pDir->pFiles), 4);
}

TEST_F(CommandSiteTest, RemovingTheLastFileOfTheListReturnsToTheTree)
{
    tree.write("only.txt", "1");
    tree.write("sub/other.txt", "2");
    TdiskWindow& window = open(&logDisk(0x3));
    showWithFocus(window);
    enter();
    ASSERT_TRUE(window.inFileMode());
    globals->commands.set(eCMD_DELETE_FILE, [](TcommandSite& site) {
        site.removeFileEntry(*site.currentFile(), site.currentFileIndex());
    });

    type('D');
    EXPECT_FALSE(window.inFileMode());
    EXPECT_EQ(window.files()->shownNotice(), TfileWindow::eFN_EMPTY);
    EXPECT_EQ(lockedCount(*disk->pDir->pFiles), 0);
    EXPECT_EQ(info->loggedFiles, 0);  // the root itself; sub's files were never logged
}

// Message boxes that run the event loop while they are up, as a modal box does.
class TmodalSeam : public TdialogSeam {
public:
    TmodalSeam() : previous(setDialogSeam(this)) {}
    ~TmodalSeam() override { setDialogSeam(previous); }

    TmessageAnswer showMessage(const TmessageRequest&) override
    {
        ++shown;
        QApplication::processEvents();
        return eMA_OK;
    }
    int runDialog(QDialog&) override { return QDialog::Rejected; }

    int shown = 0;

private:
    TdialogSeam* previous = nullptr;
};

TEST_F(CommandSiteTest, ARebuildWaitsForTheCommandWalkingTheListInsteadOfWaitingForItself)
{
    for (const char* name : {"a.txt", "b.txt", "sub/c.txt", "sub/d.txt"})
        tree.write(name, "1");
    TdiskWindow& window = open(&logDisk(0x6));
    TdiskWindow& other = open(disk.get(), true);
    showWithFocus(window);
    type('B');  // the branch: every move of the current file is reported to the window
    ASSERT_TRUE(window.files()->reportsMoves());
    ctrl('T');
    std::vector<std::string> walked;
    globals->commands.set(eCMD_COPY_TAGGED, [&](TcommandSite& site) {
        // A walk under the list's read lock with a modal message for every file, as the
        // copy of the tagged files asks before it overwrites.
        for (TfileListIter it(site.shownFiles()); it; ++it) {
            site.makeCurrent(it.index());
            walked.emplace_back(it.current()->name());
            if (it.index() == 1)
                other.markImageRepaired();  // another window changed the image meanwhile
            messageBox(site.dialogOwner(), QStringLiteral("Overwrite?"), QStringLiteral("Copy"),
                       eMI_QUESTION);
            EXPECT_EQ(window.seenStamp < disk->changeStamp, it.index() >= 1);
        }
    });
    TmodalSeam seam;

    ctrl('C');
    EXPECT_EQ(walked, (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "d.txt"}));
    EXPECT_EQ(seam.shown, 4);
    // Released, the list is rebuilt before anything reads it again.
    QApplication::processEvents();
    window.resyncIfChanged();
    EXPECT_EQ(window.seenStamp, disk->changeStamp);
    EXPECT_FALSE(window.waitsToRebuild());
}

}  // namespace
}  // namespace corvane::testing
