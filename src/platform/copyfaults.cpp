#include "platform/copyfaults.h"

#include <atomic>
#include <mutex>

namespace corvane {

namespace {

struct TarmedFault {
    TcopyFault fault;
    int callsSeen = 0;
};

std::atomic<bool> armed{false};
std::mutex faultMutex;
std::vector<TarmedFault> faults;

}  // namespace

void setCopyFaults(std::vector<TcopyFault> next)
{
    std::lock_guard lock(faultMutex);
    faults.clear();
    for (TcopyFault& fault : next)
        faults.push_back({std::move(fault), 0});
    armed.store(!faults.empty(), std::memory_order_release);
}

int injectedCopyFault(TcopyStep step)
{
    if (!armed.load(std::memory_order_acquire))
        return 0;
    std::function<void()> before;
    int error = 0;
    {
        std::lock_guard lock(faultMutex);
        bool fired = false;
        for (TarmedFault& armedFault : faults) {
            // Every fault of the step counts the call, so that two faults of one step can
            // fire at two of its calls.
            if (armedFault.fault.step != step || ++armedFault.callsSeen != armedFault.fault.call || fired)
                continue;
            fired = true;
            before = armedFault.fault.before;
            error = armedFault.fault.error;
        }
    }
    // Outside the lock: what the fault does may copy files itself.
    if (before)
        before();
    return error;
}

}  // namespace corvane
