/*
 * Checks that successive change stamps strictly rise, even when drawn faster than a millisecond
 * clock moves, and that a stamp is not below the tick count.
 */
#include "platform/changestamp.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(ChangeStamp, StrictlyIncreasesEvenWithinOneMillisecond)
{
    std::uint64_t previous = nextChangeStamp();
    for (int i = 0; i < 10000; ++i) {
        const std::uint64_t stamp = nextChangeStamp();
        ASSERT_GT(stamp, previous);
        previous = stamp;
    }
}

TEST(ChangeStamp, FollowsTheTickCount)
{
    EXPECT_GE(nextChangeStamp(), tickCount());
}

}  // namespace
}  // namespace corvane
