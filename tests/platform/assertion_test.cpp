/*
 * Checks that a failed CORVANE_ASSERT ends the program with a message naming the expression and
 * the module, that an installed reporter gets this message first, and that a passing assertion
 * evaluates its expression exactly once and goes on.
 */
#include "platform/assertion.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(FatalAssertionDeathTest, NamesTheExpressionAndTheModule)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int* pDir = nullptr;
    EXPECT_DEATH(CORVANE_ASSERT(pDir != 0, DIRENT), "Assertion failed: pDir != 0, module DIRENT");
}

TEST(FatalAssertionDeathTest, CallsTheInstalledReporterBeforeStopping)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setFatalReporter([](const char* message) {
        fprintf(stderr, "reported: %s\n", message);
    });
    EXPECT_DEATH(CORVANE_ASSERT(1 == 2, SYNCH), "reported: Assertion failed: 1 == 2, module SYNCH");
    // The death took place in a child process, so the reporter is still installed here and has to
    // be taken out for later tests.
    setFatalReporter(nullptr);
}

TEST(FatalAssertion, PassingExpressionDoesNothing)
{
    int calls = 0;
    CORVANE_ASSERT(++calls == 1, fileent);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace corvane
