/*
 * Walks a DirectoryChain through temporary trees one name at a time, with enter going down and
 * leave going up, while files and directories are made and removed in the directory the chain
 * stands in. openRoot has to come first; entering from a chain without a root gives EBADF. The
 * calls return 0 or an errno value, and the tests compare these with what is really left on disk.
 * Several tests move, replace or lock directories under the chain to show that it holds on to the
 * directories themselves and not to their paths.
 */
#include "platform/dirchain.h"

#include "platform/filecopy.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>

#include "support/temptree.h"

namespace corvane {
namespace {

using testing::TempTree;

// lstat looks at the entry itself, so a link counts as existing even when its target is gone.
bool exists(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

class DirectoryChainTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tree.ok()); }
    TempTree tree;
};

TEST_F(DirectoryChainTest, EntersOnlyRealSubDirectoriesByTheirOwnName)
{
    ASSERT_TRUE(tree.dir("sub") && tree.dir("outside") && tree.link("outside", "link") &&
                tree.file("plain"));
    DirectoryChain chain;
    ASSERT_EQ(chain.openRoot(tree.root()), 0);
    const int linkError = chain.enter("link");
    // Linux answers ELOOP or ENOTDIR for a link depending on how the open forbids it, so both are
    // accepted.
    EXPECT_TRUE(linkError == ELOOP || linkError == ENOTDIR) << linkError;
    EXPECT_EQ(chain.enter("plain"), ENOTDIR);
    EXPECT_EQ(chain.enter("missing"), ENOENT);
    EXPECT_EQ(chain.enter(".."), EINVAL);
    // The path sub/.. does lead somewhere on disk, so EINVAL shows that the form of the name is
    // refused before anything is looked up.
    EXPECT_EQ(chain.enter("sub/.."), EINVAL);
    EXPECT_EQ(chain.enter(""), EINVAL);
    // A failed enter leaves the chain where it stood.
    EXPECT_EQ(chain.depth(), 0);
    EXPECT_EQ(chain.leave(), EINVAL) << "nothing above the root";
    ASSERT_EQ(chain.enter("sub"), 0);
    EXPECT_EQ(chain.depth(), 1);
    EXPECT_EQ(DirectoryChain().enter("sub"), EBADF);
}

TEST_F(DirectoryChainTest, RemovesEntriesThemselvesAndNeverWhatLinksLeadTo)
{
    ASSERT_TRUE(tree.dir("outside") && tree.file("outside/kept") && tree.dir("work") &&
                tree.link(tree.path("outside"), "work/dirlink") &&
                tree.link(tree.path("outside/kept"), "work/filelink") && tree.file("work/f") &&
                tree.dir("work/full") && tree.file("work/full/x") && tree.dir("work/empty"));
    DirectoryChain chain;
    ASSERT_EQ(chain.openRoot(tree.root()), 0);
    ASSERT_EQ(chain.enter("work"), 0);
    // The link leads to a directory, yet it is removed as a file, because the entry itself is a
    // link.
    EXPECT_EQ(chain.removeFile("dirlink"), 0);
    EXPECT_EQ(chain.removeFile("filelink"), 0);
    EXPECT_EQ(chain.removeFile("f"), 0);
    EXPECT_EQ(chain.removeFile("empty"), EISDIR);
    EXPECT_EQ(chain.removeDirectory("full"), ENOTEMPTY);
    EXPECT_EQ(chain.removeDirectory("empty"), 0);
    EXPECT_EQ(chain.removeFile("full/x"), EINVAL) << "one name, never a path";
    EXPECT_TRUE(exists(tree.path("outside/kept")));
    EXPECT_FALSE(exists(tree.path("work/dirlink")) || exists(tree.path("work/filelink")) ||
                 exists(tree.path("work/f")) || exists(tree.path("work/empty")));
    EXPECT_TRUE(exists(tree.path("work/full/x")));

    EXPECT_EQ(chain.makeDirectory("new"), 0);
    EXPECT_EQ(chain.makeDirectory("new"), EEXIST);
    EXPECT_EQ(chain.makeDirectory("a/b"), EINVAL);
    EXPECT_TRUE(exists(tree.path("work/new")));
}

