/*
 * Builds one line of text for a failed assertion, writes it to standard error, passes it to the
 * installed reporter, if there is one, and aborts the process.
 */
#include "platform/assertion.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace corvane {

namespace {
std::atomic<FatalReporter> fatalReporter{nullptr};
}

void setFatalReporter(FatalReporter reporter) { fatalReporter.store(reporter); }

void failAssertion(const char* expression, const char* module, const char* file, int line)
{
    const std::string message = std::string("Assertion failed: ") + expression + ", module " +
                                module + " (" + file + ":" + std::to_string(line) + ")";
    std::fprintf(stderr, "%s\n", message.c_str());
    // Flushed before the reporter runs, so the text is out even if the reporter never returns.
    std::fflush(stderr);
    // Take the reporter out first so an assertion inside the reporter cannot recurse.
    if (FatalReporter reporter = fatalReporter.exchange(nullptr))
        reporter(message.c_str());
    std::abort();
}

}  // namespace corvane
