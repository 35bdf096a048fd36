#pragma once

#include <cstdint>
#include <ctime>

namespace corvane {

// A file time: 100 ns units since 1 January 1601, UTC.
using FileTime = std::uint64_t;

// A calendar time, field for field the record file lists show and compare.
struct CalendarTime {
    std::uint16_t year = 0;
    std::uint16_t month = 0;      // 1 to 12
    std::uint16_t dayOfWeek = 0;  // 0 Sunday to 6 Saturday
    std::uint16_t day = 0;        // 1 to 31
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t milliseconds = 0;

    friend bool operator==(const CalendarTime&, const CalendarTime&) = default;
};

// Seconds between 1601-01-01 and 1970-01-01.
inline constexpr std::int64_t kFileTimeEpochOffsetSeconds = 11644473600LL;
inline constexpr std::int64_t kFileTimeUnitsPerSecond = 10000000LL;

// The file time of a POSIX time stamp; times before 1601 give 0, times beyond the
// range of a file time give the largest one.
FileTime fileTimeFromTimespec(const timespec& time);

// The POSIX time stamp of a file time.
timespec timespecFromFileTime(FileTime time);

// Converts a file time to local calendar time, applying the zone's daylight rule for
// that date. False when the time cannot be represented (beyond time_t, or a year the
// record cannot hold); `out` is then left unchanged.
bool localCalendarTime(FileTime time, CalendarTime& out);

}  // namespace corvane
