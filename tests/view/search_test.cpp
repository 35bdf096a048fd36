/*
 * Tests the scanner that finds text, binary and regular-expression hits in a file, together with
 * the context that keeps a file's hits and the point where its scan stopped. Most tests write a
 * scratch file, set a search and call scanFile with a context slot, then compare offset, line,
 * column and length. A search must be set before a scan can find hits, and the same slot must be
 * passed again for a scan to resume. Small read buffers place matches, line ends and long lines
 * across reads, and the results must not depend on where those reads end.
 */
#include "view/search.h"

#include "model/model_support.h"
#include "platform/ascii.h"
#include "support/scratchdir.h"
#include "view/searchnav.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <iterator>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// TsearchHit; in the unnamed namespace below it would not be found, and failures would print raw
// bytes.
void PrintTo(const TsearchHit& hit, std::ostream* out)
{
    *out << "{offset " << hit.offset << ", line " << hit.line << ", column " << hit.column
         << ", length " << hit.length << "}";
}

namespace {

using namespace std::string_literals;
using Hits = std::vector<TsearchHit>;

// A file's context slot, as a file entry holds it.
struct ContextSlot {
    // scanFile takes this pointer by reference: it may create a context here, replace it, or set
    // it back to null. The slot owns whatever is left at the end.
    TsearchContext* pContext = nullptr;
    ~ContextSlot() { delete pContext; }
    // Copies the hits, so the result outlives the context; a slot not scanned yet gives an empty
    // list.
    Hits hits() const { return pContext ? Hits(pContext->begin(), pContext->end()) : Hits{}; }
};

// Scans from byte 0 in a slot of its own, whatever the scanner did before. The checks are EXPECT
// and not ASSERT because a fatal assertion can only be used in a function that returns void.
Hits scanWhole(TsearchScanner& scanner, const std::string& path)
{
    ContextSlot slot;
    EXPECT_EQ(scanner.scanFile(path, slot.pContext, false, INT64_MAX), TsearchScanner::eSR_SCANNED);
    EXPECT_TRUE(slot.pContext && slot.pContext->complete);
    return slot.hits();
}

struct ScanCase {
    const char* name;
    // A std::string and not a char pointer, since contents may hold NUL bytes, which count as line
    // ends.
    std::string contents;
    std::string query;
    int mode;
    bool regex;
    bool caseSensitive;
    // The size of one read. Cases with 16 are laid out so that a match, a CR LF pair or a long
    // line crosses the end of a read.
    std::size_t bufferSize;
    Hits expected;
};

// Prints the case name in test output in place of the bytes of the struct.
void PrintTo(const ScanCase& c, std::ostream* out) { *out << c.name; }

class SearchScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(SearchScan, FindsTheHitsOfTheQuery)
{
    const ScanCase& c = GetParam();
    testing::ScratchDir dir;
    const std::string path = dir.write("file", c.contents);
    TsearchScanner scanner(c.bufferSize);
    ASSERT_TRUE(scanner.setSearch(c.query, c.mode, c.regex, c.caseSensitive));
    EXPECT_EQ(scanWhole(scanner, path), c.expected);
}

constexpr int T = kSearchText;
constexpr int B = kSearchBinary;

INSTANTIATE_TEST_SUITE_P(
    Table, SearchScan,
    ::testing::Values(
        ScanCase{"BinaryHitsDoNotOverlap", "AAAA", "41 41", B, false, true, 30000, {{0, 0, 0, 2}, {2, 0, 2, 2}}},
        ScanCase{"TextHitsDoNotOverlap", "AAAA", "AA", T, false, true, 30000, {{0, 0, 0, 2}, {2, 0, 2, 2}}},
        ScanCase{"BinaryPatternSplitAcrossReads", "ab\ncdefghijklmnopqrstuvwxyz", "6e 6f 70 71 72", B, false,
                 true, 16, {{14, 1, 11, 5}}},
        ScanCase{"BinaryCarryThatIsNoHitIsCountedOnce", "xxxxxxxxxxxxxx\nAB\nA\nABC", "41 42 43", B, false,
                 true, 16, {{20, 3, 0, 3}}},
        ScanCase{"BinaryHitsSpanLineEnds", "a\r\nb", "0d 0a 62", B, false, true, 30000, {{1, 0, 1, 3}}},
        ScanCase{"LastLineWithoutLineEndAcrossReads", "first line\nlast needle", "needle", T, false, true, 16,
                 {{16, 1, 5, 6}}},
        ScanCase{"CaseInsensitiveText", "ABC aBc abc", "abc", T, false, false, 30000,
                 {{0, 0, 0, 3}, {4, 0, 4, 3}, {8, 0, 8, 3}}},
        ScanCase{"CaseSensitiveText", "ABC aBc abc", "abc", T, false, true, 30000, {{8, 0, 8, 3}}},
        ScanCase{"HighBytesCompareExactly", "\xc9\xe9", "\xe9", T, false, false, 30000, {{1, 0, 1, 1}}},
        ScanCase{"LineEndsNulCrLfAndCrLf", "a\r\nb\rc\n\0d"s, "64", B, false, true, 30000, {{8, 4, 0, 1}}},
        ScanCase{"CrLfAcrossAReadBoundary", "xxxxxxxxxxxxxxx\r\nneedle", "needle", T, false, true, 16,
                 {{17, 1, 0, 6}}},
        ScanCase{"LoneCrAtAReadBoundary", "xxxxxxxxxxxxxxx\rneedle", "needle", T, false, true, 16,
                 {{16, 1, 0, 6}}},
        ScanCase{"TextHitsInLinesLongerThanTheBuffer", "ab\nneedlezzzzzzzzzzzzzzzzzzzzzzzzzzzzzz\nneedle\n",
                 "needle", T, false, true, 16, {{3, 1, 0, 6}, {40, 2, 0, 6}}},
        ScanCase{"CaseInsensitiveTextAcrossReadsOfALongLine", std::string(20, 'x') + "NeEdLe" + std::string(20, 'y') + "needle",
                 "needle", T, false, false, 16, {{20, 0, 20, 6}, {46, 0, 46, 6}}},
        ScanCase{"RegexLinesLongerThanTheBuffer", "ab\n" + std::string(30, 'x') + "needle" + std::string(10, 'x') + "\nneedle",
                 "ne+dle", T, true, true, 16, {{33, 1, 30, 6}, {50, 2, 0, 6}}},
        ScanCase{"StarGivesAOneByteHitAtEveryCharacter", "abc\n\nab", "z*", T, true, true, 30000,
                 {{0, 0, 0, 1}, {1, 0, 1, 1}, {2, 0, 2, 1}, {5, 2, 0, 1}, {6, 2, 1, 1}}},
        ScanCase{"EmptyLinesMatchAnchorsAlone", "a\n\nb\r\n\r\n", "^$", T, true, true, 30000,
                 {{2, 1, 0, 1}, {6, 3, 0, 1}}},
        ScanCase{"EndAnchorAloneMatchesOnlyEmptyLines", "abc\n\nx", "$", T, true, true, 30000, {{4, 1, 0, 1}}},
        ScanCase{"EachSearchStartsAfterThePreviousHit", "aab", "^a", T, true, true, 30000,
                 {{0, 0, 0, 1}, {1, 0, 1, 1}}},
        ScanCase{"RegexCaseInsensitive", "xaAay", "a+", T, true, false, 30000, {{1, 0, 1, 3}}},
        ScanCase{"RegexLinesAcrossReads", "0123456789abcd\nxx foo12 bar\n", "[a-z]+[0-9]", T, true, true, 16,
                 {{18, 1, 3, 4}}},
        ScanCase{"BinaryQueryOfSpacesFindsNothing", "  \n ", "   ", B, false, true, 30000, {}},
        ScanCase{"TextPatternWithALineEndFindsNothing", "a\nb", "a\nb", T, false, true, 30000, {}}));

// What a regular-expression search finds by the plain matcher alone: the text is split
// into lines at its line ends, and each line is searched from column 0 and then right
// after each hit, each time on the rest of the line as a text of its own.
Hits plainMatcherHits(const std::string& contents, const std::string& expression, bool caseSensitive)
{
    // Text and expression are upper-cased alike, and positions in the converted text are reported
    // as file offsets. That holds only while the conversion keeps the length.
    const std::string text = caseSensitive ? contents : upperAscii(contents);
    const TRegexp re(caseSensitive ? expression : upperAscii(expression));
    Hits hits;
    std::int64_t line = 0;
    std::size_t lineStart = 0;
    // Reads line and lineStart by reference, so it must be called before they move on to the next
    // line.
    const auto searchLine = [&](std::size_t lineEnd) {
        const std::string_view lineText(text.data() + lineStart, lineEnd - lineStart);
        std::size_t start = 0;
        // The body runs once even for an empty line, which is how "^$" can hit there. Later rounds
        // stop at the end of the line, so no empty match is reported past its last byte.
        do {
            // The rest is passed as a text of its own, so "^" matches again after each hit: in
            // "aab", "^a" hits at column 0 and then at column 1.
            const TRegexp::Tmatch match = re.find(lineText.substr(start));
            if (!match.found())
                return;
            // The match position counts from start, not from the line start, so start is added
            // back.
            const std::int64_t column = std::int64_t(start) + match.position;
            hits.push_back({std::int64_t(lineStart) + column, line, column, std::int32_t(match.length)});
            // A match must have a length of at least 1 here, or start would stand still and the
            // loop would not end.
            start = std::size_t(column + match.length);
        } while (start < lineText.size());
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' && i > 0 && text[i - 1] == '\r') {
            lineStart = i + 1;
        } else if (c == '\0' || c == '\r' || c == '\n') {
            searchLine(i);
            ++line;
            lineStart = i + 1;
        }
    }
    // Searches a last line without a line end. A text that ends in a line end has no further empty
    // line, so "^$" gets no hit there.
    if (lineStart < text.size())
        searchLine(text.size());
    return hits;
}

