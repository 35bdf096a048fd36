// corvane-test-stallfs: a small read-only FUSE file system that stops answering on demand,
// as a network file system does when its server or the link goes away.
//
//   corvane-test-stallfs MOUNT_POINT FLAG_FILE [fuse options...]
//
// While FLAG_FILE exists, every call on the file system waits until it is removed; then the
// calls go on as if nothing had happened. The tree it serves is fixed:
//
//   /answer.txt          "the server answered"
//   /docs/notes.txt      "notes"
//
// The kernel caches nothing (every lookup and attribute comes from here), so a stall is felt
// by the very next call. Each listing and each opening of a file served is told on standard
// error ("listed /docs", "opened /answer.txt"), so a test sees what was read.

#define FUSE_USE_VERSION 35
#include <fuse.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Tnode {
    const char* path;
    const char* content;  // null for a directory
};

constexpr Tnode kTree[] = {
    {"/", nullptr},
    {"/answer.txt", "the server answered\n"},
    {"/docs", nullptr},
    {"/docs/notes.txt", "notes\n"},
};

std::string flagFile;

void waitWhileStalled()
{
    const timespec pause{0, 20'000'000};
    while (access(flagFile.c_str(), F_OK) == 0)
        nanosleep(&pause, nullptr);
}

const Tnode* find(std::string_view path)
{
    for (const Tnode& node : kTree) {
        if (path == node.path)
            return &node;
    }
    return nullptr;
}

// The parent of a path in the tree: "/docs/notes.txt" is in "/docs", "/answer.txt" in "/".
std::string_view parentOf(std::string_view path)
{
    const auto slash = path.rfind('/');
    return slash == 0 ? std::string_view("/") : path.substr(0, slash);
}

void* start(fuse_conn_info*, fuse_config* config)
{
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    config->kernel_cache = 0;
    return nullptr;
}

int getAttributes(const char* path, struct stat* status, fuse_file_info*)
{
    waitWhileStalled();
    const Tnode* node = find(path);
    if (node == nullptr)
        return -ENOENT;
    std::memset(status, 0, sizeof *status);
    if (node->content == nullptr) {
        status->st_mode = S_IFDIR | 0755;
        status->st_nlink = 2;
    } else {
        status->st_mode = S_IFREG | 0644;
        status->st_nlink = 1;
        status->st_size = static_cast<off_t>(std::strlen(node->content));
    }
    status->st_uid = getuid();
    status->st_gid = getgid();
    return 0;
}

int readDirectory(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
                  fuse_readdir_flags)
{
    waitWhileStalled();
    const Tnode* directory = find(path);
    if (directory == nullptr || directory->content != nullptr)
        return -ENOTDIR;
    fill(buffer, ".", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    fill(buffer, "..", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    for (const Tnode& node : kTree) {
        const std::string_view nodePath = node.path;
        if (nodePath == "/" || parentOf(nodePath) != path)
            continue;
        const std::string name(nodePath.substr(nodePath.rfind('/') + 1));
        fill(buffer, name.c_str(), nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    }
    std::fprintf(stderr, "listed %s\n", path);
    std::fflush(stderr);
    return 0;
}

int openDirectory(const char* path, fuse_file_info*)
{
    waitWhileStalled();
    const Tnode* node = find(path);
    return node == nullptr ? -ENOENT : node->content != nullptr ? -ENOTDIR : 0;
}

int openFile(const char* path, fuse_file_info* info)
{
    waitWhileStalled();
    const Tnode* node = find(path);
    if (node == nullptr)
        return -ENOENT;
    if (node->content == nullptr)
        return -EISDIR;
    if ((info->flags & O_ACCMODE) != O_RDONLY)
        return -EROFS;
    std::fprintf(stderr, "opened %s\n", path);
    std::fflush(stderr);
    return 0;
}

int readFile(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info*)
{
    waitWhileStalled();
    const Tnode* node = find(path);
    if (node == nullptr || node->content == nullptr)
        return -ENOENT;
    const std::string_view content = node->content;
    if (offset < 0 || static_cast<size_t>(offset) >= content.size())
        return 0;
    const size_t length = std::min(size, content.size() - static_cast<size_t>(offset));
    std::memcpy(buffer, content.data() + offset, length);
    return static_cast<int>(length);
}

int fileSystemStatus(const char*, struct statvfs* status)
{
    waitWhileStalled();
    std::memset(status, 0, sizeof *status);
    status->f_bsize = status->f_frsize = 4096;
    status->f_blocks = 1024;
    status->f_bfree = status->f_bavail = 512;
    status->f_namemax = 255;
    return 0;
}

fuse_operations operations()
{
    fuse_operations ops{};
    ops.init = start;
    ops.getattr = getAttributes;
    ops.readdir = readDirectory;
    ops.opendir = openDirectory;
    ops.open = openFile;
    ops.read = readFile;
    ops.statfs = fileSystemStatus;
    return ops;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s MOUNT_POINT FLAG_FILE [fuse options...]\n", argv[0]);
        return 2;
    }
    flagFile = argv[2];
    // Foreground, many threads (each stalled call waits on its own), the mount point, then
    // whatever options were given.
    std::vector<char*> arguments{argv[0], const_cast<char*>("-f"), argv[1]};
    for (int i = 3; i < argc; ++i)
        arguments.push_back(argv[i]);
    const fuse_operations ops = operations();
    return fuse_main(static_cast<int>(arguments.size()), arguments.data(), &ops, nullptr);
}
