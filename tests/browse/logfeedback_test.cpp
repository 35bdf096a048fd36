// Long logging shows its progress in a small window, and Esc there stops it with the image
// consistent: every directory read is complete, the others are marked not logged, and the
// statistics count what the disk holds in the directories read.

#include "commands_support.h"
#include "support/imagecheck.h"
#include "support/scriptedseam.h"
#include "support/stallingdisk.h"
#include "ui/progress.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QRegularExpression>

#include <sys/stat.h>

#include <algorithm>

namespace corvane::testing {
namespace {

constexpr int kTops = 20;
constexpr int kSubsPerTop = 15;
constexpr int kFilesPerDirectory = 3;
constexpr int kDirectories = 1 + kTops + kTops * kSubsPerTop;  // with the root

class LogFeedbackTest : public CommandsTest {
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        for (int top = 0; top < kTops; ++top) {
            for (int sub = 0; sub < kSubsPerTop; ++sub) {
                const std::string dir = "t" + std::to_string(top) + "/s" + std::to_string(sub);
                for (int file = 0; file < kFilesPerDirectory; ++file)
                    tree.write(dir + "/f" + std::to_string(file), "12345");
            }
            for (int file = 0; file < kFilesPerDirectory; ++file)
                tree.write("t" + std::to_string(top) + "/g" + std::to_string(file), "1");
        }
        previousSeam = setDialogSeam(&seam);
    }
    void TearDown() override
    {
        setProgressClock({});
        setDialogSeam(previousSeam);
        CommandsTest::TearDown();
    }

    // The directories the progress window says were read, -1 while it shows no count.
    static int directoriesShown(const Tprogress& progress)
    {
        static const QRegularExpression count(QStringLiteral("^(\\d+) directories and (\\d+) files read$"));
        for (const QLabel* label : progress.window()->findChildren<QLabel*>()) {
            const auto match = count.match(label->text());
            if (match.hasMatch())
                return match.captured(1).toInt();
        }
        return -1;
    }

