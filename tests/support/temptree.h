#pragma once

// A temporary directory tree that a test builds and that is removed with everything in
// it, unreadable parts included, when the test ends. Plain POSIX, no Qt.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace corvane::testing {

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
        if (root_.empty())
            return;
        // Give every directory its permissions back first, so that nothing stays behind.
        chmod(root_.c_str(), 0755);
        restoreModes(root_);
        std::error_code error;
        std::filesystem::remove_all(root_, error);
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

private:
    static void restoreModes(const std::string& directory)
    {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
            if (entry.is_directory(error) && !entry.is_symlink(error)) {
                chmod(entry.path().c_str(), 0755);
                restoreModes(entry.path());
            }
        }
    }

    std::string root_;
};

}  // namespace corvane::testing
