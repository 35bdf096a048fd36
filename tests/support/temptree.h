#pragma once

// A temporary directory tree that a test builds and that is removed with everything in
// it, unreadable and arbitrarily deep parts included, when the test ends. Plain POSIX, no
// Qt.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace corvane::testing {

// Removes the directory `path` with everything below it, giving every directory on the
// way its permissions back first. It walks by descriptors and holds two at most, so a tree
// of any depth goes, however long its host paths.
inline void removeTree(const std::string& path)
{
    chmod(path.c_str(), 0700);
    int current = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (current < 0) {
        unlink(path.c_str());
        return;
    }
    fchmod(current, 0700);
    std::vector<std::string> names;  // the way down from `path`
    for (;;) {
        // Removes what is not a directory, and finds the first sub-directory, if any.
        std::string subdirectory;
        const int listed = dup(current);
        if (DIR* listing = fdopendir(listed)) {
            while (const dirent* entry = readdir(listing)) {
                const std::string name = entry->d_name;
                if (name == "." || name == "..")
                    continue;
                struct stat st {};
                if (fstatat(current, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                if (!S_ISDIR(st.st_mode))
                    unlinkat(current, name.c_str(), 0);
                else if (subdirectory.empty())
                    subdirectory = name;
            }
            closedir(listing);
        } else if (listed >= 0) {
            close(listed);
        }
        if (!subdirectory.empty()) {
            fchmodat(current, subdirectory.c_str(), 0700, 0);
            const int below = openat(current, subdirectory.c_str(),
                                     O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (below >= 0) {
                close(current);
                current = below;
                names.push_back(subdirectory);
                continue;
            }
            unlinkat(current, subdirectory.c_str(), AT_REMOVEDIR);  // cannot go in: try
        }
        if (names.empty())
            break;
        const int above = openat(current, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(current);
        if (above < 0)
            return;
        unlinkat(above, names.back().c_str(), AT_REMOVEDIR);
        names.pop_back();
        current = above;
    }
    close(current);
    rmdir(path.c_str());
}

class TempTree {
public:
    TempTree()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                              "/corvane-test-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr)
            root_ = pattern;
    }
    ~TempTree()
    {
        if (!root_.empty())
            removeTree(root_);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    bool ok() const { return !root_.empty(); }
    const std::string& root() const { return root_; }
    std::string path(const std::string& relative) const { return root_ + "/" + relative; }

    bool dir(const std::string& relative) const { return mkdir(path(relative).c_str(), 0755) == 0; }
    bool file(const std::string& relative, const std::string& content = "") const
    {
        const int fd = open(path(relative).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const bool written = write(fd, content.data(), content.size()) ==
                             static_cast<ssize_t>(content.size());
        return close(fd) == 0 && written;
    }
    bool link(const std::string& target, const std::string& relative) const
    {
        return symlink(target.c_str(), path(relative).c_str()) == 0;
    }
    bool fifo(const std::string& relative) const { return mkfifo(path(relative).c_str(), 0644) == 0; }
    bool remove(const std::string& relative) const
    {
        std::error_code error;
        return std::filesystem::remove_all(path(relative), error) > 0 && !error;
    }

    // Makes `levels` nested directories named `name` below the root, each holding the file
    // `fileName` with `content` (none when `fileName` is empty), walking down by descriptors
    // so that the host path may grow beyond what one system call takes. The relative path
    // of the deepest directory, empty when it could not be made.
    std::string chain(int levels, const std::string& name, const std::string& fileName = "",
                      const std::string& content = "") const
    {
        int current = open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        std::string relative;
        for (int level = 0; level < levels && current >= 0; ++level) {
            if (mkdirat(current, name.c_str(), 0755) != 0) {
                close(current);
                return {};
            }
            const int below = openat(current, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            close(current);
            current = below;
            relative += (relative.empty() ? "" : "/") + name;
            if (current >= 0 && !fileName.empty() && !writeAt(current, fileName, content)) {
                close(current);
                return {};
            }
        }
        if (current < 0)
            return {};
        close(current);
        return relative;
    }

private:
    static bool writeAt(int directory, const std::string& name, const std::string& content)
    {
        const int fd = openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const bool written = write(fd, content.data(), content.size()) ==
                             static_cast<ssize_t>(content.size());
        return close(fd) == 0 && written;
    }

    std::string root_;
};

}  // namespace corvane::testing
