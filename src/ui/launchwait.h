#pragma once

// The wait for a program launched with waiting. While it exists, activating Corvane hands
// the foreground straight back to the launched program: the frame asks the wait whether
// its thread still runs, and if so posts itself "ActivateWaitForAppMsg", on which it calls
// activateLaunched(); a wait whose thread has ended is dropped (its handles closed).
// The launching code installs the wait; the frame polls it.

#include <memory>

namespace corvane {

class TlaunchWait {
public:
    virtual ~TlaunchWait() = default;
    // Whether the launched program still runs (the wait thread has not ended).
    virtual bool isWaiting() const = 0;
    // Brings the launched program's top-level window to the foreground.
    virtual void activateLaunched() = 0;
};

// Installs the wait, replacing (and destroying) any other.
void setLaunchWait(std::unique_ptr<TlaunchWait> wait);
// The wait in force, or null.
TlaunchWait* launchWait();
// Destroys the wait in force.
void clearLaunchWait();

}  // namespace corvane
