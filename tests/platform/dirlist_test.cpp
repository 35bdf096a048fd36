/*
 * Checks what DirectoryHandle reports about directory entries: kind, size, write time and
 * attribute bits. openRoot opens a directory by path, openChild goes one level down from an open
 * handle, and list passes the entries to a callback, from which listAll fills a map. The attribute
 * bits combine the file mode and name with a number that may be stored in an extended attribute;
 * tests that need such a number are skipped where the file system refuses to store it. The
 * remaining tests cover what must not open: links, files, pipes and other file systems below the
 * root.
 */
#include "platform/dirlist.h"

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <iterator>
#include <cstring>
#include <map>
#include <string>

#include "support/temptree.h"

namespace corvane {
namespace {

using testing::TempTree;

#ifdef SYS_getxattrat
constexpr unsigned kGetxattratCall = SYS_getxattrat;
#else
// System headers that do not know the call leave its name undefined, but the filter below still
// has to recognise it by number.
constexpr unsigned kGetxattratCall = 464;
#endif

// Keyed by name, because a directory delivers its entries in no fixed order.
std::map<std::string, FileStatus> listAll(const DirectoryHandle& directory)
{
    std::map<std::string, FileStatus> entries;
    directory.list([&](const DirectoryRecord& record) {
        entries.emplace(std::string(record.name), record);
    });
    return entries;
}

bool storeAttributes(const std::string& path, const std::string& value)
{
    // The text is stored without a closing null. Flags of 0 create the attribute or replace it,
    // and on failure errno still tells the caller why.
    return lsetxattr(path.c_str(), kAttributesXattrName, value.data(), value.size(), 0) == 0;
}

TEST(AttributesFor, CombineTheModeWithTheStoredBits)
{
    struct Case {
        const char* name;
        FileKind kind;
        bool writable;
        // Not the same as a stored 0: a writable plain file gets 0x20 when nothing is stored, but
        // 0x00 when a 0 is.
        bool present;
        std::uint32_t stored;
        std::uint32_t expected;
    };
    // The bits add up: .dir without write permission is 0x10 for the directory, 0x02 for the
    // leading dot and 0x01 for read-only, which makes 0x13. A stored 0x111 is 0x100 + 0x10 + 0x01,
    // none of which is taken from the store, so 0x00 remains. The leading dot counts even against
    // a stored 0.
    const Case cases[] = {
        {"plain", FileKind::regular, true, false, 0, 0x20},
        {"plain", FileKind::regular, false, false, 0, 0x21},
        {".dot", FileKind::regular, true, false, 0, 0x22},
        {"dir", FileKind::directory, true, false, 0, 0x10},
        {".dir", FileKind::directory, false, false, 0, 0x13},
        {"link", FileKind::symbolicLink, true, false, 0, 0x20},
        {"fifo", FileKind::special, true, false, 0, 0x24},
        // Stored bits: hidden, system and archive only; read-only and directory come from
        // the mode, temporary is never reported.
        {"plain", FileKind::regular, true, true, 0, 0x00},
        {"plain", FileKind::regular, true, true, 0x26, 0x26},
        {"plain", FileKind::regular, true, true, 0x111, 0x00},
        {".dot", FileKind::regular, true, true, 0x00, 0x02},
        {"dir", FileKind::directory, true, true, 0x20, 0x30},
    };
    for (const Case& c : cases)
        EXPECT_EQ(attributesFor(c.name, c.kind, c.writable, c.present, c.stored), c.expected)
            << c.name << " stored " << c.stored;
}

class DirectoryListing : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tree.ok()); }
    TempTree tree;
};

