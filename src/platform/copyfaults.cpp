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
    for (const TcopyFault& fault : next)
        faults.push_back({fault, 0});
    armed.store(!faults.empty(), std::memory_order_release);
}

int injectedCopyFault(TcopyStep step)
{
    if (!armed.load(std::memory_order_acquire))
        return 0;
    std::lock_guard lock(faultMutex);
    for (TarmedFault& armedFault : faults) {
        if (armedFault.fault.step == step && ++armedFault.callsSeen == armedFault.fault.call)
            return armedFault.fault.error;
    }
    return 0;
}

}  // namespace corvane
