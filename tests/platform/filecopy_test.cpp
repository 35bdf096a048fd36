#include "platform/filecopy.h"

#include "platform/copyfaults.h"
#include "platform/dirlist.h"

#include <gtest/gtest.h>

#include "support/temptree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace corvane {
namespace {

using testing::TempTree;
namespace fs = std::filesystem;

std::string contentsOf(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

std::set<std::string> namesIn(const std::string& directory)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return names;
}

struct stat lstatOf(const std::string& path)
{
    struct stat status {};
    lstat(path.c_str(), &status);
    return status;
}

bool setTimes(const std::string& path, long seconds, long nanoseconds)
{
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    return utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// Bytes that differ from block to block, so that a block copied twice or skipped shows.
std::string patterned(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 4093) & 0xff);
    return bytes;
}

class FaultsOff {
public:
    ~FaultsOff() { setCopyFaults({}); }
};

TEST(FileCopy, KeepsTheBytesThePermissionsTheNanosecondTimesAndTheStoredAttribute)
{
    TempTree tree;
    ASSERT_TRUE(tree.dir("to"));
    ASSERT_TRUE(tree.file("from.txt", "contents\n"));
    const std::string source = tree.path("from.txt");
    ASSERT_EQ(chmod(source.c_str(), 0640), 0);
    ASSERT_TRUE(setTimes(source, 1700000000, 123456789));
    const bool xattrs = setxattr(source.c_str(), kAttributesXattrName, "2", 1, 0) == 0;

    const std::string target = tree.path("to/from.txt");
    TcopyControl control;
    const TcopyResult result = copyHostFile(source, target, TcopyTarget::create, &control);
    ASSERT_TRUE(result.ok()) << systemErrorText(result.error);

    EXPECT_EQ(contentsOf(target), "contents\n");
    EXPECT_EQ(control.bytesDone.load(), 9u);
    const struct stat copied = lstatOf(target);
    EXPECT_EQ(copied.st_mode & 07777, 0640u);
    EXPECT_EQ(copied.st_mtim.tv_sec, 1700000000);
    EXPECT_EQ(copied.st_mtim.tv_nsec, 123456789);
    if (xattrs) {
        char value[8] = {};
        EXPECT_EQ(getxattr(target.c_str(), kAttributesXattrName, value, sizeof value), 1);
        EXPECT_EQ(std::string(value), "2");
    }
    EXPECT_EQ(namesIn(tree.path("to")), std::set<std::string>{"from.txt"}) << "no temporary file";
    EXPECT_EQ(contentsOf(source), "contents\n");
}

TEST(FileCopy, ReplacesAnExistingTargetAsOneStepAndOtherwiseNeverReplacesOne)
{
    TempTree tree;
    ASSERT_TRUE(tree.file("new", "new bytes"));
    ASSERT_TRUE(tree.file("old", "old bytes"));
    const std::string target = tree.path("old");

    TcopyResult result = copyHostFile(tree.path("new"), target, TcopyTarget::create);
    EXPECT_EQ(result.status, TcopyStatus::failed);
    EXPECT_EQ(result.error, EEXIST);
    EXPECT_EQ(contentsOf(target), "old bytes");

    const ino_t before = lstatOf(target).st_ino;
    result = copyHostFile(tree.path("new"), target, TcopyTarget::replace);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(contentsOf(target), "new bytes");
    EXPECT_NE(lstatOf(target).st_ino, before) << "a new file renamed over the old one";
    EXPECT_EQ(namesIn(tree.root()), (std::set<std::string>{"new", "old"}));
}

