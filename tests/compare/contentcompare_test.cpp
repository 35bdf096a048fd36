// Comparing the bytes of two files, and finding a file's namesake in another directory.

#include "compare/contentcompare.h"
#include "compare/namesakes.h"

#include "support/scratchdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace corvane {
namespace {

using testing::ScratchDir;
using Toutcome = TcontentComparer::Toutcome;

// Gives buffers of at most `limit` bytes, as a heap short of memory would.
TcontentComparer::Tallocator allocatorUpTo(std::size_t limit)
{
    // The limit is captured by value, since the returned function outlives this call. A null
    // pointer stands for a failed allocation; nothing is thrown.
    return [limit](std::size_t size) {
        return size <= limit ? std::unique_ptr<char[]>(new char[size]) : nullptr;
    };
}

// Each test gets its own scratch directory with a FIFO in it. The FIFO has no writer, so an
// ordinary blocking open for reading would hang the test instead of failing it.
class ContentCompareTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0644), 0); }

    ScratchDir dir;
};

TEST_F(ContentCompareTest, OutcomesOfPairs)
{
    // The bodies are longer than the 5000-byte buffers allowed below, so the differing last byte
    // falls in a later chunk and the differing first byte in the first.
    const std::string body(10000, 'x');
    std::string lastByte = body;
    lastByte.back() = 'y';
    std::string firstByte = body;
    firstByte.front() = 'y';
    std::filesystem::create_directory(dir.file("directory"));
    dir.write("empty1", "");
    dir.write("empty2", "");

    struct Tcase {
        const char* what;
        std::string source;
        std::string against;
        const char* againstPath;  // instead of a file with the against bytes
        Toutcome expected;
        // Source length minus against length: one extra byte in the source gives 1, one missing
        // gives -1. It must be 0 when the against file could not be opened.
        int lengthDifference;
    };
    const Tcase cases[] = {
        {"same bytes", body, body, nullptr, TcontentComparer::eCC_SAME, 0},
        {"last byte differs", body, lastByte, nullptr, TcontentComparer::eCC_DIFFERENT, 0},
        {"first byte differs", body, firstByte, nullptr, TcontentComparer::eCC_DIFFERENT, 0},
        {"source longer", body + "z", body, nullptr, TcontentComparer::eCC_DIFFERENT, 1},
        {"source shorter", body, body + "z", nullptr, TcontentComparer::eCC_DIFFERENT, -1},
        {"a directory", body, "", "directory", TcontentComparer::eCC_AGAINST_UNOPENED, 0},
        {"a FIFO, without blocking", body, "", "pipe", TcontentComparer::eCC_AGAINST_UNOPENED, 0},
        {"missing", body, "", "missing", TcontentComparer::eCC_AGAINST_UNOPENED, 0},
    };
    // Small buffers read the files in several chunks; the default ones in one.
    for (std::size_t limit : {std::size_t{5000}, TcontentComparer::kStartBufferSize}) {
        // One comparer serves all the cases, so nothing may carry over: after "source shorter"
        // leaves -1, the directory case must report 0 again.
        TcontentComparer comparer(allocatorUpTo(limit));
        for (const Tcase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", buffers up to " + std::to_string(limit));
            const std::string source = dir.write("source", c.source);
            const std::string against =
                c.againstPath != nullptr ? dir.file(c.againstPath) : dir.write("against", c.against);
            EXPECT_EQ(comparer.compare(source, against), c.expected);
            EXPECT_EQ(comparer.lengthDifference(), c.lengthDifference);
        }
    }
    TcontentComparer comparer;
    // Two empty files have no byte to compare and still count as the same.
    EXPECT_EQ(comparer.compare(dir.file("empty1"), dir.file("empty2")), TcontentComparer::eCC_SAME);
    // The same FIFO on the source side must give the source's own outcome, so a caller can tell
    // which file to name.
    EXPECT_EQ(comparer.compare(dir.file("pipe"), dir.file("empty2")),
              TcontentComparer::eCC_SOURCE_UNOPENED);
}

TEST_F(ContentCompareTest, BuffersShrinkInStepsWhenMemoryIsShortAndStayForTheNextFiles)
{
    const std::string a = dir.write("a", std::string(9000, 'a'));
    int allocations = 0;
    // Counts the requests as well as limiting them, so the test can see later whether buffers are
    // asked for again.
    TcontentComparer comparer([&](std::size_t size) {
        ++allocations;
        return size <= 5000 ? std::unique_ptr<char[]>(new char[size]) : nullptr;
    });
    // No buffer is allocated before the first comparison.
    EXPECT_EQ(comparer.bufferSize(), 0u);
    EXPECT_EQ(comparer.compare(a, a), TcontentComparer::eCC_SAME);
    // The largest size of the steps down from the start that fits.
    const std::size_t expected =
        TcontentComparer::kStartBufferSize -
        (TcontentComparer::kStartBufferSize - 5000 + TcontentComparer::kBufferStep - 1) /
            TcontentComparer::kBufferStep * TcontentComparer::kBufferStep;
    // The division rounds up to whole steps, so the result does not exceed 5000. With an assumed
    // start of 12000 and step of 2000 it would be (7000 + 1999) / 2000 = 4 steps, and 12000 - 8000
    // = 4000.
    EXPECT_EQ(comparer.bufferSize(), expected);
    // These two bounds check the size without the formula: it fits the limit, and one step more
    // would not have fitted.
    EXPECT_LE(comparer.bufferSize(), 5000u);
    EXPECT_GT(comparer.bufferSize(), 5000u - TcontentComparer::kBufferStep);
    const int afterFirst = allocations;
    EXPECT_EQ(comparer.compare(a, a), TcontentComparer::eCC_SAME);
    // The buffers found for the first pair are kept, so the second comparison neither allocates
    // nor repeats the search for a size that fits.
    EXPECT_EQ(allocations, afterFirst);

    // When no size can be had, the steps down must come to an end and give an outcome of their
    // own, with no buffer size left behind.
    TcontentComparer starved([](std::size_t) { return std::unique_ptr<char[]>(); });
    EXPECT_EQ(starved.compare(a, a), TcontentComparer::eCC_NO_BUFFERS);
    EXPECT_EQ(starved.bufferSize(), 0u);
}

