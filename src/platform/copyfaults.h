#pragma once

// The fault seam of file copying: a test makes the n-th call of a step of a copy or a
// move fail with a chosen error, as the disk or the kernel might, or does something of its
// own just before that call (rewrites the source, say, in the middle of a copy). Several
// faults may be armed at once, for example to take the in-kernel copy away and then fail a
// read:
//
//   setCopyFaults({{TcopyStep::copyRange, 1, EXDEV}, {TcopyStep::read, 1, EIO}});
//   ...copy...
//   setCopyFaults({});

#include "platform/filecopy.h"

#include <functional>
#include <vector>

namespace corvane {

struct TcopyFault {
    TcopyStep step = TcopyStep::write;
    int call = 1;   // the first matching call after the fault was set is 1
    int error = 0;  // errno given to the caller; 0 lets the call go ahead
    std::function<void()> before = {};  // run just before the call, when set
};

// Arms the faults, each counting its step's calls afresh; an empty list disarms them.
void setCopyFaults(std::vector<TcopyFault> faults);

// For the copy code: whether this call of the step is to fail. Runs what the fault does
// before the call, then gives its error number, 0 for a call that proceeds.
int injectedCopyFault(TcopyStep step);

}  // namespace corvane