TEST_F(DirectoryListing, DeliversEveryEntryButDotAndDotDot)
{
    ASSERT_TRUE(tree.dir("sub") && tree.file("file.txt", "12345") && tree.file(".hidden") &&
                tree.link("file.txt", "link") && tree.link("sub", "dirlink") && tree.fifo("pipe"));
    // Without write permission the file gains 0x01, so 0x21 is expected below in place of 0x20.
    ASSERT_EQ(chmod(tree.path("file.txt").c_str(), 0444), 0);
    const DirectoryHandle root = DirectoryHandle::openRoot(tree.root());
    ASSERT_TRUE(root.isOpen());
    const auto entries = listAll(root);
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_FALSE(entries.count(".") || entries.count(".."));
    EXPECT_TRUE(entries.at("sub").isDirectory);
    EXPECT_EQ(entries.at("sub").attributes, 0x10u);
    EXPECT_EQ(entries.at("file.txt").size, 5u);
    EXPECT_EQ(entries.at("file.txt").attributes, 0x21u);
    EXPECT_EQ(entries.at(".hidden").attributes, 0x22u);
    EXPECT_FALSE(entries.at("dirlink").isDirectory) << "a link to a directory is a file";
    // The size of a link is the length of its target text, here 8, and not the 5 bytes of the file
    // it leads to.
    EXPECT_EQ(entries.at("link").size, std::string("file.txt").size());
    EXPECT_EQ(entries.at("pipe").attributes, 0x24u);

    struct stat st {};
    ASSERT_EQ(lstat(tree.path("file.txt").c_str(), &st), 0);
    EXPECT_EQ(entries.at("file.txt").writeTime, fileTimeFromTimespec(st.st_mtim));
}

TEST_F(DirectoryListing, ReadsTheStoredAttributes)
{
    ASSERT_TRUE(tree.file("shown") && tree.file("hidden") && tree.file("unarchived") &&
                tree.file("garbage") && tree.dir("systemdir"));
    // The value is decimal text: 34 is 32 + 2, that is 0x22. Only this first attempt may skip the
    // test; once it has succeeded, the later ones must succeed as well.
    if (!storeAttributes(tree.path("hidden"), "34")) {
        GTEST_SKIP() << "the file system of " << tree.root()
                     << " refuses user extended attributes: " << std::strerror(errno);
    }
    ASSERT_TRUE(storeAttributes(tree.path("unarchived"), "0"));
    ASSERT_TRUE(storeAttributes(tree.path("garbage"), "2x"));
    ASSERT_TRUE(storeAttributes(tree.path("systemdir"), "4"));
    const auto entries = listAll(DirectoryHandle::openRoot(tree.root()));
    EXPECT_EQ(entries.at("shown").attributes, 0x20u);
    EXPECT_EQ(entries.at("hidden").attributes, 0x22u);
    EXPECT_EQ(entries.at("unarchived").attributes, 0x00u);
    // Reading the leading 2 and ignoring the x would give 0x02; the whole value is dropped
    // instead, which leaves the 0x20 of a file with nothing stored.
    EXPECT_EQ(entries.at("garbage").attributes, 0x20u) << "an unreadable value counts as none";
    EXPECT_EQ(entries.at("systemdir").attributes, 0x14u);

    // A single query, by path or through the handle, must agree with the listing.
    FileStatus status;
    ASSERT_TRUE(pathStatus(tree.path("hidden"), status));
    EXPECT_EQ(status.attributes, 0x22u);
    ASSERT_TRUE(DirectoryHandle::openRoot(tree.root()).status("unarchived", status));
    EXPECT_EQ(status.attributes, 0x00u);
}

// Refuses the call that reads an extended attribute relative to a directory, with `error`,
// as a sandbox may; every other call goes through. For this process only.
void refuseGetxattrat(int error)
{
    // Loads the number of the system call and compares it. On a match the next statement returns
    // the error, which travels in the low 16 bits of the filter's answer; otherwise the jump skips
    // one statement and the call is allowed.
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kGetxattratCall, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
    // The kernel takes a filter from an unprivileged process only after that process has given up
    // gaining new privileges. Status 3 keeps a failed set-up apart from the 0 and 1 of the check
    // itself.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0)
        _exit(3);
}

