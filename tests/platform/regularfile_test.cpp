/*
 * Checks that the reader opens regular files only and names the reason for a refusal, and that
 * reads at an offset leave the sequential position alone.
 */
#include "platform/regularfile.h"

#include <gtest/gtest.h>

#include "support/temptree.h"

#include <string>

namespace corvane {
namespace {

TEST(RegularFileReader, RefusesWhatIsNotARegularFileWithoutBlocking)
{
    testing::TempTree tree;
    ASSERT_TRUE(tree.dir("folder"));
    ASSERT_TRUE(tree.fifo("pipe"));  // opening it for reading would wait for a writer

    struct Case {
        const char* name;
        RegularFileError error;
    };
    for (const Case& c : {Case{"folder", RegularFileError::notRegular},
                          Case{"pipe", RegularFileError::notRegular},
                          Case{"missing", RegularFileError::notFound}}) {
        // A new reader for each case, so no error is left over from the one before. For the pipe,
        // a blocking open would show up as a hanging test.
        RegularFileReader reader;
        EXPECT_FALSE(reader.open(tree.path(c.name))) << c.name;
        EXPECT_EQ(reader.error(), c.error) << c.name;
        EXPECT_FALSE(reader.isOpen()) << c.name;
    }
}

TEST(RegularFileReader, ReadsAtOffsetsWithoutMovingTheSequentialPosition)
{
    testing::TempTree tree;
    ASSERT_TRUE(tree.file("data", "0123456789"));
    RegularFileReader reader;
    ASSERT_TRUE(reader.open(tree.path("data")));
    EXPECT_EQ(reader.size(), 10);

    char middle[4] = {};
    ASSERT_TRUE(reader.readAt(3, middle, 4));
    EXPECT_EQ(std::string(middle, 4), "3456");

    char start[2] = {};
    // Still starts at byte 0, although bytes 3 to 6 were just read.
    EXPECT_EQ(reader.read(start, 2), 2u);
    EXPECT_EQ(std::string(start, 2), "01");

    char tail[4] = {};
    // Offset 8 plus 4 is 12, past the 10 bytes; a partial read counts as failure.
    EXPECT_FALSE(reader.readAt(8, tail, 4)) << "the file ends before four bytes";
    EXPECT_FALSE(reader.readAt(-1, tail, 1));
}

}  // namespace
}  // namespace corvane
