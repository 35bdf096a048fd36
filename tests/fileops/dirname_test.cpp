/*
 * Checks how validateDirName turns a typed name and a base directory into a full lower-case path
 * plus the real path on the host, and with which message it refuses. The fixture builds a
 * mixed-case tree on drive C: and logs it, while D: exists but is not logged by the fixture. Each
 * check goes through validate(), which empties the list of recorded messages before the call, so
 * what is found afterwards belongs to that call. The creation test queues its answer before
 * calling validate(), so that clearing has to leave queued answers in place.
 */
#include "fileops/dirname.h"

#include "fileops_support.h"

#include <sys/stat.h>

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::DrivesTest;

class DirNameTest : public DrivesTest {
protected:
    void SetUp() override
    {
        // Must come first: it makes the folders for C: and D: and installs the drive map that
        // logDisk() depends on.
        DrivesTest::SetUp();
        // Dup and DUP share the lower-case name c:\dup, so these tests need a file system that
        // tells letter case apart.
        for (const char* dir : {"c/Src/lib/sub", "c/Src/out", "c/tmp", "c/Docs", "c/Dup", "c/DUP", "elsewhere/in"})
            fs::create_directories(host(dir));
        scratch().write("c/file.txt", "f");
        fs::create_directory_symlink(host("elsewhere"), host("c/link"));
        // Logged last, so that the image holds everything made above; a directory that a test adds
        // later is on the disk but not in the image.
        logDisk('C');
    }

    struct Outcome {
        bool ok = false;
        std::string name;
        std::string host;
        QString message;
    };
    Outcome validate(const std::string& typed, const std::string& base, bool mayCreate)
    {
        Outcome outcome;
        // The name is passed in as typed and changed in place: a success leaves the full path in
        // it, a refusal leaves it as it was.
        outcome.name = typed;
        seam.clear();
        outcome.ok = validateDirName(nullptr, outcome.name, base, mayCreate, &outcome.host);
        // The last message is kept because a question can be followed by an error, and the error
        // is then the outcome.
        if (!seam.messages().empty())
            outcome.message = seam.messages().back().text;
        return outcome;
    }
};

