/*
 * Steps through the search hits of a file and checks which hit, or which end-of-search answer,
 * each step gives. The scanner holds the search and fills a TsearchContext with the hits found so
 * far; next() reads further when it needs to, while previous() takes no path and works from the
 * context alone. The base is the place a step starts from, a line number or a byte offset
 * depending on the unit. Changing the search drops the cursor and makes the hits in an old context
 * unusable.
 */
#include "view/searchnav.h"

#include "view/search.h"

#include "support/scratchdir.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

// Forty lines of 15 bytes; "needle" on lines 3, 10, 17, 24, 31 and 38. With 64-byte buffers
// every hit needs a further read.
std::string fortyLines()
{
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += i % 7 == 3 ? "a needle here\r\n" : "nothing at all\n";
    return text;
}

class SearchNavigation : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scanner.setSearch("needle", kSearchText, false, true)); }
    // The context is created through the pointer that the calls receive, and the test owns it;
    // deleting a null one does nothing.
    void TearDown() override { delete context; }

    testing::ScratchDir dir;
    TsearchScanner scanner{64};
    TsearchContext* context = nullptr;
};

TEST_F(SearchNavigation, NextWalksTheHitsInLinesThenAnswersLastHit)
{
    const std::string path = dir.write("file", fortyLines());
    TsearchNavigator navigator(scanner, eSU_LINES);
    std::int64_t base = 0;
    for (const std::int64_t line : {3, 10, 17, 24, 31, 38}) {
        const TsearchStepResult result = navigator.next(path, context, base);
        ASSERT_EQ(result.step, eSS_FOUND) << "after line " << base;
        EXPECT_EQ(result.hit.line, line);
        EXPECT_EQ(result.message(), "");
        ASSERT_TRUE(navigator.currentHit(context).has_value());
        EXPECT_EQ(*navigator.currentHit(context), result.hit);
        if (line == 3) {
            EXPECT_FALSE(context->complete);  // found without reading the whole file
        }
        base = result.hit.line;  // the view scrolls the hit to its top line
    }
    const TsearchStepResult last = navigator.next(path, context, base);
    EXPECT_EQ(last.step, eSS_LAST_HIT);
    EXPECT_EQ(last.message(), "Last hit in file.");
    EXPECT_TRUE(context->complete);
}

TEST_F(SearchNavigation, PastTheLastHitOfAFileWithALineTooLongTheAnswerSaysSo)
{
    // A hit, then a line longer than the scanner's 128 bytes, which may hold more.
    const std::string path = dir.write("file", "top\na needle\n" + std::string(200, 'x') + "\n");
    // The 200 x's exceed the limit given here, and that answer takes the place of the last-hit
    // one; the context still counts as complete.
    TsearchScanner lineScanner(64, 128);
    ASSERT_TRUE(lineScanner.setSearch("ne+dle", kSearchText, true, true));
    TsearchNavigator navigator(lineScanner, eSU_LINES);
    const TsearchStepResult first = navigator.next(path, context, 0);
    ASSERT_EQ(first.step, eSS_FOUND);
    EXPECT_EQ(first.hit.line, 1);
    const TsearchStepResult end = navigator.next(path, context, 1);
    EXPECT_EQ(end.step, eSS_LINE_TOO_LONG);
    EXPECT_EQ(end.message(), "Line too long to search in file.");
    EXPECT_TRUE(context->complete);
}

TEST_F(SearchNavigation, NextInBytesTakesAHitAtTheBaseItself)
{
    const std::string path = dir.write("file", fortyLines());
    TsearchNavigator navigator(scanner, eSU_BYTES);
    const TsearchStepResult first = navigator.next(path, context, 0);
    ASSERT_EQ(first.step, eSS_FOUND);
    EXPECT_EQ(first.hit.offset, 3 * 15 + 2);
    const TsearchStepResult same = navigator.next(path, context, first.hit.offset);
    ASSERT_EQ(same.step, eSS_FOUND);
    EXPECT_EQ(same.hit, first.hit);
    const TsearchStepResult further = navigator.next(path, context, first.hit.offset + 1);
    ASSERT_EQ(further.step, eSS_FOUND);
    EXPECT_EQ(further.hit.line, 10);
}

