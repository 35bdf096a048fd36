// Plain Text searches against grep: on generated files, with lines of every length (some
// longer than a read), the hit offsets must be exactly the non-overlapping matches
// `grep -o -b -a -F` reports, and each hit's line and column must follow the line ends.

#include "view/search.h"

#include "support/scratchdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace corvane {
namespace {

// The lines of a text as the engine counts them: [start, end) of each line's bytes.
std::vector<std::pair<std::size_t, std::size_t>> linesOf(const std::string& text)
{
    std::vector<std::pair<std::size_t, std::size_t>> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!isLineEndByte(static_cast<unsigned char>(text[i])))
            continue;
        lines.emplace_back(start, i);
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.emplace_back(start, text.size());
    return lines;
}

std::vector<std::int64_t> grepOffsets(const std::string& path, const std::string& query, bool ignoreCase)
{
    const std::string command = std::string("LC_ALL=C grep -o -b -a -F ") + (ignoreCase ? "-i " : "") +
                                "-e '" + query + "' '" + path + "'";
    std::vector<std::int64_t> offsets;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return offsets;
    std::string output;
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        output.append(chunk, got);
    ::pclose(pipe);
    for (std::size_t at = 0; at < output.size();) {
        const std::size_t colon = output.find(':', at);
        const std::size_t end = output.find('\n', at);
        if (colon == std::string::npos || end == std::string::npos)
            break;
        offsets.push_back(std::stoll(output.substr(at, colon - at)));
        at = end + 1;
    }
    return offsets;
}

// Words of a few letters in either case, joined by spaces and every kind of line end.
std::string generatedText(std::mt19937& random, std::size_t size, std::size_t bufferSize)
{
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const std::string separators[] = {" ", " ", " ", "\n", "\r\n", "\r", std::string(1, '\0'), "  "};
    std::string text;
    while (text.size() < size) {
        const int length = 1 + pick(5);
        for (int i = 0; i < length; ++i)
            text += "abAB"[pick(pick(4) == 0 ? 4 : 2)];
        text += separators[pick(8)];
        // a CR right at the end of a read, followed by an LF or by a word
        if (pick(20) == 0)
            text.resize(text.size() - text.size() % bufferSize + bufferSize - 1, 'a');
        if (text.size() % bufferSize == bufferSize - 1)
            text += pick(2) ? "\r\n" : "\ra";
        // now and then a line longer than the buffer
        if (pick(200) == 0)
            text += std::string(bufferSize + pick(int(bufferSize)), 'b') + "\n";
    }
    return text;
}

TEST(SearchOracle, PlainTextHitsAreTheNonOverlappingMatchesGrepFinds)
{
    std::mt19937 random(8675309);
    testing::ScratchDir dir;
    const std::string queries[] = {"ab", "aba", "b a", "aa", "bab", "Ab"};
    for (const std::size_t bufferSize : {std::size_t{64}, std::size_t{30000}}) {
        TsearchScanner scanner(bufferSize);
        ASSERT_EQ(scanner.bufferSize(), bufferSize);
        for (int round = 0; round < 3; ++round) {
            const std::string text = generatedText(random, bufferSize == 64 ? 20000 : 300000, bufferSize);
            const std::string path = dir.write("generated" + std::to_string(round), text);
            for (const std::string& query : queries) {
                for (const bool ignoreCase : {false, true}) {
                    ASSERT_TRUE(scanner.setSearch(query, kSearchText, false, !ignoreCase));
                    TsearchContext* context = nullptr;
                    ASSERT_EQ(scanner.scanFile(path, context, false, INT64_MAX), TsearchScanner::eSR_SCANNED);
                    std::vector<std::int64_t> ours;
                    for (const TsearchHit& hit : *context) {
                        EXPECT_EQ(hit.length, std::int32_t(query.size()));
                        ours.push_back(hit.offset);
                    }
                    delete context;
                    const std::vector<std::int64_t> expected = grepOffsets(path, query, ignoreCase);
                    ASSERT_FALSE(expected.empty()) << query;
                    ASSERT_EQ(ours, expected) << "query '" << query << "' ignoring case " << ignoreCase
                                              << ", buffer " << bufferSize << ", round " << round;
                }
            }
        }
    }
}

TEST(SearchOracle, LineAndColumnFollowTheLineEnds)
{
    std::mt19937 random(42);
    testing::ScratchDir dir;
    const std::string text = generatedText(random, 20000, 64);
    const std::string path = dir.write("generated", text);
    const auto lines = linesOf(text);
    TsearchScanner scanner(64);
    ASSERT_TRUE(scanner.setSearch("b", kSearchText, false, true));
    TsearchContext* context = nullptr;
    ASSERT_EQ(scanner.scanFile(path, context, false, INT64_MAX), TsearchScanner::eSR_SCANNED);
    std::size_t line = 0;
    for (const TsearchHit& hit : *context) {
        while (lines[line].second <= std::size_t(hit.offset))
            ++line;
        ASSERT_EQ(hit.line, std::int64_t(line)) << "hit at " << hit.offset;
        ASSERT_EQ(hit.column, hit.offset - std::int64_t(lines[line].first)) << "hit at " << hit.offset;
    }
    delete context;
}

}  // namespace
}  // namespace corvane
