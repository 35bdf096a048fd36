/*
 * Checks reading and writing of the ini settings, down to the exact bytes left on disk. The tables
 * feed small files through the profile functions in a scratch directory; writes are then compared
 * with the whole expected file and read back. Later tests cover replacement by rename, batches
 * that hold writes in memory, the choice of the settings folder, and requests that arrive while a
 * read is still waiting for its disk. Tests that install a waiter, a fault hook or a settings
 * folder put the former state back, since these are shared by the process.
 */
#include "platform/atomicfile.h"
#include "platform/diskcall.h"
#include "platform/profile.h"
#include "platform/settingsfile.h"
#include "platform/settingsfolder.h"

#include "support/scratchdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <future>
#include <utility>

namespace corvane {
namespace {

using testing::ScratchDir;

// One lookup in one small file. The name becomes the test's name, so it has to be unique and made
// of letters and digits.
struct ReadCase {
    const char* name;
    const char* contents;  // nullptr: no file at all
    const char* section;
    const char* key;
    const char* expected;
};

class ProfileRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ProfileRead, FindsTheValueOrGivesTheDefault)
{
    const ReadCase& c = GetParam();
    ScratchDir dir;
    // Without contents only the path is formed and nothing is created, so the lookup meets a file
    // that does not exist.
    const std::string file = c.contents ? dir.write("corvane.ini", c.contents)
                                        : dir.file("corvane.ini");
    EXPECT_EQ(getProfileString(c.section, c.key, "<default>", file), c.expected);
}

// The line is split at its first equals sign, so "X=/a=b" gives "/a=b". Blanks are trimmed at the
// ends only, and quotes come off only as a pair. A key with an empty value counts as found and
// gives "", not the default. A second section of the same name is not searched, even for a key the
// first one lacks.
INSTANTIATE_TEST_SUITE_P(
    Files, ProfileRead,
    ::testing::Values(
        ReadCase{"MissingFile", nullptr, "Global", "ShowHints", "<default>"},
        ReadCase{"MissingSection", "[Search]\nRegex=0\n", "Global", "Regex", "<default>"},
        ReadCase{"MissingKey", "[Global]\nShowHints=1\n", "Global", "HistorySize", "<default>"},
        ReadCase{"KeyOfAnotherSection", "[Search]\nShowHints=1\n[Global]\n", "Global",
                 "ShowHints", "<default>"},
        ReadCase{"NamesIgnoreLetterCase", "[gLoBaL]\nshowhints=1\n", "Global", "ShowHints", "1"},
        ReadCase{"BlanksAroundNamesAndValue", "  [ Global ]  \n  ShowHints  =  on off  \n",
                 "Global", "ShowHints", "on off"},
        ReadCase{"DoubleQuotesTakenOff", "[Compare]\nFileCmd=\"diff %1 %2\"\n", "Compare",
                 "FileCmd", "diff %1 %2"},
        ReadCase{"SingleQuotesTakenOff", "[Compare]\nFileCmd='x'\n", "Compare", "FileCmd", "x"},
        ReadCase{"UnmatchedQuoteKept", "[Compare]\nFileCmd=\"x\n", "Compare", "FileCmd", "\"x"},
        ReadCase{"EmptyValue", "[Compare]\nFileCmd=\n", "Compare", "FileCmd", ""},
        ReadCase{"FirstKeyCounts", "[Global]\nA=1\nA=2\n", "Global", "A", "1"},
        ReadCase{"FirstSectionCounts", "[Global]\nA=1\n[Global]\nA=2\nB=3\n", "Global", "B",
                 "<default>"},
        ReadCase{"CommentsAreNotKeys", "[Global]\n;A=1\n#A=2\n", "Global", "A", "<default>"},
        ReadCase{"EqualsInsideValue", "[Drives]\nX=/a=b\n", "Drives", "X", "/a=b"},
        ReadCase{"CarriageReturnLineEnds", "[Global]\r\nA=1\r\n", "Global", "A", "1"},
        ReadCase{"LineWithoutEqualsIgnored", "[Global]\nA\n", "Global", "A", "<default>"},
        ReadCase{"ByteOrderMarkIsSkipped", "\xEF\xBB\xBF[Global]\nA=1\n", "Global", "A", "1"}),
    [](const auto& info) { return std::string(info.param.name); });

// One text after "HistorySize=" and the integer read from it, with 20 as the default.
struct IntCase {
    const char* value;  // nullptr: the key is missing
    std::int32_t expected;
};

class ProfileInt : public ::testing::TestWithParam<IntCase> {};

TEST_P(ProfileInt, ReadsTheIntegerAtTheStartOfTheValue)
{
    const IntCase& c = GetParam();
    ScratchDir dir;
    // An empty value still writes "HistorySize=", which is a different case from the missing key.
    const std::string contents =
        c.value ? std::string("[Global]\nHistorySize=") + c.value + "\n" : "[Global]\n";
    const std::string file = dir.write("corvane.ini", contents);
    EXPECT_EQ(getProfileInt("Global", "HistorySize", 20, file), c.expected);
}

// The default 20 stands for a missing or empty value only; text without a leading number gives 0.
// Reading stops at the first character that does not fit, so "12abc" is 12 and "- 4" is 0. Numbers
// beyond 32 bits clamp to the nearest limit instead of wrapping.
INSTANTIATE_TEST_SUITE_P(
    Values, ProfileInt,
    ::testing::Values(IntCase{nullptr, 20}, IntCase{"", 20}, IntCase{"3", 3},
                      IntCase{"12abc", 12}, IntCase{"-7", -7}, IntCase{"+5", 5},
                      IntCase{"abc", 0}, IntCase{"- 4", 0}, IntCase{"5 6", 5},
                      IntCase{"0012", 12}, IntCase{"99999999999", INT_MAX},
                      IntCase{"-99999999999", INT_MIN}));

TEST(ProfileRead, AFileRewrittenAtOnceWithTheSameSizeIsReadAgain)
{
    // The second write may fall in the same tick of the file system's clock as the first.
    ScratchDir dir;
    const std::string file = dir.write("corvane.ini", "[S]\nA=1\n");
    EXPECT_EQ(getProfileString("S", "A", "", file), "1");
    // Same length and perhaps the same time stamp as before, so size and modification time alone
    // cannot reveal the change.
    dir.write("corvane.ini", "[S]\nA=2\n");
    EXPECT_EQ(getProfileString("S", "A", "", file), "2");
    ASSERT_TRUE(writeProfileString("S", "B", "3", file));
    // The same again after the program's own write: "A=2" and "B=3" were just saved, and this file
    // from outside is equally long. What was remembered from saving must not hide it.
    dir.write("corvane.ini", "[S]\nA=4\nB=3\n");
    EXPECT_EQ(getProfileString("S", "A", "", file), "4");
}

TEST(ProfileString, IsCutAt511BytesWithoutSplittingACharacter)
{
    ScratchDir dir;
    const std::string file =
        dir.write("corvane.ini", "[S]\nA=" + std::string(600, 'x') + "\nB=" +
                                     std::string(510, 'y') + "\xc3\xa9z\n");
    // 600 bytes are cut to 511.
    EXPECT_EQ(getProfileString("S", "A", "", file), std::string(511, 'x'));
    // The two-byte character after 510 letters would occupy bytes 511 and 512. Keeping 511 bytes
    // would leave half of it, so the value ends at 510.
    EXPECT_EQ(getProfileString("S", "B", "", file), std::string(510, 'y'));
}

// One write, with the complete file before and after it, so that a changed comment, blank line or
// line end shows up as well.
struct WriteCase {
    const char* name;
    const char* before;  // nullptr: no file yet
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

class ProfileWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWrite, ChangesOneKeyAndKeepsEveryOtherLine)
{
    const WriteCase& c = GetParam();
    ScratchDir dir;
    const std::string file = c.before ? dir.write("corvane.ini", c.before)
                                      : dir.file("corvane.ini");
    ASSERT_TRUE(writeProfileString(c.section, c.key, c.value, file));
    EXPECT_EQ(dir.read("corvane.ini"), c.after);
    // Reading back confirms that the written form is one the reader understands, including the
    // empty value.
    EXPECT_EQ(getProfileString(c.section, c.key, "<default>", file), c.value);
}

// A changed line is written without blanks around the equals sign but keeps the key's spelling. A
// new key goes after the last line of its section that is not blank, so the empty line before the
// next section stays a separator. A new section is set off by an empty line, and a last line
// without an end gets one first. Added lines take the file's own line ends.
INSTANTIATE_TEST_SUITE_P(
    Files, ProfileWrite,
    ::testing::Values(
        WriteCase{"CreatesTheFile", nullptr, "Global", "ShowHints", "0", "[Global]\nShowHints=0\n"},
        WriteCase{"ReplacesTheValueOnly",
                  "; settings\n[Global]\nShowHints = 1\nQuickDialogs=1\n\n[Mine]\nx=y\n", "Global",
                  "ShowHints", "0",
                  "; settings\n[Global]\nShowHints=0\nQuickDialogs=1\n\n[Mine]\nx=y\n"},
        WriteCase{"KeepsTheKeysSpelling", "[global]\nshowhints=1\n", "Global", "ShowHints", "0",
                  "[global]\nshowhints=0\n"},
        WriteCase{"AddsAKeyAtTheEndOfItsSection", "[Global]\nA=1\n; note\n\n[Search]\nRegex=1\n",
                  "Global", "B", "2", "[Global]\nA=1\n; note\nB=2\n\n[Search]\nRegex=1\n"},
        WriteCase{"AddsASectionAtTheEnd", "[Global]\nA=1", "Search", "Regex", "0",
                  "[Global]\nA=1\n\n[Search]\nRegex=0\n"},
        WriteCase{"AddsToAnEmptySectionAtTheEnd", "[Global]\n", "Global", "A", "1",
                  "[Global]\nA=1\n"},
        WriteCase{"KeepsCarriageReturnLineEnds", "[Global]\r\nA=1\r\n# x\r\n", "Global", "A", "2",
                  "[Global]\r\nA=2\r\n# x\r\n"},
        WriteCase{"ChangesTheFirstOfTwoKeys", "[S]\nA=1\nA=2\n", "S", "A", "3", "[S]\nA=3\nA=2\n"},
        WriteCase{"EmptyValue", "[S]\nA=1\n", "S", "A", "", "[S]\nA=\n"},
        WriteCase{"KeepsTheByteOrderMark", "\xEF\xBB\xBF[S]\r\nA=1\r\n", "S", "B", "2",
                  "\xEF\xBB\xBF[S]\r\nA=1\r\nB=2\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Names and values are written without escaping, so text that would read back as different
// structure has to be refused. The first value, for instance, would add a [Drives] section with a
// key C. A bare carriage return, a bracket in a section, an equals sign in a key and empty names
// are refused too.
TEST(ProfileWrite, RefusesWhatWouldChangeTheFilesStructure)
{
    ScratchDir dir;
    const std::string before = "[DriveLabels]\nD=data\n";
    const std::string file = dir.write("corvane.ini", before);
    EXPECT_FALSE(writeProfileString("DriveLabels", "D", "x\n[Drives]\nC=/etc", file));
    EXPECT_FALSE(writeProfileString("DriveLabels", "D", "x\ry", file));
    EXPECT_FALSE(writeProfileString("Drive]Labels", "D", "x", file));
    EXPECT_FALSE(writeProfileString("DriveLabels", "D=E", "x", file));
    EXPECT_FALSE(writeProfileString("DriveLabels", "", "x", file));
    EXPECT_FALSE(writeProfileString("", "D", "x", file));
    // A refusal must come before anything is written, so the file is still the same byte for byte.
    EXPECT_EQ(dir.read("corvane.ini"), before);
}

TEST(ProfileWrite, IntegersAreDecimalWithoutPadding)
{
    ScratchDir dir;
    const std::string file = dir.file("corvane.ini");
    ASSERT_TRUE(writeProfileInt("Global", "FileDisplay", -12, file));
    EXPECT_EQ(dir.read("corvane.ini"), "[Global]\nFileDisplay=-12\n");
}

TEST(ProfileWrite, ReplacesTheFileAtomically)
{
    ScratchDir dir;
    const std::string file = dir.write("corvane.ini", "[S]\nA=1\n");
    // A new file would usually get other permission bits than 0640, so this shows whether the old
    // ones are carried over.
    chmod(file.c_str(), 0640);
    struct stat before{};
    stat(file.c_str(), &before);

    ASSERT_TRUE(writeProfileString("S", "A", "2", file));

    struct stat after{};
    stat(file.c_str(), &after);
    // A different inode means that a new file took the name. Readers then see either the old
    // contents or the new ones, never half of a write.
    EXPECT_NE(before.st_ino, after.st_ino) << "written in place, not renamed over";
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1) << "a temporary file was left behind";
}

TEST(ProfileWrite, FollowsASymbolicLink)
{
    ScratchDir dir;
    const std::string real = dir.write("real.ini", "[S]\nA=1\n");
    const std::string link = dir.file("corvane.ini");
    std::filesystem::create_symlink(real, link);
    // The rename has to land on the link's target. Renaming over the link's own path would replace
    // the link by a plain file and leave real.ini with the old value.
    ASSERT_TRUE(writeProfileString("S", "A", "2", link));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(dir.read("real.ini"), "[S]\nA=2\n");
}

TEST(ProfileWrite, FailureLeavesNothingBehind)
{
    ScratchDir dir;
    // For a path given explicitly, a missing parent folder is an error and is not created.
    EXPECT_FALSE(writeProfileString("S", "A", "1", dir.file("missing/corvane.ini")));
    std::filesystem::create_directory(dir.file("folder.ini"));
    // A directory cannot be replaced by a file, so the last step fails after a temporary file may
    // already exist.
    EXPECT_EQ(replaceFileContents(dir.file("folder.ini"), "x"), Treplacement::eFAILED);
    EXPECT_FALSE(dir.exists("missing"));
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    // The one entry is folder.ini itself; a forgotten temporary file would make it two.
    EXPECT_EQ(entries, 1);
}

TEST(ProfileWrite, AFileItMayNotWriteIsToldOnceOnStandardError)
{
    ScratchDir dir;
    const std::string file = dir.write("corvane.ini", "[S]\nA=1\n");
    // Replacing by rename needs write permission on the folder only, so the mode of the file has
    // to be respected by an explicit check.
    chmod(file.c_str(), 0444);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(writeProfileString("S", "A", "2", file));
    // Also refused, but without a second message: the captured text below must be exactly one
    // line.
    EXPECT_FALSE(writeProfileString("S", "B", "3", file));
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors, "Corvane will not save '" + file + "': it is read-only.\n");
    EXPECT_EQ(dir.read("corvane.ini"), "[S]\nA=1\n");
    // The refused value must not linger in memory either, or the program would show a setting that
    // is not saved.
    EXPECT_EQ(getProfileString("S", "A", "", file), "1");
}

TEST(ProfileBatch, HoldsTheWritesUntilItEndsThenWritesThemTogether)
{
    ScratchDir dir;
    const std::string file = dir.write("corvane.ini", "[S]\nA=1\n");
    {
        // The inner block matters: the held writes go to disk when the batch is destroyed at its
        // end.
        const TprofileBatch batch(file);
        ASSERT_TRUE(writeProfileString("S", "A", "2", file));
        // The lower-case section name finds [S], so B joins that section instead of starting
        // another.
        ASSERT_TRUE(writeProfileInt("s", "B", 3, file));
        // The disk still has the old text while the reads below already answer with the held
        // values. Code inside a batch therefore sees its own writes.
        EXPECT_EQ(dir.read("corvane.ini"), "[S]\nA=1\n");
        EXPECT_EQ(getProfileString("S", "A", "", file), "2");
        const TprofileSection expected{{"A", "2"}, {"B", "3"}};
        EXPECT_EQ(getProfileSection("S", file), expected);
    }
    EXPECT_EQ(dir.read("corvane.ini"), "[S]\nA=2\nB=3\n");
}

TEST(ProfileSection, ListsEachKeyOnceInFileOrder)
{
    ScratchDir dir;
    const std::string file =
        dir.write("corvane.ini", "[Drives]\nd = /data\n; x\nA=/mnt/a\nD=/other\n[Other]\nB=1\n");
    // "d" and "D" are one key, and the first line decides both the spelling and the value. The
    // comment line and the key of [Other] are left out.
    const TprofileSection expected{{"d", "/data"}, {"A", "/mnt/a"}};
    EXPECT_EQ(getProfileSection("drives", file), expected);
    EXPECT_TRUE(getProfileSection("None", file).empty());
}

// Tries the candidate folders in order of preference, with every case leaving out or spoiling the
// ones before the expected answer.
TEST(SettingsFolder, FollowsTheRule)
{
    ScratchDir dir;
    const std::string portable = dir.path().string() + "/portable";
    // An empty corvane.ini is enough to make the portable folder count; the bare folder differs
    // only in lacking it.
    dir.write("portable/corvane.ini", "");
    const std::string bare = dir.path().string() + "/bare";
    std::filesystem::create_directory(bare);
    const std::string home = dir.path().string() + "/home";

    struct Case {
        TsettingsEnvironment environment;
        std::string expected;
    };
    // The first field wins when it is set, and the second only if it holds a corvane.ini. The
    // third must be an absolute path and gets "/corvane" appended, so "relative/config" is passed
    // over. What remains is ".config/corvane" below the home folder. Trailing slashes are dropped.
    const Case cases[] = {
        {{"/srv/corvane/", portable, "/x", home}, "/srv/corvane"},
        {{"", portable, "/x", home}, portable},
        {{"", bare, "/x/", home}, "/x/corvane"},
        {{"", bare, "", home}, home + "/.config/corvane"},
        {{"", bare, "relative/config", home}, home + "/.config/corvane"},
        {{"", "", "", home}, home + "/.config/corvane"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseSettingsFolder(c.environment), c.expected) << c.expected;
}

// A waiter that, while a step of a file waits for its disk, runs what the event loop would
// run meanwhile (a repaint asking for a key), then waits for the step.
class TmeanwhileWaiter final : public TdiskWaiter {
public:
    // Installs itself on construction and remembers the waiter it displaced. The callback is
    // initialized first, by member order, so it is ready once the waiter can be called.
    explicit TmeanwhileWaiter(std::function<void()> meanwhile)
        : meanwhile(std::move(meanwhile)), previous(setDiskWaiter(this))
    {
    }
    // Puts the former waiter back, so nested waiters have to end in reverse order.
    ~TmeanwhileWaiter() override { setDiskWaiter(previous); }

    bool wait(const TcallLatch& latch, const TdiskCallLabel&) override
    {
        // The callback is emptied before it runs. It calls profile functions that may wait in
        // turn, and such a nested wait must not start it again.
        if (meanwhile)
            std::exchange(meanwhile, nullptr)();
        // Returns only after the step has finished, so this waiter never reports a call as
        // abandoned.
        latch.wait();
        return true;
    }

private:
    std::function<void()> meanwhile;
    // Not owned, only kept to be reinstalled.
    TdiskWaiter* previous;
};

// The outer read blocks in the hook, the waiter runs the callback, and the callback releases the
// hook. This works only if the file is read away from the calling thread; otherwise the test would
// hang.
TEST(ProfileWait, WhatRunsWhileTheFileWaitsForItsDiskAnswersFromMemory)
{
    ScratchDir dir;
    const std::string file = dir.write("corvane.ini", "[S]\nA=disk\n");
    // The file's first read waits until the key was asked for and written meanwhile.
    std::promise<void> askedMeanwhile;
    std::shared_future<void> asked = askedMeanwhile.get_future().share();
    // The hook takes copies of the path and the shared future, since it is stored and called from
    // elsewhere. Returning 0 lets the step go on normally.
    setSettingsFault([file, asked](TsettingsStep step, const std::string& path) {
        if (step == TsettingsStep::eREAD && path == file)
            asked.wait();
        return 0;
    });
    std::string seenMeanwhile;
    bool writtenMeanwhile = false;
    const TmeanwhileWaiter waiter([&] {
        seenMeanwhile = getProfileString("S", "A", "default", file);
        writtenMeanwhile = writeProfileString("S", "B", "meanwhile", file);
        // Released last, so that both requests are made while the read is certainly still blocked.
        askedMeanwhile.set_value();
    });

    // The outer call still gets the value from the file, although the callback was given the
    // default in the meantime.
    EXPECT_EQ(getProfileString("S", "A", "default", file), "disk");
    EXPECT_EQ(seenMeanwhile, "default") << "nothing had been read yet";
    EXPECT_TRUE(writtenMeanwhile);
    // The write made before the contents were known is merged into them: B is added and A keeps
    // its value from disk.
    EXPECT_EQ(dir.read("corvane.ini"), "[S]\nA=disk\nB=meanwhile\n");
    // Takes the hook out again, so that later tests do not run through it.
    setSettingsFault({});
}

TEST(SettingsFolder, IsCreatedOnTheFirstWrite)
{
    ScratchDir dir;
    // The folder is a setting of the whole process, so it is kept here and restored at the end.
    const std::string previous = settingsFolder();
    setSettingsFolder(dir.file("config/corvane"));
    EXPECT_EQ(iniPath(), dir.file("config/corvane/corvane.ini"));
    EXPECT_EQ(getProfileInt("Global", "ShowHints", 0), 0);
    // Reading a setting must not create the folder; only the write below may.
    EXPECT_FALSE(dir.exists("config"));
    EXPECT_TRUE(writeProfileInt("Global", "ShowHints", 1));
    EXPECT_EQ(getProfileInt("Global", "ShowHints", 0), 1);
    // The folder holds personal settings, so only its owner gets access, which is mode 0700. The
    // mask leaves out the set-id and sticky bits.
    EXPECT_EQ(std::filesystem::status(dir.file("config/corvane")).permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    setSettingsFolder(previous);
}

}  // namespace
}  // namespace corvane