// Lines of words in mixed letter case, with every kind of line end, a few lines longer
// than the scanner's small buffers, and the words the expressions below look for at the
// start, in the middle and at the end of lines.
std::string generatedText(unsigned seed)
{
    // The literal "\xe1" "dle" is split because d is a hexadecimal digit: written as one, the
    // escape would take in the d as well.
    const char* const words[] = {"needle", "NeEdLe", "neeedle", "nedle", "ndle", "dle", "e", "ab", "aab", "B",
                                 "a b", "A B", "x", "\xe1" "dle", "\xc5", "zz", "edl", "needles", "an"};
    // The NUL needs the s suffix, as a plain "\0" would become an empty string. "\n\n" and
    // "\r\r\n" put an empty line between two ends.
    const std::string lineEnds[] = {"\n", "\n", "\r\n", "\r", "\0"s, "\n\n", "\r\r\n"};
    std::mt19937 random(seed);
    const auto pick = [&](std::size_t n) { return std::size_t(random() % n); };
    std::string text;
    while (text.size() < 6000) {
        // About one line in ten gets 40 to 79 words and outgrows the small buffers; the others get
        // 0 to 7, so empty lines occur too.
        const std::size_t count = pick(10) == 0 ? 40 + pick(40) : pick(8);
        for (std::size_t i = 0; i < count; ++i) {
            // About a third of the words join the one before without a space, so a literal can
            // also begin or end inside a longer run of letters.
            if (i > 0 && pick(3) != 0)
                text += ' ';
            text += words[pick(std::size(words))];
        }
        text += lineEnds[pick(std::size(lineEnds))];
    }
    return text;
}

