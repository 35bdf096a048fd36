#pragma once

// Fatal assertions: a broken invariant (an allocation of the image that failed, a wrong
// lock type) stops the program with a message naming the failed expression and the
// module it belongs to. The message goes to standard error and, once a window layer
// has installed its reporter, to the user in a message box.

namespace corvane {

// Shows the text of a fatal assertion to the user; installed by the window layer.
using FatalReporter = void (*)(const char* message);

void setFatalReporter(FatalReporter reporter);

[[noreturn]] void failAssertion(const char* expression, const char* module,
                                const char* file, int line);

}  // namespace corvane

// CORVANE_ASSERT(expression, MODULE): MODULE is the bare module name (DIRENT, DISK, SYNCH,
// fileent). Always active, also in release builds.
#define CORVANE_ASSERT(expression, module)                                        \
    ((expression) ? static_cast<void>(0)                                          \
                  : ::corvane::failAssertion(#expression, #module, __FILE__, __LINE__))
