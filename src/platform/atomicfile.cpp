/*
 * Follows the path through its symbolic links, fills a uniquely named temporary file next to the
 * resolved target and renames it over that target. The order is what protects the old contents:
 * write, set the mode, flush and close must all succeed before the rename makes the new text
 * visible under the target's name.
 */
#include "platform/atomicfile.h"

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {

namespace {

// The file a write to this path lands in: the end of a chain of symbolic links, also
// when the last link names a file that does not exist yet, else the path itself.
std::string writeTarget(const std::string& path)
{
    constexpr int kMostLinks = 40;  // as the system's own path walk allows
    std::string current = path;
    for (int links = 0; links < kMostLinks; ++links) {
        struct stat status{};
        if (lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return current;
        char target[PATH_MAX];
        const ssize_t length = readlink(current.c_str(), target, sizeof target);
        // A result that fills the whole buffer may have been cut short, so the link itself is then
        // taken as the target.
        if (length <= 0 || length == static_cast<ssize_t>(sizeof target))
            return current;
        std::string next(target, static_cast<std::size_t>(length));
        const auto slash = current.rfind('/');
        // A relative link counts from the folder that holds it: /a/b/link pointing to ../c becomes
        // /a/b/../c.
        if (next.front() != '/' && slash != std::string::npos)
            next = current.substr(0, slash + 1) + next;
        current = std::move(next);
    }
    return current;
}

bool writeAll(int descriptor, const std::string& contents)
{
    std::size_t done = 0;
    while (done < contents.size()) {
        const ssize_t written = write(descriptor, contents.data() + done, contents.size() - done);
        // A signal that arrives before any byte is written is no failure; a short write just moves
        // `done` forward.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

Treplacement replaceFileContents(const std::string& path, const std::string& contents)
{
    const std::string target = writeTarget(path);
    mode_t mode = S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH;
    struct stat status{};
    if (stat(target.c_str(), &status) == 0) {
        if (!S_ISREG(status.st_mode))
            return Treplacement::eFAILED;
        mode = status.st_mode & 07777;
    }

    // It has to share the target's folder, because rename() cannot move a file across file
    // systems.
    std::string temporary = target + ".XXXXXX";
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0)
        return Treplacement::eFOLDER_REFUSED;
    // mkstemp creates the file for its owner alone, so the mode is set explicitly; fchmod is not
    // narrowed by the umask.
    const bool written = writeAll(descriptor, contents) && fchmod(descriptor, mode) == 0 &&
                         fsync(descriptor) == 0;
    const bool closed = close(descriptor) == 0;
    if (written && closed && rename(temporary.c_str(), target.c_str()) == 0)
        return Treplacement::eREPLACED;
    unlink(temporary.c_str());
    return Treplacement::eFAILED;
}

}  // namespace corvane