TEST_F(DirectoryListing, StoredAttributesAreReadWhereTheNewerCallIsRefused)
{
    // "shown" has nothing stored, so a refused call must still be told apart from an absent value.
    ASSERT_TRUE(tree.file("hidden") && tree.file("shown"));
    if (!storeAttributes(tree.path("hidden"), "34"))
        GTEST_SKIP() << "the file system refuses user extended attributes";
    // ENOSYS is also what a kernel without the call answers.
    for (int error : {EPERM, EACCES, ENOSYS}) {
        // A filter cannot be taken off again, so it is installed in the child process that
        // EXPECT_EXIT runs, and the next round starts without it.
        EXPECT_EXIT(
            {
                refuseGetxattrat(error);
                const auto entries = listAll(DirectoryHandle::openRoot(tree.root()));
                _exit(entries.at("hidden").attributes == 0x22u && entries.at("shown").attributes == 0x20u
                          ? 0
                          : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << "refused with " << std::strerror(error);
    }
}

TEST_F(DirectoryListing, OpensSubDirectoriesButNeitherLinksNorFiles)
{
    ASSERT_TRUE(tree.dir("sub") && tree.file("sub/inner") && tree.link("sub", "dirlink") &&
                tree.file("plain") && tree.fifo("pipe"));
    const DirectoryHandle root = DirectoryHandle::openRoot(tree.root());
    const DirectoryHandle sub = root.openChild("sub");
    ASSERT_TRUE(sub.isOpen());
    EXPECT_EQ(listAll(sub).count("inner"), 1u);
    EXPECT_FALSE(root.openChild("dirlink").isOpen());
    EXPECT_FALSE(root.openChild("plain").isOpen());
    // Opening a pipe for reading normally waits for a writer, so a plain open would hang the test
    // here.
    EXPECT_FALSE(root.openChild("pipe").isOpen());
    EXPECT_FALSE(root.openChild("missing").isOpen());
    // A handle that was never opened gives a closed child and an empty listing, not an error the
    // caller has to catch.
    EXPECT_FALSE(DirectoryHandle().openChild("sub").isOpen());
    EXPECT_TRUE(listAll(DirectoryHandle()).empty());
}

TEST_F(DirectoryListing, TheRootMayBeReachedThroughALink)
{
    ASSERT_TRUE(tree.dir("real") && tree.file("real/f") && tree.link("real", "alias"));
    // Following a link is allowed for the root; openChild refuses one.
    const DirectoryHandle root = DirectoryHandle::openRoot(tree.path("alias"));
    ASSERT_TRUE(root.isOpen());
    EXPECT_EQ(listAll(root).count("f"), 1u);
}

TEST_F(DirectoryListing, StatusTellsWhetherAnEntryStillExists)
{
    ASSERT_TRUE(tree.dir("sub") && tree.link("sub", "dirlink"));
    const DirectoryHandle root = DirectoryHandle::openRoot(tree.root());
    FileStatus status;
    ASSERT_TRUE(root.status("sub", status));
    EXPECT_TRUE(status.isDirectory);
    // The call succeeds because the link exists; that it is no directory shows only in the status.
    ASSERT_TRUE(root.status("dirlink", status));
    EXPECT_FALSE(status.isDirectory);
    EXPECT_FALSE(root.status("missing", status));
    ASSERT_TRUE(tree.remove("sub"));
    EXPECT_FALSE(root.status("sub", status));
    EXPECT_FALSE(pathStatus(tree.path("sub"), status));
}

TEST_F(DirectoryListing, AVanishedDirectoryListsNothing)
{
    ASSERT_TRUE(tree.dir("gone") && tree.file("gone/f"));
    const DirectoryHandle gone = DirectoryHandle::openRoot(tree.path("gone"));
    ASSERT_TRUE(gone.isOpen());
    // The open handle outlives the directory's name, so listing still runs and has to end without
    // entries.
    ASSERT_TRUE(tree.remove("gone"));
    EXPECT_TRUE(listAll(gone).empty());
}

TEST(DirectoryListingAcrossFileSystems, AnotherFileSystemBelowTheRootDoesNotOpen)
{
    struct stat root {}, proc {};
    // /proc must really be a mount of its own, or the refusal below would prove nothing.
    if (stat("/", &root) != 0 || stat("/proc", &proc) != 0 || root.st_dev == proc.st_dev)
        GTEST_SKIP() << "/proc is not a separate file system here";
    const DirectoryHandle host = DirectoryHandle::openRoot("/");
    ASSERT_TRUE(host.isOpen());
    FileStatus status;
    ASSERT_TRUE(host.status("proc", status));
    EXPECT_TRUE(status.isDirectory) << "a mount point lists as a directory";
    EXPECT_FALSE(host.openChild("proc").isOpen()) << "but is not entered";
    EXPECT_TRUE(DirectoryHandle::openRoot("/proc").isOpen()) << "unless it is a drive's root";
}

}  // namespace
}  // namespace corvane
