/*
 * Works out the settings folder from environment variables, the executable's location and the
 * password database, and builds paths inside it. currentSettingsEnvironment gathers the inputs and
 * chooseSettingsFolder turns them into one path, which settingsFolder stores under a mutex for
 * later calls. A folder given to setSettingsFolder takes that same slot, so set before first use
 * it keeps the environment from being consulted. makeDirectories stands apart from this state and
 * works on whatever path it gets.
 */
#include "platform/settingsfolder.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <optional>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {

namespace {

constexpr const char* kIniName = "corvane.ini";

std::string environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string passwordHome()
{
    const passwd* entry = getpwuid(getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? std::string(entry->pw_dir)
                                                        : std::string();
}

std::string withoutTrailingSlash(std::string path)
{
    // The size test keeps a lone "/" whole, so the root never becomes an empty path.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string joined(const std::string& folder, const std::string& name)
{
    // An empty folder yields the bare name, a relative path, and "/" gains no second slash: "/"
    // and ".config" give "/.config".
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

bool isRegularFile(const std::string& path)
{
    struct stat status{};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool isDirectory(const std::string& path)
{
    struct stat status{};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::mutex folderMutex;
// Empty until the first call that needs or sets the folder; guarded by folderMutex.
std::optional<std::string> chosenFolder;

}  // namespace

std::string executableDirectory()
{
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return {};
    // readlink writes no terminating null, so the string is built from the returned length.
    std::string path(buffer, static_cast<std::size_t>(length));
    const auto slash = path.rfind('/');
    // "/usr/bin/corvane" has its last slash at 8 and gives "/usr/bin"; "/corvane" has it at 0,
    // where one character is kept to give "/" instead of nothing.
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

TsettingsEnvironment currentSettingsEnvironment()
{
    TsettingsEnvironment environment;
    environment.corvaneHome = environmentValue("CORVANE_HOME");
    environment.exeDir = executableDirectory();
    environment.xdgConfigHome = environmentValue("XDG_CONFIG_HOME");
    environment.homeDir = environmentValue("HOME");
    if (environment.homeDir.empty())
        environment.homeDir = passwordHome();
    return environment;
}

std::string chooseSettingsFolder(const TsettingsEnvironment& environment)
{
    if (!environment.corvaneHome.empty())
        return withoutTrailingSlash(environment.corvaneHome);

    const std::string& exeDir = environment.exeDir;
    // Both tests must pass: a writable directory without the ini file, or one that holds it but is
    // read-only, falls through to the per-user folder.
    if (!exeDir.empty() && access(exeDir.c_str(), W_OK) == 0 &&
        isRegularFile(joined(exeDir, kIniName)))
        return withoutTrailingSlash(exeDir);

    // XDG asks that a relative $XDG_CONFIG_HOME be ignored.
    std::string configHome = environment.xdgConfigHome;
    if (configHome.empty() || configHome.front() != '/')
        configHome = joined(environment.homeDir.empty() ? "/" : environment.homeDir, ".config");
    return joined(withoutTrailingSlash(configHome), "corvane");
}

const std::string& settingsFolder()
{
    std::lock_guard lock(folderMutex);
    if (!chosenFolder)
        chosenFolder = chooseSettingsFolder(currentSettingsEnvironment());
    return *chosenFolder;
}

void setSettingsFolder(const std::string& folder)
{
    std::lock_guard lock(folderMutex);
    chosenFolder = withoutTrailingSlash(folder);
}

std::string settingsFile(const std::string& name) { return joined(settingsFolder(), name); }

bool makeDirectories(const std::string& path, unsigned mode)
{
    if (path.empty() || isDirectory(path))
        return !path.empty();
    // Parents come first, by recursion: for "/a/b/c" with only "/a" present, "/a/b" is made before
    // "/a/b/c". A slash at index 0 ends the recursion, since the root needs no making.
    const auto slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !makeDirectories(path.substr(0, slash), mode))
        return false;
    if (mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0)
        return true;
    // EEXIST is no failure when the path is a directory by now, as when another process made it
    // after the first check.
    if (errno != EEXIST)
        return false;
    if (isDirectory(path))
        return true;
    errno = ENOTDIR;  // a file of that name is in the way
    return false;
}

}  // namespace corvane
