// Where a disk window stands after it rebuilt from a changed image: a copy or a move of the
// current file into another directory of the drive (made on the way or not), with one pane
// and with two, on one drive and on two; a file removed from under the current line of the
// other pane. The active window keeps its directory, its mode, its current file (or the one
// after it, when it went) and its top lines; an inactive one the place it was left in.

#include "browse/diskwnd.h"
#include "browse/filewnd.h"
#include "browse/listbox.h"
#include "commands_support.h"
#include "model/diskmanager.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <ostream>

namespace corvane::testing {
namespace {

// Where a window stands, as the user sees it.
struct Tstanding {
    std::string dir;
    bool fileMode = false;
    std::string file;
    int treeTop = 0;
    int fileTop = 0;

    friend bool operator==(const Tstanding&, const Tstanding&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Tstanding& place)
    {
        return out << place.dir << (place.fileMode ? " files " : " tree ") << place.file
                   << " tree top " << place.treeTop << " file top " << place.fileTop;
    }
};

Tstanding standing(TdiskWindow& window)
{
    const TdirEntry* dir = window.currentDir();
    const TfileEntry* file = window.currentFile();
    return {dir != nullptr ? dir->path : std::string(), window.inFileMode(),
            file != nullptr ? std::string(file->name()) : std::string(), window.tree()->topIndex(),
            window.files()->topLine()};
}

// A drive whose tree has more lines than the window shows, with a directory of more files
// than the file window shows: beta (old.txt), d00 to d39, gamma (f00.txt to f59.txt) and
// h00 to h09. The disks belong to the disk manager, where the refresh of a destination
// finds them.
class RebuildPlaceTest : public CommandsTest {
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        tree.write("beta/old.txt", "old");
        for (int index = 0; index < 60; ++index)
            tree.write(numbered("gamma/f", index, ".txt"), "file");
        for (int index = 0; index < 40; ++index)
            std::filesystem::create_directory(tree.file(numbered("d", index, "")));
        for (int index = 0; index < 10; ++index)
            std::filesystem::create_directory(tree.file(numbered("h", index, "")));
    }

    void TearDown() override
    {
        // The windows go before the disks, which go with the settings object.
        qDeleteAll(host.findChildren<TdiskWindow*>(QString(), Qt::FindDirectChildrenOnly));
        CommandsTest::TearDown();
    }

    static std::string numbered(const char* prefix, int index, const char* suffix)
    {
        char name[32];
        std::snprintf(name, sizeof name, "%s%02d%s", prefix, index, suffix);
        return name;
    }

    // The scratch tree as drive C: (index 2) or D: (index 3), read whole.
    Tdisk& managedDisk(int driveIndex)
    {
        auto* logged = new Tdisk(driveIndex, tree.path().string());
        EXPECT_EQ(logged->log(0x6), 1);
        globals->diskManager.add(logged);
        return *logged;
    }

    // "C" and "M" as the copy and the move of the current file leave the image: the file
    // lands in the destination (made first when it does not exist, as the Set Destination
    // dialog makes it), a moved one leaves the window's list, and the destination is read
    // again in the image of its drive.
    void bindTransfersTo(const std::string& destination)
    {
        const auto transfer = [this, destination](TcommandSite& site, bool move) {
            TfileEntry* file = site.currentFile();
            ASSERT_NE(file, nullptr);
            const std::filesystem::path target = tree.file(destination.substr(3));  // after "c:\"
            if (!std::filesystem::exists(target)) {
                std::filesystem::create_directory(target);
                globals->diskManager.addDirectory(destination);
            }
            const std::filesystem::path landed = target / file->diskName();
            if (move) {
                std::filesystem::rename(file->hostPath(), landed);
                site.removeFileEntry(*file, site.currentFileIndex());
            } else {
                std::filesystem::copy_file(file->hostPath(), landed);
            }
            globals->diskManager.refreshPath(destination, 0);
        };
        globals->commands.set(eCMD_COPY_FILE, [transfer](TcommandSite& site) { transfer(site, false); });
        globals->commands.set(eCMD_MOVE_FILE, [transfer](TcommandSite& site) { transfer(site, true); });
    }

    // "D" as the delete of the current file leaves the image.
    void bindDelete()
    {
        globals->commands.set(eCMD_DELETE_FILE, [](TcommandSite& site) {
            TfileEntry* file = site.currentFile();
            ASSERT_NE(file, nullptr);
            std::filesystem::remove(file->hostPath());
            site.removeFileEntry(*file, site.currentFileIndex());
        });
    }

    // In tree mode: the last line (the tree scrolls), then gamma, then into its files.
    void intoGamma()
    {
        press(Qt::Key_End);
        type('g');
        enter();
    }
    void keys(int key, int times)
    {
        for (int time = 0; time < times; ++time)
            press(key);
    }

    // Every window (of those given that exist) rebuilt from the image as it is now.
    static void rebuilt(std::initializer_list<TdiskWindow*> windows)
    {
        QApplication::processEvents();
        for (TdiskWindow* window : windows) {
            if (window == nullptr)
                continue;
            window->resyncIfChanged();
            EXPECT_FALSE(window->waitsToRebuild());
        }
    }

    static bool lists(const TdirEntry& dir, const std::string& name)
    {
        if (dir.pFiles == nullptr)
            return false;
        for (TfileListIter it(*dir.pFiles); it; ++it) {
            if (it.current()->name() == name)
                return true;
        }
        return false;
    }

