/*
 * Exercises file operations on paths far longer than one system call accepts, and the opening of
 * directories by a previously listed identity. The LongHostPath fixture builds a deep tree and
 * looks at its bottom with its own openat walk, so that results of the tested functions are
 * confirmed by independent means. The remaining tests change a small tree between listing and
 * opening, and raise the open file limit in a child process.
 */
#include "platform/hostpath.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/dirlist.h"
#include "platform/openfiles.h"
#include "platform/regularfile.h"
#include "support/temptree.h"

namespace corvane {
namespace {

using testing::TempTree;

// Forty directories of 200-byte names: the deepest lies 8,000 bytes below the tree's root,
// with the file "needle.txt" in it.
class LongHostPath : public ::testing::Test {
protected:
    // Forty levels of 200 bytes give 8,000, about twice Linux's PATH_MAX of 4,096, so one cut in
    // the path is not enough.
    static constexpr int kLevels = 40;

    void SetUp() override
    {
        ASSERT_TRUE(tree.ok());
        const std::string made = tree.chain(kLevels, name);
        ASSERT_FALSE(made.empty());
        // The absolute form adds the root's own path, which is why its length must exceed 8,000
        // and not merely reach it.
        deep = tree.path(made);
        ASSERT_GT(deep.size(), 8000u);
        ASSERT_TRUE(writeAtTheBottom("needle.txt", "haystack needle"));
    }

