// corvane-bench log DIR [WORKERS]: logs DIR as the root of a drive with files and every
// sub-directory (flags 0x6), as the Full Disk log method does, with the program's number of
// listing workers or WORKERS of them, and reports the workers, the time it took and the
// heap the image holds, read from the allocator before and after. Then it releases the
// image as "-" on the root does and reports the resident memory of the process before
// logging, at its peak, after logging and after the release.

#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "model/dirent.h"
#include "model/disk.h"
#include "model/filelist.h"
#include "model/logpool.h"
#include "platform/heap.h"
#include "workload.h"

namespace corvane::bench {
namespace {

struct Counts {
    long files = 0;
    long dirs = 0;
};

void count(const TdirEntry& dir, Counts& counts)
{
    if (dir.pFiles != nullptr)
        counts.files += dir.pFiles->count();
    if (dir.pDirsSorted == nullptr)
        return;
    for (const TdirEntry* sub : *dir.pDirsSorted) {
        ++counts.dirs;
        count(*sub, counts);
    }
}

std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;  // small blocks in the arenas and mapped large ones
}

int runLog(const std::vector<std::string>& args)
{
    if (args.size() != 1 && args.size() != 2) {
        std::fprintf(stderr, "usage: corvane-bench log DIR [WORKERS]\n");
        return 2;
    }
    if (args.size() == 2)
        setLogWorkers(std::stoi(args[1]));
    const std::uint64_t residentBefore = residentKib();
    const std::size_t before = heapInUse();
    const auto start = std::chrono::steady_clock::now();
    auto* disk = new Tdisk(2, args[0]);
    const int result = disk->log(0x6);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const std::size_t imageBytes = heapInUse() - before;

    Counts counts;
    count(*disk->pDir, counts);
    const std::uint64_t residentLogged = residentKib();
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto residentPeak = static_cast<unsigned long long>(usage.ru_maxrss);
    disk->pDir->log(0);
    const std::uint64_t residentReleased = residentKib();
    std::printf("workers=%d files=%ld dirs=%ld seconds=%.3f image_bytes=%zu bytes_per_file=%.1f "
                "rss_kib_before=%llu rss_kib_peak=%llu rss_kib_logged=%llu rss_kib_released=%llu\n",
                logWorkers(), counts.files, counts.dirs, elapsed.count(), imageBytes,
                counts.files > 0 ? static_cast<double>(imageBytes) / counts.files : 0.0,
                static_cast<unsigned long long>(residentBefore), residentPeak,
                static_cast<unsigned long long>(residentLogged),
                static_cast<unsigned long long>(residentReleased));
    delete disk;
    return result == 1 ? 0 : 1;
}

}  // namespace

CORVANE_WORKLOAD("log", "DIR [WORKERS]", runLog);

}  // namespace corvane::bench