struct PlainMatcherCase {
    const char* expression;
    bool caseSensitive;
};

void PrintTo(const PlainMatcherCase& c, std::ostream* out)
{
    *out << "'" << c.expression << "'" << (c.caseSensitive ? "" : " not case-sensitive");
}

class SearchRegexScan : public ::testing::TestWithParam<PlainMatcherCase> {};

// The model's hits are worked out once for a text and must come back for each read size, both from
// one scan and from a scan resumed many times.
TEST_P(SearchRegexScan, FindsWhatThePlainMatcherFindsLineByLine)
{
    const PlainMatcherCase& c = GetParam();
    testing::ScratchDir dir;
    for (const unsigned seed : {1u, 2u, 3u}) {
        const std::string contents = generatedText(seed);
        const std::string path = dir.write("file", contents);
        const Hits expected = plainMatcherHits(contents, c.expression, c.caseSensitive);
        // Reads of 16 and 61 bytes end inside lines and words; 30000 takes the file whole.
        for (const std::size_t bufferSize : {16u, 61u, 30000u}) {
            TsearchScanner scanner(bufferSize);
            ASSERT_TRUE(scanner.setSearch(c.expression, kSearchText, true, c.caseSensitive));
            EXPECT_EQ(scanWhole(scanner, path), expected) << "seed " << seed << ", reads of " << bufferSize;

            // The same, scanned a little at a time and resumed each time.
            ContextSlot resumed;
            // A read may already have gone past the next target. Such a call answers eSR_NOTHING,
            // which is why the check only rules out eSR_FAILED.
            for (std::int64_t target = 37; !resumed.pContext || !resumed.pContext->complete; target += 37) {
                // The texts are little more than 6000 bytes long, so this bound is reached only
                // when resuming makes no progress; it turns an endless loop into a failure.
                ASSERT_LT(target, 100000);
                ASSERT_NE(scanner.scanFile(path, resumed.pContext, false, target), TsearchScanner::eSR_FAILED);
            }
            EXPECT_EQ(resumed.hits(), expected) << "seed " << seed << ", resumed reads of " << bufferSize;
        }
    }
}

