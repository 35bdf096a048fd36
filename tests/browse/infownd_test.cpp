// The statistics window: what it counts for a disk window's scope and filter, and how it
// shows the figures.

#include "browse/infownd.h"

#include "browse_support.h"
#include "model/filter.h"
#include "platform/changestamp.h"
#include "platform/drives.h"
#include "platform/profile.h"

#include <QApplication>
#include <QLabel>

#include <filesystem>
#include <fstream>

namespace corvane::testing {
namespace {

// Drives are numbered from 0 for A, so Q is 16 and kDriveQ + 1 is R.
constexpr int kDriveQ = 'Q' - 'A';

// Each test starts with a freshly written tree of five files, logged as drive Q. The window begins
// at the root with no filter and without the whole branch; tests set these fields themselves and
// then call update().
class InfoWindowTest : public BrowseTest {
protected:
    void SetUp() override
    {
        BrowseTest::SetUp();
        // root: a.txt 10, b.c 20; sub: c.txt 30, big.TXT 5 GiB (sparse); sub/deep: d.log 40
        tree.write("a.txt", std::string(10, 'a'));
        tree.write("b.c", std::string(20, 'b'));
        tree.write("sub/c.txt", std::string(30, 'c'));
        tree.write("sub/deep/d.log", std::string(40, 'd'));
        // Growing an empty file sets its length without writing 5 GiB of data.
        std::filesystem::resize_file(tree.write("sub/big.TXT", ""), kBig);

        TdriveSources sources;
        // No such file is created, so Q and R come from drives.ini: Q is the tree and R a
        // directory that does not exist.
        sources.mountInfo = tree.file("no-mountinfo");
        sources.iniFile = settings.write("drives.ini", "[Drives]\nQ=" + tree.path().string() +
                                                           "\nR=" + tree.file("missing") + "\n");
        installDriveMap(TdriveMap::build(sources));

        disk = std::make_unique<Tdisk>(kDriveQ, tree.path().string());
        // Reads the tree down to sub/deep, which the tests that expect all five files depend on.
        ASSERT_EQ(disk->log(0x6), 1);
        window = std::make_unique<TinfoWindow>(nullptr);
        window->disk = disk.get();
        window->dir = disk->pDir;
    }
    void TearDown() override
    {
        // The window holds a plain pointer to the disk, so it is destroyed first. The empty map
        // then takes Q and R away again.
        window.reset();
        disk.reset();
        installDriveMap(TdriveMap());
        BrowseTest::TearDown();
    }

    // The root has one subdirectory, so it is the first in the sorted list.
    TdirEntry* sub() const { return (*disk->pDir->pDirsSorted)[0]; }
    // Walks the directory's logged files. Tests ask for "big.txt" although the file was written as
    // big.TXT. An unknown name gives nullptr, and callers use the result unchecked, so the file
    // must be logged in that directory.
    static TfileEntry* file(TdirEntry* directory, std::string_view name)
    {
        for (TfileListIter it(*directory->pFiles); it; ++it) {
            if (it.current()->name() == name)
                return it.current();
        }
        return nullptr;
    }

    // This is 5368709120, more than 32 bits can hold, so a 32-bit sum would wrap. The LL is needed
    // because 5 << 30 does not fit in an int.
    static constexpr std::int64_t kBig = 5LL << 30;

