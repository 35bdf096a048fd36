/*
 * Fills the hit list with ascending hits and compares what comes back through iteration, indexing,
 * back() and firstWhere() with a plain vector holding the same hits. Most lists come from one
 * generator, with lengths set in terms of kBlockHits so that they run past a block's end; one is
 * written out by hand for values beyond 32 bits. The last test bounds the memory, for a million
 * hits and for a single one.
 */
#include "model/searchhits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace corvane {
namespace {

// Hits as a scan records them: ascending offsets, lines and line starts.
std::vector<TsearchHit> ascendingHits(std::size_t count, std::int64_t step)
{
    std::vector<TsearchHit> hits;
    std::int64_t lineStart = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t offset = std::int64_t(i) * step + 3;
        if (i % 3 == 0)
            lineStart = offset - 1;
        hits.push_back({offset, std::int64_t(i / 3), offset - lineStart, std::int32_t(1 + i % 5)});
    }
    return hits;
}

TEST(SearchHits, GiveBackWhatWasAppendedAcrossBlocks)
{
    const std::vector<TsearchHit> expected = ascendingHits(3 * TsearchHits::kBlockHits + 17, 7);
    TsearchHits hits;
    for (const TsearchHit& hit : expected)
        ASSERT_TRUE(hits.push_back(hit));
    ASSERT_EQ(hits.size(), expected.size());
    EXPECT_EQ(std::vector<TsearchHit>(hits.begin(), hits.end()), expected);
    EXPECT_EQ(hits.back(), expected.back());
}

TEST(SearchHits, KeepSixtyFourBitOffsetsLinesAndColumns)
{
    // Gaps and columns beyond 32 bits: a binary file without line ends, a sparse file.
    constexpr std::int64_t kFourGiB = std::int64_t(1) << 32;
    // Offset minus column gives the line start: 0 for the first two hits, 6 * kFourGiB + 7 for the
    // third and 8 * kFourGiB - 12 for the last, so the line starts ascend as well.
    const std::vector<TsearchHit> expected = {
        {5, 0, 5, 2},
        {6 * kFourGiB + 1, 0, 6 * kFourGiB + 1, 3},
        {6 * kFourGiB + 9, 7 * kFourGiB, 2, 1},
        {9 * kFourGiB, 7 * kFourGiB + 5, kFourGiB + 12, 64},
    };
    TsearchHits hits;
    for (const TsearchHit& hit : expected)
        ASSERT_TRUE(hits.push_back(hit));
    EXPECT_EQ(std::vector<TsearchHit>(hits.begin(), hits.end()), expected);
}

TEST(SearchHits, FirstWhereFindsWhatALinearWalkFinds)
{
    const std::vector<TsearchHit> all = ascendingHits(2 * TsearchHits::kBlockHits + 5, 11);
    TsearchHits hits;
    for (const TsearchHit& hit : all)
        hits.push_back(hit);
    // Hit i lies at i * 11 + 3. Bases 0 and 3 give hit 0, and 4 gives hit 1. Hit 4096 lies at
    // 45059 and its predecessor at 45048, so 45058 and 45059 give the same hit. The last base lies
    // past all hits, where the answer must be the size.
    for (const std::int64_t base : {std::int64_t(0), std::int64_t(3), std::int64_t(4),
                                    std::int64_t(45058), std::int64_t(45059), all.back().offset,
                                    all.back().offset + 1}) {
        std::size_t linear = 0;
        while (linear < all.size() && all[linear].offset < base)
            ++linear;
        EXPECT_EQ(hits.firstWhere([&](const TsearchHit& h) { return h.offset >= base; }), linear)
            << "offset " << base;
    }
    const std::int64_t line = 2000;
    EXPECT_EQ(hits[hits.firstWhere([&](const TsearchHit& h) { return h.line > line; })].line,
              line + 1);
}

TEST(SearchHits, ResizeDropsTheLaterHitsAndAppendingGoesOn)
{
    const std::vector<TsearchHit> all = ascendingHits(TsearchHits::kBlockHits * 2 + 100, 4);
    TsearchHits hits;
    for (const TsearchHit& hit : all)
        hits.push_back(hit);
    // Cuts inside a block, not at its edge, so appending has to go on in the middle of one.
    const std::size_t kept = TsearchHits::kBlockHits + 10;
    hits.resize(kept);
    ASSERT_EQ(hits.size(), kept);
    EXPECT_EQ(hits.back(), all[kept - 1]);
    for (std::size_t i = kept; i < all.size(); ++i)
        hits.push_back(all[i]);
    EXPECT_EQ(std::vector<TsearchHit>(hits.begin(), hits.end()), all);
    hits.clear();
    EXPECT_TRUE(hits.empty());
}

TEST(SearchHits, TakeAtMostSixteenBytesAndABitEachWhenMany)
{
    constexpr std::size_t kMany = 1'000'000;
    TsearchHits hits;
    for (const TsearchHit& hit : ascendingHits(kMany, 9))
        hits.push_back(hit);
    // The bound is an average: memoryBytes() may report at most 16.1 million bytes here.
    EXPECT_LE(double(hits.memoryBytes()) / kMany, 16.1);

    // A file with a single hit does not hold a whole block.
    TsearchHits one;
    one.push_back({10, 0, 10, 4});
    EXPECT_LE(one.memoryBytes(), 1024u);
}

}  // namespace
}  // namespace corvane
