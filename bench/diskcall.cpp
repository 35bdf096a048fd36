// corvane-bench diskcall [CALLS]: times CALLS bounded calls of work that returns at once,
// made one after the other as a loop over many files makes them; prints the mean round
// trip from the calling thread to a helper and back.

#include "workload.h"

#include "platform/diskcall.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace corvane::bench {
namespace {

int runDiskCall(const std::vector<std::string>& args)
{
    const long calls = args.empty() ? 100000 : std::stol(args[0]);
    long sum = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (long call = 0; call < calls; ++call)
        sum += callDisk({"bench"}, [call] { return call & 1; }).value_or(0);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
    std::printf("calls=%ld seconds=%.3f us_per_call=%.2f checksum=%ld\n", calls, elapsed.count(),
                elapsed.count() * 1e6 / static_cast<double>(calls), sum);
    return 0;
}

}  // namespace

CORVANE_WORKLOAD("diskcall", "[CALLS]", runDiskCall);

}  // namespace corvane::bench
