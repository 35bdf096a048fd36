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

int TreachedDirectory::open()
{
    if (!opened) {
        opened = true;
        error = openChain(route, directory);
    }
    return error;
}

TreachedPtr TdirectoryReach::of(const TdirEntry& directory)
{
    const auto kept = std::find_if(recent.begin(), recent.end(),
                                   [&](const Tkept& one) { return one.image == &directory; });
    if (kept != recent.end()) {
        std::rotate(recent.begin(), kept, kept + 1);
        return recent.front().reached;
    }
    return keep(&directory, routeTo(directory));
}

TreachedPtr TdirectoryReach::of(const TchainRoute& route)
{
    const auto kept = std::find_if(recent.begin(), recent.end(),
                                   [&](const Tkept& one) { return one.route == route; });
    if (kept != recent.end()) {
        std::rotate(recent.begin(), kept, kept + 1);
        return recent.front().reached;
    }
    return keep(nullptr, route);
}

TreachedPtr TdirectoryReach::keep(const TdirEntry* image, TchainRoute route)
{
    // A directory the image holds and a typed one along the same names share one chain.
    const auto same = std::find_if(recent.begin(), recent.end(),
                                   [&](const Tkept& one) { return one.route == route; });
    TreachedPtr reached = same != recent.end() ? same->reached : std::make_shared<TreachedDirectory>(route);
    if (recent.size() >= kKept)
        recent.pop_back();
    recent.insert(recent.begin(), Tkept{image, std::move(route), reached});
    return reached;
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
        const std::lock_guard lock(seamMutex);
        seam = stepSeam;
    }
    if (seam)
        (*seam)(step);
    else
        step();
}

}  // namespace corvane
