/*
 * Reads both limits first, so that setrlimit raises the soft one and passes the hard one back
 * unchanged.
 */
#include "platform/openfiles.h"

#include <sys/resource.h>

namespace corvane {

bool raiseOpenFileLimit()
{
    struct rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    if (limit.rlim_cur == limit.rlim_max)
        return true;
    limit.rlim_cur = limit.rlim_max;
    return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

}  // namespace corvane