TEST(FileCopy, EveryWayOfCopyingGivesTheSameBytes)
{
    TempTree tree;
    FaultsOff faultsOff;
    // More than one block of the in-kernel copy and of the buffer.
    const std::string bytes = patterned((17u << 20) + 12345);
    {
        std::ofstream(tree.path("big"), std::ios::binary) << bytes;
    }
    struct Way {
        const char* name;
        std::vector<TcopyFault> faults;
    };
    const Way ways[] = {
        {"as the file system likes", {}},
        {"in the kernel", {{TcopyStep::reflink, 1, EOPNOTSUPP}}},
        {"by reads and writes", {{TcopyStep::reflink, 1, EOPNOTSUPP}, {TcopyStep::copyRange, 1, EXDEV}}},
        {"in the kernel, then by reads and writes",
         {{TcopyStep::reflink, 1, EOPNOTSUPP}, {TcopyStep::copyRange, 2, EINVAL}}},
    };
    for (const Way& way : ways) {
        setCopyFaults(way.faults);
        const std::string target = tree.path("copy");
        TcopyControl control;
        const TcopyResult result = copyHostFile(tree.path("big"), target, TcopyTarget::replace, &control);
        ASSERT_TRUE(result.ok()) << way.name << ": " << systemErrorText(result.error);
        EXPECT_TRUE(contentsOf(target) == bytes) << way.name;
        EXPECT_EQ(control.bytesDone.load(), bytes.size()) << way.name;
    }
}

TEST(FileCopy, WithoutUnnamedFilesANamedTemporaryFileStandsIn)
{
    TempTree tree;
    FaultsOff faultsOff;
    ASSERT_TRUE(tree.dir("to"));
    ASSERT_TRUE(tree.file("data", "data"));
    ASSERT_TRUE(tree.file("to/taken", "taken"));
    // The first file the copy makes is the unnamed one: refused as by a file system that has none.
    setCopyFaults({{TcopyStep::openTemporary, 1, EOPNOTSUPP}});
    ASSERT_TRUE(copyHostFile(tree.path("data"), tree.path("to/data"), TcopyTarget::create).ok());
    setCopyFaults({{TcopyStep::openTemporary, 1, EOPNOTSUPP}});
    const TcopyResult refused = copyHostFile(tree.path("data"), tree.path("to/taken"), TcopyTarget::create);
    EXPECT_EQ(refused.error, EEXIST);
    EXPECT_EQ(contentsOf(tree.path("to/data")), "data");
    EXPECT_EQ(contentsOf(tree.path("to/taken")), "taken");
    EXPECT_EQ(namesIn(tree.path("to")), (std::set<std::string>{"data", "taken"})) << "no temporary file";
}

TEST(FileCopy, ALinkIsCopiedAndMovedAsTheLinkItself)
{
    TempTree tree;
    ASSERT_TRUE(tree.dir("to"));
    ASSERT_TRUE(tree.file("data", "data"));
    ASSERT_TRUE(tree.link("data", "link"));
    ASSERT_TRUE(tree.link("nowhere", "dangling"));
    ASSERT_TRUE(setTimes(tree.path("link"), 1600000000, 5));

    ASSERT_TRUE(copyHostFile(tree.path("link"), tree.path("to/link"), TcopyTarget::create).ok());
    ASSERT_TRUE(moveHostFile(tree.path("dangling"), tree.path("to/dangling"), TcopyTarget::create).ok());

    EXPECT_EQ(fs::read_symlink(tree.path("to/link")), "data");
    EXPECT_EQ(fs::read_symlink(tree.path("to/dangling")), "nowhere");
    EXPECT_EQ(lstatOf(tree.path("to/link")).st_mtim.tv_sec, 1600000000);
    EXPECT_EQ(lstatOf(tree.path("to/link")).st_mtim.tv_nsec, 5);
    EXPECT_TRUE(fs::is_symlink(tree.path("link")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree.path("dangling"))));
    EXPECT_EQ(namesIn(tree.path("to")), (std::set<std::string>{"dangling", "link"}));
}

TEST(FileCopy, RefusesWhatIsNotAFileWithoutOpeningIt)
{
    TempTree tree;
    ASSERT_TRUE(tree.dir("to"));
    ASSERT_TRUE(tree.dir("folder"));
    ASSERT_TRUE(tree.fifo("pipe"));  // opening it for reading would wait for a writer
    for (const char* name : {"pipe", "folder"}) {
        EXPECT_EQ(copyHostFile(tree.path(name), tree.path("to/x"), TcopyTarget::create).status,
                  TcopyStatus::notRegular)
            << name;
        EXPECT_EQ(moveHostFile(tree.path(name), tree.path("to/x"), TcopyTarget::create).status,
                  TcopyStatus::notRegular)
            << name;
    }
    EXPECT_TRUE(namesIn(tree.path("to")).empty());
    EXPECT_TRUE(fs::is_fifo(tree.path("pipe")));
}

