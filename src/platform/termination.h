#pragma once

// Termination requests (SIGTERM from a session that ends, SIGINT from a terminal's Ctrl+C,
// SIGHUP from a closed terminal) turned into something an event loop can wait for, so the
// program ends as if the user had quit and writes its settings back.

namespace corvane {

// Makes those signals write a byte to a pipe instead of ending the process, and returns the
// pipe's read end (non-blocking, closed on exec), which becomes readable at each request.
// Later calls return the same descriptor; -1 when the pipe cannot be made.
int terminationRequests();

// Empties the pipe after a request was seen.
void drainTerminationRequests(int descriptor);

}  // namespace corvane
