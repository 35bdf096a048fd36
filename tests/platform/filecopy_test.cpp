/*
 * Drives copyFileAt, moveFileAt and their helpers on real files in temporary trees, then compares
 * bytes, modes, times, inodes and the names left in the directories. Entries are given as an open
 * directory plus one name, which Directory produces from a DirectoryChain. To reach paths a
 * healthy file system would not take, tests call setCopyFaults first: a fault picks a step, the
 * number of the call to that step, and an errno to fail with, or 0 and a callback that acts at
 * that moment. The fault list is shared state that outlasts a copy, so it has to be set before the
 * copy and cleared afterwards.
 */
#include "platform/filecopy.h"

#include "platform/copyfaults.h"
#include "platform/dirchain.h"
#include "platform/dirlist.h"

#include <gtest/gtest.h>

#include "support/temptree.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <set>
#include <string>
#include <thread>

namespace corvane {
namespace {

using testing::TempTree;
namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a comparison with text that is not
// empty also proves that the file exists.
std::string contentsOf(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// The iterator leaves out "." and ".." but not other names that begin with a dot, so a temporary
// file left behind shows up under whatever name it has. Comparing the whole set catches both a
// missing entry and an extra one.
std::set<std::string> namesIn(const std::string& directory)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return names;
}

// Looks at a link itself. The result of lstat is not reported: a missing path leaves the zeros the
// structure started with, so a test compares fields that would not be zero for a real entry.
struct stat lstatOf(const std::string& path)
{
    struct stat status {};
    lstat(path.c_str(), &status);
    return status;
}

// The first element is the access time and the second the modification time; both get the same
// value. AT_SYMLINK_NOFOLLOW puts the times on a link itself, which the link test depends on.
bool setTimes(const std::string& path, long seconds, long nanoseconds)
{
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    return utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// Bytes that differ from block to block, so that a block copied twice or skipped shows.
std::string patterned(std::size_t size)
{
    std::string bytes(size, '\0');
    // The i * 7 part repeats every 256 bytes, so alone it would make all blocks of 1 MiB equal.
    // The i / 4093 part shifts it at a step that does not divide the block size: byte 3325 is 235,
    // while the byte 1 MiB after it is 236.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 4093) & 0xff);
    return bytes;
}

// Clears the faults when the test's scope ends. A failed ASSERT returns from the test at once, so
// a plain call at the end would be skipped and the faults would carry over into the next test.
class FaultsOff {
public:
    ~FaultsOff() { setCopyFaults({}); }
};

// A directory of the test tree opened the way the program opens its directories, with
// its entries as the copy functions take them.
class Directory {
public:
    explicit Directory(const std::string& hostDirectory) { opened = chain.openRoot(hostDirectory); }

    bool ok() const { return opened == 0; }
    // The entry lies in the directory the chain stands in at this moment. After
    // walk().enter("branch"), the index "f" means branch/f and no longer a file in the root.
    TentryAt operator[](const std::string& name) const { return {chain.directory(), name}; }
    DirectoryChain& walk() { return chain; }

private:
    DirectoryChain chain;
    int opened = -1;
};

TEST(FileCopy, KeepsTheBytesThePermissionsTheNanosecondTimesAndTheStoredAttribute)
{
    TempTree tree;
    ASSERT_TRUE(tree.dir("to"));
    ASSERT_TRUE(tree.file("from.txt", "contents\n"));
    const std::string source = tree.path("from.txt");
    ASSERT_EQ(chmod(source.c_str(), 0640), 0);
    ASSERT_TRUE(setTimes(source, 1700000000, 123456789));
    // Not all file systems take user attributes, so the copy of this one is checked only when it
    // could be set. The rest of the test holds either way.
    const bool xattrs = setxattr(source.c_str(), kAttributesXattrName, "2", 1, 0) == 0;

    const Directory from(tree.root());
    const Directory to(tree.path("to"));
    TcopyControl control;
    const TcopyResult result = copyFileAt(from["from.txt"], to["from.txt"], TcopyTarget::create, &control);
    ASSERT_TRUE(result.ok()) << systemErrorText(result.error);

    const std::string target = tree.path("to/from.txt");
    EXPECT_EQ(contentsOf(target), "contents\n");
    EXPECT_EQ(control.bytesDone.load(), 9u);
    const struct stat copied = lstatOf(target);
    EXPECT_EQ(copied.st_mode & 07777, 0640u);
    EXPECT_EQ(copied.st_mtim.tv_sec, 1700000000);
    EXPECT_EQ(copied.st_mtim.tv_nsec, 123456789);
    if (xattrs) {
        // getxattr adds no terminator. The zeros in the buffer end the one byte value, so that it
        // can be compared as a string.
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
    const Directory here(tree.root());

    TcopyResult result = copyFileAt(here["new"], here["old"], TcopyTarget::create);
    EXPECT_EQ(result.status, TcopyStatus::failed);
    EXPECT_EQ(result.error, EEXIST);
    EXPECT_EQ(contentsOf(target), "old bytes");

    // The old file still exists while its replacement is written, so the two cannot share an inode
    // number. An overwrite in place would keep this number.
    const ino_t before = lstatOf(target).st_ino;
    result = copyFileAt(here["new"], here["old"], TcopyTarget::replace);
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
    // The first way sets no fault. The others close the quicker paths one after another: without
    // the clone the kernel copy is tried, and without that, reads and writes. The last lets one
    // kernel copy call succeed and fails the second, so the fallback has to go on from the bytes
    // already copied instead of starting over or leaving a gap.
    const Way ways[] = {
        {"as the file system likes", {}},
        {"in the kernel", {{TcopyStep::reflink, 1, EOPNOTSUPP}}},
        {"by reads and writes", {{TcopyStep::reflink, 1, EOPNOTSUPP}, {TcopyStep::copyRange, 1, EXDEV}}},
        {"in the kernel, then by reads and writes",
         {{TcopyStep::reflink, 1, EOPNOTSUPP}, {TcopyStep::copyRange, 2, EINVAL}}},
    };
    const Directory here(tree.root());
    for (const Way& way : ways) {
        setCopyFaults(way.faults);
        TcopyControl control;
        // The target is the same in each round, so from the second round on it exists already and
        // create would fail with EEXIST.
        const TcopyResult result = copyFileAt(here["big"], here["copy"], TcopyTarget::replace, &control);
        ASSERT_TRUE(result.ok()) << way.name << ": " << systemErrorText(result.error);
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings of 17 MiB on a
        // mismatch.
        EXPECT_TRUE(contentsOf(tree.path("copy")) == bytes) << way.name;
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
    const Directory from(tree.root());
    const Directory to(tree.path("to"));
    // The first file the copy makes is the unnamed one: refused as by a file system that has none.
    setCopyFaults({{TcopyStep::openTemporary, 1, EOPNOTSUPP}});
    ASSERT_TRUE(copyFileAt(from["data"], to["data"], TcopyTarget::create).ok());
    // Set anew so that call 1 means the first temporary file of the copy that follows, not of the
    // one already done. This one has a taken name as its target: the named temporary file must not
    // become a way to replace it under create, nor stay behind after the refusal.
    setCopyFaults({{TcopyStep::openTemporary, 1, EOPNOTSUPP}});
    const TcopyResult refused = copyFileAt(from["data"], to["taken"], TcopyTarget::create);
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
    // A time far from now, so that a link created without its times being carried over would
    // differ in the checks below.
    ASSERT_TRUE(setTimes(tree.path("link"), 1600000000, 5));
    const Directory from(tree.root());
    const Directory to(tree.path("to"));

    ASSERT_TRUE(copyFileAt(from["link"], to["link"], TcopyTarget::create).ok());
    ASSERT_TRUE(moveFileAt(from["dangling"], to["dangling"], TcopyTarget::create).ok());

    EXPECT_EQ(fs::read_symlink(tree.path("to/link")), "data");
    EXPECT_EQ(fs::read_symlink(tree.path("to/dangling")), "nowhere");
    EXPECT_EQ(lstatOf(tree.path("to/link")).st_mtim.tv_sec, 1600000000);
    EXPECT_EQ(lstatOf(tree.path("to/link")).st_mtim.tv_nsec, 5);
    EXPECT_TRUE(fs::is_symlink(tree.path("link")));
    // symlink_status is needed here: fs::exists on the path alone follows the link, and a dangling
    // one would read as gone even if the move had left it.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree.path("dangling"))));
    EXPECT_EQ(namesIn(tree.path("to")), (std::set<std::string>{"dangling", "link"}));
}

TEST(FileCopy, RefusesWhatIsNotAFileWithoutOpeningIt)
{
    TempTree tree;
    ASSERT_TRUE(tree.dir("to"));
    ASSERT_TRUE(tree.dir("folder"));
    ASSERT_TRUE(tree.fifo("pipe"));  // opening it for reading would wait for a writer
    const Directory from(tree.root());
    const Directory to(tree.path("to"));
    // The refusal has to come from looking at the entry, not from trying to read it. An open of
    // the pipe would hang the test instead of failing it. All four calls aim at the same name,
    // which must still be free at the end.
    for (const char* name : {"pipe", "folder"}) {
        EXPECT_EQ(copyFileAt(from[name], to["x"], TcopyTarget::create).status, TcopyStatus::notRegular) << name;
        EXPECT_EQ(moveFileAt(from[name], to["x"], TcopyTarget::create).status, TcopyStatus::notRegular) << name;
    }
    EXPECT_TRUE(namesIn(tree.path("to")).empty());
    EXPECT_TRUE(fs::is_fifo(tree.path("pipe")));
}

TEST(FileCopy, TakesOneNameInADirectoryAndNeverAPath)
{
    TempTree tree;
    ASSERT_TRUE(tree.dir("sub"));
    ASSERT_TRUE(tree.file("sub/data", "data"));
    const Directory here(tree.root());
    for (const char* name : {"sub/data", "..", ".", ""}) {
        EXPECT_EQ(copyFileAt(here[name], here["copy"], TcopyTarget::create).error, EINVAL) << name;
        EXPECT_EQ(moveFileAt(here[name], here["copy"], TcopyTarget::create).error, EINVAL) << name;
        // The source here is a directory, which by itself would give notRegular. EINVAL shows that
        // a bad target name is reported ahead of the kind of the source.
        EXPECT_EQ(copyFileAt(here["sub"], here[name], TcopyTarget::create).error, EINVAL) << name;
        EXPECT_EQ(fileFactsAt(here[name]).error, EINVAL) << name;
    }
    // A directory that is not open is an error of its own and does not fall back to the working
    // directory.
    EXPECT_EQ(copyFileAt({-1, "data"}, here["copy"], TcopyTarget::create).error, EBADF);
    EXPECT_EQ(namesIn(tree.root()), std::set<std::string>{"sub"});
}

TEST(FileCopy, AStoppedCopyLeavesNothingBehind)
{
    TempTree tree;
    ASSERT_TRUE(tree.dir("to"));
    ASSERT_TRUE(tree.file("data", patterned(1 << 20)));
    ASSERT_TRUE(tree.file("to/data", "old"));
    FaultsOff faultsOff;
    // A clone would take the whole file in one step, with no blocks between which a stop could be
    // noticed.
    setCopyFaults({{TcopyStep::reflink, 1, EOPNOTSUPP}});
    TcopyControl control;
    // Set before the copy starts, so the outcome does not depend on timing. The copy must end as
    // cancelled, and since it replaces an existing file, that file has to keep its old bytes.
    control.stop = true;
    const Directory from(tree.root());
    const Directory to(tree.path("to"));
    const TcopyResult result = copyFileAt(from["data"], to["data"], TcopyTarget::replace, &control);
    EXPECT_EQ(result.status, TcopyStatus::cancelled);
    EXPECT_EQ(contentsOf(tree.path("to/data")), "old");
    EXPECT_EQ(namesIn(tree.path("to")), std::set<std::string>{"data"});
}

TEST(FileCopy, APausedCopyHoldsBetweenBlocksUntilResumedOrStopped)
{
    using namespace std::chrono_literals;
    TempTree tree;
    const std::string bytes = patterned(3u << 20);  // three blocks of reads and writes
    ASSERT_TRUE(tree.file("data", bytes));
    const Directory here(tree.root());
    FaultsOff faultsOff;

    // The watcher pauses the copy while its first block is read; any later block read
    // before the pause is withdrawn is a block copied while paused.
    TcopyControl control;
    std::atomic<int> readsWhilePaused{0};
    const auto countIfPaused = [&] {
        if (control.pause.load())
            ++readsWhilePaused;
    };
    // With clone and kernel copy refused, 3 MiB take three reads. The first read's callback sets
    // the pause, so block one is still finished and bytesDone stops at 1 MiB. Reads two and three
    // then count themselves if they happen while the pause is on. Errno 0 lets the read itself go
    // ahead.
    setCopyFaults({{TcopyStep::reflink, 1, EOPNOTSUPP},
                   {TcopyStep::copyRange, 1, EXDEV},
                   {TcopyStep::read, 1, 0, [&] { control.pause.store(true); }},
                   {TcopyStep::read, 2, 0, countIfPaused},
                   {TcopyStep::read, 3, 0, countIfPaused}});
    // The copy needs a thread of its own, because a paused copy does not return until another
    // thread resumes or stops it.
    auto copying = std::async(std::launch::async, [&] {
        return copyFileAt(here["data"], here["copy"], TcopyTarget::create, &control);
    });
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // Waits for the first block to be counted. The deadline turns a copy that makes no progress
    // into a failed check instead of an endless loop.
    while (control.bytesDone.load() < (1u << 20) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(control.bytesDone.load(), 1u << 20);
    // Time for a copy that ignored the pause to go on.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(control.bytesDone.load(), 1u << 20);
    // No result yet after the wait means that the copy is holding, not that it gave up or
    // finished.
    EXPECT_EQ(copying.wait_for(0s), std::future_status::timeout);
    control.pause.store(false);
    // Waits for the copying thread to end, so that the counter and the target are final when they
    // are checked.
    const TcopyResult resumed = copying.get();
    ASSERT_TRUE(resumed.ok()) << systemErrorText(resumed.error);
    EXPECT_EQ(readsWhilePaused.load(), 0);
    EXPECT_TRUE(contentsOf(tree.path("copy")) == bytes);

    // A stop ends a paused copy, and leaves nothing of it.
    setCopyFaults({{TcopyStep::reflink, 1, EOPNOTSUPP}});
    TcopyControl held;
    // Paused before it starts, so this copy holds ahead of its first block and bytesDone stays 0.
    held.pause.store(true);
    auto stopping = std::async(std::launch::async, [&] {
        return copyFileAt(here["data"], here["stopped"], TcopyTarget::create, &held);
    });
    // The pause is left on. The wait itself has to notice the stop, or get() below would not
    // return.
    held.stop.store(true);
    EXPECT_EQ(stopping.get().status, TcopyStatus::cancelled);
    EXPECT_EQ(held.bytesDone.load(), 0u);
    EXPECT_EQ(namesIn(tree.root()), (std::set<std::string>{"copy", "data"}));
}

TEST(FileCopy, FactsComeFromOneLookAtTheEntryItself)
{
    TempTree tree;
    ASSERT_TRUE(tree.dir("sub"));
    ASSERT_TRUE(tree.file("file", "12345"));
    ASSERT_TRUE(tree.file(".hidden", "x"));
    ASSERT_EQ(chmod(tree.path("file").c_str(), 0444), 0);
    ASSERT_TRUE(setTimes(tree.path("file"), 1700000000, 0));
    // A second name for the same inode: the facts must call both names one file, while the
    // symbolic link made next has an inode of its own.
    ASSERT_EQ(link(tree.path("file").c_str(), tree.path("hard").c_str()), 0);
    ASSERT_TRUE(tree.link("file", "soft"));
    const Directory here(tree.root());
    // The same directory reached by another path and opened separately, so a match cannot come
    // from comparing path text or descriptors.
    const Directory again(tree.path("sub/.."));

    const ThostFileFacts file = fileFactsAt(here["file"]);
    ASSERT_TRUE(file.exists());
    EXPECT_TRUE(file.copyable);
    EXPECT_EQ(file.size, 5u);
    EXPECT_EQ(file.mode, 0444u);
    EXPECT_EQ(file.writeTime, fileTimeFromTimespec({1700000000, 0}));
    // Masked to the two bits in question, so the check does not depend on other attributes the
    // file may read as.
    EXPECT_EQ(file.attributes & (kAttributeReadOnly | kAttributeHidden), kAttributeReadOnly);
    EXPECT_EQ(fileFactsAt(here[".hidden"]).attributes & kAttributeHidden, kAttributeHidden);
    EXPECT_FALSE(fileFactsAt(here["sub"]).copyable);

    EXPECT_TRUE(file.isSameFileAs(fileFactsAt(again["file"])));
    EXPECT_TRUE(file.isSameFileAs(fileFactsAt(here["hard"])));
    EXPECT_FALSE(file.isSameFileAs(fileFactsAt(here["soft"]))) << "a link is a file of its own";
    // A link counts as copyable because it is copied as a link, whatever it leads to.
    EXPECT_TRUE(fileFactsAt(here["soft"]).copyable);
    const ThostFileFacts missing = fileFactsAt(here["missing"]);
    EXPECT_EQ(missing.error, ENOENT);
    EXPECT_FALSE(file.isSameFileAs(missing));
}

TEST(FileCopy, ClearsAndRestoresTheReadOnlyBitOfTheEntryItselfNeverThroughALink)
{
    TempTree tree;
    ASSERT_TRUE(tree.file("file", "x"));
    ASSERT_EQ(chmod(tree.path("file").c_str(), 0444), 0);
    ASSERT_TRUE(tree.link("file", "link"));
    const Directory here(tree.root());
    const ThostFileFacts facts = fileFactsAt(here["file"]);

    // From 0444 only the owner's write bit is added, which gives 0644. The mode noted in the facts
    // is what restorePermissionsAt puts back, so the facts have to be taken before the bit is
    // cleared.
    ASSERT_TRUE(clearReadOnlyAt(here["file"], facts.mode));
    EXPECT_EQ(lstatOf(tree.path("file")).st_mode & 07777, 0644u);
    ASSERT_TRUE(restorePermissionsAt(here["file"], facts.mode));
    EXPECT_EQ(lstatOf(tree.path("file")).st_mode & 07777, 0444u);

    // Has to fail without effect: following the link would make the file behind it writable.
    EXPECT_FALSE(clearReadOnlyAt(here["link"], fileFactsAt(here["link"]).mode));
    EXPECT_EQ(lstatOf(tree.path("file")).st_mode & 07777, 0444u) << "the file the link leads to";
}

TEST(FileCopy, AMoveOnOneFileSystemIsOneRename)
{
    TempTree tree;
    ASSERT_TRUE(tree.dir("to"));
    ASSERT_TRUE(tree.file("data", "data"));
    ASSERT_TRUE(tree.file("to/taken", "taken"));
    // A rename keeps the inode, while a copy followed by a removal would give the target another
    // one. That is how the test tells the two apart.
    const ino_t inode = lstatOf(tree.path("data")).st_ino;
    const Directory from(tree.root());
    const Directory to(tree.path("to"));

    TcopyResult result = moveFileAt(from["data"], to["taken"], TcopyTarget::create);
    EXPECT_EQ(result.error, EEXIST);
    EXPECT_EQ(contentsOf(tree.path("to/taken")), "taken");

    result = moveFileAt(from["data"], to["data"], TcopyTarget::create);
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
    // An array and not a pointer to a literal, since mkdtemp writes the chosen name over the X
    // characters.
    char pattern[] = "/dev/shm/corvane-test-XXXXXX";
    if (!fs::is_directory("/dev/shm") || mkdtemp(pattern) == nullptr)
        GTEST_SKIP() << "no second file system";
    const std::string other = pattern;
    // Removes the second directory on all ways out of the test, including the skip just below and
    // a failed ASSERT.
    struct Cleanup {
        std::string path;
        ~Cleanup() { fs::remove_all(path); }
    } cleanup{other};
    // On a shared device the move would be a plain rename, and the test would pass without a
    // single byte being copied.
    if (lstatOf(other).st_dev == lstatOf(tree.root()).st_dev)
        GTEST_SKIP() << "/dev/shm is on the same file system";

    const Directory from(tree.root());
    const Directory to(other);
    const TcopyResult result = moveFileAt(from["data"], to["data"], TcopyTarget::create);
    ASSERT_TRUE(result.ok()) << systemErrorText(result.error);
    EXPECT_EQ(contentsOf(other + "/data"), "moved bytes");
    EXPECT_EQ(lstatOf(other + "/data").st_mode & 07777, 0600u);
    EXPECT_EQ(lstatOf(other + "/data").st_mtim.tv_nsec, 42);
    EXPECT_FALSE(fs::exists(tree.path("data")));
    EXPECT_EQ(namesIn(other), std::set<std::string>{"data"});
}

// A branch is opened, then one of its directories is replaced by a link to a directory
// elsewhere that holds files of the same names: the work stays on the directories opened.
TEST(FileCopy, StaysOnTheDirectoriesItWasGivenWhenALinkTakesTheirPlace)
{
    TempTree tree;
    ASSERT_TRUE(tree.dir("branch") && tree.file("branch/f", "tagged") && tree.dir("to") && tree.dir("away"));
    ASSERT_TRUE(tree.dir("decoy") && tree.file("decoy/f", "outside the tree") && tree.dir("decoyTarget"));
    Directory root(tree.root());
    ASSERT_EQ(root.walk().enter("branch"), 0);
    // Taken while the branch is still in its place. From here on the entry is tied to the open
    // directory, and the path that led to it no longer matters.
    const TentryAt source = root["f"];
    Directory target(tree.root());
    ASSERT_EQ(target.walk().enter("to"), 0);

    // Both directories are moved away first, which frees their names for the links. Work that
    // looked the paths up again would read decoy/f and write into decoyTarget.
    ASSERT_EQ(std::rename(tree.path("branch").c_str(), tree.path("away/branch").c_str()), 0);
    ASSERT_EQ(std::rename(tree.path("to").c_str(), tree.path("away/to").c_str()), 0);
    ASSERT_TRUE(tree.link("decoy", "branch") && tree.link("decoyTarget", "to"));

    // The copy comes first because the move takes the source away.
    ASSERT_TRUE(copyFileAt(source, target["copied"], TcopyTarget::create).ok());
    ASSERT_TRUE(moveFileAt(source, target["moved"], TcopyTarget::create).ok());
    EXPECT_EQ(contentsOf(tree.path("away/to/copied")), "tagged");
    EXPECT_EQ(contentsOf(tree.path("away/to/moved")), "tagged");
    EXPECT_FALSE(fs::exists(tree.path("away/branch/f")));
    EXPECT_EQ(contentsOf(tree.path("decoy/f")), "outside the tree");
    EXPECT_TRUE(namesIn(tree.path("decoyTarget")).empty());
}

// A move that has to copy: its rename is refused as between two file systems.
const TcopyFault kAcrossFileSystems{TcopyStep::rename, 1, EXDEV};
// Without cloning and the in-kernel copy the bytes go in reads of 1 MiB, between which
// the seam can step in.
const TcopyFault kNoCloning{TcopyStep::reflink, 1, EOPNOTSUPP};
const TcopyFault kNoKernelCopy{TcopyStep::copyRange, 1, EXDEV};

// Opens without O_TRUNC, so the inode and the length stay and only the leading bytes change.
// Writing "NEW!" over 3 MiB leaves the size at 3 MiB, so comparing sizes or inodes alone would not
// notice the change.
bool rewriteInPlace(const std::string& path, const std::string& bytes)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    const bool written = fd >= 0 && pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
    return close(fd) == 0 && written;
}

// Another program changes the source while a move copies it from one file system to
// another: the source stays with what it now holds, the copy goes, and a target that was
// there stays as it was.
TEST(FileMove, KeepsASourceThatChangedWhileItWasCopied)
{
    FaultsOff faultsOff;
    const std::string original = patterned(3u << 20);
    struct Change {
        const char* name;
        TcopyStep step;
        int call;
        std::function<void(const TempTree& tree)> make;
        std::string left;  // what the source holds afterwards
        bool replacing;    // also tried over an existing target
    };
    // A change at the second read comes when 1 MiB is already copied, so the copy would mix old
    // and new bytes. Cutting the file to 1 MiB ends it just where that read begins. The file saved
    // anew is another case: the open descriptor still reads the old file to its end, and only a
    // look at the name shows that something else stands there now.
    const Change changes[] = {
        {"rewritten in place", TcopyStep::read, 2,
         [](const TempTree& tree) { ASSERT_TRUE(rewriteInPlace(tree.path("data"), "NEW!")); },
         "NEW!" + original.substr(4), true},
        {"cut short", TcopyStep::read, 2,
         [](const TempTree& tree) { ASSERT_EQ(truncate(tree.path("data").c_str(), 1 << 20), 0); },
         original.substr(0, 1 << 20), true},
        {"saved anew under its name", TcopyStep::read, 2,
         [](const TempTree& tree) {
             ASSERT_TRUE(tree.file("fresh", "fresh contents"));
             ASSERT_EQ(std::rename(tree.path("fresh").c_str(), tree.path("data").c_str()), 0);
         },
         "fresh contents", true},
        // The second flush is the target's directory, once the copy has its name. An
        // existing target is already replaced then, so it is tried without one.
        {"rewritten as the copy takes its place", TcopyStep::flush, 2,
         [](const TempTree& tree) { ASSERT_TRUE(rewriteInPlace(tree.path("data"), "LATE")); },
         "LATE" + original.substr(4), false},
    };
    for (const Change& change : changes) {
        for (const TcopyTarget mode : {TcopyTarget::create, TcopyTarget::replace}) {
            // By the second flush the old target is gone, so the check for "old target" could not
            // hold.
            if (mode == TcopyTarget::replace && !change.replacing)
                continue;
            const bool replacing = mode == TcopyTarget::replace;
            SCOPED_TRACE(std::string(change.name) + (replacing ? ", replacing" : ""));
            TempTree tree;
            ASSERT_TRUE(tree.dir("to") && tree.file("data", original));
            // Times of the past, so that a change now shows whatever the clock's grain.
            ASSERT_TRUE(setTimes(tree.path("data"), 1500000000, 0));
            if (replacing) {
                ASSERT_TRUE(tree.file("to/data", "old target"));
            }
            const Directory from(tree.root());
            const Directory to(tree.path("to"));
            // The three refusals force a copy made of separate reads; the last entry then runs the
            // change at its step and call, without failing that call.
            setCopyFaults({kAcrossFileSystems, kNoCloning, kNoKernelCopy,
                           {change.step, change.call, 0, [&] { change.make(tree); }}});
            const TcopyResult result = moveFileAt(from["data"], to["data"], mode);
            // The callback refers to this round's tree, so it is withdrawn before that tree goes
            // out of scope.
            setCopyFaults({});
            EXPECT_EQ(result.status, TcopyStatus::sourceChanged);
            EXPECT_TRUE(contentsOf(tree.path("data")) == change.left);
            if (replacing) {
                EXPECT_TRUE(contentsOf(tree.path("to/data")) == "old target");
                EXPECT_EQ(namesIn(tree.path("to")), std::set<std::string>{"data"});
            } else {
                // The copy must be gone even in the flush case, where it already had its final
                // name when the change was made.
                EXPECT_TRUE(namesIn(tree.path("to")).empty());
            }
        }
    }
}

// The source ends before the size it had when the copy began: that copy is no copy.
TEST(FileCopy, FailsWhenTheSourceEndsBeforeItsSize)
{
    FaultsOff faultsOff;
    struct Way {
        const char* name;
        bool sparse;  // 8 KiB of data, then holes to 64 MiB; else 17 MiB of data
        std::vector<TcopyFault> faults;
        TcopyStep cutAt;
        int call;
        off_t cutTo;
    };
    // The 17 MiB files need more than one call either way, so at the second call the copy is
    // already past byte 1000 and finds no more data. The sparse file is cut at 8192, exactly where
    // its data ends: all data can still be copied and only the hole is lost, so the copy has to
    // compare with the size it began with.
    const Way ways[] = {
        {"in the kernel", false, {kNoCloning}, TcopyStep::copyRange, 2, 1000},
        {"by reads and writes", false, {kNoCloning, kNoKernelCopy}, TcopyStep::read, 2, 1000},
        {"in a hole of a sparse file", true, {kNoCloning}, TcopyStep::copyRange, 1, 8192},
    };
    for (const Way& way : ways) {
        TempTree tree;
        ASSERT_TRUE(tree.file("data", patterned(way.sparse ? 8192 : 17u << 20)));
        if (way.sparse) {
            // Lengthens the file from 8 KiB to 64 MiB without writing, and the added part is a
            // hole.
            ASSERT_EQ(truncate(tree.path("data").c_str(), 64 << 20), 0);
        }
        const Directory here(tree.root());
        std::vector<TcopyFault> faults = way.faults;
        faults.push_back(
            {way.cutAt, way.call, 0, [&] { ASSERT_EQ(truncate(tree.path("data").c_str(), way.cutTo), 0); }});
        setCopyFaults(faults);
        const TcopyResult result = copyFileAt(here["data"], here["copy"], TcopyTarget::create);
        EXPECT_EQ(result.status, TcopyStatus::sourceChanged) << way.name;
        EXPECT_EQ(namesIn(tree.root()), std::set<std::string>{"data"}) << way.name;
    }
}

// Another program removes the source once it has been copied: the move is done.
TEST(FileMove, ASourceGoneAfterItWasCopiedIsAFinishedMove)
{
    FaultsOff faultsOff;
    struct Moment {
        const char* name;
        TcopyStep step;
    };
    // The first flush comes before the copy has its name, the unlink after it. In the second case
    // the move's own unlink then finds nothing to remove, which has to count as done and not as an
    // error. A missing source is treated unlike a changed one: nothing is left that the copy could
    // disagree with.
    const Moment moments[] = {
        {"before the copy takes its place", TcopyStep::flush},
        {"just before the move removes it", TcopyStep::unlink},
    };
    for (const Moment& moment : moments) {
        TempTree tree;
        ASSERT_TRUE(tree.dir("to") && tree.file("data", "moved bytes"));
        const Directory from(tree.root());
        const Directory to(tree.path("to"));
        setCopyFaults({kAcrossFileSystems,
                       {moment.step, 1, 0, [&] { ASSERT_EQ(unlink(tree.path("data").c_str()), 0); }}});
        const TcopyResult result = moveFileAt(from["data"], to["data"], TcopyTarget::create);
        EXPECT_EQ(result.status, TcopyStatus::done) << moment.name << ": " << systemErrorText(result.error);
        EXPECT_TRUE(contentsOf(tree.path("to/data")) == "moved bytes") << moment.name;
        EXPECT_EQ(namesIn(tree.path("to")), std::set<std::string>{"data"}) << moment.name;
    }
}

// A copy that replaces a file is killed in the middle of its writes: nothing of it is
// left, and the old file is whole.
TEST(FileCopy, AReplacingCopyKilledPartWayLeavesTheOldTargetAndNoTemporaryFile)
{
    TempTree tree;
    ASSERT_TRUE(tree.file("data", patterned(3u << 20)) && tree.file("old", "old target"));
    int ready[2];
    // The pipe carries one byte from the child once its copy is under way, so the kill does not
    // depend on a guess about time.
    ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
    // The copy runs in a child because the process that makes it has to die. The faults set there
    // do not reach the test process, which has its own memory.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        // The second write tells the test that the copy is under way, then waits for the end.
        setCopyFaults({kNoCloning, kNoKernelCopy, {TcopyStep::write, 2, 0, [&] {
                           const char byte = 1;
                           // The byte is sent from inside the copy's second write, when about a
                           // third of the file is in place. The loop is there because pause
                           // returns after a handled signal, and the copy must not go on.
                           if (write(ready[1], &byte, 1) == 1)
                               for (;;)
                                   pause();
                       }}});
        const Directory here(tree.root());
        copyFileAt(here["data"], here["old"], TcopyTarget::replace);
        // Reached only if the copy returned. _exit ends the child here, without going back into
        // the test runner or running exit handlers inherited from the parent.
        _exit(1);
    }
    // With its own writing end closed, the parent's read returns 0 if the child ends without
    // sending the byte; otherwise it would wait for good.
    close(ready[1]);
    char byte = 0;
    const bool underWay = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    // SIGKILL cannot be caught, so no cleanup code of the copy runs. What the directory looks like
    // afterwards rests on how the temporary file was made.
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Checked only after waitpid, so that the child is collected even when it failed to get that
    // far.
    ASSERT_TRUE(underWay) << "the copy never reached its second write";
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(contentsOf(tree.path("old")), "old target");
    EXPECT_EQ(namesIn(tree.root()), (std::set<std::string>{"data", "old"}));
}

// Of a sparse file only the data is copied: the copy is as sparse as the source and holds
// the same bytes, its holes read as zeros.
TEST(FileCopy, ASparseFileStaysSparse)
{
    FaultsOff faultsOff;
    constexpr off_t kSize = 64 << 20;
    constexpr std::size_t kPiece = 8192;
    struct Shape {
        const char* name;
        std::vector<off_t> data;  // where pieces of data lie; holes everywhere else
    };
    // The shapes cover both ends: one file begins with data and ends in a hole, the other begins
    // with a hole and has its last piece end exactly at 64 MiB. A copy that stops after the last
    // data would leave the first one too short.
    const Shape shapes[] = {
        {"data, then holes to the end", {0, 20 << 20}},
        {"a hole first, data at the end", {40 << 20, kSize - static_cast<off_t>(kPiece)}},
    };
    struct Way {
        const char* name;
        std::vector<TcopyFault> faults;
    };
    const Way ways[] = {
        {"as the file system likes", {}},
        {"in the kernel", {kNoCloning}},
        {"by reads and writes", {kNoCloning, kNoKernelCopy}},
    };
    for (const Shape& shape : shapes) {
        TempTree tree;
        const std::string source = tree.path("sparse");
        {
            const int fd = open(source.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
            // Sets the full size first, which makes the file one hole; the writes below then fill
            // only the given places.
            ASSERT_EQ(ftruncate(fd, kSize), 0);
            for (const off_t at : shape.data)
                ASSERT_EQ(pwrite(fd, patterned(kPiece).data(), kPiece, at), static_cast<ssize_t>(kPiece));
            ASSERT_EQ(close(fd), 0);
        }
        const struct stat original = lstatOf(source);
        // The two pieces hold 16 KiB, about 32 blocks of 512 bytes. If 32 MiB or more are in use,
        // the holes were filled and there is nothing to keep sparse.
        if (original.st_blocks * 512 >= kSize / 2)
            GTEST_SKIP() << "this file system keeps no holes";
        const std::string bytes = contentsOf(source);
        const Directory here(tree.root());
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(shape.name) + ", " + way.name);
            setCopyFaults(way.faults);
            TcopyControl control;
            const TcopyResult result = copyFileAt(here["sparse"], here["copy"], TcopyTarget::replace, &control);
            setCopyFaults({});
            ASSERT_TRUE(result.ok()) << systemErrorText(result.error);
            const struct stat copy = lstatOf(tree.path("copy"));
            EXPECT_EQ(copy.st_size, kSize);
            // The margin of 16 blocks is 8 KiB, room for small differences in how the file system
            // lays out a file. A copy with its holes written out would take 131072 blocks.
            EXPECT_LE(copy.st_blocks, original.st_blocks + 16) << "blocks of 512 bytes";
            EXPECT_TRUE(contentsOf(tree.path("copy")) == bytes);
            // Holes count towards the progress, so bytesDone reaches the full size although only
            // 16 KiB are data.
            EXPECT_EQ(control.bytesDone.load(), static_cast<std::uint64_t>(kSize));
        }
    }
}

}  // namespace
}  // namespace corvane
