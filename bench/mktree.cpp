// corvane-bench mktree DIR N: makes a tree of N files in nested directories under DIR,
// with name lengths and directory sizes like those of a real disk: most directories hold
// a dozen files or so, a few hold thousands. The same N always gives the same tree.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "workload.h"

namespace corvane::bench {
namespace {

std::string randomName(std::mt19937& random)
{
    static constexpr const char* kExtensions[] = {".c",   ".h",   ".cpp", ".txt", ".png", ".json",
                                                  ".md",  ".o",   ".so",  ".html", ".JPG", ".tar.gz",
                                                  "",     "",     ".py",  ".xml"};
    static constexpr char kLower[] = "abcdefghijklmnopqrstuvwxyz";
    static constexpr char kOther[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-. ";
    // Stems of 3 to 24 characters, most of them around ten.
    const std::size_t length = 3 + (random() % 8) + (random() % 8) + (random() % 7);
    std::string name;
    for (std::size_t i = 0; i < length; ++i) {
        const bool other = random() % 6 == 0 && i > 0 && i + 1 < length;
        name += other ? kOther[random() % (sizeof kOther - 1)] : kLower[random() % (sizeof kLower - 1)];
    }
    return name + kExtensions[random() % (sizeof kExtensions / sizeof kExtensions[0])];
}

bool makeFile(const std::string& path, off_t size)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno == EEXIST;  // a repeated random name: that file is simply there already
    const bool sized = ftruncate(fd, size) == 0;  // sparse: no data is written
    return close(fd) == 0 && sized;
}

int runMktree(const std::vector<std::string>& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: corvane-bench mktree DIR N\n");
        return 2;
    }
    const std::string root = args[0];
    const long count = std::stol(args[1]);
    if (count < 0 || (mkdir(root.c_str(), 0755) != 0 && errno != EEXIST)) {
        std::fprintf(stderr, "mktree: cannot make %s: %s\n", root.c_str(), std::strerror(errno));
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    std::mt19937 random(static_cast<std::mt19937::result_type>(count));

    struct Dir {
        std::string path;
        int depth;
    };
    std::vector<Dir> dirs{{root, 0}};
    const long dirCount = std::max(1L, count / 12);
    while (static_cast<long>(dirs.size()) < dirCount) {
        // Parents picked at random, so the tree is bushy near the top and deep in places.
        const Dir& parent = dirs[random() % dirs.size()];
        if (parent.depth >= 12)
            continue;
        Dir dir{parent.path + "/" + randomName(random), parent.depth + 1};
        if (mkdir(dir.path.c_str(), 0755) != 0 && errno != EEXIST) {
            std::fprintf(stderr, "mktree: %s: %s\n", dir.path.c_str(), std::strerror(errno));
            return 1;
        }
        dirs.push_back(std::move(dir));
    }

    // Three large directories take a fifteenth of the files between them.
    const std::size_t large[] = {dirs.size() / 3, dirs.size() / 2, dirs.size() - 1};
    for (long i = 0; i < count; ++i) {
        const Dir& dir = i % 15 == 0 ? dirs[large[random() % 3]] : dirs[random() % dirs.size()];
        const off_t size = random() % 4 == 0 ? random() % (1 << 20) : random() % 4096;
        const std::string path = dir.path + "/" + randomName(random);
        if (!makeFile(path, size)) {
            std::fprintf(stderr, "mktree: %s: %s\n", path.c_str(), std::strerror(errno));
            return 1;
        }
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("files=%ld dirs=%zu seconds=%.3f\n", count, dirs.size() - 1, elapsed.count());
    return 0;
}

}  // namespace

CORVANE_WORKLOAD("mktree", "DIR N", runMktree);

}  // namespace corvane::bench