// The doubled backslashes leave one for the matcher, so "\\x41" is an escape of the expression,
// read by TRegexp, and not a byte put in by C++.
INSTANTIATE_TEST_SUITE_P(
    Table, SearchRegexScan,
    ::testing::Values(
        // a literal alone, anchored, at the start, in the middle and at the end of the match
        PlainMatcherCase{"needle", true}, PlainMatcherCase{"^needle", true}, PlainMatcherCase{"needle$", true},
        PlainMatcherCase{"^needle$", true}, PlainMatcherCase{"nee.*", true}, PlainMatcherCase{"[a-z]*edl[a-z]*", true},
        PlainMatcherCase{".*dle", true}, PlainMatcherCase{"^.*le$", true}, PlainMatcherCase{"n.?e+dle?s?", true},
        // repetitions and classes around the literal; classes see high bytes by their low bits
        PlainMatcherCase{"ne+dle", true}, PlainMatcherCase{"n[aeiou]+dle", true}, PlainMatcherCase{"[^e]dle", true},
        PlainMatcherCase{"e+", true}, PlainMatcherCase{"a?b", true}, PlainMatcherCase{"a*b", true},
        PlainMatcherCase{"\\xe1\\x64le", true}, PlainMatcherCase{"\\x41\\sB", true},
        // not case-sensitive: the literal is found in the upper-cased text
        PlainMatcherCase{"needle", false}, PlainMatcherCase{"Ne+DLE", false}, PlainMatcherCase{"^a+b", false},
        PlainMatcherCase{"[a-z]dle", false},
        // no literal at all: every line is matched
        PlainMatcherCase{"[ab]+", true}, PlainMatcherCase{"x*", true}, PlainMatcherCase{"^$", true},
        PlainMatcherCase{"$", true}, PlainMatcherCase{"^.", false},
        // a literal holding a line end, which no line holds
        PlainMatcherCase{"e\\nn", true}, PlainMatcherCase{"\\r", true}));