TEST_F(DirectoryChainTest, StaysOnTheDirectoriesItEnteredWhenTheyMove)
{
    ASSERT_TRUE(tree.dir("a") && tree.dir("a/b") && tree.file("a/b/f") && tree.dir("elsewhere"));
    DirectoryChain chain;
    ASSERT_EQ(chain.openRoot(tree.root()), 0);
    ASSERT_EQ(chain.enter("a"), 0);
    ASSERT_EQ(chain.enter("b"), 0);
    // The branch moves away and a link takes its place.
    ASSERT_EQ(std::rename(tree.path("a").c_str(), tree.path("elsewhere/a").c_str()), 0);
    ASSERT_TRUE(tree.dir("decoy") && tree.file("decoy/f") && tree.link("decoy", "a"));
    // By path, a/b/f now goes through the link into decoy, which has no b. The removal can
    // therefore succeed only through the directory the chain holds.
    EXPECT_EQ(chain.removeFile("f"), 0);
    EXPECT_FALSE(exists(tree.path("elsewhere/a/b/f")));
    EXPECT_TRUE(exists(tree.path("decoy/f")));
}

TEST_F(DirectoryChainTest, KeepsFewDescriptorsOpenAtAnyDepthAndFindsItsWayBack)
{
    // Ten levels more than kMaxOpen, so the way back has to reach directories that no longer fit
    // among the open ones.
    constexpr int kDepth = static_cast<int>(DirectoryChain::kMaxOpen) + 10;
    std::string relative;
    for (int level = 0; level < kDepth; ++level) {
        relative += (level == 0 ? "" : "/") + std::string("d");
        ASSERT_TRUE(tree.dir(relative));
    }
    DirectoryChain chain;
    ASSERT_EQ(chain.openRoot(tree.root()), 0);
    for (int level = 0; level < kDepth; ++level)
        ASSERT_EQ(chain.enter("d"), 0) << level;
    // The deepest directory has no "d" inside, hence ENOENT in the first round. The other rounds
    // remove kDepth - 1 directories, and the topmost one goes after the loop, from the root.
    for (int level = kDepth; level > 0; --level) {
        // Each directory on the way back up is the one entered: its "d" was emptied one
        // step before.
        EXPECT_EQ(chain.removeDirectory("d"), level == kDepth ? ENOENT : 0) << level;
        ASSERT_EQ(chain.leave(), 0) << level;
    }
    EXPECT_EQ(chain.depth(), 0);
    EXPECT_EQ(chain.removeDirectory("d"), 0);
    EXPECT_FALSE(exists(tree.path("d")));
}

TEST_F(DirectoryChainTest, RefusesToLeaveIntoADirectoryItDidNotComeFrom)
{
    constexpr int kDepth = static_cast<int>(DirectoryChain::kMaxOpen) + 4;
    std::string relative = "d0";
    ASSERT_TRUE(tree.dir(relative));
    for (int level = 1; level < kDepth; ++level) {
        relative += "/d" + std::to_string(level);
        ASSERT_TRUE(tree.dir(relative));
    }
    DirectoryChain chain;
    ASSERT_EQ(chain.openRoot(tree.root()), 0);
    for (int level = 0; level < kDepth; ++level)
        ASSERT_EQ(chain.enter("d" + std::to_string(level)), 0);
    // d1 moves under another parent while the chain is below it; the chain has closed d0.
    ASSERT_TRUE(tree.dir("other"));
    ASSERT_EQ(std::rename(tree.path("d0/d1").c_str(), tree.path("other/d1").c_str()), 0);
    int error = 0;
    // Climbs until a leave fails. The depth check ends the loop at the root with error still 0, so
    // an EINVAL from leaving the root cannot be mistaken for the expected failure.
    while (chain.depth() > 0 && (error = chain.leave()) == 0) {
    }
    EXPECT_EQ(error, ESTALE);
    // Depth 1 is d0 and depth 2 is d1, so the refused step did not change the depth.
    EXPECT_EQ(chain.depth(), 2) << "left standing in d1, whose parent is no longer d0";
}

