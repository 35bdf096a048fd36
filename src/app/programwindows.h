#pragma once

// The windows of programs Corvane started: finding the first top-level window one of them
// shows, and asking the window manager to bring it to the front. On X11 a window names the
// process that made it in its _NET_WM_PID property; elsewhere (Wayland, offscreen) no
// other program's window can be found.

#include <sys/types.h>

#include <cstdint>
#include <vector>

namespace corvane {

struct TprogramWindow {
    std::uint32_t window = 0;  // 0: none found
    pid_t owner = -1;          // the process whose window it is
};

class TprogramWindows {
public:
    virtual ~TprogramWindows() = default;
    // Whether this window system lets other programs' windows be found at all.
    virtual bool canFindWindows() const = 0;
    // A shown top-level window of one of the processes, or none.
    virtual TprogramWindow windowOf(const std::vector<pid_t>& processes) = 0;
    // Asks the window manager to activate the window (raise it and give it the keyboard).
    virtual void activate(std::uint32_t window) = 0;
};

// The windows of this run's window system.
TprogramWindows& programWindows();
// Puts other windows in place of the window system's (nullptr restores them); for tests.
void setProgramWindows(TprogramWindows* windows);

}  // namespace corvane
