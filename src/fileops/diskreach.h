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
// through a link planted since the directory was logged. A command's steps share a chain
// (TmovingChain) that goes from directory to directory: up to the common ancestor through
// the descriptors it holds, and down again by name, so the files of one directory share it
// and the next directory costs a few calls, not a chain opened afresh. The step owns the
// chain together with the command (a shared pointer), so a step given up keeps what it
// holds; the command then forgets it (TdirectoryReach::forget) and never touches it again.
//
//   TdirectoryReach reach;
//   const std::optional<TentryStep> removed =
//       diskStep(file.fullPath(), [dir = reach.of(*file.pDir), name = file.diskName()] {
//           return inDirectory(dir, [&](DirectoryChain& chain) { return chain.removeFile(name); });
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
#include <unordered_map>

class QWidget;

namespace corvane {

class TdirEntry;

// A chain that the steps of a command move from directory to directory. Used by one step
// at a time, on whichever helper thread runs it.
class TmovingChain {
public:
    // Brings the chain to the directory a route leads to: 0, or the error number of the
    // first level that could not be reached (the chain then opens afresh the next time).
    int moveTo(const TchainRoute& route);
    DirectoryChain& chain() { return directory; }

private:
    DirectoryChain directory;
    TchainRoute at;  // where the chain is, while placed
    bool placed = false;
};

// A directory a step goes to: the chain it goes there through and the way there.
struct TreachedDirectory {
    std::shared_ptr<TmovingChain> chain;
    std::shared_ptr<const TchainRoute> route;

    // On the helper thread: brings the chain there. 0 or the error number.
    int open() const { return chain->moveTo(*route); }
    DirectoryChain& directory() const { return chain->chain(); }
    // The descriptor of the directory, once open.
    int descriptor() const { return chain->chain().directory(); }
};

// What a step on one entry came to: 0 or the error number of what failed, and whether it
// failed on the way, reaching the entry's directory.
struct TentryStep {
    int error = 0;
    bool onTheWay = false;

    bool ok() const { return error == 0; }
    // Whether a directory on the way is no longer what the image holds.
    bool levelChanged() const { return onTheWay && isImageMismatch(error); }
};

// On the helper thread: brings the chain to the directory, then does `act` (returning 0
// or an error number) with it.
template <typename Act>
TentryStep inDirectory(const TreachedDirectory& directory, Act act)
{
    if (const int error = directory.open(); error != 0)
        return {error, true};
    return {act(directory.directory()), false};
}

// The directories one command works in: the files it works on are reached through one
// chain, the directories files go to through another.
class TdirectoryReach {
public:
    TreachedDirectory of(const TdirEntry& directory);
    TreachedDirectory target(const TchainRoute& route);
    // After a step was given up: no later step shares a chain with it.
    void forget();

    // Tells the user, once for the command, that the disk no longer holds what the image
    // does (warnImageInconsistent).
    void warnImageInconsistent(QWidget* owner);

private:
    std::shared_ptr<TmovingChain> files = std::make_shared<TmovingChain>();
    std::shared_ptr<TmovingChain> targets = std::make_shared<TmovingChain>();
    std::unordered_map<const TdirEntry*, std::shared_ptr<const TchainRoute>> routes;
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
