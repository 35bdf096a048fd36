// Files whose lines are far longer than a read: minified data, logs without line ends.
// A search must never report no hits for a file it did not fully search.

#include "view/search.h"
#include "view/searchnav.h"

#include "support/scratchdir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {
namespace {

struct Search {
    const char* query;
    int mode;
    bool regex;
    bool caseSensitive;
};

// Builds the hits expected within one line: they share its number and a length, and each column is
// the offset less lineStart.
std::vector<TsearchHit> hitsAt(const std::vector<std::int64_t>& offsets, std::int64_t lineStart,
                               std::int64_t line, std::int32_t length)
{
    std::vector<TsearchHit> hits;
    for (const std::int64_t offset : offsets)
        hits.push_back(TsearchHit{offset, line, offset - lineStart, length});
    return hits;
}

TEST(LongLines, AOneLineFileOf100MBIsSearchedInEveryTextMode)
{
    constexpr std::int64_t kSize = 100'000'000;
    std::string text(kSize, 'x');
    std::vector<std::int64_t> offsets;
    for (std::int64_t i = 0; i < 961; ++i) {
        // The last needle starts at 500 + 960 * 104,000 = 99,840,500, so its 6 bytes still fit in
        // the 100,000,000.
        offsets.push_back(500 + i * 104'000);
        text.replace(static_cast<std::size_t>(offsets.back()), 6, "Needle");
    }
    testing::ScratchDir dir;
    const std::string path = dir.write("minified.json", text);
    // Gives the 100 MB back before the scans, which read the file on disk.
    text = {};
    const std::vector<TsearchHit> expected = hitsAt(offsets, 0, 0, 6);

    TsearchScanner scanner;
    // The binary query spells the bytes of "Needle", so the three searches share one expected
    // list. With a single line starting at 0, column and offset are equal.
    for (const Search& search : {Search{"Needle", kSearchText, false, true}, Search{"nEEDLE", kSearchText, false, false},
                                 Search{"4e 65 65 64 6c 65", kSearchBinary, false, true}}) {
        ASSERT_TRUE(scanner.setSearch(search.query, search.mode, search.regex, search.caseSensitive));
        // The scan fills this pointer and the test deletes the context; starting from null keeps
        // one search's hits out of the next.
        TsearchContext* context = nullptr;
        ASSERT_EQ(scanner.scanFile(path, context, false, INT64_MAX), TsearchScanner::eSR_SCANNED);
        EXPECT_TRUE(context->complete);
        EXPECT_FALSE(context->lineTooLong);
        EXPECT_EQ(std::vector<TsearchHit>(context->begin(), context->end()), expected) << search.query;
        delete context;
    }

    // The line is longer than a regular expression can hold: the file is not known to be
    // without hits, and the views say so instead of "No hits in file.".
    for (const Search& search : {Search{"Ne+dle", kSearchText, true, true}, Search{"ne+dle", kSearchText, true, false}}) {
        ASSERT_TRUE(scanner.setSearch(search.query, search.mode, search.regex, search.caseSensitive));
        TsearchContext* context = nullptr;
        // The file does hold matches, yet the answer is false because the only line was skipped.
        // complete just says that the scan reached the end; lineTooLong tells this result from a
        // true absence of hits.
        EXPECT_FALSE(scanner.fileHoldsHit(path, context));
        ASSERT_NE(context, nullptr);
        EXPECT_TRUE(context->complete);
        EXPECT_TRUE(context->lineTooLong) << search.query;
        TsearchNavigator navigator(scanner, eSU_LINES);
        const TsearchStepResult step = navigator.next(path, context, 0);
        EXPECT_EQ(step.step, eSS_LINE_TOO_LONG);
        EXPECT_EQ(step.message(), "Line too long to search in file.");
        delete context;
    }
}

TEST(LongLines, ARegularExpressionSearchesALineOf16MiBWhole)
{
    constexpr std::size_t kLine = TsearchScanner::kLongestLine;
    // Stops the build if the limit drops below the 16 MiB of the test's name, 16 << 20 =
    // 16,777,216 bytes.
    static_assert(kLine >= std::size_t{16} << 20);
    std::string line(kLine, '.');
    // The needles sit at the first byte, in the middle and flush with the end of the line, where a
    // line held one byte short would lose the last one.
    const std::vector<std::int64_t> offsets{0, std::int64_t(kLine / 2), std::int64_t(kLine - 6)};
    for (const std::int64_t offset : offsets)
        line.replace(static_cast<std::size_t>(offset), 6, "needle");
    testing::ScratchDir dir;
    // The first line is exactly kLongestLine bytes and is searched. The last has one byte more, so
    // its three needles are missing from the expected hits.
    const std::string path = dir.write("long.log", line + "\nneedle\n" + line + ".");

    TsearchScanner scanner;
    ASSERT_TRUE(scanner.setSearch("ne+dle", kSearchText, true, true));
    TsearchContext* context = nullptr;
    ASSERT_EQ(scanner.scanFile(path, context, false, INT64_MAX), TsearchScanner::eSR_SCANNED);
    std::vector<TsearchHit> expected = hitsAt(offsets, 0, 0, 6);
    // The second line starts after the kLine bytes of the first and its LF.
    const std::int64_t second = std::int64_t(kLine) + 1;
    expected.push_back({second, 1, 0, 6});
    EXPECT_EQ(std::vector<TsearchHit>(context->begin(), context->end()), expected);
    EXPECT_TRUE(context->lineTooLong) << "the last line is one byte too long";
    delete context;
}

}  // namespace
}  // namespace corvane
