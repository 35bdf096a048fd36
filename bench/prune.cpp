// corvane-bench prune DIR: logs DIR as a drive, files and all, then deletes everything
// below its root as the branch deletion (Alt-d) does once its questions are answered:
// through directory descriptors, only what the image lists. DIR itself stays, empty.
// Prints the files and directories removed, the seconds of the deletion alone and the
// seconds of logging and deletion together.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "model/dirops.h"
#include "model/disk.h"
#include "workload.h"

namespace corvane::bench {
namespace {

int runPrune(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: corvane-bench prune DIR\n");
        return 2;
    }
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    Tdisk disk(2, std::filesystem::absolute(args[0]).string());
    if (disk.log(0x6) != 1) {
        std::fprintf(stderr, "prune: cannot log %s\n", args[0].c_str());
        return 1;
    }
    const auto logged = Clock::now();
    TbranchDeletion deletion;
    const TbranchDeletion::Toutcome outcome = deletion.run(*disk.pDir);
    const auto end = Clock::now();
    if (outcome != TbranchDeletion::eBD_DONE) {
        std::fprintf(stderr, "prune: the deletion stopped (outcome %d, error %d)\n", static_cast<int>(outcome),
                     deletion.error());
        return 1;
    }
    const std::chrono::duration<double> deleting = end - logged;
    const std::chrono::duration<double> total = end - start;
    std::printf("files=%llu dirs=%llu seconds=%.3f with_logging_seconds=%.3f\n",
                static_cast<unsigned long long>(deletion.progress().files),
                static_cast<unsigned long long>(deletion.progress().dirs), deleting.count(), total.count());
    return 0;
}

}  // namespace

CORVANE_WORKLOAD("prune", "DIR", runPrune);

}  // namespace corvane::bench
