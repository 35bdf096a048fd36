#pragma once

#include <cstdint>

namespace corvane {

// Milliseconds of a monotonic clock, the tick count the program measures time by.
std::uint64_t tickCount();

// A stamp for a change of a drive's image: the tick count, or the previous stamp plus
// one when the clock has not moved, so that stamps strictly increase program-wide.
std::uint64_t nextChangeStamp();

}  // namespace corvane
