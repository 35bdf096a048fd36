#include "platform/heap.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

namespace corvane {

namespace {

constexpr std::size_t kTrimMinimum = std::size_t{8} << 20;

}  // namespace

std::uint64_t residentKib()
{
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr)
        return 0;
    unsigned long long size = 0;
    unsigned long long resident = 0;
    const bool read = std::fscanf(statm, "%llu %llu", &size, &resident) == 2;
    std::fclose(statm);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (!read || pageSize <= 0)
        return 0;
    return resident * static_cast<std::uint64_t>(pageSize) / 1024u;
}

bool returnFreedMemory()
{
    // Free blocks whose pages were given back before still count as free here; trimming
    // them again costs little, since their pages are no longer there.
    const struct mallinfo2 heap = mallinfo2();
    if (heap.fordblks < kTrimMinimum || heap.fordblks < heap.uordblks / 4)
        return false;
    malloc_trim(0);
    return true;
}

}  // namespace corvane