    ScratchDir tree;
    std::unique_ptr<Tdisk> disk;
    std::unique_ptr<TinfoWindow> window;
};

TEST_F(InfoWindowTest, TheRootsBranchWithATxtFilterCountsEveryFileAndMatchesOnlyTxt)
{
    Tfilter filter;
    ASSERT_TRUE(filter.set("*.txt"));
    window->filter = &filter;
    window->wholeBranch = 1;
    // b.c does not match the filter but is tagged, which shows that the tagged figures ignore the
    // filter: 20 bytes for b.c plus kBig.
    file(disk->pDir, "b.c")->tagged = true;
    file(sub(), "big.txt")->tagged = true;
    window->update(true);

    EXPECT_EQ(window->loggedFiles, 5);
    EXPECT_EQ(window->loggedBytes, 100 + kBig);
    // The matches are a.txt, c.txt and big.TXT, so case does not matter; 10 + 30 + kBig gives the
    // bytes.
    EXPECT_EQ(window->matchingFiles, 3);
    EXPECT_EQ(window->matchingBytes, 40 + kBig);
    EXPECT_EQ(window->taggedFiles, 2);
    EXPECT_EQ(window->taggedBytes, 20 + kBig);

    EXPECT_EQ(window->fieldText(TinfoWindow::eIF_SPEC), "*.txt");
    // Numbers are right-aligned in 18 characters, here 17 spaces and the digit. Commas set off
    // just the last two groups of three, so 5368709220 appears below as 5368,709,220.
    EXPECT_EQ(window->fieldText(TinfoWindow::eIF_LOGGED_FILES), "                 5");
    // More than 4 GiB adds up without wrapping.
    EXPECT_EQ(window->fieldText(TinfoWindow::eIF_LOGGED_BYTES), "      5368,709,220");
    EXPECT_EQ(window->fieldText(TinfoWindow::eIF_MATCHING_BYTES), "      5368,709,160");
    EXPECT_EQ(window->fieldText(TinfoWindow::eIF_TAGGED_FILES), "                 2");
    EXPECT_EQ(window->fieldText(TinfoWindow::eIF_DRIVE), "Q: ");
    // Free space depends on the machine, so the test can check no more than its sign and the
    // field's width.
    EXPECT_GE(window->availableBytes, 0);
    EXPECT_EQ(window->fieldText(TinfoWindow::eIF_AVAILABLE).size(), 18);
}

TEST_F(InfoWindowTest, WithoutTheWholeBranchOnlyTheDirectoryItselfCounts)
{
    Tfilter filter;
    window->filter = &filter;  // an empty specification matches every name
    window->dir = sub();
    window->update(true);
    EXPECT_EQ(window->fieldText(TinfoWindow::eIF_SPEC), "*");
    EXPECT_EQ(window->loggedFiles, 2);
    EXPECT_EQ(window->matchingFiles, 2);
    EXPECT_EQ(window->matchingBytes, 30 + kBig);

    // The same directory with its branch takes in sub/deep/d.log as the third file.
    window->wholeBranch = 1;
    window->update(true);
    EXPECT_EQ(window->loggedFiles, 3);
}

TEST_F(InfoWindowTest, WithoutAFilterNothingMatchesAndUnloggedDirectoriesAddNothing)
{
    window->wholeBranch = 1;
    sub()->log(0x1);  // sub/deep is read again, without its files
    window->update(true);
    // d.log has dropped out, leaving 10 + 20 + 30 + kBig bytes. No filter was set, so the matching
    // figures stay at 0.
    EXPECT_EQ(window->loggedFiles, 4);
    EXPECT_EQ(window->loggedBytes, 60 + kBig);
    EXPECT_EQ(window->matchingFiles, 0);
    EXPECT_EQ(window->matchingBytes, 0);
}

TEST_F(InfoWindowTest, AMillionBytesShowGroupedAndAMissingDriveShowsMinusOneFree)
{
    TdirEntry* deep = (*sub()->pDirsSorted)[0];
    // Together with the 40 bytes of d.log this makes 1234567. The window counts the logged image,
    // so refresh() must pick up the new file first.
    tree.write("sub/deep/m.bin", std::string(1234567 - 40, 'm'));
    deep->refresh(0);
    window->dir = deep;
    window->update(true);
    EXPECT_EQ(window->loggedBytes, 1234567);
    EXPECT_EQ(window->fieldText(TinfoWindow::eIF_LOGGED_BYTES), "         1,234,567");

    Tdisk missing(kDriveQ + 1, tree.file("missing"));  // R:, whose directory is not there
    missing.volumeLabel = "backup";
    window->disk = &missing;
    // Without a directory there is nothing to count and the byte figure is 0, while the drive text
    // and free space still come from the disk.
    window->dir = nullptr;
    window->update(true);
    EXPECT_EQ(window->availableBytes, -1);
    EXPECT_EQ(window->fieldText(TinfoWindow::eIF_AVAILABLE), "                -1");
    EXPECT_EQ(window->fieldText(TinfoWindow::eIF_DRIVE), "R: backup");
    EXPECT_EQ(window->fieldText(TinfoWindow::eIF_LOGGED_BYTES), "                 0");
}

TEST_F(InfoWindowTest, WhileHiddenOnlyAForcedUpdateCountsAndUntaggingAdjustsTwoFigures)
{
    window->wholeBranch = 1;
    window->update(true);
    ASSERT_EQ(window->taggedFiles, 0);
    TfileEntry* big = file(sub(), "big.txt");
    big->tagged = true;
    window->update(false);  // hidden: the old figures stay
    EXPECT_EQ(window->taggedFiles, 0);

    window->show();
    window->update(false);
    EXPECT_EQ(window->taggedFiles, 1);
    EXPECT_EQ(window->taggedBytes, kBig);

    big->tagged = false;
    // The flag is changed first and reported second. The call takes the file off both tagged
    // figures with no update() in between.
    window->noteTagChange(*big);
    EXPECT_EQ(window->taggedFiles, 0);
    EXPECT_EQ(window->taggedBytes, 0);
    EXPECT_EQ(window->fieldText(TinfoWindow::eIF_TAGGED_BYTES), "                 0");
    window->hide();
}

TEST_F(InfoWindowTest, UpdatesCountOnlyWhenWhatTheyCountChangedAndSingleTagsAddUp)
{
    window->show();
    window->dir = sub();
    window->update(true);
    ASSERT_EQ(window->taggedFiles, 0);
    ASSERT_GE(window->availableBytes, 0);

    // a.txt lies in the root, outside the directory the window is counting.
    TfileEntry* outside = file(disk->pDir, "a.txt");
    outside->tagged = true;
    window->noteTagChange(*outside);  // not in sub: no figure moves
    TfileEntry* big = file(sub(), "big.txt");
    big->tagged = true;
    window->noteTagChange(*big);
    EXPECT_EQ(window->taggedFiles, 1);
    EXPECT_EQ(window->taggedBytes, kBig);

    // A tag nobody told about is not counted by a plain update: nothing it counts changed.
    file(sub(), "c.txt")->tagged = true;
    window->update(false);
    EXPECT_EQ(window->taggedFiles, 1);
    // Counts the tags again and so finds c.txt as well as big.TXT.
    window->tagsChanged();
    EXPECT_EQ(window->taggedFiles, 2);
    EXPECT_EQ(window->taggedBytes, kBig + 30);

    // The free space is asked again only when the disk's image changed.
    const std::filesystem::path moved = tree.path().string() + "-moved";
    // With the tree moved away, asking for free space would give -1. The old value survives the
    // first update because the disk's stamp is unchanged; the new stamp below makes the window ask
    // again.
    std::filesystem::rename(tree.path(), moved);
    window->update(false);
    EXPECT_GE(window->availableBytes, 0);
    disk->changeStamp = nextChangeStamp();
    window->update(false);
    EXPECT_EQ(window->availableBytes, -1);
    // Moved back so that the tree is at its own path again when the fixture cleans up.
    std::filesystem::rename(moved, tree.path());
    window->hide();
}

TEST_F(InfoWindowTest, TheColumnHoldsItsTwentyFieldsAtTheirWidths)
{
    const int charWidth = displayCharWidth();
    EXPECT_EQ(window->fieldText(TinfoWindow::eIF_SPEC_CAPTION), "File Specification");
    EXPECT_EQ(window->fieldText(TinfoWindow::eIF_STATISTICS_CAPTION), "Statistics");
    EXPECT_EQ(window->fieldText(TinfoWindow::eIF_TAGGED_BYTES_CAPTION), "Tagged Bytes");
    const int wide = window->fieldLabel(TinfoWindow::eIF_SPEC_CAPTION)->width();
    const int narrow = window->fieldLabel(TinfoWindow::eIF_LOGGED_FILES)->width();
    // With a character width of 8, the caption is exactly 16 pixels wider than the figure, which
    // itself needs room for the 18 characters that numbers are padded to.
    EXPECT_EQ(wide - narrow, 2 * charWidth);
    EXPECT_GE(narrow, 18 * charWidth);
    EXPECT_GE(window->width(), wide);
    EXPECT_EQ(window->fieldLabel(TinfoWindow::eIF_LOGGED_FILES)->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(window->fieldLabel(TinfoWindow::eIF_DRIVE)->frameShadow(), QFrame::Raised);
    EXPECT_EQ(window->fieldLabel(TinfoWindow::eIF_LOGGED_FILES_CAPTION)->frameShape(),
              QFrame::NoFrame);
}

}  // namespace
}  // namespace corvane::testing
