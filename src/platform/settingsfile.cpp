#include "platform/settingsfile.h"

#include "platform/atomicfile.h"
#include "platform/regularfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {

namespace {

// The coarsest clock a settings folder may sit on (FAT) keeps times 2 s apart.
constexpr std::int64_t kSettledAfter = 2'000'000'000;

std::int64_t nanoseconds(const timespec& time)
{
    return std::int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec;
}

std::int64_t now()
{
    timespec time{};
    clock_gettime(CLOCK_REALTIME, &time);
    return nanoseconds(time);
}

TfileStamp stampOf(const struct stat& status)
{
    TfileStamp stamp;
    stamp.device = status.st_dev;
    stamp.inode = status.st_ino;
    stamp.size = status.st_size;
    stamp.modified = nanoseconds(status.st_mtim);
    stamp.changed = nanoseconds(status.st_ctim);
    return stamp;
}

bool isSettled(const TfileStamp& stamp, std::int64_t readAt)
{
    return readAt - stamp.modified >= kSettledAfter;
}

// The whole of an open file from its current position; false on a read error.
bool readAll(int descriptor, std::int64_t sizeHint, std::string& contents)
{
    contents.resize(static_cast<std::size_t>(std::max<std::int64_t>(sizeHint, 0)));
    std::size_t done = 0;
    char chunk[65536];
    for (;;) {
        const bool intoContents = done < contents.size();
        char* into = intoContents ? contents.data() + done : chunk;
        const std::size_t room = intoContents ? contents.size() - done : sizeof chunk;
        const ssize_t got = ::read(descriptor, into, room);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (!intoContents)
            contents.append(chunk, static_cast<std::size_t>(got));
        done += static_cast<std::size_t>(got);
    }
    contents.resize(done);
    return true;
}

// Why an existing file may not be written over; null when it may.
const char* refusal(const std::string& path)
{
    struct stat status{};
    if (stat(path.c_str(), &status) != 0)
        return errno == ENOENT ? nullptr : "it cannot be read";
    if (!S_ISREG(status.st_mode))
        return "it is not a regular file";
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return "it cannot be read";
    ::close(descriptor);
    if ((status.st_mode & S_IWUSR) == 0 || access(path.c_str(), W_OK) != 0)
        return "it is read-only";
    return nullptr;
}

void tellOnce(const std::string& path, const char* reason)
{
    static std::mutex mutex;
    static std::set<std::string> told;
    std::lock_guard lock(mutex);
    if (told.insert(path).second)
        std::fprintf(stderr, "Corvane will not save '%s': %s.\n", path.c_str(), reason);
}

}  // namespace

TsettingsFileText readSettingsFile(const std::string& path)
{
    TsettingsFileText text;
    const std::int64_t readAt = now();
    RegularFileReader reader;
    if (!reader.open(path)) {
        if (reader.error() == RegularFileError::notFound)
            return text;
        text.state = reader.error() == RegularFileError::notRegular ? TsettingsFileState::notRegular
                                                                    : TsettingsFileState::unreadable;
        if (const auto stamp = settingsFileStamp(path))
            text.stamp = *stamp;
        return text;
    }
    const int descriptor = reader.releaseDescriptor();
    struct stat status{};
    const bool read = fstat(descriptor, &status) == 0 &&
                      readAll(descriptor, status.st_size, text.contents);
    ::close(descriptor);
    if (!read) {
        text.state = TsettingsFileState::unreadable;
        text.contents.clear();
        return text;
    }
    text.state = TsettingsFileState::readable;
    text.stamp = stampOf(status);
    text.settled = isSettled(text.stamp, readAt);
    return text;
}

std::optional<TfileStamp> settingsFileStamp(const std::string& path)
{
    struct stat status{};
    if (stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return stampOf(status);
}

bool saveSettingsFile(const std::string& path, const std::string& contents, TfileStamp* written)
{
    if (const char* reason = refusal(path)) {
        tellOnce(path, reason);
        return false;
    }
    if (!replaceFileContents(path, contents))
        return false;
    if (written != nullptr) {
        if (const auto stamp = settingsFileStamp(path))
            *written = *stamp;
    }
    return true;
}

}  // namespace corvane
