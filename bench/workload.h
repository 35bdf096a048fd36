#pragma once

// A benchmark workload of corvane-bench: `corvane-bench NAME ARGS...` runs it. A workload
// prints one line of key=value pairs on standard output and returns the exit status.

#include <string>
#include <vector>

namespace corvane::bench {

using WorkloadFunction = int (*)(const std::vector<std::string>& args);

struct Workload {
    const char* name;
    const char* usage;  // the arguments, for the help text
    WorkloadFunction run;
};

// Registers a workload; used through CORVANE_WORKLOAD at namespace scope.
bool registerWorkload(const Workload& workload);

}  // namespace corvane::bench

#define CORVANE_WORKLOAD(name, usage, function)                                        \
    static const bool corvaneWorkloadRegistered_##function =                           \
        ::corvane::bench::registerWorkload({name, usage, &function})
