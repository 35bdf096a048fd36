/*
 * Turns termination signals into bytes on a pipe: the handler writes at one end, and an event loop
 * watches the other and empties it with drainTerminationRequests.
 */
#include "platform/termination.h"

#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace corvane {

namespace {

int writeEnd = -1;
int readEnd = -1;

extern "C" void noteTerminationRequest(int)
{
    // The handler can interrupt code about to read errno, so the value write may change is put
    // back.
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a request; nothing is lost by dropping this byte.
    [[maybe_unused]] const ssize_t written = write(writeEnd, &byte, 1);
    errno = savedErrno;
}

}  // namespace

int terminationRequests()
{
    if (readEnd >= 0)
        return readEnd;
    std::array<int, 2> ends{};
    if (pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0)
        return -1;
    // Both ends are stored before any handler is installed, so a signal arriving at once finds a
    // valid descriptor.
    readEnd = ends[0];
    writeEnd = ends[1];
    struct sigaction action{};
    action.sa_handler = noteTerminationRequest;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
    return readEnd;
}

void drainTerminationRequests(int descriptor)
{
    std::array<char, 64> buffer{};
    // Ends when read returns -1 on the empty pipe, which relies on the descriptor being
    // non-blocking. Several waiting requests are thus taken as one.
    while (read(descriptor, buffer.data(), buffer.size()) > 0) {
    }
}

}  // namespace corvane
