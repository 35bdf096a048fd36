#pragma once

// Starting programs and keeping track of them. A program is started straight from an
// argument vector, never through a shell, in a working directory of its own; it inherits
// nothing but standard input, output and error, and starts with the default signal
// dispositions and an empty signal mask whatever this process has set.
//
// Every child must be reaped once it ends. A process descriptor (pidfd) becomes readable
// when its process ends, so the caller can learn of the end from its event loop or by
// waiting on it in a thread, and then reap the child without ever polling.

#include <sys/types.h>

#include <string>
#include <vector>

namespace corvane {

struct TspawnResult {
    pid_t pid = -1;  // the child, when it started
    int error = 0;   // errno of the failure otherwise (the program not found, not executable)
    bool started() const { return pid > 0; }
};

// Sets a variable in this process's environment that the programs it starts must not see:
// they get the environment as the user gave it. Call at the start, before any other thread
// reads the environment.
void setOwnEnvironmentVariable(const char* name, const char* value);

// The names of the variables set so, in the order they were set.
const std::vector<std::string>& ownEnvironmentVariables();

// Starts arguments[0] (looked up in $PATH when it holds no "/") with the vector as its
// arguments, in workingDirectory, with the environment as the user gave it (above). The
// start waits for the child to enter its directory: on a file system that does not answer
// it waits as long.
TspawnResult spawnProgram(const std::vector<std::string>& arguments,
                          const std::string& workingDirectory);

// A process descriptor of pid (close-on-exec), or -1 with errno set.
int openProcessDescriptor(pid_t pid);

// Whether the process of a descriptor has ended (its descriptor is readable), without
// waiting.
bool processEnded(int processDescriptor);

// Reaps the child pid when it has ended; true when it was reaped or is no child of ours
// (nothing is left to reap). Never waits.
bool reapIfEnded(pid_t pid);

// The processes that descend from pid (its children, theirs, ...), from /proc; pid itself
// is not included.
std::vector<pid_t> descendantsOf(pid_t pid);

// Whether the file at a host path is a program: a regular file (a link followed) that
// this user may execute.
bool isProgramFile(const std::string& hostPath);

}  // namespace corvane
