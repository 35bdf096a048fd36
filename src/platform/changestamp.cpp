/*
 * Reads the monotonic clock in milliseconds and derives stamps from it that stay unique across
 * threads through one shared atomic.
 */
#include "platform/changestamp.h"

#include <atomic>
#include <ctime>

namespace corvane {

std::uint64_t tickCount()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

std::uint64_t nextChangeStamp()
{
    static std::atomic<std::uint64_t> last{0};
    const std::uint64_t tick = tickCount();
    std::uint64_t previous = last.load();
    std::uint64_t stamp = 0;
    do {
        // With `previous` and `tick` both 500 the stamp is 501; a failed exchange reloads
        // `previous`, so the choice is made again.
        stamp = tick > previous ? tick : previous + 1;
    } while (!last.compare_exchange_weak(previous, stamp));
    return stamp;
}

}  // namespace corvane