    TscriptedSeam seam;
    TdialogSeam* previousSeam = nullptr;
};

TEST_F(LogFeedbackTest, EscInTheProgressWindowStopsALongLoggingHalfWay)
{
    TdiskWindow& window = open(&logDisk(0x1));
    showWithFocus(window);

    // Every reading of the clock moves it on 10 ms, so reading the tree takes seconds. The
    // clock also plays the user: it notes each count the window shows, and presses Esc
    // once half the directories are read.
    std::int64_t now = 0;
    std::vector<int> shown;
    bool waitCursorThroughout = true;
    setProgressClock([&] {
        now += 10;
        const QCursor* cursor = QGuiApplication::overrideCursor();
        waitCursorThroughout = waitCursorThroughout && cursor != nullptr && cursor->shape() == Qt::WaitCursor;
        Tprogress* progress = Tprogress::current();
        if (progress == nullptr || !progress->isShown())
            return now;
        const int directories = directoriesShown(*progress);
        if (directories >= 0 && (shown.empty() || shown.back() != directories))
            shown.push_back(directories);
        if (directories >= kDirectories / 2 && !progress->stopRequested())
            test::sendKey(*progress->window(), Qt::Key_Escape);
        return now;
    });
    type('*');

    EXPECT_TRUE(waitCursorThroughout);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the cursor comes back afterwards";
    EXPECT_GE(shown.size(), 4u) << "the count is repainted as the logging goes on";
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    ASSERT_FALSE(shown.empty());
    EXPECT_LT(shown.back(), kDirectories);

    const ImageCheck check = checkImage(*disk->pDir, true);
    EXPECT_TRUE(check.faults.empty()) << check.faults.front();
    EXPECT_GE(check.complete, kDirectories / 2);
    EXPECT_GT(check.notLogged, 0);

    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(seam.messages()[0].caption, QStringLiteral("Logging Stopped"));
    EXPECT_EQ(seam.messages()[0].icon, eMI_INFORMATION);
    EXPECT_TRUE(seam.messages()[0].text.startsWith(QStringLiteral("Logging of 'C:\\' stopped after ")))
        << seam.messages()[0].text.toStdString();

    // The statistics count the files of the directories read, as the disk holds them.
    std::int64_t filesOnDisk = 0;
    std::int64_t bytesOnDisk = 0;
    std::vector<const TdirEntry*> pending{disk->pDir};
    while (!pending.empty()) {
        const TdirEntry* dir = pending.back();
        pending.pop_back();
        if (dir->pFiles == nullptr)
            continue;
        std::vector<std::string> dirs, files;
        diskEntries(dir->hostPath(), dirs, files);
        filesOnDisk += static_cast<std::int64_t>(files.size());
        for (const std::string& file : files) {
            struct stat st {};
            if (lstat((dir->hostPath() + "/" + file).c_str(), &st) == 0)
                bytesOnDisk += st.st_size;
        }
        for (const TdirEntry* sub : *dir->pDirsSorted)
            pending.push_back(sub);
    }
    EXPECT_GT(filesOnDisk, 0);
    EXPECT_EQ(info->loggedFiles, filesOnDisk);
    EXPECT_EQ(info->loggedBytes, bytesOnDisk);

    const bool unreadShown = std::any_of(window.pDirList.begin(), window.pDirList.end(),
                                         [](const TdirEntry* line) { return line->pFiles == nullptr; });
    EXPECT_TRUE(unreadShown) << "directories not read have their tree lines, marked \"+\"";
}

TEST_F(LogFeedbackTest, ShortLoggingShowsNoWindowAndSaysNothing)
{
    TdiskWindow& window = open(&logDisk(0x1));
    showWithFocus(window);
    bool windowShown = false;
    std::int64_t now = 0;
    setProgressClock([&] {
        ++now;  // the whole logging stays far below half a second
        windowShown = windowShown || (Tprogress::current() != nullptr && Tprogress::current()->isShown());
        return now;
    });
    type('*');
    EXPECT_FALSE(windowShown);
    EXPECT_TRUE(seam.messages().empty());
    const ImageCheck check = checkImage(*disk->pDir, true);
    EXPECT_TRUE(check.faults.empty()) << check.faults.front();
    EXPECT_EQ(check.complete, kDirectories);
}

TEST_F(LogFeedbackTest, EscWhileTheWholeDiskIsListedGoesBackToTheTree)
{
    TdiskWindow& window = open(&logDisk(0x6));
    showWithFocus(window);
    std::int64_t now = 0;
    bool listingShown = false;
    setProgressClock([&] {
        now += 10;
        Tprogress* progress = Tprogress::current();
        if (progress != nullptr && progress->isShown() && !progress->stopRequested()) {
            listingShown = true;
            test::sendKey(*progress->window(), Qt::Key_Escape);
        }
        return now;
    });
    type('S');
    EXPECT_TRUE(listingShown);
    EXPECT_FALSE(window.inFileMode());
    EXPECT_EQ(window.showAll, 0);
    EXPECT_EQ(window.branchMode, 0);
    EXPECT_EQ(fileNames(window), (std::vector<std::string>{})) << "the root's own files: none";
    EXPECT_TRUE(seam.messages().empty());

    setProgressClock({});
    showWithFocus(window);  // the offscreen platform gives no window the keyboard back
    type('S');
    EXPECT_TRUE(window.inFileMode()) << "without a stop the whole disk is listed";
    EXPECT_EQ(lockedCount(window.fileList), (kTops * kSubsPerTop + kTops) * kFilesPerDirectory);
}

// F3 on a directory whose drive stopped answering: the user gives the wait up, is told at
// once, and the directory keeps what it held.
TEST_F(LogFeedbackTest, ARelogGivenUpIsToldAndKeepsWhatTheDirectoryHeld)
{
    tree.write("top.txt", "1");
    TdiskWindow& window = open(&logDisk(0x3));
    showWithFocus(window);
    const std::vector<std::string> before = lines(window);
    tree.write("late/new.txt", "2");
    StallingDisk stalls;
    const GivingUpOnStall user(stalls);
    stalls.stall(tree.path().string());
    press(Qt::Key_F3);

    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(seam.messages()[0].text, QStringLiteral("Unable to read 'C:\\'.\nThe drive does not answer."));
    EXPECT_EQ(seam.messages()[0].caption, QStringLiteral("TdirEntry::refresh"));
    EXPECT_EQ(seam.messages()[0].icon, eMI_STOP);
    EXPECT_EQ(lines(window), before);
    ASSERT_NE(disk->pDir->pFiles, nullptr);
    EXPECT_EQ(disk->pDir->pFiles->count(), 1);
    EXPECT_EQ(Tprogress::current(), nullptr);
    EXPECT_EQ(stalls.callsOnTestThread(), 0);
}

}  // namespace
}  // namespace corvane::testing
