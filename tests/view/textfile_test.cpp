/*
 * Reads lines through TtextFile and checks them against known contents, both in sequence and
 * through the index. loadLine() works without a count, while countLines() goes ahead to a given
 * line, or to the end for -1; both have to split the file in the same places, or line numbers
 * would shift. The TlineIndex keeps the start of each interval-th line and doubles the interval
 * when its 8000 slots no longer suffice. Problems met on the way stay in the object until
 * takeProblems() fetches them.
 */
#include "view/textfile.h"

#include "support/scratchdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace corvane {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

// Every line of the file, loaded one after the other.
Lines loadAll(TtextFile& file)
{
    Lines lines;
    for (std::int64_t n = 0; file.loadLine(n); ++n)
        lines.emplace_back(file.line());
    return lines;
}

struct LineEndCase {
    const char* name;
    std::string contents;
    Lines lines;
};

void PrintTo(const LineEndCase& c, std::ostream* out) { *out << c.name; }

class TextFileLineEnds : public ::testing::TestWithParam<LineEndCase> {
protected:
    testing::ScratchDir dir;
};

TEST_P(TextFileLineEnds, CountingAndReadingAgree)
{
    const LineEndCase& c = GetParam();
    const std::string path = dir.write("file", c.contents);

    // This object reads with no count made beforehand; the second one is counted before its first
    // load.
    TtextFile read;
    ASSERT_TRUE(read.open(path));
    EXPECT_EQ(loadAll(read), c.lines);

    TtextFile counted;
    ASSERT_TRUE(counted.open(path));
    EXPECT_TRUE(counted.countLines(-1));
    EXPECT_EQ(counted.lineCount(), std::int64_t(c.lines.size()));
    // Backwards, so that every line is reached through the index, not in sequence.
    for (std::size_t n = c.lines.size(); n-- > 0;) {
        ASSERT_TRUE(counted.loadLine(std::int64_t(n))) << "line " << n;
        EXPECT_EQ(counted.line(), c.lines[n]) << "line " << n;
    }
    EXPECT_FALSE(counted.loadLine(std::int64_t(c.lines.size())));
    EXPECT_FALSE(counted.hasProblems());
}

// CR, LF and 0 each end a line and CR LF ends one, so LF CR gives an empty line between. A line
// end at the very end starts no further line. The case names become test names, so they must be
// unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextFileLineEnds,
    ::testing::Values(LineEndCase{"CrLf", "a\r\nb", {"a", "b"}},
                      LineEndCase{"LfAtEnd", "a\nb\n", {"a", "b"}},
                      LineEndCase{"TwoCrs", "a\r\rb", {"a", "", "b"}},
                      LineEndCase{"LfThenCr", "a\n\rb", {"a", "", "b"}},
                      LineEndCase{"Nul", "a\0b"s, {"a", "b"}},
                      LineEndCase{"EmptyLines", "\n\r\n\n", {"", "", ""}},
                      LineEndCase{"NoLineEnd", "x", {"x"}},
                      LineEndCase{"CrAtEnd", "x\r", {"x"}},
                      // the CR is the last byte of a 64-byte piece and of a block
                      LineEndCase{"CrLfAcrossPieces", std::string(63, 'a') + "\r\nb",
                                  {std::string(63, 'a'), "b"}},
                      LineEndCase{"CrCrAcrossPieces", std::string(63, 'a') + "\r\rb",
                                  {std::string(63, 'a'), "", "b"}},
                      LineEndCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextFile, ACrLfPairSplitBetweenTwoReadsEndsOneLine)
{
    // Lines of 100 bytes, then a line whose CR is the last byte of the first read.
    constexpr std::size_t kRead = TtextFile::kCountBufferSize;
    const std::size_t fullLines = (kRead - 1) / 100;
    std::string contents;
    for (std::size_t i = 0; i < fullLines; ++i)
        contents += std::string(99, 'x') + "\n";
    contents += std::string(kRead - 1 - contents.size(), 'y') + "\r\n" + "tail\n";
    ASSERT_EQ(contents[kRead - 1], '\r');
    testing::ScratchDir dir;
    TtextFile file;
    ASSERT_TRUE(file.open(dir.write("file", contents)));

    ASSERT_TRUE(file.countLines(-1));
    const std::int64_t tail = std::int64_t(fullLines) + 1;
    EXPECT_EQ(file.lineCount(), tail + 1);
    ASSERT_TRUE(file.loadLine(tail));
    EXPECT_EQ(file.line(), "tail");
    EXPECT_EQ(file.lineStart(), std::int64_t(kRead) + 1);
    // The LF belongs to the line its CR ends.
    EXPECT_EQ(file.lineOfOffset(kRead), tail - 1);
    EXPECT_EQ(file.lineOfOffset(kRead + 1), tail);
}

