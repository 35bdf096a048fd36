/*
 * Checks the helpers that track line numbers and find bytes in a buffer, against plain
 * byte-by-byte versions and hand-counted strings. A TlineState is carried from one advanceLines()
 * call to the next, together with the file offset of the bytes, so that a CR LF pair split between
 * two reads still ends one line. Fixed random seeds make a failing round repeatable.
 */
#include "view/searchlines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace corvane {
namespace {

using namespace std::string_literals;

// Random bytes rich in line ends, of every length around the sixteen-byte blocks.
std::vector<unsigned char> randomBytes(std::mt19937& random, std::size_t size)
{
    // CR, LF and 0 are all line ends here, three of the eight values; 0xe9 adds a byte above 127,
    // where signed and unsigned comparisons differ.
    const unsigned char alphabet[] = {'a', 'b', 'z', 0, '\r', '\n', 0xe9, 'A'};
    std::vector<unsigned char> bytes(size);
    for (unsigned char& byte : bytes)
        byte = alphabet[random() % 8];
    return bytes;
}

TEST(SearchLines, BlockwiseBookkeepingAgreesWithByteByByte)
{
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        const std::vector<unsigned char> bytes = randomBytes(random, random() % 200);
        TlineState start;
        start.line = 5;
        start.lineStart = 40;
        // About half the rounds begin as if the read before had ended in a CR, so an LF in front
        // must move lineStart without adding a line.
        start.pendingCr = random() % 2;
        TlineState reference = start;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            TlineState one = reference;
            advanceLines(one, &bytes[i], 1, 100 + std::int64_t(i));
            reference = one;
        }
        TlineState blockwise = start;
        advanceLines(blockwise, bytes.data(), bytes.size(), 100);
        ASSERT_EQ(blockwise.line, reference.line) << "round " << round;
        ASSERT_EQ(blockwise.lineStart, reference.lineStart) << "round " << round;
        ASSERT_EQ(blockwise.pendingCr, reference.pendingCr) << "round " << round;
    }
}

TEST(SearchLines, CountsEachKindOfLineEndOnceAndCrLfAsOne)
{
    // Five line ends in ten bytes: CR LF, CR, LF, 0 and the final CR. The s suffix keeps the bytes
    // after the 0.
    const std::string text = "a\r\nb\rc\n\0d\r"s;
    TlineState state;
    advanceLines(state, reinterpret_cast<const unsigned char*>(text.data()), text.size(), 0);
    EXPECT_EQ(state.line, 5);
    EXPECT_EQ(state.lineStart, 10);
    EXPECT_TRUE(state.pendingCr);
    // an LF at the start of the next read completes the pair
    const unsigned char lf = '\n';
    advanceLines(state, &lf, 1, 10);
    EXPECT_EQ(state.line, 5);
    EXPECT_EQ(state.lineStart, 11);
    EXPECT_FALSE(state.pendingCr);
}

TEST(SearchLines, FindsLineEndsAndPatternsLikeAPlainScan)
{
    std::mt19937 random(11);
    for (int round = 0; round < 2000; ++round) {
        const std::vector<unsigned char> bytes = randomBytes(random, random() % 120);
        std::size_t first = bytes.size();
        std::size_t last = bytes.size();
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (isLineEndByte(bytes[i])) {
                last = i;
                first = std::min(first, i);
            }
        }
        ASSERT_EQ(findLineEnd(bytes.data(), bytes.size()), first);
        ASSERT_EQ(findLastLineEnd(bytes.data(), bytes.size()), last);

        const std::vector<unsigned char> pattern = randomBytes(random, 1 + random() % 3);
        std::size_t expected = bytes.size();
        // Adding on the left avoids the unsigned wrap that a subtraction would give when the
        // pattern is longer than the data.
        for (std::size_t i = 0; i + pattern.size() <= bytes.size(); ++i) {
            if (std::memcmp(&bytes[i], pattern.data(), pattern.size()) == 0) {
                expected = i;
                break;
            }
        }
        ASSERT_EQ(findPattern(bytes.data(), bytes.size(), pattern.data(), pattern.size()), expected)
            << "round " << round;
    }
}

TEST(SearchLines, UpperCasesOnlyAsciiLetters)
{
    // The signs just outside the letter ranges catch a range that is one too wide. Tripling gives
    // 63 bytes: three blocks of sixteen and a rest of fifteen.
    std::string text = "abc xyz {`@[} AZ \xe9\xc3\xa9 ";
    text += text + text;
    std::string expected = "ABC XYZ {`@[} AZ \xe9\xc3\xa9 ";
    expected += expected + expected;
    upperCaseAscii(reinterpret_cast<unsigned char*>(text.data()), text.size());
    EXPECT_EQ(text, expected);
}

}  // namespace
}  // namespace corvane