    // Opens the deepest directory by walking down one name at a time, independently of
    // the code under test.
    int openBottom() const
    {
        int current = open(tree.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int level = 0; level < kLevels && current >= 0; ++level) {
            // The child is opened before its parent is closed, so at most two descriptors are
            // held. A failed step leaves -1 in current, which ends the loop and is returned. The
            // caller closes the result.
            const int below = openat(current, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            close(current);
            current = below;
        }
        return current;
    }
    bool writeAtTheBottom(const std::string& file, const std::string& content) const
    {
        const int bottom = openBottom();
        // If the walk failed, bottom is -1 and openat fails on the relative name, so the function
        // returns false without a check of its own.
        const int fd = openat(bottom, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        close(bottom);
        const bool written = fd >= 0 && write(fd, content.data(), content.size()) ==
                                            static_cast<ssize_t>(content.size());
        // A failed close counts as a failed write, because some file systems report write errors
        // only then.
        return fd >= 0 && close(fd) == 0 && written;
    }
    // The type of an entry of the deepest directory, 0 when it does not exist.
    mode_t typeAtTheBottom(const std::string& entry) const
    {
        const int bottom = openBottom();
        struct stat st {};
        // A link is reported as a link and not as its target. The 0 for a missing entry equals
        // none of the S_IF types, so tests can compare the result directly.
        const bool found = fstatat(bottom, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        close(bottom);
        return found ? (st.st_mode & S_IFMT) : 0;
    }

    TempTree tree;
    // 199 letters and the separator make 200 bytes a level, while the name itself stays below the
    // usual limit of 255.
    const std::string name = std::string(199, 'd');
    std::string deep;
};

TEST_F(LongHostPath, EveryOperationReachesAnEntryBeyondOneCallsLength)
{
    const std::string file = deep + "/needle.txt";

    const int fd = openHostPath(file, O_RDONLY);
    ASSERT_GE(fd, 0) << strerror(errno);
    char text[32] = {};
    // "haystack needle" has 15 bytes; the zeroed buffer ends the string after them.
    EXPECT_EQ(read(fd, text, sizeof text), 15);
    EXPECT_EQ(std::string(text), "haystack needle");
    close(fd);

    struct stat st {};
    ASSERT_EQ(statHostPath(file, st), 0);
    EXPECT_EQ(st.st_size, 15);

    EXPECT_EQ(setHostPathXattr(file, "user.corvane.test", "7", 1), 0) << strerror(errno);
    char value[8] = {};
    EXPECT_EQ(getHostPathXattr(file, "user.corvane.test", value, sizeof value), 1);
    EXPECT_EQ(value[0], '7');

    ASSERT_EQ(makeDirectoryHostPath(deep + "/made", 0755), 0);
    EXPECT_EQ(typeAtTheBottom("made"), S_IFDIR);
    ASSERT_EQ(removeDirectoryHostPath(deep + "/made"), 0);
    EXPECT_EQ(typeAtTheBottom("made"), 0u);

    // Across the two ends of the tree, in both directions.
    ASSERT_EQ(renameHostPath(file, tree.path("up.txt")), 0);
    // Checked through the independent walk, so a rename that acted on some other directory would
    // show here.
    EXPECT_EQ(typeAtTheBottom("needle.txt"), 0u);
    ASSERT_EQ(renameHostPath(tree.path("up.txt"), deep + "/moved.txt"), 0);
    EXPECT_EQ(typeAtTheBottom("moved.txt"), S_IFREG);
    ASSERT_TRUE(writeAtTheBottom("other.txt", ""));
    // With RENAME_NOREPLACE the existing other.txt must win. The source then stays in place, which
    // the unlink below relies on.
    EXPECT_NE(renameHostPath(deep + "/moved.txt", deep + "/other.txt", RENAME_NOREPLACE), 0);
    EXPECT_EQ(errno, EEXIST);

    ASSERT_EQ(unlinkHostPath(deep + "/moved.txt"), 0);
    EXPECT_EQ(typeAtTheBottom("moved.txt"), 0u);
}

TEST_F(LongHostPath, TheReadersAndListingsOfTheProgramReachIt)
{
    RegularFileReader reader;
    ASSERT_TRUE(reader.open(deep + "/needle.txt"));
    EXPECT_EQ(reader.size(), 15);

    FileStatus status;
    ASSERT_TRUE(pathStatus(deep + "/needle.txt", status));
    EXPECT_EQ(status.size, 15u);

    const DirectoryHandle directory = DirectoryHandle::openRoot(deep);
    ASSERT_TRUE(directory.isReadable());
    int files = 0;
    // The comparison adds 1 for a match and 0 otherwise, so a name listed twice would give 2.
    directory.list([&](const DirectoryRecord& record) { files += record.name == "needle.txt"; });
    EXPECT_EQ(files, 1);
}

TEST_F(LongHostPath, RunsOfSlashesAndTrailingSlashesAreCutSafely)
{
    // Every separator doubled: a cut inside a run must not make the rest absolute.
    std::string doubled = tree.root();
    for (int level = 0; level < kLevels; ++level)
        doubled += "//" + name;
    struct stat st {};
    ASSERT_EQ(statHostPath(doubled + "//needle.txt", st), 0) << strerror(errno);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    ASSERT_EQ(statHostPath(doubled + "//", st), 0) << strerror(errno);
    // Trailing slashes after a directory still name that directory, so the cut must not leave an
    // empty last name that fails.
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The trailing slash demands a directory, so dropping it while cutting would wrongly let this
    // succeed.
    EXPECT_NE(statHostPath(deep + "/needle.txt/", st), 0) << "a file is no directory";
    EXPECT_EQ(errno, ENOTDIR);
}

TEST_F(LongHostPath, FailuresOnTheWayGiveTheSystemsReason)
{
    // Two more long names follow the missing directory, so the failure comes in the middle of the
    // path. ENOENT must survive whatever is closed on the way out.
    const int missing = openHostPath(deep + "/no-such-directory/" + name + "/" + name + "/f", O_RDONLY);
    EXPECT_LT(missing, 0);
    EXPECT_EQ(errno, ENOENT);
    struct stat st {};
    // A single name of 300 bytes is over the usual 255, however the path is cut.
    EXPECT_NE(statHostPath(deep + "/" + std::string(300, 'n'), st), 0);
    EXPECT_EQ(errno, ENAMETOOLONG);
    // There is no slash inside the 5,000 bytes to cut at, so the operation has to give up with an
    // error instead of looping or truncating.
    EXPECT_NE(statHostPath("/" + std::string(5000, 'n') + "/f", st), 0) << "one name too long for any call";
    EXPECT_EQ(errno, ENAMETOOLONG);
}

TEST(OpenListed, OpensOnlyTheDirectoryTheListingReported)
{
    TempTree tree;
    ASSERT_TRUE(tree.ok() && tree.dir("kept") && tree.dir("replaced") && tree.dir("linked") &&
                tree.dir("elsewhere"));
    const DirectoryHandle root = DirectoryHandle::openRoot(tree.root());
    FileStatus kept, replaced, linked;
    // The identities are taken before the tree changes, as a listing would have done; the handles
    // below are opened against these older records.
    ASSERT_TRUE(root.status("kept", kept) && root.status("replaced", replaced) &&
                root.status("linked", linked));
    // After the listing: one directory renamed and another made under its name (the old
    // one stays, so its number cannot be given to the new one), one turned into a link to
    // another directory.
    ASSERT_EQ(rename(tree.path("replaced").c_str(), tree.path("renamed").c_str()), 0);
    ASSERT_TRUE(tree.dir("replaced"));
    ASSERT_TRUE(tree.remove("linked") && tree.link("elsewhere", "linked"));

    const DirectoryHandle same = DirectoryHandle::openListed(tree.path("kept"), kept.identity, root.device());
    EXPECT_TRUE(same.isReadable());
    EXPECT_FALSE(same.isOtherFileSystem());
    // Both names still lead to a directory, but to one with another identity. The handle must stay
    // closed, and must not claim a file system boundary as the cause.
    for (const auto& [entry, status] : {std::pair{"replaced", replaced}, std::pair{"linked", linked}}) {
        const DirectoryHandle stray = DirectoryHandle::openListed(tree.path(entry), status.identity, root.device());
        EXPECT_FALSE(stray.isOpen()) << entry;
        EXPECT_FALSE(stray.isOtherFileSystem()) << entry;
    }
    // The identity is right and only the expected device is off by one, which imitates a mount
    // point without needing one.
    const DirectoryHandle mounted = DirectoryHandle::openListed(tree.path("kept"), kept.identity, root.device() + 1);
    EXPECT_FALSE(mounted.isOpen());
    EXPECT_TRUE(mounted.isOtherFileSystem()) << "lists as an empty directory";
}

TEST(OpenFileLimit, IsRaisedToTheHardLimit)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    // The limit is lowered in a forked child, so the test process keeps its own. The child reports
    // through its exit code: 0 for success or nothing to raise, 3 when a call fails, 4 when the
    // soft limit does not equal the hard one afterwards.
    EXPECT_EXIT(
        {
            struct rlimit limit {};
            getrlimit(RLIMIT_NOFILE, &limit);
            if (limit.rlim_max <= 64)
                _exit(0);  // nothing to raise
            limit.rlim_cur = 64;
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0 || !raiseOpenFileLimit())
                _exit(3);
            struct rlimit raised {};
            getrlimit(RLIMIT_NOFILE, &raised);
            _exit(raised.rlim_cur == limit.rlim_max ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace corvane
