#pragma once

// The process's limit on open files. The usual soft limit of 1,024 is far below what the
// system allows; the program raises it at start so that nothing it does in parallel runs
// short of descriptors. Logging needs only a bounded number whatever the depth of a tree.

namespace corvane {

// Raises the soft limit on open files to the hard limit; false when the system refuses.
bool raiseOpenFileLimit();

}  // namespace corvane