TEST(FileCopy, AStoppedCopyLeavesNothingBehind)
{
    TempTree tree;
    ASSERT_TRUE(tree.dir("to"));
    ASSERT_TRUE(tree.file("data", patterned(1 << 20)));
    ASSERT_TRUE(tree.file("to/data", "old"));
    FaultsOff faultsOff;
    setCopyFaults({{TcopyStep::reflink, 1, EOPNOTSUPP}});
    TcopyControl control;
    control.stop = true;
    const TcopyResult result =
        copyHostFile(tree.path("data"), tree.path("to/data"), TcopyTarget::replace, &control);
    EXPECT_EQ(result.status, TcopyStatus::cancelled);
    EXPECT_EQ(contentsOf(tree.path("to/data")), "old");
    EXPECT_EQ(namesIn(tree.path("to")), std::set<std::string>{"data"});
}

TEST(FileCopy, TheSameFileIsKnownHoweverItsPathIsWritten)
{
    TempTree tree;
    ASSERT_TRUE(tree.dir("sub"));
    ASSERT_TRUE(tree.file("file", "x"));
    ASSERT_EQ(link(tree.path("file").c_str(), tree.path("hard").c_str()), 0);
    ASSERT_TRUE(tree.link("file", "soft"));
    EXPECT_TRUE(isSameHostFile(tree.path("file"), tree.path("sub/../file")));
    EXPECT_TRUE(isSameHostFile(tree.path("file"), tree.path("hard")));
    EXPECT_FALSE(isSameHostFile(tree.path("file"), tree.path("soft"))) << "a link is a file of its own";
    EXPECT_FALSE(isSameHostFile(tree.path("file"), tree.path("missing")));
}

TEST(FileCopy, AMoveOnOneFileSystemIsOneRename)
{
    TempTree tree;
    ASSERT_TRUE(tree.dir("to"));
    ASSERT_TRUE(tree.file("data", "data"));
    ASSERT_TRUE(tree.file("to/taken", "taken"));
    const ino_t inode = lstatOf(tree.path("data")).st_ino;

    TcopyResult result = moveHostFile(tree.path("data"), tree.path("to/taken"), TcopyTarget::create);
    EXPECT_EQ(result.error, EEXIST);
    EXPECT_EQ(contentsOf(tree.path("to/taken")), "taken");

    result = moveHostFile(tree.path("data"), tree.path("to/data"), TcopyTarget::create);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(lstatOf(tree.path("to/data")).st_ino, inode);
    EXPECT_FALSE(fs::exists(tree.path("data")));
}

// Moves between this tree and one in shared memory, when that is another file system.
TEST(FileCopy, AMoveAcrossFileSystemsCopiesThenRemovesTheSource)
{
    TempTree tree;
    ASSERT_TRUE(tree.file("data", "moved bytes"));
    ASSERT_EQ(chmod(tree.path("data").c_str(), 0600), 0);
    ASSERT_TRUE(setTimes(tree.path("data"), 1500000000, 42));
    char pattern[] = "/dev/shm/corvane-test-XXXXXX";
    if (!fs::is_directory("/dev/shm") || mkdtemp(pattern) == nullptr)
        GTEST_SKIP() << "no second file system";
    const std::string other = pattern;
    struct Cleanup {
        std::string path;
        ~Cleanup() { fs::remove_all(path); }
    } cleanup{other};
    if (lstatOf(other).st_dev == lstatOf(tree.root()).st_dev)
        GTEST_SKIP() << "/dev/shm is on the same file system";

    const TcopyResult result = moveHostFile(tree.path("data"), other + "/data", TcopyTarget::create);
    ASSERT_TRUE(result.ok()) << systemErrorText(result.error);
    EXPECT_EQ(contentsOf(other + "/data"), "moved bytes");
    EXPECT_EQ(lstatOf(other + "/data").st_mode & 07777, 0600u);
    EXPECT_EQ(lstatOf(other + "/data").st_mtim.tv_nsec, 42);
    EXPECT_FALSE(fs::exists(tree.path("data")));
    EXPECT_EQ(namesIn(other), std::set<std::string>{"data"});
}

}  // namespace
}  // namespace corvane
