/*
 * Pins down the conversion between timespec and FileTime, a count of 100-nanosecond ticks, and the
 * split of such a count into local calendar fields. The epoch offset is checked against literal
 * numbers, and the calendar cases build their input with the same conversion.
 */
#include "platform/filetime.h"

#include <gtest/gtest.h>

#include "support/scopedtimezone.h"

#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

namespace corvane {
namespace {

TEST(FileTime, UnixEpochIsTheKnownOffsetFrom1601)
{
    EXPECT_EQ(fileTimeFromTimespec(timespec{0, 0}), 116444736000000000ULL);
    // One second is 10,000,000 ticks and 500 ns are 5.
    EXPECT_EQ(fileTimeFromTimespec(timespec{1, 500}), 116444736000000000ULL + 10000000ULL + 5);
}

TEST(FileTime, OutOfRangeTimesClampInsteadOfWrapping)
{
    EXPECT_EQ(fileTimeFromTimespec(timespec{-kFileTimeEpochOffsetSeconds - 1, 0}), 0u);
    EXPECT_EQ(fileTimeFromTimespec(timespec{std::numeric_limits<time_t>::max(), 0}),
              std::numeric_limits<FileTime>::max());
}

TEST(FileTime, RoundTripsThroughTimespec)
{
    // The nanoseconds are a multiple of 100, so the tick count loses nothing.
    const timespec original{809652302, 123456700};
    const timespec back = timespecFromFileTime(fileTimeFromTimespec(original));
    EXPECT_EQ(back.tv_sec, original.tv_sec);
    EXPECT_EQ(back.tv_nsec, original.tv_nsec);
}

TEST(FileTime, LocalTimeAppliesTheDaylightRuleOfTheFilesOwnDate)
{
    testing::ScopedTimeZone zone("Europe/Berlin");
    // 1995-07-28 21:25:02 UTC is summer time in Berlin (UTC+2), 1995-01-28 is winter (UTC+1).
    CalendarTime summer;
    ASSERT_TRUE(localCalendarTime(fileTimeFromTimespec(timespec{806966702, 0}), summer));
    // The third field is the weekday: 5 is Friday, and 6 below is Saturday.
    EXPECT_EQ(summer, (CalendarTime{1995, 7, 5, 28, 23, 25, 2, 0}));

    CalendarTime winter;
    ASSERT_TRUE(localCalendarTime(fileTimeFromTimespec(timespec{791331902, 250000000}), winter));
    EXPECT_EQ(winter, (CalendarTime{1995, 1, 6, 28, 23, 25, 2, 250}));
}

TEST(FileTime, UnconvertibleTimesFailCleanly)
{
    CalendarTime untouched{1, 2, 3, 4, 5, 6, 7, 8};
    CalendarTime out = untouched;
    // On failure the caller's structure must keep its old contents.
    EXPECT_FALSE(localCalendarTime(std::numeric_limits<FileTime>::max(), out));
    EXPECT_EQ(out, untouched);
}

}  // namespace
}  // namespace corvane
