/*
 * Moves a command's directory chain across the disk and runs its single disk steps, with the
 * labels and warnings that go with them. A TdirectoryReach hands out a shared chain paired with a
 * route; the step that receives them calls moveTo on its helper thread before it touches an entry.
 * Files and targets use separate chains, so a copy does not drag one chain back and forth between
 * source and destination.
 */
#include "fileops/diskreach.h"

#include "ui/dialogs.h"
#include "ui/diskwait.h"

#include <algorithm>
#include <mutex>

namespace corvane {

namespace {

std::mutex seamMutex;
std::shared_ptr<const TdiskStepSeam> stepSeam;

}  // namespace

int TmovingChain::moveTo(const TchainRoute& route)
{
    // With the chain at src, lib, a and a route of src, out, the common part is 1: two levels are
    // left, then out is entered.
    if (placed && at.rootHost == route.rootHost) {
        const auto [here, there] =
            std::mismatch(at.names.begin(), at.names.end(), route.names.begin(), route.names.end());
        const std::size_t common = static_cast<std::size_t>(here - at.names.begin());
        // Up through the directories held, then down by name; a level above that can no
        // longer be reached as the one entered from opens the chain afresh.
        while (at.names.size() > common && directory.leave() == 0)
            at.names.pop_back();
        if (at.names.size() == common) {
            for (auto name = there; name != route.names.end(); ++name) {
                if (const int error = directory.enter(*name); error != 0) {
                    // The chain now stands partway, so its recorded place must not serve as a
                    // starting point for the next move.
                    placed = false;
                    return error;
                }
                at.names.push_back(*name);
            }
            return 0;
        }
    }
    // Cleared before opening, so a failed open leaves the chain unplaced and the next call starts
    // from the root.
    placed = false;
    if (const int error = openChain(route, directory); error != 0)
        return error;
    at = route;
    placed = true;
    return 0;
}

TreachedDirectory TdirectoryReach::of(const TdirEntry& directory)
{
    // Cached by the entry's address, so the route is worked out once per directory for the whole
    // command.
    std::shared_ptr<const TchainRoute>& route = routes[&directory];
    if (!route)
        route = std::make_shared<const TchainRoute>(routeTo(directory));
    return {files, route};
}

TreachedDirectory TdirectoryReach::target(const TchainRoute& route)
{
    return {targets, std::make_shared<const TchainRoute>(route)};
}

void TdirectoryReach::forget()
{
    // The abandoned step keeps its own pointer to the old chain; replacing both here leaves it
    // nothing shared with later steps.
    files = std::make_shared<TmovingChain>();
    targets = std::make_shared<TmovingChain>();
}

void TdirectoryReach::warnImageInconsistent(QWidget* owner)
{
    if (warned)
        return;
    warned = true;
    corvane::warnImageInconsistent(owner);
}

TdiskCallLabel waitLabelFor(const std::string& programPath)
{
    QString drive;
    if (programPath.size() >= 2 && programPath[1] == ':')
        drive = QChar::fromLatin1(programPath[0]).toUpper() + QLatin1Char(':');
    return waitingFor(drive);
}

void warnImageInconsistent(QWidget* owner)
{
    messageBox(owner,
               QStringLiteral("File system is inconsistent with image.\n"
                              "It is highly recommended you relog the directory before continuing."),
               QStringLiteral("Warning"), eMI_STOP);
}

void setDiskStepSeam(TdiskStepSeam seam)
{
    const std::lock_guard lock(seamMutex);
    stepSeam = seam ? std::make_shared<const TdiskStepSeam>(std::move(seam)) : nullptr;
}

void runDiskStep(const std::function<void()>& step)
{
    std::shared_ptr<const TdiskStepSeam> seam;
    {
        // The lock covers only copying the pointer, so a seam that holds a step back does not
        // block setDiskStepSeam, and replacing the seam cannot destroy one that is running.
        const std::lock_guard lock(seamMutex);
        seam = stepSeam;
    }
    if (seam)
        (*seam)(step);
    else
        step();
}

}  // namespace corvane