TEST_F(SearchNavigation, AFileWithoutHitsAnswersNoHits)
{
    const std::string path = dir.write("file", "nothing here\nat all\n");
    TsearchNavigator navigator(scanner, eSU_LINES);
    const TsearchStepResult result = navigator.next(path, context, 0);
    EXPECT_EQ(result.step, eSS_NO_HITS);
    EXPECT_EQ(result.message(), "No hits in file.");
    EXPECT_EQ(navigator.previous(context, 5).step, eSS_NO_HITS);
}

TEST_F(SearchNavigation, AnUnreadableFileIsAnsweredOnceFromTheHitsKnown)
{
    TsearchNavigator navigator(scanner, eSU_LINES);
    EXPECT_EQ(navigator.next(dir.file("missing"), context, 0).step, eSS_NO_HITS);

    // hits found before the file went away still count
    const std::string path = dir.write("file", fortyLines());
    TsearchNavigator other(scanner, eSU_LINES);
    // A separate context keeps this part apart from the one used for the missing file. The fixture
    // frees just its own, so this one is deleted below.
    TsearchContext* known = nullptr;
    ASSERT_EQ(other.next(path, known, 0).step, eSS_FOUND);
    std::filesystem::remove(path);
    EXPECT_EQ(other.next(path, known, 3).step, eSS_LAST_HIT);
    EXPECT_FALSE(known->complete);
    delete known;
}

TEST_F(SearchNavigation, PreviousUsesTheHitsFoundAndStopsAtTheFirst)
{
    const std::string path = dir.write("file", fortyLines());
    TsearchNavigator navigator(scanner, eSU_LINES);
    // previous() does not read the file, so the whole of it is scanned first.
    ASSERT_EQ(navigator.scanTo(path, context, INT64_MAX), TsearchScanner::eSR_SCANNED);
    const TsearchStepResult before = navigator.previous(context, 24);
    ASSERT_EQ(before.step, eSS_FOUND);
    EXPECT_EQ(before.hit.line, 17);
    EXPECT_EQ(navigator.currentHit(context)->line, 17);
    const TsearchStepResult first = navigator.previous(context, 3);
    EXPECT_EQ(first.step, eSS_FIRST_HIT);
    EXPECT_EQ(first.message(), "First hit in file.");
    EXPECT_EQ(navigator.currentHit(context)->line, 3);
}

TEST_F(SearchNavigation, PreviousSeesHitsThatAnotherScanFound)
{
    const std::string path = dir.write("file", fortyLines());
    ASSERT_TRUE(scanner.fileHoldsHit(path, context));
    TsearchNavigator navigator(scanner, eSU_LINES);
    const TsearchStepResult result = navigator.previous(context, 10);
    ASSERT_EQ(result.step, eSS_FOUND);
    EXPECT_EQ(result.hit.line, 3);
}

TEST_F(SearchNavigation, ANewSearchDropsTheCursor)
{
    const std::string path = dir.write("file", fortyLines());
    TsearchNavigator navigator(scanner, eSU_LINES);
    ASSERT_EQ(navigator.next(path, context, 0).step, eSS_FOUND);
    ASSERT_TRUE(navigator.hasCursor(context));
    // The context still holds hits for the old word. The next() below replaces them, which
    // context->query confirms.
    ASSERT_TRUE(scanner.setSearch("here", kSearchText, false, true));
    EXPECT_FALSE(navigator.hasCursor(context));
    // hits of the old search are not offered
    EXPECT_EQ(navigator.previous(context, 40).step, eSS_NO_HITS);
    const TsearchStepResult result = navigator.next(path, context, 0);
    ASSERT_EQ(result.step, eSS_FOUND);
    EXPECT_EQ(result.hit.column, 9);
    EXPECT_EQ(context->query, "here");
}

TEST(SearchNavigationScroll, PreviousHitsEndOnThePagesLastLineOrRow)
{
    const TsearchHit hit{1000, 50, 4, 40};
    EXPECT_EQ(TsearchNavigator::textTopEndingAt(hit, 20), 31);
    // 50 - 79 would be negative, so the top stops at the first line.
    EXPECT_EQ(TsearchNavigator::textTopEndingAt(hit, 80), 0);
    // the row holding offset + length starts at 1040; ten rows end with it
    EXPECT_EQ(TsearchNavigator::binaryTopEndingAt(hit, 10), 1040 - 16 * 9);
    EXPECT_EQ(TsearchNavigator::binaryTopEndingAt(hit, 100), 0);
}

}  // namespace
}  // namespace corvane