TEST_F(ContentCompareTest, KeepGoingIsAskedBetweenChunksAndCanStop)
{
    // With buffers of at most 5000 bytes, 20000 bytes take at least four chunks, and so at least
    // three questions between them.
    const std::string a = dir.write("a", std::string(20000, 'a'));
    const std::string b = dir.write("b", std::string(20000, 'a'));
    TcontentComparer comparer(allocatorUpTo(5000));
    std::vector<std::uint64_t> seen;
    EXPECT_EQ(comparer.compare(a, b, [&](std::uint64_t bytes) {
        seen.push_back(bytes);
        return true;
    }), TcontentComparer::eCC_SAME);
    ASSERT_GE(seen.size(), 3u);
    // The first question comes after one full buffer. None comes once the whole file is read, so
    // the last value stays below 20000.
    EXPECT_EQ(seen.front(), comparer.bufferSize());
    EXPECT_LT(seen.back(), 20000u);

    // The files are equal, so a comparison that ignored the answer would give eCC_SAME here.
    EXPECT_EQ(comparer.compare(a, b, [](std::uint64_t) { return false; }),
              TcontentComparer::eCC_STOPPED);
}

TEST_F(ContentCompareTest, AFileThatReadsShortOfItsLengthCannotBeRead)
{
    // Attribute files of /sys report a length of 4096 bytes and read only their text.
    const std::string sysfs = "/sys/kernel/mm/transparent_hugepage/enabled";
    struct stat status {};
    // The reported length must match the 4096 bytes of the other file; otherwise a difference in
    // length could decide the outcome before the short read matters.
    if (stat(sysfs.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size != 4096)
        GTEST_SKIP() << "no attribute file " << sysfs;
    const std::string full = dir.write("full", std::string(4096, 'f'));
    TcontentComparer comparer;
    // A read that ends before the reported length counts as a failure of that file, not as
    // different contents. The second call swaps the two to check the source side.
    EXPECT_EQ(comparer.compare(full, sysfs), TcontentComparer::eCC_AGAINST_UNREAD);
    EXPECT_EQ(comparer.compare(sysfs, full), TcontentComparer::eCC_SOURCE_UNREAD);
}

// ---- namesakes

TEST(NamesakesTest, TheSameSpellingFirstElseTheOneNameThatDiffersInCaseOnly)
{
    ScratchDir dir;
    // The names that differ in case alone need a scratch file system that tells case apart. Each
    // file holds its own name, which gives Single.Txt the size of 10 checked below.
    for (const char* name : {"Exact.TXT", "exact.txt", "Single.Txt", "TWIN.c", "twin.C"})
        dir.write(std::string("against/") + name, name);
    std::filesystem::create_directory(dir.file("against/Sub"));
    TnamesakeIndex index;
    ASSERT_TRUE(index.load(dir.file("against")));
    // Five files and the directory Sub: directories are indexed too.
    EXPECT_EQ(index.size(), 6u);

    struct Tcase {
        const char* diskName;
        const char* expected;  // nullptr: no namesake
    };
    // EXACT.txt matches two names by case alone and neither exactly, so there is no namesake
    // rather than an arbitrary pick. TWIN.c has the same kind of rival, but its exact spelling
    // settles it.
    const Tcase cases[] = {
        {"Exact.TXT", "Exact.TXT"}, {"exact.txt", "exact.txt"},  {"EXACT.txt", nullptr},
        {"single.txt", "Single.Txt"}, {"SINGLE.TXT", "Single.Txt"}, {"twin.c", nullptr},
        {"TWIN.c", "TWIN.c"},        {"sub", "Sub"},                 {"missing", nullptr},
    };
    for (const Tcase& c : cases) {
        SCOPED_TRACE(c.diskName);
        std::string lower = c.diskName;
        // The cast matters because tolower() is undefined for a negative char other than EOF.
        for (char& ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // The caller passes both spellings: the disk's for the exact match, the lowered one for
        // the match without regard to case.
        const Tnamesake* found = index.find(c.diskName, lower);
        if (c.expected == nullptr) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->diskName, c.expected);
        }
    }
    EXPECT_TRUE(index.find("Sub", "sub")->status.isDirectory);
    EXPECT_EQ(index.find("Single.Txt", "single.txt")->status.size, 10u);

    // load() reports failure both for a path that does not exist and for one that is a file and
    // cannot be listed.
    EXPECT_FALSE(index.load(dir.file("missing")));
    EXPECT_FALSE(index.load(dir.file("against/Single.Txt")));
}

}  // namespace
}  // namespace corvane
