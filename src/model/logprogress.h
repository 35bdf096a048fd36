#pragma once

// TlogProgress: what a logging tells while it runs, and how it hears that it is to stop.
// It is called on the thread that logs, between two steps of the image (never while a
// directory is half read), so whatever it does meanwhile, such as repainting a window that
// reads the image, sees a consistent image. While the logging waits for a listing, the
// waiter of platform/diskcall.h keeps the user-interface thread's events going instead.

#include <cstdint>
#include <string_view>

namespace corvane {

// The totals of one logging so far.
struct TlogCounts {
    std::uint64_t directories = 0;  // directories read
    std::uint64_t files = 0;        // files read into the image
};

class TlogProgress {
public:
    virtual ~TlogProgress() = default;

    // Called after each directory read and every few thousand files within a large one.
    // Returning false stops the logging once the directory being read is complete: the
    // directories it has not reached are left as they were (not logged, when the logging
    // found them).
    virtual bool advance(const TlogCounts& counts) = 0;

    // The wait for the listing of `path` (in the image's form, 'c:\work') was given up: the
    // file system did not answer. Told once, when the logging has ended and left the image as
    // it was (a refresh: the directories it had not reached as they were). `operation` is what
    // was reading ("TdirEntry::log", "TdirEntry::refresh").
    virtual void listingGivenUp(std::string_view path, std::string_view operation)
    {
        static_cast<void>(path);
        static_cast<void>(operation);
    }
};

}  // namespace corvane
