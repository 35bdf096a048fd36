#pragma once

// A seam for tests: each call of the drive map and of directory listing that reaches a file
// system (opening a directory, an attribute query, free space, resolving a path) first
// passes the gate in force, on the thread about to make the call, with the host path it is
// about to touch. A test puts in a gate that holds back the calls on some paths, as a file
// system whose server went away does, and sees on which thread each call came.
//
// Without a gate, passing costs one atomic load.

#include <string_view>

namespace corvane {

class TdiskGate {
public:
    virtual ~TdiskGate() = default;
    // Returns when the call on `hostPath` may go on.
    virtual void pass(std::string_view hostPath) = 0;
};

// Puts `gate` in force (null: none) and returns the one in force before. It waits until
// the calls passing the old gate have left it.
TdiskGate* setDiskGate(TdiskGate* gate);

void passDiskGate(std::string_view hostPath);

}  // namespace corvane
