/*
 * Converts between POSIX time stamps and 100 ns counts by shifting the seconds between the two
 * epochs. Local calendar time goes through the POSIX form, where localtime_r applies the zone; the
 * milliseconds come straight from the nanoseconds.
 */
#include "platform/filetime.h"

#include <limits>

namespace corvane {

FileTime fileTimeFromTimespec(const timespec& time)
{
    const std::int64_t seconds = static_cast<std::int64_t>(time.tv_sec);
    if (seconds < -kFileTimeEpochOffsetSeconds)
        return 0;
    // One second short of the limit, so the fraction added at the end cannot overflow.
    constexpr std::int64_t kMaxSeconds = static_cast<std::int64_t>(
        std::numeric_limits<FileTime>::max() / kFileTimeUnitsPerSecond - 1);
    // Subtracting from the limit avoids the overflow that adding the offset to a huge tv_sec could
    // cause.
    if (seconds > kMaxSeconds - kFileTimeEpochOffsetSeconds)
        return std::numeric_limits<FileTime>::max();
    const auto sinceEpoch = static_cast<std::uint64_t>(seconds + kFileTimeEpochOffsetSeconds);
    return sinceEpoch * kFileTimeUnitsPerSecond + static_cast<std::uint64_t>(time.tv_nsec) / 100;
}

timespec timespecFromFileTime(FileTime time)
{
    timespec result{};
    const auto seconds = static_cast<std::int64_t>(time / kFileTimeUnitsPerSecond);
    result.tv_sec = static_cast<time_t>(seconds - kFileTimeEpochOffsetSeconds);
    // The remainder is never negative: one unit before 1970 gives tv_sec -1 and tv_nsec 999999900.
    result.tv_nsec = static_cast<long>(time % kFileTimeUnitsPerSecond) * 100;
    return result;
}

bool localCalendarTime(FileTime time, CalendarTime& out)
{
    const timespec stamp = timespecFromFileTime(time);
    std::tm local{};
    if (localtime_r(&stamp.tv_sec, &local) == nullptr)
        return false;
    const long long year = static_cast<long long>(local.tm_year) + 1900;
    // File time 0 in a zone west of UTC falls in 1600 and is refused.
    if (year < 1601 || year > 30827)  // the range a calendar record of file times spans
        return false;
    out.year = static_cast<std::uint16_t>(year);
    out.month = static_cast<std::uint16_t>(local.tm_mon + 1);
    out.dayOfWeek = static_cast<std::uint16_t>(local.tm_wday);
    out.day = static_cast<std::uint16_t>(local.tm_mday);
    out.hour = static_cast<std::uint16_t>(local.tm_hour);
    out.minute = static_cast<std::uint16_t>(local.tm_min);
    // A leap second shows as the last ordinary second of its minute.
    out.second = static_cast<std::uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
    out.milliseconds = static_cast<std::uint16_t>(stamp.tv_nsec / 1000000);
    return true;
}

}  // namespace corvane