TEST(TextFile, ALineTooLongForTheBufferIsCutAndReportedOnce)
{
    testing::ScratchDir dir;
    const std::string path = dir.write("file", std::string(20000, 'a') + "\nnext\n");
    // The cut falls at 16320, which is 64 below the 16384-byte buffer, and the remaining 3680
    // bytes come as a line of their own.
    const Lines expected = {std::string(16320, 'a'), std::string(3680, 'a'), "next"};

    TtextFile file;
    ASSERT_TRUE(file.open(path));
    EXPECT_EQ(loadAll(file), expected);
    std::vector<TtextFile::Tproblem> problems = file.takeProblems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].text, "Error: Line TOO long for buffer.\nBuffer Size: 16384");
    EXPECT_EQ(problems[0].caption, "TtextViewWindow::extractLine");

    // Read again, and counted: the same three lines, and no second note.
    EXPECT_EQ(loadAll(file), expected);
    EXPECT_FALSE(file.hasProblems());
    // Counting has to cut at the same place, or "next" would get a different number.
    TtextFile counted;
    ASSERT_TRUE(counted.open(path));
    ASSERT_TRUE(counted.countLines(-1));
    EXPECT_EQ(counted.lineCount(), 3);
    ASSERT_TRUE(counted.loadLine(2));
    EXPECT_EQ(counted.line(), "next");
}

TEST(TextFile, LinesUpToTheBufferAreNotCut)
{
    testing::ScratchDir dir;
    struct Case {
        std::string contents;
        Lines lines;
    };
    // 16383 bytes are the longest line kept whole, with or without a line end. With one more the
    // line is cut at 16320, leaving 64.
    const std::vector<Case> cases = {
        {std::string(16383, 'b') + "\nz", {std::string(16383, 'b'), "z"}},
        {std::string(16383, 'b'), {std::string(16383, 'b')}},
        {std::string(16384, 'b') + "\r\nz", {std::string(16320, 'b'), std::string(64, 'b'), "z"}},
        {std::string(16384, 'b'), {std::string(16320, 'b'), std::string(64, 'b')}},
    };
    for (const Case& c : cases) {
        const std::string path = dir.write("file", c.contents);
        TtextFile read;
        ASSERT_TRUE(read.open(path));
        EXPECT_EQ(loadAll(read), c.lines) << c.contents.size() << " bytes";
        TtextFile counted;
        ASSERT_TRUE(counted.open(path));
        ASSERT_TRUE(counted.countLines(-1));
        EXPECT_EQ(counted.lineCount(), std::int64_t(c.lines.size())) << c.contents.size() << " bytes";
    }
}

std::string numberedLines(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "line " + std::to_string(i) + "\n";
    return text;
}

TEST(TextFile, TheIntervalDoublesAndEveryLineIsStillReachedExactly)
{
    testing::ScratchDir dir;
    const std::string contents = numberedLines(20000);
    TtextFile file;
    ASSERT_TRUE(file.open(dir.write("file", contents)));
    ASSERT_TRUE(file.countLines(-1));
    EXPECT_EQ(file.lineCount(), 20000);
    EXPECT_EQ(file.index().interval(), 4);
    for (const std::int64_t n : {0, 1, 7999, 8000, 8001, 12345, 15999, 19998, 19999}) {
        ASSERT_TRUE(file.loadLine(n)) << n;
        EXPECT_EQ(file.line(), "line " + std::to_string(n));
        const std::int64_t start = std::int64_t(contents.find("line " + std::to_string(n) + "\n"));
        EXPECT_EQ(file.offsetOfLine(n), start) << n;
        EXPECT_EQ(file.lineOfOffset(start + 3), n) << n;
    }
    EXPECT_FALSE(file.loadLine(20000));
}

TEST(TextFile, Line8000ForcesIntervalTwo)
{
    testing::ScratchDir dir;
    TtextFile file;
    ASSERT_TRUE(file.open(dir.write("file", numberedLines(8001))));
    ASSERT_TRUE(file.loadLine(100));
    EXPECT_EQ(file.index().interval(), 1);
    ASSERT_TRUE(file.countLines(-1));
    EXPECT_EQ(file.index().interval(), 2);
    for (const std::int64_t n : {7999, 8000}) {
        ASSERT_TRUE(file.loadLine(n));
        EXPECT_EQ(file.line(), "line " + std::to_string(n));
    }
}

