/*
 * Takes the modification time of the running executable, reached through /proc/self/exe, and
 * returns an empty optional when opening or querying it fails.
 */
#include "platform/buildtime.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {

std::optional<std::int64_t> executableBuildTime()
{
    const int descriptor = open("/proc/self/exe", O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return std::nullopt;
    struct stat status{};
    const bool known = fstat(descriptor, &status) == 0;
    close(descriptor);
    if (!known)
        return std::nullopt;
    // Whole seconds; the nanosecond part is dropped.
    return static_cast<std::int64_t>(status.st_mtim.tv_sec);
}

}  // namespace corvane
