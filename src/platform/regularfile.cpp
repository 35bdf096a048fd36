#include "platform/regularfile.h"

#include "platform/hostpath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace corvane {

namespace {
RegularFileError errorOf(int code)
{
    switch (code) {
    case ENOENT:
    case ENOTDIR:
        return RegularFileError::notFound;
    case EACCES:
    case EPERM:
        return RegularFileError::denied;
    case ENXIO:  // a FIFO without writer, or a device without its hardware
    case EISDIR:
        return RegularFileError::notRegular;
    default:
        return RegularFileError::failed;
    }
}
}  // namespace

RegularFileReader::~RegularFileReader()
{
    close();
}

RegularFileReader::RegularFileReader(RegularFileReader&& other) noexcept
    : descriptor(std::exchange(other.descriptor, -1)),
      fileSize(other.fileSize),
      lastError(other.lastError)
{
}

RegularFileReader& RegularFileReader::operator=(RegularFileReader&& other) noexcept
{
    if (this != &other) {
        close();
        descriptor = std::exchange(other.descriptor, -1);
        fileSize = other.fileSize;
        lastError = other.lastError;
    }
    return *this;
}

bool RegularFileReader::open(const std::string& path)
{
    close();
    // O_NONBLOCK keeps a FIFO or a device from holding the open; the type is then
    // checked on the descriptor itself.
    const int fd = openHostPath(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        lastError = errorOf(errno);
        return false;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        lastError = errorOf(errno);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        lastError = RegularFileError::notRegular;
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    descriptor = fd;
    fileSize = status.st_size;
    lastError = RegularFileError::none;
    return true;
}

void RegularFileReader::close()
{
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
    fileSize = 0;
}

std::size_t RegularFileReader::read(void* buffer, std::size_t count)
{
    if (descriptor < 0)
        return 0;
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(descriptor, out + done, count - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

bool RegularFileReader::readAt(std::int64_t offset, void* buffer, std::size_t count)
{
    if (descriptor < 0 || offset < 0)
        return false;
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(descriptor, out + done, count - done,
                                    static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

int RegularFileReader::releaseDescriptor()
{
    fileSize = 0;
    return std::exchange(descriptor, -1);
}

}  // namespace corvane
