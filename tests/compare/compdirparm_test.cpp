// The Compare Directory Parameters dialog and the comparison it runs, on a pair of scratch
// directories of drive C: (new, the source, and old, the against directory).

#include "compare/compdirparmdialog.h"

#include "fileops/fileops_support.h"
#include "model/fileent.h"
#include "model/filelist.h"
#include "platform/profile.h"
#include "ui/progress.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <fcntl.h>
#include <sys/stat.h>

#include <map>

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::DrivesTest;

// The whole second shared by the files' times. The pairs differ in nanoseconds alone, so a
// comparison that dropped the fraction would take newer.txt and older.txt for files of equal age.
constexpr std::time_t kBase = 1700000000;

// SetUp() builds c:\new and c:\old so that each pair shows one situation, then takes newDir from
// the image of drive C:. A test sets the tags, runs a dialog over newDir's file list with choose()
// and pressOk(), and reads the result back with tagged().
class CompDirParmTest : public DrivesTest {
protected:
    void SetUp() override
    {
        DrivesTest::SetUp();
        // Both bodies have 4096 bytes and differ in the final one, so neither the length nor the
        // start of the file gives the difference away.
        const std::string body(4096, 'b');
        std::string lastByte = body;
        lastByte.back() = 'c';
        // name: source contents and time, against contents and time (nanoseconds after kBase).
        pair("same.txt", body, 0, body, 0);
        pair("newer.txt", body, 100, body, 0);       // 100 ns later: still newer
        // This pair differs in contents as well as in time, so it is also picked by the tests for
        // different contents.
        pair("older.txt", body, 0, lastByte, 100);
        pair("lastbyte.txt", body, 0, lastByte, 0);
        // The times are equal, so a date test takes this pair for identical; the extra byte shows
        // up in a contents test alone.
        pair("longer.txt", body + "x", 0, body, 0);
        source("only.txt", "only here", 0);
        source("Mixed.TXT", body, 0);
        against("mixed.txt", body, 0);               // its namesake in another letter case
        source("subdir.txt", body, 0);
        fs::create_directory(host("c/old/subdir.txt"));  // a namesake that is a directory
        source("pipe.txt", body, 0);
        EXPECT_EQ(mkfifo(host("c/old/pipe.txt").c_str(), 0644), 0);
        // No expected list names this file: the comparison goes through the files of new, and a
        // file found in old alone has no entry there.
        against("elsewhere.txt", "only in old", 0);
        // The directory and the pipe were not made through against(), so they still carry the
        // current time. Left so, their sources would count as older and appear in the date cases.
        setTime(host("c/old/subdir.txt"), 0);
        setTime(host("c/old/pipe.txt"), 0);
        logDisk('C');
        newDir = imageDir('C', "c:\\new");
        // A fatal failure in SetUp() keeps the test body from running, so the tests use newDir and
        // its pFiles without checking them again.
        ASSERT_NE(newDir, nullptr);
        ASSERT_NE(newDir->pFiles, nullptr);
    }

    static void setTime(const std::string& path, long nanoseconds)
    {
        // The first element is the access time, the second the modification time. Setting them by
        // path also works for the pipe, which a blocking open for reading would hang on while it
        // has no writer.
        const timespec times[2] = {{kBase, nanoseconds}, {kBase, nanoseconds}};
        EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
    }
    void source(const std::string& name, const std::string& body, long nanoseconds)
    {
        // write() runs first, as the argument, and gives the path; the time must be set after it,
        // since writing the contents would move the modification time again.
        setTime(scratch().write("c/new/" + name, body), nanoseconds);
    }
    void against(const std::string& name, const std::string& body, long nanoseconds)
    {
        setTime(scratch().write("c/old/" + name, body), nanoseconds);
    }
    void pair(const std::string& name, const std::string& sourceBody, long sourceNs,
              const std::string& againstBody, long againstNs)
    {
        source(name, sourceBody, sourceNs);
        against(name, againstBody, againstNs);
    }