    static std::string fileAfter(TdiskWindow& window)
    {
        return fileNames(window).at(static_cast<std::size_t>(window.currentFileIndex() + 1));
    }
};

struct TchangeCase {
    const char* name;
    int panes;
    bool rightOnOtherDrive;  // with two panes: the right one shows the tree as drive D:
    char key;                // "C" copies the current file, "M" moves it
    const char* destination;
};

void PrintTo(const TchangeCase& change, std::ostream* out) { *out << change.name; }

class ChangeKeepsThePlace : public RebuildPlaceTest, public ::testing::WithParamInterface<TchangeCase> {};

TEST_P(ChangeKeepsThePlace, TheActiveWindowStaysWhereItIsAndTheOtherWhereItWasLeft)
{
    const TchangeCase& change = GetParam();
    Tdisk& c = managedDisk(2);
    TdiskWindow& left = open(&c);
    TdiskWindow* right = nullptr;
    if (change.panes == 2)
        right = &open(change.rightOnOtherDrive ? &managedDisk(3) : &c, true);
    showWithFocus(left);
    if (right != nullptr) {
        // The left pane is left in beta's files; the right one goes to the middle of
        // gamma's files; the left pane is active again and goes there too.
        type('b');
        enter();
        ASSERT_EQ(standing(left).file, "old.txt");
        left.deactivate();
        right->activate();
        intoGamma();
        press(Qt::Key_PageDown);
        keys(Qt::Key_Down, 13);
        keys(Qt::Key_Up, 5);
        right->deactivate();
        left.activate();
        press(Qt::Key_Escape);
    }
    intoGamma();
    press(Qt::Key_PageDown);
    keys(Qt::Key_Down, 8);
    keys(Qt::Key_Up, 3);
    const Tstanding leftBefore = standing(left);
    ASSERT_EQ(leftBefore.dir, "c:\\gamma");
    ASSERT_TRUE(leftBefore.fileMode);
    ASSERT_GT(leftBefore.treeTop, 0);
    // A file top line that scrolling the current file into view would not give.
    ASSERT_GT(leftBefore.fileTop, 0);
    ASSERT_NE(leftBefore.fileTop + left.files()->linesPerPage() - 1, left.currentFileIndex());
    const Tstanding rightBefore = right != nullptr ? standing(*right) : Tstanding();
    if (right != nullptr) {
        ASSERT_EQ(rightBefore.dir, right->disk == &c ? "c:\\gamma" : "d:\\gamma");
        ASSERT_GT(rightBefore.fileTop, 0);
        ASSERT_NE(rightBefore.file, leftBefore.file);
    }
    Tstanding leftAfter = leftBefore;
    if (change.key == 'M')
        leftAfter.file = fileAfter(left);  // the moved file went: the one after it

    bindTransfersTo(change.destination);
    type(change.key);
    rebuilt({&left, right});

    // The destination was read again with the file in it.
    Tdisk* changed = change.destination[0] == 'c' ? &c : right->disk;
    const TdirEntry* destination = globals->diskManager.findDirectory(changed, change.destination);
    ASSERT_NE(destination, nullptr);
    EXPECT_TRUE(lists(*destination, leftBefore.file));
    EXPECT_EQ(standing(left), leftAfter);
    if (right != nullptr) {
        EXPECT_EQ(standing(*right), rightBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(
    RebuildPlace, ChangeKeepsThePlace,
    ::testing::Values(TchangeCase{"OnePaneCopy", 1, false, 'C', "c:\\beta"},
                      TchangeCase{"OnePaneMove", 1, false, 'M', "c:\\beta"},
                      TchangeCase{"OnePaneCopyIntoADirectoryMadeOnTheWay", 1, false, 'C', "c:\\cnew"},
                      TchangeCase{"TwoPanesCopy", 2, false, 'C', "c:\\beta"},
                      TchangeCase{"TwoPanesMoveIntoADirectoryMadeOnTheWay", 2, false, 'M', "c:\\cnew"},
                      TchangeCase{"TwoDrivesCopyOnTheActivePanesDrive", 2, true, 'C', "c:\\beta"},
                      TchangeCase{"TwoDrivesCopyOntoTheOtherPanesDrive", 2, true, 'C', "d:\\beta"}),
    [](const ::testing::TestParamInfo<TchangeCase>& info) { return std::string(info.param.name); });

struct TremovalCase {
    const char* name;
    int removed;  // the line of gamma's file the other pane removes
    const char* nowCurrent;
};

void PrintTo(const TremovalCase& removal, std::ostream* out) { *out << removal.name; }

class RemovalUnderTheCurrentLine : public RebuildPlaceTest,
                                   public ::testing::WithParamInterface<TremovalCase> {};

TEST_P(RemovalUnderTheCurrentLine, MovesItToTheNextFileOrElseTheLast)
{
    const TremovalCase& removal = GetParam();
    Tdisk& c = managedDisk(2);
    TdiskWindow& left = open(&c);
    TdiskWindow& right = open(&c, true);
    showWithFocus(right);
    intoGamma();
    keys(Qt::Key_Down, removal.removed);
    const Tstanding before = standing(right);
    ASSERT_EQ(before.file, numbered("f", removal.removed, ".txt"));

    // The other pane deletes that file.
    right.deactivate();
    left.activate();
    intoGamma();
    keys(Qt::Key_Down, removal.removed);
    bindDelete();
    type('D');
    rebuilt({&right});

    Tstanding expected = before;
    expected.file = removal.nowCurrent;
    // As near as the shorter list allows.
    expected.fileTop = std::min(before.fileTop, lockedCount(right.fileList) - right.files()->linesPerPage());
    EXPECT_EQ(standing(right), expected);
}

INSTANTIATE_TEST_SUITE_P(RebuildPlace, RemovalUnderTheCurrentLine,
                         ::testing::Values(TremovalCase{"InTheMiddle", 20, "f21.txt"},
                                           TremovalCase{"TheLast", 59, "f58.txt"}),
                         [](const ::testing::TestParamInfo<TremovalCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace corvane::testing