TEST(TextFile, CountingStopsOnceTheTargetIsKnown)
{
    testing::ScratchDir dir;
    TtextFile file;
    ASSERT_TRUE(file.open(dir.write("file", numberedLines(50000))));
    EXPECT_TRUE(file.countLines(10));
    EXPECT_EQ(file.lineCount(), -1);  // one read, not the whole file
    EXPECT_TRUE(file.countLines(49999));
    // The last line end is followed by no line.
    EXPECT_FALSE(file.countLines(50000));
    EXPECT_EQ(file.lineCount(), 50000);
}

TEST(TextFile, ALineStartingAtTheEndOfTheFileDoesNotExist)
{
    testing::ScratchDir dir;
    TtextFile file;
    ASSERT_TRUE(file.open(dir.write("file", "a\n")));
    ASSERT_TRUE(file.loadLine(0));  // and records that line 1 would begin at the end
    EXPECT_FALSE(file.countLines(1));
    EXPECT_EQ(file.lineCount(), 1);
}

TEST(TextFile, AFileThatShrinksOrGrowsWhileOpenNeverReadsPastItsEnd)
{
    testing::ScratchDir dir;
    const std::string path = dir.write("file", numberedLines(10000));
    TtextFile shrunk;
    ASSERT_TRUE(shrunk.open(path));
    ASSERT_TRUE(shrunk.loadLine(0));
    ASSERT_EQ(::truncate(path.c_str(), 100), 0);
    EXPECT_FALSE(shrunk.loadLine(9000));
    std::vector<TtextFile::Tproblem> problems = shrunk.takeProblems();
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems[0].caption, "TtextViewWindow::findLastLine");
    EXPECT_EQ(problems[0].text.rfind("ERROR: Unable to read ", 0), 0u) << problems[0].text;
    // Lines read earlier are still there; a line read from the shrunk part fails.
    EXPECT_TRUE(shrunk.loadLine(0));
    EXPECT_FALSE(shrunk.loadLine(5000));

    const std::string small = dir.write("small", "one\ntwo\n");
    TtextFile grown;
    ASSERT_TRUE(grown.open(small));
    // The temporary stream is closed at the end of this statement, so the new line is in the file
    // before the count. It is left out because the size found on opening sets the end.
    std::ofstream(small, std::ios::app) << "three\n";
    ASSERT_TRUE(grown.countLines(-1));
    EXPECT_EQ(grown.lineCount(), 2);
    EXPECT_FALSE(grown.hasProblems());
}

TEST(TextFile, OnlyRegularFilesOpen)
{
    testing::ScratchDir dir;
    const std::string fifo = dir.file("fifo");
    // The owner may read and write, so the open is refused for the kind of file and not for its
    // permissions.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(dir.file("directory"));
    TtextFile file;
    EXPECT_FALSE(file.open(fifo));  // and does not wait for a writer
    EXPECT_FALSE(file.open(dir.file("directory")));
    EXPECT_FALSE(file.open(dir.file("missing")));
    EXPECT_FALSE(file.isOpen());
    EXPECT_FALSE(file.loadLine(0));
}

TEST(LineIndex, KeepsSixtyFourBitOffsetsThroughDoubling)
{
    constexpr std::int64_t kGiB = std::int64_t(1) << 30;
    TlineIndex index;
    for (std::int64_t line = 1; line < 16000; ++line)
        index.record(line, line * kGiB);
    EXPECT_EQ(index.interval(), 2);
    EXPECT_EQ(index.knownSlots(), 8000);
    EXPECT_EQ(index.slot(7999), 15998 * kGiB);
    EXPECT_EQ(index.slot(8000), -1);
    EXPECT_EQ(index.highestLineStart(), 15999 * kGiB);
    EXPECT_EQ(index.lastSlotAtOrBefore(6 * kGiB + 5, index.knownSlots()), 3);
    EXPECT_EQ(index.lastSlotAtOrBefore(0, index.knownSlots()), 0);
    index.record(16000, 16000 * kGiB);
    EXPECT_EQ(index.interval(), 4);
    EXPECT_EQ(index.slot(4000), 16000 * kGiB);
    EXPECT_EQ(index.lastSlotAtOrBefore(6 * kGiB + 5, index.knownSlots()), 1);
}

}  // namespace
}  // namespace corvane