TEST(SearchScanner, ParsesBinaryQueriesIntoBytes)
{
    using Bytes = std::vector<unsigned char>;
    EXPECT_EQ(TsearchScanner::parseBinaryQuery("41 42"), (Bytes{0x41, 0x42}));
    EXPECT_EQ(TsearchScanner::parseBinaryQuery("4142"), (Bytes{0x41, 0x42}));
    // A space closes the byte before it, so a digit on its own counts as a low half: "A" gives
    // 0x0a.
    EXPECT_EQ(TsearchScanner::parseBinaryQuery("A 1B"), (Bytes{0x0a, 0x1b}));
    EXPECT_EQ(TsearchScanner::parseBinaryQuery("  41   4 "), (Bytes{0x41, 0x04}));
    // Digits pair up from the left, and an odd last one stands alone: ab, then 0c.
    EXPECT_EQ(TsearchScanner::parseBinaryQuery("abc"), (Bytes{0xab, 0x0c}));
    EXPECT_EQ(TsearchScanner::parseBinaryQuery("   "), Bytes{});
}

TEST(SearchScanner, SettingASearchFailsWithoutBuffersOrForQueriesTheDialogRefuses)
{
    // With a buffer size of 0 the constructor still succeeds, and the failure shows at setSearch.
    TsearchScanner noBuffers(0);
    EXPECT_FALSE(noBuffers.setSearch("abc", kSearchText, false, true));

    TsearchScanner scanner(30000);
    EXPECT_EQ(scanner.bufferSize(), 30000u);
    // 127 bytes is the longest query accepted. The refusals after it, one for length and one for a
    // faulty expression, must leave this query set.
    EXPECT_TRUE(scanner.setSearch(std::string(127, 'x'), kSearchText, false, true));
    EXPECT_FALSE(scanner.setSearch(std::string(128, 'x'), kSearchText, false, true));
    EXPECT_FALSE(scanner.setSearch("a**", kSearchText, true, true));
    // a refused search leaves the current one in force
    EXPECT_EQ(scanner.query(), std::string(127, 'x'));
}

TEST(SearchScanner, TheSameSearchAgainIsFreeAndDoesNotRescanCompleteFiles)
{
    testing::ScratchDir dir;
    const std::string path = dir.write("file", "one needle\ntwo needle\n");
    TsearchScanner scanner;
    ASSERT_TRUE(scanner.setSearch("needle", kSearchText, false, true));
    // The generation stands for the current search. It must not change when the same query and
    // flags are set again, or finished files would be scanned anew.
    const std::uint64_t generation = scanner.generation();
    ContextSlot slot;
    ASSERT_EQ(scanner.scanFile(path, slot.pContext, false, INT64_MAX), TsearchScanner::eSR_SCANNED);
    const TsearchContext* context = slot.pContext;

    ASSERT_TRUE(scanner.setSearch("needle", kSearchText, false, true));
    EXPECT_EQ(scanner.generation(), generation);
    // The context is complete for this very search, so there is nothing to do, even with
    // stop-at-first-hit on. The unchanged pointer shows that the context was kept and not rebuilt.
    EXPECT_EQ(scanner.scanFile(path, slot.pContext, true, 0), TsearchScanner::eSR_NOTHING);
    EXPECT_EQ(slot.pContext, context);
    EXPECT_EQ(slot.pContext->size(), 2u);
}

