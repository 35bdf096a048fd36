#include "platform/association.h"

#include "platform/childprocess.h"
#include "platform/diskcall.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace corvane {

namespace {

template <typename T>
struct TgObjectUnref {
    void operator()(T* object) const { g_object_unref(object); }
};
template <typename T>
using TgObject = std::unique_ptr<T, TgObjectUnref<T>>;

struct TgFree {
    void operator()(void* memory) const { g_free(memory); }
};
using TgString = std::unique_ptr<char, TgFree>;

// The file's content type, as the MIME database names it; empty when it cannot be read.
std::string contentTypeOf(GFile* file)
{
    TgObject<GFileInfo> info(g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                               G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    const char* type = info != nullptr ? g_file_info_get_content_type(info.get()) : nullptr;
    return type != nullptr ? type : "";
}

// Runs in the started child before its program: the working directory the caller chose.
void enterDirectory(gpointer directory)
{
    if (chdir(static_cast<const char*>(directory)) != 0)
        _exit(127);
}

void notePid(GDesktopAppInfo*, GPid pid, gpointer started)
{
    *static_cast<pid_t*>(started) = pid;
}

// A bus address no library can connect to, and that starts nothing.
constexpr const char* kNoBus = "disabled:";
// How long the look for the session bus's socket may take before the start goes on.
constexpr std::chrono::seconds kBusLookBound{1};

// Whether the user's session has a bus that the libraries find: an address in the
// environment, or the socket in the runtime folder where they look next.
bool sessionBusRuns()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0')
        return true;
    const std::string socket = std::string(g_get_user_runtime_dir()) + "/bus";
    TdiskCall<bool> look([socket] {
        struct stat status{};
        return stat(socket.c_str(), &status) == 0;
    });
    return look.waitUntil(std::chrono::steady_clock::now() + kBusLookBound) && look.result();
}

}  // namespace

TassociationLaunch openWithAssociation(const std::string& hostPath,
                                       const std::string& workingDirectory)
{
    TassociationLaunch launch;
    TgObject<GFile> file(g_file_new_for_path(hostPath.c_str()));
    const std::string type = contentTypeOf(file.get());
    if (type.empty())
        return launch;
    TgObject<GAppInfo> program(g_app_info_get_default_for_type(type.c_str(), FALSE));
    if (program == nullptr)
        return launch;
    if (const char* executable = g_app_info_get_executable(program.get()))
        launch.program = executable;
    launch.outcome = TassociationLaunch::eNotStarted;
    if (!G_IS_DESKTOP_APP_INFO(program.get()))
        return launch;
    auto* entry = G_DESKTOP_APP_INFO(program.get());

    // The entry's own Path key wins over the file's directory.
    TgString entryDirectory(g_desktop_app_info_get_string(entry, "Path"));
    const bool ownDirectory = entryDirectory != nullptr && *entryDirectory != '\0';
    TgString uri(g_file_get_uri(file.get()));
    GList uris{uri.get(), nullptr, nullptr};
    TgObject<GAppLaunchContext> context(g_app_launch_context_new());
    for (const std::string& name : ownEnvironmentVariables())
        g_app_launch_context_unsetenv(context.get(), name.c_str());
    pid_t pid = -1;
    const gboolean started = g_desktop_app_info_launch_uris_as_manager(
        entry, &uris, context.get(),
        static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
        ownDirectory ? nullptr : enterDirectory,
        ownDirectory ? nullptr : const_cast<char*>(workingDirectory.c_str()), notePid, &pid,
        nullptr);
    if (!started)
        return launch;
    launch.outcome = TassociationLaunch::eStarted;
    launch.pid = pid;
    return launch;
}

void keepFromStartingSessionBus()
{
    if (!sessionBusRuns())
        setOwnEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS", kNoBus);
}

}  // namespace corvane
