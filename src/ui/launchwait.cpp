/*
 * Keeps one optional launch wait in a function-local static that the three public functions share;
 * null means nothing is being waited for.
 */
#include "ui/launchwait.h"

namespace corvane {

namespace {
std::unique_ptr<TlaunchWait>& installedWait()
{
    static std::unique_ptr<TlaunchWait> wait;
    return wait;
}
}  // namespace

void setLaunchWait(std::unique_ptr<TlaunchWait> wait) { installedWait() = std::move(wait); }

TlaunchWait* launchWait() { return installedWait().get(); }

void clearLaunchWait() { installedWait().reset(); }

}  // namespace corvane