TEST(SearchScanner, AnotherSearchReplacesTheContext)
{
    testing::ScratchDir dir;
    const std::string path = dir.write("file", "alpha beta\n");
    TsearchScanner scanner;
    ContextSlot slot;
    ASSERT_TRUE(scanner.setSearch("alpha", kSearchText, false, true));
    // Leaves a complete context of the case-sensitive search in the slot. The scan after the next
    // setSearch must not take it for an answer, though the query text is the same.
    scanner.scanFile(path, slot.pContext, false, INT64_MAX);
    // a flag alone makes it another search
    ASSERT_TRUE(scanner.setSearch("alpha", kSearchText, false, false));
    EXPECT_NE(scanner.generation(), 0u);
    EXPECT_EQ(scanner.scanFile(path, slot.pContext, false, INT64_MAX), TsearchScanner::eSR_SCANNED);
    ASSERT_NE(slot.pContext, nullptr);
    EXPECT_FALSE(slot.pContext->caseSensitive);
    EXPECT_EQ(slot.hits(), (Hits{{0, 0, 0, 5}}));
}

// With no search set, a context left from an earlier one must not survive as if it were current.
// The scan drops it and still answers eSR_SCANNED, so a null context has to be expected after that
// result.
TEST(SearchScanner, WithoutASearchAScanOnlyClearsTheContext)
{
    testing::ScratchDir dir;
    const std::string path = dir.write("file", "text");
    TsearchScanner scanner;
    ContextSlot slot;
    slot.pContext = new TsearchContext("old", kSearchText, false, true);
    EXPECT_EQ(scanner.scanFile(path, slot.pContext, false, INT64_MAX), TsearchScanner::eSR_SCANNED);
    EXPECT_EQ(slot.pContext, nullptr);
    EXPECT_FALSE(scanner.fileHoldsHit(path, slot.pContext));
}

TEST(SearchScanner, ScansOnlyAsFarAsAskedAndResumesWhereItStopped)
{
    testing::ScratchDir dir;
    std::string contents;
    for (int i = 0; i < 40; ++i)
        contents += i % 7 == 3 ? "a needle here\r\n" : "nothing at all\r";
    const std::string path = dir.write("file", contents);
    TsearchScanner scanner(64);
    ASSERT_TRUE(scanner.setSearch("needle", kSearchText, false, true));
    const Hits whole = scanWhole(scanner, path);
    ASSERT_EQ(whole.size(), 6u);

    // stop-at-first-hit, again and again, adds up to the whole scan without repeats
    ContextSlot slot;
    std::size_t scans = 0;
    while (!slot.pContext || !slot.pContext->complete) {
        const std::size_t before = slot.hits().size();
        ASSERT_EQ(scanner.scanFile(path, slot.pContext, true, 0), TsearchScanner::eSR_SCANNED);
        // A scan that stops early must have added a hit; one that adds none is allowed only if it
        // reached the end of the file.
        ASSERT_TRUE(slot.pContext->complete || slot.pContext->size() > before);
        ASSERT_LT(++scans, 100u);
    }
    EXPECT_GT(scans, 2u);
    EXPECT_EQ(slot.hits(), whole);

    // a target offset: scanned at least that far, and not again below the resume point
    ContextSlot partial;
    ASSERT_EQ(scanner.scanFile(path, partial.pContext, false, 200), TsearchScanner::eSR_SCANNED);
    ASSERT_FALSE(partial.pContext->complete);
    // The target is a lower bound: the scan may go on to the end of a read, and resumeOffset tells
    // how far it came.
    EXPECT_GE(partial.pContext->resumeOffset, 200);
    for (const TsearchHit& hit : partial.hits())
        EXPECT_LT(hit.offset + hit.length, partial.pContext->resumeOffset + 64);
    // 150 lies below the resume point, so the answer is already known and the file is not read
    // further.
    EXPECT_EQ(scanner.scanFile(path, partial.pContext, false, 150), TsearchScanner::eSR_NOTHING);
    // Going on from the partial context must give the list of a whole scan, with no hit lost or
    // repeated at the point of resuming.
    ASSERT_EQ(scanner.scanFile(path, partial.pContext, false, INT64_MAX), TsearchScanner::eSR_SCANNED);
    EXPECT_EQ(partial.hits(), whole);
}