    void setTags(bool tagged)
    {
        for (TfileListIter it(*newDir->pFiles); it; ++it)
            it.current()->tagged = tagged;
    }
    // The names of the tagged files, in the list's order.
    std::vector<std::string> tagged()
    {
        std::vector<std::string> names;
        for (TfileListIter it(*newDir->pFiles); it; ++it) {
            if (it.current()->tagged)
                names.emplace_back(it.current()->name());
        }
        // Sorted by name, so the expected lists can be written alphabetically whatever order the
        // file list has at the moment.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Call it after setup(), which sets the buttons from the stored settings. Checking one radio
    // button clears the others of its group, so nothing has to be unchecked first.
    static void choose(TcompDirParmDlg& dialog, const TcompareSettings& settings)
    {
        (settings.tag != 0 ? dialog.tagButton() : dialog.untagButton())->setChecked(true);
        dialog.fileNameButton(settings.fileName)->setChecked(true);
        dialog.dateButton(settings.date)->setChecked(true);
        dialog.contentButton(settings.binComp)->setChecked(true);
    }

    // Set by SetUp() and not deleted here. Its pFiles is both the list the dialogs tag and the one
    // setTags() and tagged() walk.
    TdirEntry* newDir = nullptr;
};

// The order of the tests is name, date, contents. For a file with a namesake the last one not set
// to Ignored decides: with Newer and Different contents, newer.txt stays untagged because its
// bytes are the same, though it is newer. A file without a namesake is picked by Unique alone,
// whatever the later tests say, which is why only.txt is tagged under Unique with Newer.
TEST_F(CompDirParmTest, TheLaterTestThatIsNotIgnoredDecidesAndOtherFilesKeepTheirTags)
{
    // Every file of new: 1 only.txt, 2 same, 3 newer, 4 older, 5 lastbyte, 6 longer,
    // 7 mixed (same bytes and time as its namesake), 8 subdir.txt and 9 pipe.txt (namesakes
    // that cannot be opened).
    const std::vector<std::string> all = {"lastbyte.txt", "longer.txt", "mixed.txt", "newer.txt",
                                          "older.txt",    "only.txt",   "pipe.txt",  "same.txt",
                                          "subdir.txt"};
    // Expected whenever contents are compared, and in sorted order to match the sorted messages
    // below. A namesake that cannot be opened counts as Different, so both files are tagged by
    // Different and passed over by Exactly identical.
    const std::vector<std::string> unreadable = {"c:\\old\\pipe.txt", "c:\\old\\subdir.txt"};
    struct Tcase {
        const char* what;
        TcompareSettings settings;
        // Tag cases start with no file tagged and untag cases with all of them tagged; otherwise
        // the change could not be seen.
        bool taggedBefore;
        std::vector<std::string> expected;  // tagged afterwards
        std::vector<std::string> unopened;  // "Unable to open" messages, by path
    };
    const Tcase cases[] = {
        {"Tag Unique: files without a namesake", {1, eFNT_UNIQUE, eDT_IGNORED, eCT_IGNORED}, false,
         {"only.txt"}, {}},
        {"Untag Date Identical: the namesakes' times are the same",
         {0, eFNT_IGNORED, eDT_IDENTICAL, eCT_IGNORED}, true,
         {"newer.txt", "older.txt", "only.txt"}, {}},
        {"Tag Identical and Newer: only the newer ones", {1, eFNT_IDENTICAL, eDT_NEWER, eCT_IGNORED},
         false, {"newer.txt"}, {}},
        {"Tag Unique and Newer: new or newer", {1, eFNT_UNIQUE, eDT_NEWER, eCT_IGNORED}, false,
         {"newer.txt", "only.txt"}, {}},
        {"Tag Older", {1, eFNT_IGNORED, eDT_OLDER, eCT_IGNORED}, false, {"older.txt"}, {}},
        {"Tag Date Different", {1, eFNT_IGNORED, eDT_DIFFERENT, eCT_IGNORED}, false,
         {"newer.txt", "older.txt"}, {}},
        {"Tag Identical alone: every file with a namesake", {1, eFNT_IDENTICAL, eDT_IGNORED, eCT_IGNORED},
         false, {"lastbyte.txt", "longer.txt", "mixed.txt", "newer.txt", "older.txt", "pipe.txt",
                 "same.txt", "subdir.txt"}, {}},
        {"Tag Newer and Different contents: the contents decide",
         {1, eFNT_IGNORED, eDT_NEWER, eCT_DIFFERENT}, false,
         {"lastbyte.txt", "longer.txt", "older.txt", "pipe.txt", "subdir.txt"}, unreadable},
        {"Tag Exactly identical", {1, eFNT_UNIQUE, eDT_IGNORED, eCT_IDENTICAL}, false,
         {"mixed.txt", "newer.txt", "only.txt", "same.txt"}, unreadable},
        {"Untag Different", {0, eFNT_IGNORED, eDT_IGNORED, eCT_DIFFERENT}, true,
         {"mixed.txt", "newer.txt", "only.txt", "same.txt"}, unreadable},
    };
    for (const Tcase& c : cases) {
        SCOPED_TRACE(c.what);
        setTags(c.taggedBefore);
        seam.clear();
        TcompDirParmDlg dialog(nullptr, newDir, "c:\\old", *newDir->pFiles);
        dialog.setup();
        choose(dialog, c.settings);
        ASSERT_TRUE(dialog.pressOk());
        EXPECT_EQ(tagged(), c.expected);
        // The count covers all nine files, including the one without a namesake and the two whose
        // namesakes could not be opened.
        EXPECT_EQ(dialog.filesCompared(), static_cast<int>(all.size()));
        std::vector<std::string> unopened;
        for (const TmessageRequest& message : seam.messages()) {
            EXPECT_EQ(message.caption, QStringLiteral("TcompDirParmDlg::binaryFileCompare"));
            EXPECT_EQ(message.icon, eMI_STOP);
            const QString text = message.text;
            ASSERT_TRUE(text.startsWith(QStringLiteral("Unable to open '"))) << text.toStdString();
            // Cuts the path out of the message: 16 characters stand before it and 2, the quote and
            // the full stop, after it, hence 18. For c:\old\pipe.txt the text has 33 characters,
            // and mid(16, 15) gives the 15 of the path.
            unopened.push_back(text.mid(16, text.size() - 18).toStdString());
        }
        std::sort(unopened.begin(), unopened.end());
        EXPECT_EQ(unopened, c.unopened);
        EXPECT_EQ(TcompareSettings::read(), c.settings) << "written on OK";
    }
}

TEST_F(CompDirParmTest, SettingsComeFromTheIniFileAndGoBackOnlyWhenAComparisonRan)
{
    // The stored numbers are the values of the choices: FileName 2 must show as Identical and Date
    // 3 as Different.
    writeProfileString("CompareDir", "Tag", "0");
    writeProfileString("CompareDir", "FileName", "2");
    writeProfileString("CompareDir", "Date", "3");
    writeProfileString("CompareDir", "BinComp", "9");  // no such choice: Ignored
    TcompDirParmDlg dialog(nullptr, newDir, "c:\\old", *newDir->pFiles);
    dialog.setup();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Compare Directory Parameters"));
    EXPECT_EQ(dialog.sourceText()->text(), QStringLiteral("c:\\new"));
    EXPECT_EQ(dialog.againstText()->text(), QStringLiteral("c:\\old"));
    EXPECT_TRUE(dialog.untagButton()->isChecked());
    EXPECT_TRUE(dialog.fileNameButton(eFNT_IDENTICAL)->isChecked());
    EXPECT_TRUE(dialog.dateButton(eDT_DIFFERENT)->isChecked());
    EXPECT_TRUE(dialog.contentButton(eCT_IGNORED)->isChecked());

    // Nothing to compare: the dialog stays open and the file keeps its keys.
    dialog.fileNameButton(eFNT_IGNORED)->setChecked(true);
    // Contents already stand at Ignored because of the 9 above, so with the name and the date set
    // to Ignored no test is left.
    dialog.dateButton(eDT_IGNORED)->setChecked(true);
    EXPECT_FALSE(dialog.pressOk());
    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(seam.messages()[0].text,
              QStringLiteral("No comparison specified.  All parameters set to ignore.  Nothing to compare."));
    EXPECT_EQ(seam.messages()[0].caption, QStringLiteral("Compare Directory Parameters"));
    EXPECT_EQ(seam.messages()[0].icon, eMI_STOP);
    // The dialog shows Ignored for the date by now, but the refused OK must not have stored it.
    EXPECT_EQ(getProfileString("CompareDir", "Date", ""), "3");

    // A group with no button checked keeps its value.
    dialog.fileNameButton(eFNT_IGNORED)->group()->setExclusive(false);
    dialog.fileNameButton(eFNT_IGNORED)->setChecked(false);
    dialog.dateButton(eDT_NEWER)->setChecked(true);
    // The value kept is the one read from the ini file, Identical, not the Ignored button that was
    // checked last.
    EXPECT_EQ(dialog.chosenSettings().fileName, eFNT_IDENTICAL);
    dialog.tagButton()->setChecked(true);
    ASSERT_TRUE(dialog.pressOk());
    // An accepted OK writes all four keys: the kept FileName 2 comes back unchanged, and the
    // unknown BinComp 9 is replaced by 0.
    for (const auto& [key, value] : std::map<std::string, std::string>{
             {"Tag", "1"}, {"FileName", "2"}, {"Date", "1"}, {"BinComp", "0"}})
        EXPECT_EQ(getProfileString("CompareDir", key, ""), value) << key;
}

TEST_F(CompDirParmTest, WithoutAnIniFileTheDefaultsShow)
{
    TcompDirParmDlg dialog(nullptr, newDir, "c:\\old", *newDir->pFiles);
    dialog.setup();
    EXPECT_TRUE(dialog.tagButton()->isChecked());
    EXPECT_TRUE(dialog.fileNameButton(eFNT_IGNORED)->isChecked());
    EXPECT_TRUE(dialog.dateButton(eDT_IGNORED)->isChecked());
    EXPECT_TRUE(dialog.contentButton(eCT_IGNORED)->isChecked());
}

TEST_F(CompDirParmTest, ChangeDirectoryClosesWithItsOwnResult)
{
    TcompDirParmDlg dialog(nullptr, newDir, "c:\\old", *newDir->pFiles);
    // Runs while execDialog() has the dialog up: the click ends it, and the result it set is
    // handed back as the outcome of the run.
    seam.onDialog([](QDialog& shown) {
        static_cast<TcompDirParmDlg&>(shown).changeDirButton()->click();
        return shown.result();
    });
    EXPECT_EQ(execDialog(dialog), TcompDirParmDlg::eCDP_CHANGE_DIRECTORY);
    EXPECT_EQ(dialog.changeDirButton()->text(), QStringLiteral("&Change Directory"));
}

TEST_F(CompDirParmTest, AnAgainstDirectoryThatCannotBeListedComparesNothing)
{
    setTags(false);
    // The tree has no c:\gone. If a failed listing were taken for an empty directory, all nine
    // files would lack a namesake and Unique would tag them.
    TcompDirParmDlg dialog(nullptr, newDir, "c:\\gone", *newDir->pFiles);
    dialog.setup();
    choose(dialog, {1, eFNT_UNIQUE, eDT_IGNORED, eCT_IGNORED});
    EXPECT_FALSE(dialog.pressOk());
    EXPECT_TRUE(tagged().empty()) << "no file may look unique for want of a listing";
    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(seam.messages()[0].text, QStringLiteral("Unable to open 'c:\\gone'."));
}

TEST_F(CompDirParmTest, AStoppedComparisonKeepsTheTagsItMadeAndSaysHowManyFilesWereLeft)
{
    // The files in name order: lastbyte, longer, mixed, newer, older, only, pipe, same,
    // subdir. The user stops while the message about the pipe is up.
    setTags(false);
    // Acts as the user who presses Stop during the message: it asks the running progress to stop,
    // then passes the request on to the base class, which answers and records it.
    // Tprogress::current() is tested because it is null when no progress is running.
    class TstopAtPipe : public TscriptedSeam {
    public:
        TmessageAnswer showMessage(const TmessageRequest& request) override
        {
            if (request.text.contains(QStringLiteral("pipe")) && Tprogress::current() != nullptr)
                Tprogress::current()->requestStop();
            return TscriptedSeam::showMessage(request);
        }
    } stopper;
    // The order decides which files come before the pipe, so the counts below hold only after this
    // sort.
    newDir->pFiles->sort(kDefaultSortCriteria);
    TcompDirParmDlg dialog(nullptr, newDir, "c:\\old", *newDir->pFiles);
    dialog.setup();
    choose(dialog, {1, eFNT_IGNORED, eDT_IGNORED, eCT_DIFFERENT});
    ASSERT_TRUE(dialog.pressOk());
    EXPECT_TRUE(dialog.wasStopped());
    // The pipe is the seventh file and still counts, so same.txt and subdir.txt are the 2 reported
    // as left.
    EXPECT_EQ(dialog.filesCompared(), 7);
    // The pipe's own tag is set although the stop was asked for during its message: a stop takes
    // effect after the current file.
    EXPECT_EQ(tagged(), (std::vector<std::string>{"lastbyte.txt", "longer.txt", "older.txt", "pipe.txt"}));
    // One message for the pipe and one for the stop; subdir.txt was not reached, so it adds none.
    ASSERT_EQ(stopper.messages().size(), 2u);
    EXPECT_EQ(stopper.messages()[1].text, QStringLiteral("Compare stopped: 2 files were not compared."));
    EXPECT_EQ(stopper.messages()[1].icon, eMI_INFORMATION);
    // A stopped comparison has still run, so its settings are stored as after a complete one.
    EXPECT_EQ(TcompareSettings::read().binComp, eCT_DIFFERENT);
}

}  // namespace
}  // namespace corvane
