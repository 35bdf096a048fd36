/*
 * Checks setFileAttributes on real entries of a temporary tree: a call asks for a set of attribute
 * bits, and the outcome is read back through pathStatus, the permission bits and the stored
 * extended attribute. The fixture gives each test a fresh tree and skips the test where user
 * extended attributes are refused, because several of the expected results need one to be kept.
 * Within a test the calls build on what earlier ones left, so their order matters.
 */
#include "platform/dirlist.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "support/temptree.h"

namespace corvane {
namespace {

using testing::TempTree;

class SetFileAttributes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tree.ok() && tree.file("probe"));
        if (lsetxattr(tree.path("probe").c_str(), "user.corvane.probe", "1", 1, 0) != 0)
            GTEST_SKIP() << "the file system of " << tree.root()
                         << " refuses user extended attributes: " << std::strerror(errno);
    }

    std::uint32_t attributesOf(const std::string& name) const
    {
        FileStatus status;
        EXPECT_TRUE(pathStatus(tree.path(name), status)) << name;
        return status.attributes;
    }
    mode_t modeOf(const std::string& name) const
    {
        struct stat st {};
        EXPECT_EQ(lstat(tree.path(name).c_str(), &st), 0) << name;
        return st.st_mode & 07777;
    }
    // Any successful read counts as kept, even of an empty value, since lgetxattr returns the
    // length, or -1 on failure. It reads the attribute of a link itself, not of the file the link
    // leads to.
    bool keepsAttribute(const std::string& name) const
    {
        char value[24];
        return lgetxattr(tree.path(name).c_str(), kAttributesXattrName, value, sizeof value) >= 0;
    }

    TempTree tree;
};

TEST_F(SetFileAttributes, GivesAnEntryExactlyTheBitsAskedForWhereTheyCanBe)
{
    ASSERT_TRUE(tree.file("plain") && tree.file(".dot") && tree.fifo("pipe") && tree.dir("sub"));
    struct Case {
        const char* name;
        std::uint32_t asked;
        bool done;
        std::uint32_t reads;  // what a listing reads afterwards
    };
    // The cases run in this order on the same entries, so a case starts from what the one before
    // it left. The pipe stands at 0x25 when 0x26 is asked: the call is refused and the pipe still
    // reads 0x25, so a refusal must not hand back the write bits on the way.
    const Case cases[] = {
        {"plain", 0x01, true, 0x01},
        {"plain", 0x21, true, 0x21},
        {"plain", 0x26, true, 0x26},
        {"plain", 0x00, true, 0x00},
        // The directory and temporary bits are not the dialog's to give.
        {"plain", 0x130, true, 0x20},
        {".dot", 0x20, false, 0x22},  // hidden by its name
        {".dot", 0x03, true, 0x03},
        {"pipe", 0x20, false, 0x24},  // system by its kind
        {"pipe", 0x25, true, 0x25},
        {"pipe", 0x26, false, 0x25},  // a FIFO keeps no extended attribute
        {"sub", 0x13, true, 0x13},
        {"missing", 0x20, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(setFileAttributes(tree.path(c.name), c.asked), c.done)
            << c.name << " asked " << c.asked;
        if (std::string(c.name) != "missing") {
            EXPECT_EQ(attributesOf(c.name), c.reads) << c.name << " asked " << c.asked;
        }
    }
}

TEST_F(SetFileAttributes, ReadOnlyIsTheWriteBitsAndKeepsNothingElse)
{
    ASSERT_TRUE(tree.file("f"));
    // Group write is set here so that the later return to 0644, not 0664, shows which write bits
    // come back.
    ASSERT_EQ(chmod(tree.path("f").c_str(), 0664), 0);
    ASSERT_TRUE(setFileAttributes(tree.path("f"), 0x21));
    EXPECT_EQ(modeOf("f"), 0444u) << "read-only takes every write bit away";
    EXPECT_FALSE(keepsAttribute("f")) << "archive alone is what a file reads as without one";

    ASSERT_TRUE(setFileAttributes(tree.path("f"), 0x23));
    EXPECT_EQ(modeOf("f"), 0444u) << "a kept bit changed on a read-only file leaves it so";
    EXPECT_EQ(attributesOf("f"), 0x23u);

    ASSERT_TRUE(setFileAttributes(tree.path("f"), 0x20));
    EXPECT_EQ(modeOf("f"), 0644u) << "only the owner gets the write bit back";
    EXPECT_FALSE(keepsAttribute("f")) << "back to what it reads as without one";
}

TEST_F(SetFileAttributes, ALinkIsNeverFollowed)
{
    ASSERT_TRUE(tree.file("target") && tree.link("target", "link") && tree.dir("dir") &&
                tree.link("dir", "dirlink"));
    // Asking 0x21 through the link would take the target's write bits away if the link were
    // followed, so the mode is compared with this one at the end.
    const mode_t targetMode = modeOf("target");
    EXPECT_FALSE(setFileAttributes(tree.path("link"), 0x21));
    EXPECT_FALSE(setFileAttributes(tree.path("link"), 0x22));
    EXPECT_FALSE(setFileAttributes(tree.path("dirlink"), 0x00));
    EXPECT_TRUE(setFileAttributes(tree.path("link"), 0x20)) << "what it reads as already";
    EXPECT_EQ(modeOf("target"), targetMode);
    EXPECT_FALSE(keepsAttribute("target"));
    EXPECT_FALSE(keepsAttribute("dir"));
}

}  // namespace
}  // namespace corvane