TEST(SearchScanner, AResumedScanCountsColumnsFromTheStartOfTheLine)
{
    // One line of 100 bytes read 32 at a time: every scan stops after the read of its hit,
    // so each later hit is found by a scan resumed in the middle of the line.
    std::string line(100, '.');
    for (const std::size_t column : {5, 40, 75})
        line.replace(column, 2, "AB");
    testing::ScratchDir dir;
    const std::string path = dir.write("file", "x\n" + line + "\nAB");
    const Hits expected{{7, 1, 5, 2}, {42, 1, 40, 2}, {77, 1, 75, 2}, {103, 2, 0, 2}};

    struct Search {
        const char* query;
        int mode;
        bool regex;
        bool caseSensitive;
    };
    // The four searches cover binary, exact text, text in either case and regular expressions,
    // since each must keep the start of the line across a resumed scan.
    for (const Search& search : {Search{"41 42", kSearchBinary, false, true}, Search{"AB", kSearchText, false, true},
                                 Search{"ab", kSearchText, false, false}, Search{"A+B", kSearchText, true, true}}) {
        TsearchScanner scanner(32);
        ASSERT_TRUE(scanner.setSearch(search.query, search.mode, search.regex, search.caseSensitive));
        ContextSlot slot;
        for (std::size_t scans = 0; !slot.pContext || !slot.pContext->complete; ++scans) {
            ASSERT_LT(scans, 10u);
            ASSERT_EQ(scanner.scanFile(path, slot.pContext, true, 0), TsearchScanner::eSR_SCANNED);
        }
        EXPECT_EQ(slot.hits(), expected) << search.query;
        // The same scanner then reads the file in one go and must give the same columns as the
        // resumed scans.
        EXPECT_EQ(scanWhole(scanner, path), expected) << search.query;
    }
}

TEST(SearchScanner, ARegexSkipsALineLongerThanItsLongestAndSaysSo)
{
    // The scanner holds lines of 64 bytes: lines of 6, 64, 65, 112 and 6 bytes.
    const std::string lines[] = {"needle", std::string(58, '.') + "needle",
                                 "needle" + std::string(53, '.') + "needle",
                                 "needle" + std::string(100, '.') + "needle", "needle"};
    testing::ScratchDir dir;
    const std::string path = dir.write("file", lines[0] + "\n" + lines[1] + "\r\n" + lines[2] + "\n" +
                                                   lines[3] + "\n" + lines[4]);
    TsearchScanner scanner(16, 64);

    ASSERT_TRUE(scanner.setSearch("ne+dle", kSearchText, true, true));
    const Hits found{{0, 0, 0, 6}, {65, 1, 58, 6}, {252, 4, 0, 6}};
    EXPECT_EQ(scanWhole(scanner, path), found);

    // Scans that stop inside a long line skip the rest of it when they resume.
    for (std::int64_t step = 1; step < 120; ++step) {
        ContextSlot resumed;
        for (std::int64_t target = step; !resumed.pContext || !resumed.pContext->complete; target += step) {
            ASSERT_LT(target, 1000);
            ASSERT_NE(scanner.scanFile(path, resumed.pContext, false, target), TsearchScanner::eSR_FAILED);
        }
        ASSERT_EQ(resumed.hits(), found) << "steps of " << step;
        // The flag belongs to the context and has to last over later scans, or a resumed search
        // would hide that lines were skipped.
        EXPECT_TRUE(resumed.pContext->lineTooLong);
    }

    // A plain text search has no such limit.
    ASSERT_TRUE(scanner.setSearch("needle", kSearchText, false, true));
    ContextSlot plain;
    ASSERT_EQ(scanner.scanFile(path, plain.pContext, false, INT64_MAX), TsearchScanner::eSR_SCANNED);
    EXPECT_EQ(plain.hits(), (Hits{{0, 0, 0, 6}, {65, 1, 58, 6}, {73, 2, 0, 6}, {132, 2, 59, 6}, {139, 3, 0, 6},
                                  {245, 3, 106, 6}, {252, 4, 0, 6}}));
    EXPECT_FALSE(plain.pContext->lineTooLong);
}

