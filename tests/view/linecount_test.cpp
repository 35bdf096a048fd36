/*
 * Checks both instruction sets of the line counter against a slow model that walks the text one
 * byte at a time. A round makes a random text, works out its line starts with the model, then
 * feeds the text to a counter in reads of random length and compares the line count and the index
 * slots. One generator with a fixed seed drives the texts and the read lengths, so a failing round
 * comes back the same on the next run.
 */
#include "view/linecount.h"

#include "view/lineindex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace corvane {
namespace {

// Every line start of `text` by the plain rules, one byte at a time.
std::vector<std::int64_t> lineStarts(const std::string& text)
{
    std::vector<std::int64_t> starts{0};
    std::int64_t begin = 0;
    const auto size = std::int64_t(text.size());
    for (std::int64_t i = 0; i < size; ++i) {
        const char c = text[std::size_t(i)];
        if (c != '\0' && c != '\r' && c != '\n')
            continue;
        if (c == '\n' && i > 0 && text[std::size_t(i - 1)] == '\r')
            continue;  // the LF of a CR LF pair
        // A line longer than kMaxLineLength is cut into pieces of kCutLength, each with a start of
        // its own, until the rest fits.
        while (i - begin > TlineCounter::kMaxLineLength)
            starts.push_back(begin += TlineCounter::kCutLength);
        // A CR takes a following LF with it: in "a\r\nb" the CR at 1 gives the start 3, while
        // "a\n\rb" gives the starts 2 and 3.
        begin = i + 1 + (c == '\r' && i + 1 < size && text[std::size_t(i + 1)] == '\n' ? 1 : 0);
        starts.push_back(begin);
    }
    while (size - begin > TlineCounter::kMaxLineLength)
        starts.push_back(begin += TlineCounter::kCutLength);
    return starts;
}

// Random bytes with line ends of every kind, some long lines among them.
std::string randomText(std::mt19937& random, std::size_t size)
{
    const std::string ends[] = {"\n", "\r", "\r\n", std::string(1, '\0'), "\n\r"};
    std::string text;
    while (text.size() < size) {
        const std::size_t length = random() % 50 == 0 ? 16000 + random() % 20000 : random() % 90;
        text.append(length, char('a' + random() % 26));
        text += ends[random() % 5];
    }
    // The cut can fall between a CR and its LF or inside a long run, so a text may end in a lone
    // CR or without a line end.
    text.resize(size);
    return text;
}

void count(TlineIndex& index, TlineCounter::Tinstructions instructions, const std::string& text,
           std::mt19937& random, std::int64_t& next)
{
    index.reset();
    TlineCounter counter(index, 1, 0, instructions);
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t at = 0; at < text.size();) {
        // Reads of 1 to 70000 bytes can split a CR LF pair or a long line, so the counter has to
        // carry its state from one addRead to the next.
        const std::size_t length = std::min<std::size_t>(text.size() - at, 1 + random() % 70000);
        counter.addRead(data + at, length, std::int64_t(at));
        at += length;
    }
    counter.endOfFile(std::int64_t(text.size()));
    next = counter.nextLine();
}

TEST(LineCounter, RecordsTheLineStartsThatReadingFindsWithEitherInstructions)
{
    std::mt19937 random(2026);
    for (int round = 0; round < 8; ++round) {
        const std::string text = randomText(random, 100000 + random() % 400000);
        const std::vector<std::int64_t> starts = lineStarts(text);
        for (const auto instructions : {TlineCounter::eLCI_BEST, TlineCounter::eLCI_PORTABLE}) {
            TlineIndex index;
            std::int64_t next = 0;
            count(index, instructions, text, random, next);
            ASSERT_EQ(next, std::int64_t(starts.size())) << "round " << round;
            EXPECT_EQ(index.highestLineStart(), starts.back());
            const std::int64_t interval = index.interval();
            for (int slot = 0; slot < index.knownSlots(); ++slot)
                ASSERT_EQ(index.slot(slot), starts[std::size_t(slot * interval)])
                    << "round " << round << " slot " << slot;
            EXPECT_EQ(index.knownSlots(), std::min<std::int64_t>(
                                              TlineIndex::kSlots, (next - 1) / interval + 1));
        }
    }
}

}  // namespace
}  // namespace corvane
