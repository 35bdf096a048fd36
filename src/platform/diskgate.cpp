#include "platform/diskgate.h"

#include <atomic>
#include <mutex>
#include <shared_mutex>

namespace corvane {

namespace {

std::atomic<TdiskGate*> gateInForce{nullptr};
// Held shared while a call passes a gate, so that a gate is never taken out (and destroyed)
// under a call still inside it.
std::shared_mutex passing;

}  // namespace

TdiskGate* setDiskGate(TdiskGate* gate)
{
    const std::unique_lock lock(passing);
    return gateInForce.exchange(gate);
}

void passDiskGate(std::string_view hostPath)
{
    if (gateInForce.load(std::memory_order_acquire) == nullptr)
        return;
    const std::shared_lock lock(passing);
    if (TdiskGate* gate = gateInForce.load())
        gate->pass(hostPath);
}

}  // namespace corvane