TEST(SearchScanner, OpensOnlyRegularFilesAndNeverBlocks)
{
    testing::ScratchDir dir;
    dir.write("sub/file", "x");
    const std::string fifo = dir.file("fifo");
    // Opening a FIFO for reading normally waits for a writer. None ever comes here, so a scanner
    // that opened it that way would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    TsearchScanner scanner;
    ASSERT_TRUE(scanner.setSearch("x", kSearchText, false, true));
    for (const std::string& path : {fifo, dir.file("sub"), dir.file("missing")}) {
        ContextSlot slot;
        EXPECT_EQ(scanner.scanFile(path, slot.pContext, false, INT64_MAX), TsearchScanner::eSR_FAILED) << path;
        // A failed scan still leaves a context, empty and not complete, so callers can tell a file
        // that could not be read from one searched without hits.
        ASSERT_NE(slot.pContext, nullptr);
        EXPECT_TRUE(slot.pContext->empty());
        EXPECT_FALSE(slot.pContext->complete);
        EXPECT_FALSE(scanner.fileHoldsHit(path, slot.pContext)) << path;
    }
}

TEST(SearchScanner, FileHoldsHitReusesWhatTheContextKnows)
{
    testing::ScratchDir dir;
    const std::string path = dir.write("file", "needle\n");
    TsearchScanner scanner;
    ASSERT_TRUE(scanner.setSearch("needle", kSearchText, false, true));
    ContextSlot slot;
    // The first call has no context to go by, so it scans the file and leaves the hit in the slot
    // for the next call.
    EXPECT_TRUE(scanner.fileHoldsHit(path, slot.pContext));
    // the file is gone, but its context already knows the answer
    std::filesystem::remove(path);
    EXPECT_TRUE(scanner.fileHoldsHit(path, slot.pContext));

    const std::string without = dir.write("other", "nothing\n");
    ContextSlot other;
    // A false answer needs a scan to the end of the file, which is why the context is complete
    // afterwards; a true one can stop at the first hit.
    EXPECT_FALSE(scanner.fileHoldsHit(without, other.pContext));
    ASSERT_NE(other.pContext, nullptr);
    EXPECT_TRUE(other.pContext->complete);
}

TEST(SearchScanner, ScansAFileEntryThroughItsHostPathAndOwnContext)
{
    testing::ScratchDir dir;
    dir.write("Notes.TXT", "first\nsecond Needle\n");
    // The drive is rooted at the scratch directory, so the entry's host path leads to the file
    // just written. The context is then kept in the entry itself and not in a slot of the test.
    testing::MemoryDrive drive(dir.path().string());
    const auto file = testing::makeFile(&drive.root(), testing::fileRecord("Notes.TXT"));
    TfileEntry& entry = *file;
    TsearchScanner scanner;
    ASSERT_TRUE(scanner.setSearch("needle", kSearchText, false, false));
    EXPECT_TRUE(scanner.fileHoldsHit(entry));
    ASSERT_NE(entry.pSearchContext, nullptr);
    // the first read took the whole file: nothing is left to scan
    EXPECT_EQ(scanner.scanFile(entry, false, INT64_MAX), TsearchScanner::eSR_NOTHING);
    EXPECT_EQ(Hits(entry.pSearchContext->begin(), entry.pSearchContext->end()), (Hits{{13, 1, 7, 6}}));

    TsearchNavigator navigator(scanner, eSU_LINES);
    EXPECT_EQ(navigator.next(entry, 0).hit.line, 1);
    EXPECT_EQ(navigator.previous(entry, 1).step, eSS_FIRST_HIT);
}

}  // namespace
}  // namespace corvane
