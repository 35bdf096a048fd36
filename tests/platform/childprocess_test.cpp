// Starting programs from an argument vector, learning of their end and reaping them.

#include "platform/childprocess.h"

#include "support/scratchdir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>

namespace corvane {
namespace {

using testing::ScratchDir;

// Waits (in poll, not in a loop) for a process descriptor to say its process ended.
bool waitForEnd(int descriptor)
{
    pollfd entry{descriptor, POLLIN, 0};
    // One ready descriptor gives 1. A timeout after 30 seconds gives 0 and an error -1, and both
    // count as not ended.
    return poll(&entry, 1, 30000) == 1;
}

class ChildProcess : public ::testing::Test {
protected:
    // An executable script in the scratch folder.
    std::string script(const std::string& name, const std::string& body)
    {
        const std::string path = dir.write(name, "#!/bin/sh\n" + body);
        // Without the execute bit the start would fail with EACCES, as the plain file in a later
        // test does.
        chmod(path.c_str(), 0755);
        return path;
    }

    ScratchDir dir;
};

TEST_F(ChildProcess, StartsTheVectorInItsDirectoryWithoutAShell)
{
    // The script writes its working directory and then each argument on a line of its own; the
    // braces send both into one file.
    const std::string recorder = script(
        "rec", "{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } >" + dir.file("out") + "\n");
    std::filesystem::create_directories(dir.file("work dir"));
    // A shell would split, expand or run these arguments: a space, a variable, a star and a
    // semicolon. They come back unchanged only if no shell reads them on the way.
    const TspawnResult started =
        spawnProgram({recorder, "a b", "$HOME", "*", "; rm -rf x"}, dir.file("work dir"));
    ASSERT_TRUE(started.started()) << started.error;
    // Opened before the child is reaped: until then even an ended child keeps its pid, so the
    // number cannot have passed to another process.
    const int descriptor = openProcessDescriptor(started.pid);
    ASSERT_GE(descriptor, 0);
    ASSERT_TRUE(waitForEnd(descriptor));
    EXPECT_TRUE(processEnded(descriptor));
    EXPECT_TRUE(reapIfEnded(started.pid));
    close(descriptor);
    EXPECT_EQ(dir.read("out"), dir.file("work dir") + "\na b\n$HOME\n*\n; rm -rf x\n");
    // Reaped: nothing is left of the child.
    EXPECT_EQ(waitpid(started.pid, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(ChildProcess, FindsABareNameInThePathAndKeepsOnlyTheStandardStreams)
{
    // A descriptor this process holds open without close-on-exec does not reach the child.
    const int leaked = open(dir.write("held", "x").c_str(), O_RDONLY);
    // Numbers 0 to 2 are the standard streams, which the child is meant to keep. A lower number
    // here would make the count below meaningless.
    ASSERT_GE(leaked, 3);
    const TspawnResult started =
        spawnProgram({"sh", "-c", "ls /proc/self/fd >" + dir.file("fds")}, dir.path().string());
    ASSERT_TRUE(started.started());
    const int descriptor = openProcessDescriptor(started.pid);
    ASSERT_TRUE(waitForEnd(descriptor));
    ASSERT_TRUE(reapIfEnded(started.pid));
    close(descriptor);
    close(leaked);
    // 0, 1, 2 and the one ls opens to list them.
    const std::string fds = dir.read("fds");
    // Piped or redirected, ls prints one name per line, so four line ends mean four descriptors;
    // the held one would make it five.
    EXPECT_EQ(std::count(fds.begin(), fds.end(), '\n'), 4) << fds;
}

TEST_F(ChildProcess, AProgramThatCannotStartGivesItsError)
{
    EXPECT_EQ(spawnProgram({dir.file("missing")}, dir.path().string()).error, ENOENT);
    EXPECT_EQ(spawnProgram({"corvane-no-such-program"}, dir.path().string()).error, ENOENT);
    // This file exists but lacks the execute bit, so the error is EACCES and not the ENOENT of the
    // two missing programs.
    const std::string plain = dir.write("plain", "not a program");
    chmod(plain.c_str(), 0644);
    EXPECT_EQ(spawnProgram({plain}, dir.path().string()).error, EACCES);
    // An empty vector names no program, so nothing may be started.
    EXPECT_FALSE(spawnProgram({}, dir.path().string()).started());
}

TEST_F(ChildProcess, ARunningChildIsNotReapedAndItsDescendantsAreFound)
{
    // The child starts a grandchild and both sleep until killed.
    const std::string parent = script("parent", "sleep 60 &\necho $! >" + dir.file("grandchild") +
                                                    ".tmp\nmv " + dir.file("grandchild") + ".tmp " +
                                                    dir.file("grandchild") + "\nwait\n");
    const TspawnResult started = spawnProgram({parent}, dir.path().string());
    ASSERT_TRUE(started.started());
    const int descriptor = openProcessDescriptor(started.pid);
    // Waits for the effect: the grandchild's pid written.
    for (int i = 0; i < 3000 && !dir.exists("grandchild"); ++i)
        usleep(10000);
    // The loop above gives up after 3000 waits of 10 ms, about 30 seconds.
    ASSERT_TRUE(dir.exists("grandchild"));
    // The script writes the pid under a temporary name and then renames the file, so once it
    // exists under this name it holds the whole number.
    const pid_t grandchild = std::stoi(dir.read("grandchild"));
    EXPECT_FALSE(processEnded(descriptor));
    EXPECT_FALSE(reapIfEnded(started.pid));
    const std::vector<pid_t> descendants = descendantsOf(started.pid);
    EXPECT_NE(std::find(descendants.begin(), descendants.end(), grandchild), descendants.end());
    EXPECT_TRUE(descendantsOf(grandchild).empty());

    // Both are killed, since ending the parent alone would leave the sleep running for up to a
    // minute. The parent may end by itself once its wait returns, but it stays unreaped, so its
    // pid is still valid for the second kill.
    kill(grandchild, SIGKILL);
    kill(started.pid, SIGKILL);
    ASSERT_TRUE(waitForEnd(descriptor));
    EXPECT_TRUE(reapIfEnded(started.pid));
    close(descriptor);
}

TEST_F(ChildProcess, AProgramIsARegularFileTheUserMayExecute)
{
    const std::string program = script("tool.BAT", "exit 0\n");
    const std::string text = dir.write("readme.txt", "text");
    std::filesystem::create_directories(dir.file("folder"));
    // With mode 0755 the folder has execute bits like the script, so it has to be refused for not
    // being a regular file.
    chmod(dir.file("folder").c_str(), 0755);
    std::filesystem::create_symlink(program, dir.file("link"));
    EXPECT_TRUE(isProgramFile(program));
    // The link is judged by the script it points to.
    EXPECT_TRUE(isProgramFile(dir.file("link")));
    EXPECT_FALSE(isProgramFile(text));
    EXPECT_FALSE(isProgramFile(dir.file("folder")));
    EXPECT_FALSE(isProgramFile(dir.file("missing")));
}

}  // namespace
}  // namespace corvane
