// corvane-bench gif FILE: loads FILE with Corvane's GIF decoder as a packed bitmap.

#include "workload.h"

#include "view/gif.h"

#include <chrono>
#include <cstdio>

namespace corvane::bench {

namespace {
// The status is 2 for a wrong argument count, 1 when the decoder yields no bitmap, and 0 after the
// result is printed.
int loadGif(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: corvane-bench gif FILE\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const TpackedDib dib = loadGifAsDib(args[0]);
    // Taken before the result is tested, so neither the check nor the printing counts towards the
    // seconds.
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (!dib) {
        std::fprintf(stderr, "corvane-bench gif: '%s' is not a GIF picture\n", args[0].c_str());
        return 1;
    }
    std::printf("width=%d height=%d seconds=%.6f\n", dib.width(), dib.height(), elapsed.count());
    return 0;
}
}  // namespace

CORVANE_WORKLOAD("gif", "FILE", loadGif);

}  // namespace corvane::bench
