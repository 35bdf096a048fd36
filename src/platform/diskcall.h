#pragma once

// Calls on a file system made with a bound. A network mount whose server went away makes
// every call on it (stat, open, read, statvfs, a listing) wait, sometimes for ever, and a
// thread inside such a call cannot be interrupted. So the user-interface thread never makes
// one itself: it hands the work to a helper thread and waits for it through the waiter in
// force, which keeps the event loop running, shows the progress window once the wait runs
// long, and lets the user give up.
//
//   std::optional<int> removed = callDisk(what, [chain, name] { return chain->removeFile(name); });
//   if (!removed)
//       ...                            // given up: the disk did not answer
//
// The work must own everything it touches (captured by value, or shared pointers): a call
// given up is left to finish on its helper thread, never joined, and its result is
// dropped. After giving up, the caller must not use anything the work still holds (a
// descriptor, a chain), since the helper may still be inside it.
//
// Without a waiter installed the wait blocks the calling thread until the work is done:
// that is what the disk model's own tests and the tools get.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace corvane {

// The end of one call, shared by the helper that does it and the thread that waits.
class TcallLatch {
public:
    // The helper: the work is done.
    void open();
    bool isOpen() const;
    // Waits at most `bound` for the work; true once it is done.
    bool waitFor(std::chrono::milliseconds bound) const;
    // Waits until the work is done.
    void wait() const;

private:
    // Spins briefly before sleeping: most calls answer within microseconds, and waking a
    // sleeping thread costs more than the call.
    bool spinFor(std::chrono::nanoseconds bound) const;

    mutable std::mutex mutex;
    mutable std::condition_variable opened;
    std::atomic<bool> done{false};
};

// What a waiter shows while it waits: the progress window's text line, such as
// "Waiting for 'S:'".
struct TdiskCallLabel {
    std::string text;
};

// "Waiting for 'S:'": the label of a wait for a drive, or for any name the program shows.
TdiskCallLabel diskWaitLabel(std::string_view name);

// How a thread waits for a call that did not end at once.
class TdiskWaiter {
public:
    virtual ~TdiskWaiter() = default;
    // Waits until `latch` opens, or gives up; true when the call finished.
    virtual bool wait(const TcallLatch& latch, const TdiskCallLabel& label) = 0;
};

// Puts `waiter` in force for every later call (null: block until done) and returns the one
// in force before.
TdiskWaiter* setDiskWaiter(TdiskWaiter* waiter);

// How long a call may take before the waiter is asked: calls that answer within it cost no
// event processing at all.
constexpr std::chrono::milliseconds kQuickCallBound{20};

// Runs `work` on a helper thread: an idle one, or a new one when all are busy (a helper
// stuck inside the kernel is never reused until it comes back). False, with nothing run,
// when so many helpers are stuck that no more are started.
bool runOnDiskHelper(std::function<void()> work);

// Waits for a latch the way callDisk does: a short blocking wait, then the waiter in force.
bool waitForDiskCall(const TcallLatch& latch, const TdiskCallLabel& label);

// A call running on a helper thread, for callers that start several at once and wait for
// them together under one bound (the readiness of every drive at start-up).
template <typename Result>
class TdiskCall {
public:
    template <typename Work>
    explicit TdiskCall(Work work) : shared(std::make_shared<Shared>())
    {
        started = runOnDiskHelper([shared = shared, work = std::move(work)]() mutable {
            shared->result.emplace(work());
            shared->latch.open();
        });
    }

    // Whether the work could be started at all.
    bool wasStarted() const { return started; }
    bool finished() const { return started && shared->latch.isOpen(); }
    // Blocks until the work is done or `deadline` passes; true when done.
    bool waitUntil(std::chrono::steady_clock::time_point deadline) const
    {
        if (!started)
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        return shared->latch.waitFor(std::max(left, std::chrono::milliseconds(0)));
    }
    // Waits through the waiter in force; true when done.
    bool wait(const TdiskCallLabel& label) const
    {
        return started && waitForDiskCall(shared->latch, label);
    }
    // The same, but the wait also ends by itself once about `bound` has passed, as if the
    // user had given up; true when done.
    bool wait(const TdiskCallLabel& label, std::chrono::milliseconds bound) const
    {
        if (!started)
            return false;
        if (shared->latch.waitFor(std::min(bound, kQuickCallBound)))
            return true;
        // A watcher opens `ended` once the work is done or the bound has passed, and the
        // waiter waits for that.
        auto ended = std::make_shared<TcallLatch>();
        const bool watched = runOnDiskHelper([shared = shared, ended, bound] {
            shared->latch.waitFor(bound);
            ended->open();
        });
        if (!watched)
            return shared->latch.waitFor(bound);
        waitForDiskCall(*ended, label);
        return shared->latch.isOpen();
    }
    // The result, once finished() holds.
    Result& result() const { return *shared->result; }

private:
    struct Shared {
        TcallLatch latch;
        std::optional<Result> result;
    };
    std::shared_ptr<Shared> shared;
    bool started = false;
};

namespace detail {

// Starts `work` on a helper, waits for it as `wait` does, and gives what callDisk gives.
template <typename Work, typename Wait>
auto runDiskCall(Work work, Wait wait)
{
    using Result = std::invoke_result_t<Work&>;
    if constexpr (std::is_void_v<Result>) {
        TdiskCall<bool> call([work = std::move(work)]() mutable {
            work();
            return true;
        });
        return wait(call);
    } else {
        TdiskCall<Result> call(std::move(work));
        std::optional<Result> result;
        if (wait(call))
            result.emplace(std::move(call.result()));
        return result;
    }
}

}  // namespace detail

// Runs `work` on a helper thread and waits for it through the waiter in force. Its result,
// or nothing when the wait was given up (or no helper could be started). A work that
// returns nothing gives true when it finished.
template <typename Work>
auto callDisk(const TdiskCallLabel& label, Work work)
{
    return detail::runDiskCall(std::move(work),
                               [&](const auto& call) { return call.wait(label); });
}

// The same for a call that may take at most about `bound`: past it the wait ends by itself
// and nothing comes back, as when the user gives up.
template <typename Work>
auto callDiskWithin(const TdiskCallLabel& label, std::chrono::milliseconds bound, Work work)
{
    return detail::runDiskCall(std::move(work),
                               [&](const auto& call) { return call.wait(label, bound); });
}

}  // namespace corvane