TEST_F(DirectoryChainTest, OpensARootOfAnyLength)
{
    // Deeper than one system call takes as a path.
    const std::string deep = tree.chain(40, std::string(120, 'd'));
    ASSERT_FALSE(deep.empty());
    // Forty names of 120 characters are 4800 characters even without slashes. PATH_MAX on Linux is
    // 4096 with the closing null, so 4095 is the longest path a call takes.
    ASSERT_GT(tree.path(deep).size(), 4095u);
    DirectoryChain chain;
    ASSERT_EQ(chain.openRoot(tree.path(deep)), 0);
    EXPECT_EQ(chain.makeDirectory("made"), 0);
    EXPECT_EQ(chain.enter("made"), 0);
}

// Runs `work` in a child process without the privileges that pass over permissions, and
// gives its exit status.
int exitStatusOfUnprivileged(const std::function<int()>& work)
{
    // A process that gives up its user id cannot take it back, so the work runs in a child and the
    // test process keeps its own.
    const pid_t child = fork();
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        // The group goes first: once the user id is dropped, the process may no longer change its
        // group.
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(100);
        // _exit skips the exit handlers and buffered output that the child inherited from the test
        // process.
        _exit(work());
    }
    int status = 0;
    // -1 stands for a failed fork or wait and for a child ended by a signal; it cannot collide
    // with an exit status, which lies in 0 to 255.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// A drop box: others may write into it and pass through it, but not list it.
TEST_F(DirectoryChainTest, PassesThroughADirectoryItMayNotReadAndWorksInIt)
{
    ASSERT_TRUE(tree.dir("box") && tree.dir("box/inner") && tree.file("data", "dropped") &&
                tree.file("box/old"));
    ASSERT_EQ(chmod(tree.root().c_str(), 0755), 0);
    // Write and search permission without read: names in the box can be used, but the box cannot
    // be listed.
    ASSERT_EQ(chmod(tree.path("box").c_str(), 0333), 0);
    constexpr int kUnreachable = 99;
    // Assertions made in the child would not reach this process, so a distinct number for each
    // step tells which one failed.
    const int status = exitStatusOfUnprivileged([&] {
        if (access(tree.root().c_str(), X_OK) != 0)
            return kUnreachable;
        DirectoryChain source, box, root;
        if (source.openRoot(tree.root()) != 0 || box.openRoot(tree.path("box")) != 0)
            return 1;
        if (copyFileAt({source.directory(), "data"}, {box.directory(), "copy"}, TcopyTarget::create).status !=
            TcopyStatus::done)
            return 2;
        if (root.openRoot(tree.root()) != 0 || root.enter("box") != 0 || root.makeDirectory("made") != 0)
            return 3;
        // Going back up has to work too, although the parent being returned to cannot be read.
        if (root.enter("inner") != 0 || root.leave() != 0)
            return 4;
        return root.removeFile("old") == 0 ? 0 : 5;
    });
    // Read permission comes back before the skip and the checks below, which can end the test
    // early.
    ASSERT_EQ(chmod(tree.path("box").c_str(), 0755), 0);
    if (status == kUnreachable)
        GTEST_SKIP() << "the temporary folder cannot be reached without privileges";
    EXPECT_EQ(status, 0);
    struct stat copy {};
    ASSERT_EQ(lstat(tree.path("box/copy").c_str(), &copy), 0);
    // The content "dropped" has 7 bytes, so the copy is complete and not just created.
    EXPECT_EQ(copy.st_size, 7);
    EXPECT_TRUE(exists(tree.path("box/made")));
    EXPECT_FALSE(exists(tree.path("box/old")));
}

TEST(DirectoryChainAcrossMounts, NeverEntersAnotherMount)
{
    struct stat root {}, proc {};
    // Differing device numbers prove that /proc is a mount of its own; without that the refusal
    // cannot be tested.
    if (stat("/", &root) != 0 || stat("/proc", &proc) != 0 || root.st_dev == proc.st_dev)
        GTEST_SKIP() << "/proc is not a separate file system here";
    DirectoryChain chain;
    ASSERT_EQ(chain.openRoot("/"), 0);
    EXPECT_EQ(chain.enter("proc"), EXDEV);
    EXPECT_EQ(chain.depth(), 0);
}

}  // namespace
}  // namespace corvane
