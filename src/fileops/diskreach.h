#pragma once

// How the file operations reach the disk from the user-interface thread.
//
// Every step that touches a file system (removing a file, copying one, renaming, setting
// attributes, making a directory) runs on a helper thread through callDisk
// (platform/diskcall.h), bounded: while it does not answer the user can give it up, and the
// command then stops as if the disk had failed. One step is one call, however many system
// calls it makes, so that a loop over many files pays for one hand-over per file.
//
// Every entry is reached through its directory's chain of descriptors (platform/dirchain.h),
// opened from the drive's root by on-disk names, never by a host path that could lead
// through a link planted since the directory was logged. A TreachedDirectory is one such
// directory: its chain is opened on the helper thread by the first step that needs it and
// stays open for the next files of the same directory. The step owns it together with the
// command (a shared pointer), so a step given up keeps what it holds; the command then
// forgets it (TdirectoryReach::forget) and never touches it again.
//
//   TdirectoryReach reach;
//   const std::optional<TentryStep> removed =
//       diskStep(file.fullPath(), [dir = reach.of(*file.pDir), name = file.diskName()] {
//           return inDirectory(*dir, [&](DirectoryChain& chain) { return chain.removeFile(name); });
//       });
//   if (!removed)
//       reach.forget();                    // given up: the helper may still be inside
//   else if (removed->levelChanged())
//       reach.warnImageInconsistent(owner);

#include "model/dirops.h"
#include "platform/dirchain.h"
#include "platform/diskcall.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

class QWidget;

namespace corvane {

class TdirEntry;

// A directory of the disk reached through its chain.
class TreachedDirectory {
public:
    explicit TreachedDirectory(TchainRoute route) : route(std::move(route)) {}

    // On the helper thread: opens the chain along the route the first time. 0 or the error
    // number of that opening, which stays the answer (a directory that could not be
    // reached is not tried again within the command).
    int open();
    DirectoryChain& chain() { return directory; }
    // The descriptor of the directory, once open.
    int descriptor() const { return directory.directory(); }

private:
    TchainRoute route;
    DirectoryChain directory;
    bool opened = false;
    int error = 0;
};

using TreachedPtr = std::shared_ptr<TreachedDirectory>;

// What a step on one entry came to: 0 or the error number of what failed, and whether it
// failed on the way, reaching the entry's directory.
struct TentryStep {
    int error = 0;
    bool onTheWay = false;

    bool ok() const { return error == 0; }
    // Whether a directory on the way is no longer what the image holds.
    bool levelChanged() const { return onTheWay && isImageMismatch(error); }
};

// On the helper thread: opens the directory when it is not yet open, then does `act`
// (returning 0 or an error number) with its chain.
template <typename Act>
TentryStep inDirectory(TreachedDirectory& directory, Act act)
{
    if (const int error = directory.open(); error != 0)
        return {error, true};
    return {act(directory.chain()), false};
}

// The directories one command works in, each opened once: the few used last are kept, so
// that the files of one directory share its chain however the list interleaves them.
class TdirectoryReach {
public:
    TreachedPtr of(const TdirEntry& directory);
    TreachedPtr of(const TchainRoute& route);
    // After a step was given up: no later step shares a chain with it.
    void forget() { recent.clear(); }

    // Tells the user, once for the command, that the disk no longer holds what the image
    // does (warnImageInconsistent).
    void warnImageInconsistent(QWidget* owner);

private:
    static constexpr std::size_t kKept = 8;

    struct Tkept {
        const TdirEntry* image = nullptr;  // the directory of the image, when it is one
        TchainRoute route;
        TreachedPtr reached;
    };
    TreachedPtr keep(const TdirEntry* image, TchainRoute route);

    std::vector<Tkept> recent;  // the most recent first
    bool warned = false;
};

// The label of a wait for the drive of a path in the program's form: "Waiting for 'C:'".
TdiskCallLabel waitLabelFor(const std::string& programPath);

// The seam of the steps, for tests: while one is set, every step is handed to it on its
// helper thread, to be run when it likes; a test holds one back as a file system that
// stopped answering would. An empty function takes the seam away.
using TdiskStepSeam = std::function<void(const std::function<void()>& step)>;
void setDiskStepSeam(TdiskStepSeam seam);
// On the helper thread: runs a step, through the seam when one is set.
void runDiskStep(const std::function<void()>& step);

// Runs one step on a helper thread through callDisk, labelled with the drive of
// `programPath`. Its result, or nothing when the user gave it up.
template <typename Work>
auto diskStep(const std::string& programPath, Work work)
{
    return callDisk(waitLabelFor(programPath), [work = std::move(work)]() mutable {
        std::optional<std::invoke_result_t<Work&>> result;
        runDiskStep([&] { result.emplace(work()); });
        return std::move(*result);
    });
}

// "File system is inconsistent with image." with its advice to relog: what the user is
// told when a directory on the way is no longer what the image holds.
void warnImageInconsistent(QWidget* owner);

}  // namespace corvane
