/*
 * Keeps a table of named workloads and runs the one named by the first argument, passing its
 * status back as the exit code.
 */
#include "workload.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace corvane::bench {

namespace {
// Built on the first call, so a registration made while another file's statics are being
// initialised still finds a live vector.
std::vector<Workload>& workloads()
{
    static std::vector<Workload> all;
    return all;
}

int printUsage()
{
    std::fprintf(stderr, "usage: corvane-bench WORKLOAD ARGS...\nworkloads:\n");
    auto sorted = workloads();
    std::sort(sorted.begin(), sorted.end(),
              [](const Workload& a, const Workload& b) { return std::strcmp(a.name, b.name) < 0; });
    for (const Workload& workload : sorted)
        std::fprintf(stderr, "  %s %s\n", workload.name, workload.usage);
    return 2;
}
}  // namespace

bool registerWorkload(const Workload& workload)
{
    workloads().push_back(workload);
    return true;
}

}  // namespace corvane::bench

int main(int argc, char** argv)
{
    using namespace corvane::bench;
    if (argc < 2)
        return printUsage();
    for (const Workload& workload : workloads()) {
        // The workload gets only what follows its name: "gif a.gif" passes {"a.gif"}, and a bare
        // "gif" an empty vector.
        if (std::strcmp(workload.name, argv[1]) == 0)
            return workload.run(std::vector<std::string>(argv + 2, argv + argc));
    }
    return printUsage();
}
