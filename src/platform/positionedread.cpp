/*
 * Owns one descriptor and reads from it with pread, which leaves the file position alone, so reads
 * need no order among themselves. A failed open leaves the reader closed, since the old descriptor
 * goes first and the new one is stored only after its checks.
 */
#include "platform/positionedread.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {

PositionedReader::~PositionedReader()
{
    close();
}

bool PositionedReader::open(const std::string& hostPath)
{
    close();
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return false;
    }
    descriptor = fd;
    length = status.st_size;
    return true;
}

void PositionedReader::close()
{
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
    length = 0;
}

bool PositionedReader::readAt(std::int64_t offset, void* buffer, std::size_t count)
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
        // Zero means the file ended early; the buffer may by then hold part of the data.
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace corvane
