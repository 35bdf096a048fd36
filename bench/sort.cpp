// corvane-bench sort N: sorts N file entries with random names, spread over many
// directories, by name with the path included, as a disk window's whole-disk list.

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/dirent.h"
#include "model/disk.h"
#include "model/fileent.h"
#include "model/filelist.h"
#include "workload.h"

namespace corvane::bench {
namespace {

std::string randomName(std::mt19937& random)
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ0123456789_-";
    // 4 to 16 characters before the extension; names may repeat, since nothing checks for
    // duplicates.
    std::string name(4 + random() % 13, ' ');
    for (char& c : name)
        c = kLetters[random() % (sizeof kLetters - 1)];
    return name + (random() % 3 == 0 ? ".txt" : ".c");
}

int runSort(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: corvane-bench sort N\n");
        return 2;
    }
    const long count = std::stol(args[0]);
    if (count < 0)
        return 2;
    // The fixed seed gives the same names, sizes and tree for the same N, so timings of different
    // runs can be compared.
    std::mt19937 random(12345);

    Tdisk disk(2, "/");
    disk.pDir = new TdirEntry(nullptr, "\\", 0, &disk);
    std::vector<std::unique_ptr<TdirEntry>> dirs;
    // One directory per 50 files, so N = 1000 makes 20. The minimum of one keeps the modulo by
    // dirs.size() below from dividing by zero when N is under 50.
    const long dirCount = std::max(1L, count / 50);
    for (long i = 0; i < dirCount; ++i) {
        // The first directory always goes under the root; later ones do so about one time in four,
        // and otherwise under a random earlier directory, which gives paths of varied depth.
        TdirEntry* parent = dirs.empty() || random() % 4 == 0 ? disk.pDir : dirs[random() % dirs.size()].get();
        dirs.push_back(std::make_unique<TdirEntry>(parent, randomName(random), parent->level + 1, nullptr));
    }

    // Declared after dirs, so the file entries are destroyed before the directories they were
    // created with.
    std::vector<std::unique_ptr<TfileEntry>> files;
    files.reserve(static_cast<std::size_t>(count));
    TfileList list(10, false);
    list.lock(eSLT_WRITE);
    for (long i = 0; i < count; ++i) {
        DirectoryRecord record;
        const std::string name = randomName(random);
        record.name = name;
        record.size = random();
        files.emplace_back(TfileEntry::create(dirs[random() % dirs.size()].get(), record,
                                              static_cast<std::int32_t>(i)));
        list.add(files.back().get());
    }
    list.unlock(eSLT_WRITE);

    // Only the sort is timed: building the entries comes before, the order check after.
    const auto start = std::chrono::steady_clock::now();
    list.sort(TsortCriteria(kSortName, true, true));
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

    // Compares neighbours with the list's own sort key. Equal entries pass, as does a list of none
    // or one; the first pair out of order ends the loop and makes the exit status 1.
    bool ordered = true;
    for (int i = 1; i < list.count() && ordered; ++i)
        ordered = TfileList::compare(*list[i - 1], *list[i], list.sortKey) <= 0;
    std::printf("entries=%ld dirs=%ld seconds=%.3f ordered=%d\n", count, dirCount,
                elapsed.count(), ordered ? 1 : 0);
    return ordered ? 0 : 1;
}

}  // namespace

CORVANE_WORKLOAD("sort", "N", runSort);

}  // namespace corvane::bench
