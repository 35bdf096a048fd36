/*
 * Launches child programs, follows their lifetime and looks into the process tree. Variables set
 * through setOwnEnvironmentVariable are remembered in one process-wide list, and spawnProgram
 * filters them out of the environment it hands to the child. A pid that spawnProgram returns can
 * be turned into a descriptor, asked without blocking whether the process is over, and finally
 * reaped. Descendants come from a single pass over /proc, so the answer is a snapshot.
 */
#include "platform/childprocess.h"

#include "platform/hostpath.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string_view>

extern char** environ;

namespace corvane {

namespace {

// posix_spawn's actions and attributes, released however the start ends.
class TspawnSetup {
public:
    TspawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~TspawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    TspawnSetup(const TspawnSetup&) = delete;
    TspawnSetup& operator=(const TspawnSetup&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

// A function-local static is built at its first use, so the list is ready even when a caller runs
// during static initialisation.
std::vector<std::string>& ownVariables()
{
    static std::vector<std::string> names;
    return names;
}

bool isOwnVariable(const char* entry)
{
    const std::string_view text(entry);
    return std::any_of(ownVariables().begin(), ownVariables().end(), [text](const std::string& name) {
        // The longer-than test keeps text[name.size()] inside the entry, and the "=" test demands
        // the whole name: with "FOO" recorded, "FOO=1" matches while "FOOBAR=1" does not.
        return text.size() > name.size() && text.substr(0, name.size()) == name &&
               text[name.size()] == '=';
    });
}

// This process's environment without its own variables.
std::vector<char*> programEnvironment()
{
    // The entries point into environ itself and are not copies, so the vector is good only until
    // the environment changes.
    std::vector<char*> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!isOwnVariable(*entry))
            entries.push_back(*entry);
    }
    // exec expects the array to end in a null pointer.
    entries.push_back(nullptr);
    return entries;
}

}  // namespace

void setOwnEnvironmentVariable(const char* name, const char* value)
{
    setenv(name, value, 1);
    // Setting a variable again replaces its value but keeps its one place in the list.
    if (std::find(ownVariables().begin(), ownVariables().end(), name) == ownVariables().end())
        ownVariables().emplace_back(name);
}

const std::vector<std::string>& ownEnvironmentVariables() { return ownVariables(); }

TspawnResult spawnProgram(const std::vector<std::string>& arguments,
                          const std::string& workingDirectory)
{
    TspawnResult result;
    // posix_spawnp needs a program name, so a missing one is reported as a program that was not
    // found.
    if (arguments.empty() || arguments.front().empty()) {
        result.error = ENOENT;
        return result;
    }
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    // The pointers borrow from arguments, which outlives the spawn call. The cast only satisfies
    // the char* signature; the strings are not written to.
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    TspawnSetup setup;
    if (!workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&setup.actions, workingDirectory.c_str());
    // Nothing of this process leaks into the child but the standard streams.
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
    // The one signal set serves twice: empty as the child's mask, then full as the list of signals
    // put back to their default action.
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&setup.attributes, &signals);
    sigfillset(&signals);
    // The actions of SIGKILL and SIGSTOP cannot be changed, so they are left out of the request.
    sigdelset(&signals, SIGKILL);
    sigdelset(&signals, SIGSTOP);
    posix_spawnattr_setsigdefault(&setup.attributes, &signals);
    // Without these flags the mask and the default set stored in the attributes would be ignored.
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> environment = programEnvironment();
    pid_t pid = -1;
    // The error comes back as the return value, not through errno. The file actions run in the
    // child before the exec, so a relative program path holding a "/" is resolved from
    // workingDirectory.
    const int error = posix_spawnp(&pid, argv[0], &setup.actions, &setup.attributes,
                                   argv.data(), environment.data());
    if (error != 0) {
        result.error = error;
        return result;
    }
    result.pid = pid;
    return result;
}

int openProcessDescriptor(pid_t pid)
{
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

bool processEnded(int processDescriptor)
{
    // The zero timeout makes poll answer at once. Zero ready descriptors means the process still
    // runs.
    pollfd poll_entry{processDescriptor, POLLIN, 0};
    return poll(&poll_entry, 1, 0) > 0 && (poll_entry.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

bool reapIfEnded(pid_t pid)
{
    int status = 0;
    pid_t reaped;
    // WNOHANG makes waitpid return 0 for a child that still runs, which ends the loop and gives
    // false. ECHILD means there is no such child to wait for, so the caller can stop tracking the
    // pid.
    do {
        reaped = waitpid(pid, &status, WNOHANG);
    } while (reaped < 0 && errno == EINTR);
    return reaped == pid || (reaped < 0 && errno == ECHILD);
}

std::vector<pid_t> descendantsOf(pid_t pid)
{
    // Each process's parent, from the fourth field of /proc/PID/stat (after the name in
    // parentheses, which may itself hold spaces and parentheses).
    std::multimap<pid_t, pid_t> children;
    if (DIR* proc = opendir("/proc")) {
        while (const dirent* entry = readdir(proc)) {
            char* end = nullptr;
            const long child = std::strtol(entry->d_name, &end, 10);
            // Entries that are not wholly a number, such as "self", are no processes.
            if (end == entry->d_name || *end != '\0')
                continue;
            char path[64];
            std::snprintf(path, sizeof path, "/proc/%ld/stat", child);
            // A process may end between readdir and this open; it is then simply left out.
            const int fd = open(path, O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            // The fields needed stand at the very start of the line, so a cut-off tail does no
            // harm. One byte is held back for the terminator.
            char stat[512];
            const ssize_t length = read(fd, stat, sizeof stat - 1);
            close(fd);
            if (length <= 0)
                continue;
            stat[length] = '\0';
            const char* name_end = nullptr;
            // The last ")" closes the name whatever the name holds: in "42 (a) b) S 7" the scan
            // goes on from " S 7" and finds parent 7.
            for (const char* c = stat; *c != '\0'; ++c) {
                if (*c == ')')
                    name_end = c;
            }
            int parent = 0;
            char state = 0;
            if (name_end != nullptr && std::sscanf(name_end + 1, " %c %d", &state, &parent) == 2)
                children.emplace(parent, static_cast<pid_t>(child));
        }
        closedir(proc);
    }
    std::vector<pid_t> found;
    // Walks the tree with an explicit stack instead of recursion. A process is added to found
    // before its own children are looked up, so parents precede their descendants.
    std::vector<pid_t> pending{pid};
    while (!pending.empty()) {
        const pid_t parent = pending.back();
        pending.pop_back();
        const auto [first, last] = children.equal_range(parent);
        for (auto it = first; it != last; ++it) {
            found.push_back(it->second);
            pending.push_back(it->second);
        }
    }
    return found;
}

bool isProgramFile(const std::string& hostPath)
{
    struct stat status{};
    if (statHostPath(hostPath, status, true) != 0 || !S_ISREG(status.st_mode))
        return false;
    const HostPathAt at(hostPath);
    // With no flags, faccessat checks against the real user and group ids and follows a link.
    return at.ok() && faccessat(at.directory(), at.name(), X_OK, 0) == 0;
}

}  // namespace corvane
