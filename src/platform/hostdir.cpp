/*
 * Examines and creates directories through the hostpath wrappers, so paths too long for one call
 * work too.
 */
#include "platform/hostdir.h"

#include "platform/hostpath.h"

#include <sys/stat.h>

namespace corvane {

ThostEntryKind hostEntryKind(const std::string& hostPath)
{
    struct stat status {};
    // A dangling link fails here, so it counts as missing.
    if (statHostPath(hostPath, status, true) != 0)
        return ThostEntryKind::missing;
    return S_ISDIR(status.st_mode) ? ThostEntryKind::directory : ThostEntryKind::other;
}

bool makeHostDirectory(const std::string& hostPath)
{
    return makeDirectoryHostPath(hostPath, 0777) == 0;
}

}  // namespace corvane
