#pragma once

// TlogProgress: what a logging tells while it runs, and how it hears that it is to stop.
// It is called on the thread that logs, between two steps of the image (never while a
// directory is half read), so whatever it does meanwhile, such as repainting a window that
// reads the image, sees a consistent image.

#include <cstdint>

namespace corvane {

// The totals of one logging so far.
struct TlogCounts {
    std::uint64_t directories = 0;  // directories read
    std::uint64_t files = 0;        // files read into the image
};

class TlogProgress {
public:
    virtual ~TlogProgress() = default;

    // Called after each directory read, every few thousand files within a large one, and
    // every few dozen milliseconds while the logging waits for a directory to be listed.
    // Returning false stops the logging once the directory being read is complete: the
    // directories it has not reached are left as they were (not logged, when the logging
    // found them).
    virtual bool advance(const TlogCounts& counts) = 0;
};

}  // namespace corvane