TEST_F(DirNameTest, ResolvesNamesAgainstTheBaseAndTheDisk)
{
    struct Case {
        const char* typed;
        const char* base;
        const char* name;
        const char* host;  // relative to the scratch folder
    };
    // For "..\out" from c:\src\lib, the ".." leads to c:\src and "out" is added, giving
    // c:\src\out, while the host path keeps the disk's own "Src". An empty name means the base
    // itself. "Dup" and "DUP" both report c:\dup, but the exact spelling decides which host
    // directory is meant.
    const Case cases[] = {
        {"..\\out", "c:\\src\\lib", "c:\\src\\out", "c/Src/out"},
        {"\\tmp", "c:\\src\\lib", "c:\\tmp", "c/tmp"},
        {"sub", "c:\\src\\lib", "c:\\src\\lib\\sub", "c/Src/lib/sub"},
        {".\\sub", "c:\\src\\lib", "c:\\src\\lib\\sub", "c/Src/lib/sub"},
        {"", "c:\\src\\lib", "c:\\src\\lib", "c/Src/lib"},
        {"C:\\SRC\\LIB\\", "d:\\", "c:\\src\\lib", "c/Src/lib"},
        {"c:\\src\\lib\\..\\out", "d:\\", "c:\\src\\out", "c/Src/out"},
        {"docs", "c:\\", "c:\\docs", "c/Docs"},
        {"DOCS", "c:\\", "c:\\docs", "c/Docs"},
        {"Dup", "c:\\", "c:\\dup", "c/Dup"},
        {"DUP", "c:\\", "c:\\dup", "c/DUP"},
        {"D:", "c:\\src", "d:\\", "d"},
        {"d:\\", "c:\\src", "d:\\", "d"},
        {"\\", "c:\\src", "c:\\", "c"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = validate(c.typed, c.base, false);
        EXPECT_TRUE(outcome.ok) << c.typed << ": " << outcome.message.toStdString();
        EXPECT_EQ(outcome.name, c.name) << c.typed;
        EXPECT_EQ(outcome.host, host(c.host)) << c.typed;
    }
}

TEST_F(DirNameTest, RefusesWithTheReasonAndLeavesTheNameAlone)
{
    struct Case {
        const char* typed;
        const char* base;
        const char* message;
    };
    const Case cases[] = {
        {"a*b", "c:\\src", "Directory Name is invalid - contains wild cards."},
        {"d:\\x?", "c:\\src", "Directory Name is invalid - contains wild cards."},
        {"q:\\save", "c:\\src", "Directory Name is invalid - refers to non-existent disk."},
        {"..", "c:\\src", "Directory name is invalid - bad relative path."},
        {"..\\..", "c:\\src\\lib", "Directory name is invalid - bad relative path."},
        {"..", "c:\\", "Directory name is invalid - bad relative path."},
        {"\\file.txt", "c:\\src", "Destination directory 'c:\\file.txt' is a file."},
        {"new", "c:\\src", "Directory name is invalid - does NOT exist."},
        // Two names match "dup" in lower case and neither is spelled so.
        {"dup", "c:\\", "Directory name is invalid - does NOT exist."},
        // Found from the drive's root name by name: a link on the way is not followed.
        {"\\link\\in", "c:\\src", "Destination directory 'c:\\link' is a symbolic link."},
        {"c:\\link", "d:\\", "Destination directory 'c:\\link' is a symbolic link."},
    };
    for (const Case& c : cases) {
        const Outcome outcome = validate(c.typed, c.base, false);
        EXPECT_FALSE(outcome.ok) << c.typed;
        EXPECT_EQ(outcome.name, c.typed);
        EXPECT_EQ(outcome.message.toStdString(), c.message) << c.typed;
        // Exactly one message is expected; the assertion also guards the indexing below.
        ASSERT_EQ(seam.messages().size(), 1u) << c.typed;
        EXPECT_EQ(seam.messages()[0].caption, QStringLiteral("Directory Name Validation"));
        EXPECT_EQ(seam.messages()[0].icon, eMI_STOP);
    }
}

TEST_F(DirNameTest, AMissingDirectoryIsCreatedOnlyWhenTheUserAgrees)
{
    seam.answer(eMA_NO);
    Outcome outcome = validate("New", "c:\\src", true);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message, QStringLiteral("Destination directory 'c:\\src\\new' does not exist.\n"
                                              "Would you like to create it?"));
    EXPECT_EQ(seam.messages()[0].icon, eMI_QUESTION);
    EXPECT_EQ(seam.messages()[0].buttons, eMB_YESNO);
    EXPECT_FALSE(fs::exists(host("c/Src/new")));

    seam.answer(eMA_YES);
    outcome = validate("New", "c:\\src", true);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.name, "c:\\src\\new");
    // Made as the program spells it, and known to the image at once.
    EXPECT_EQ(outcome.host, host("c/Src/new"));
    EXPECT_TRUE(fs::is_directory(host("c/Src/new")));
    const TdirEntry* made = imageDir('c', "c:\\src\\new");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->hostPath(), host("c/Src/new"));

    // One level only.
    seam.answer(eMA_YES);
    // Neither a nor a\b exists, so after the Yes the creation fails at the missing parent. The
    // error comes after the question, which is why the last message is checked.
    outcome = validate("a\\b", "c:\\src", true);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message, QStringLiteral("Unable to create destination Directory 'c:\\src\\a\\b'."));
    EXPECT_EQ(seam.messages().back().caption, QStringLiteral("Directory Name Validation"));
    EXPECT_FALSE(fs::exists(host("c/Src/a")));
}

TEST_F(DirNameTest, HostPathOfFollowsTheImageThenTheDisk)
{
    EXPECT_EQ(hostPathOf("c:\\src\\lib"), host("c/Src/lib"));
    EXPECT_EQ(hostPathOf("c:\\"), host("c"));
    fs::create_directories(host("d/Photos/Raw"));
    // Drive D: is not logged here, so "photos" and "raw" take their spelling from the disk, and
    // "new", which does not exist, is appended as given.
    EXPECT_EQ(hostPathOf("d:\\photos\\raw\\new"), host("d/Photos/Raw/new"));
    // A drive letter without a mapping gives an empty path rather than an error.
    EXPECT_EQ(hostPathOf("q:\\x"), "");
}

}  // namespace
}  // namespace corvane
