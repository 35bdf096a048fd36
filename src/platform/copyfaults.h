#pragma once

// The fault seam of file copying: a test makes the n-th call of a step of copyHostFile or
// moveHostFile fail with a chosen error, as the disk or the kernel might. Several faults
// may be armed at once, for example to take the in-kernel copy away and then fail a read:
//
//   setCopyFaults({{TcopyStep::copyRange, 1, EXDEV}, {TcopyStep::read, 1, EIO}});
//   ...copy...
//   setCopyFaults({});

#include "platform/filecopy.h"

#include <vector>

namespace corvane {

struct TcopyFault {
    TcopyStep step = TcopyStep::write;
    int call = 1;   // the first matching call after the fault was set is 1
    int error = 0;  // errno given to the caller
};

// Arms the faults, each counting its step's calls afresh; an empty list disarms them.
void setCopyFaults(std::vector<TcopyFault> faults);

// For the copy code: whether this call of the step is to fail. Gives its error number,
// 0 for a call that proceeds.
int injectedCopyFault(TcopyStep step);

}  // namespace corvane
