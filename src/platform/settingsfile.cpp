#include "platform/settingsfile.h"

#include "platform/atomicfile.h"
#include "platform/diskcall.h"
#include "platform/regularfile.h"
#include "platform/settingsfolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {

namespace {

// The coarsest clock a settings folder may sit on (FAT) keeps times 2 s apart.
constexpr std::int64_t kSettledAfter = 2'000'000'000;

constexpr const char* kNotRegular = "it is not a regular file";
constexpr const char* kCannotBeRead = "it cannot be read";
constexpr const char* kNotReadWhole = "it could not be read whole";
constexpr const char* kNotAnswering = "it does not answer";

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

std::optional<TfileStamp> stampNow(const std::string& path)
{
    struct stat status{};
    if (stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return stampOf(status);
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// What the settings layer remembers of its files and folders for the rest of the run.
class Tmemory {
public:
    // Why a file may not be written over after its last read; null when it was read whole.
    void noteRead(const std::string& path, const char* notWhole)
    {
        const std::lock_guard lock(mutex);
        if (notWhole != nullptr)
            notReadWhole[path] = notWhole;
        else
            notReadWhole.erase(path);
    }
    const char* notWholeReason(const std::string& path) const
    {
        const std::lock_guard lock(mutex);
        const auto found = notReadWhole.find(path);
        return found == notReadWhole.end() ? nullptr : found->second;
    }

    // A step given up on the folder: it stalls while `step` lives on its helper.
    void noteStalled(const std::string& folder, std::weak_ptr<const void> step)
    {
        const std::lock_guard lock(mutex);
        stalled[folder] = std::move(step);
    }
    bool isStalled(const std::string& folder) const
    {
        const std::lock_guard lock(mutex);
        const auto found = stalled.find(folder);
        return found != stalled.end() && !found->second.expired();
    }

    void tellNotSaved(const std::string& path, const char* reason)
    {
        const std::lock_guard lock(mutex);
        if (toldFiles.insert(path).second)
            std::fprintf(stderr, "Corvane will not save '%s': %s.\n", path.c_str(), reason);
    }
    void tellFolderRefused(const std::string& folder, int error)
    {
        const std::lock_guard lock(mutex);
        if (toldFolders.insert(folder).second)
            std::fprintf(stderr, "Corvane cannot save in '%s': %s.\n", folder.c_str(),
                         std::strerror(error));
    }

    void setFault(TsettingsFault next)
    {
        const std::lock_guard lock(mutex);
        fault = std::move(next);
    }
    TsettingsFault currentFault() const
    {
        const std::lock_guard lock(mutex);
        return fault;
    }

private:
    mutable std::mutex mutex;
    std::map<std::string, const char*> notReadWhole;
    std::map<std::string, std::weak_ptr<const void>> stalled;
    std::set<std::string> toldFiles;
    std::set<std::string> toldFolders;
    TsettingsFault fault;
};

Tmemory& memory()
{
    // Never destroyed: a helper coming back from a stalled step at exit may still read it.
    static Tmemory* const remembered = new Tmemory;
    return *remembered;
}

// Runs one step on the disk with a bound, the way diskcall.h describes; nothing when its
// folder does not answer.
template <typename Step>
auto boundedStep(const std::string& path, Step step) -> std::optional<std::invoke_result_t<Step&>>
{
    const std::string folder = folderOf(path);
    if (memory().isStalled(folder))
        return std::nullopt;
    // Lives as long as the step does, on its helper.
    auto alive = std::make_shared<int>(0);
    const std::weak_ptr<const void> watch = alive;
    auto result = callDisk(TdiskCallLabel{"Waiting for '" + path + "'"},
                           [step = std::move(step), alive = std::move(alive)]() mutable {
                               return step();
                           });
    if (!result)
        memory().noteStalled(folder, watch);
    return result;
}

// The whole of an open file from its current position; false on a read error.
bool readAll(int descriptor, std::int64_t sizeHint, std::string& contents,
             const TsettingsFault& fault, const std::string& path)
{
    contents.resize(static_cast<std::size_t>(std::max<std::int64_t>(sizeHint, 0)));
    std::size_t done = 0;
    char chunk[65536];
    for (;;) {
        const bool intoContents = done < contents.size();
        char* into = intoContents ? contents.data() + done : chunk;
        const std::size_t room = intoContents ? contents.size() - done : sizeof chunk;
        if (fault && fault(TsettingsStep::eREAD, path) != 0)
            return false;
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

// A file read as it is now; `notWhole` gets why it was not read whole, if it was not.
TsettingsFileText readNow(const std::string& path, const TsettingsFault& fault,
                          const char*& notWhole)
{
    TsettingsFileText text;
    notWhole = nullptr;
    const std::int64_t readAt = now();
    RegularFileReader reader;
    if (!reader.open(path)) {
        if (reader.error() == RegularFileError::notFound)
            return text;
        const bool regular = reader.error() != RegularFileError::notRegular;
        text.state = regular ? TsettingsFileState::unreadable : TsettingsFileState::notRegular;
        notWhole = regular ? kCannotBeRead : kNotRegular;
        if (const auto stamp = stampNow(path))
            text.stamp = *stamp;
        return text;
    }
    const int descriptor = reader.releaseDescriptor();
    struct stat status{};
    const bool read = fstat(descriptor, &status) == 0 &&
                      readAll(descriptor, status.st_size, text.contents, fault, path);
    ::close(descriptor);
    text.stamp = stampOf(status);
    if (!read) {
        text.state = TsettingsFileState::unreadable;
        text.contents.clear();
        notWhole = kNotReadWhole;
        return text;
    }
    text.state = TsettingsFileState::readable;
    text.settled = readAt - text.stamp.modified >= kSettledAfter;
    return text;
}

// What one read of a file gives its reader, remembering whether it got all of it.
TsettingsFileText boundedRead(const std::string& path, std::optional<std::optional<TfileStamp>> held)
{
    struct Tread {
        TsettingsFileText text;
        const char* notWhole = nullptr;
    };
    std::optional<Tread> read =
        boundedStep(path, [path, held, fault = memory().currentFault()] {
            Tread result;
            if (held && stampNow(path) == *held) {
                result.text.state = TsettingsFileState::unchanged;
                return result;
            }
            result.text = readNow(path, fault, result.notWhole);
            return result;
        });
    if (!read) {
        memory().noteRead(path, kNotAnswering);
        TsettingsFileText text;
        text.state = TsettingsFileState::notAnswering;
        return text;
    }
    if (read->text.state != TsettingsFileState::unchanged)
        memory().noteRead(path, read->notWhole);
    return std::move(read->text);
}

// Why an existing file may not be written over; null when it may.
const char* refusal(const std::string& path)
{
    struct stat status{};
    if (stat(path.c_str(), &status) != 0)
        return errno == ENOENT ? nullptr : kCannotBeRead;
    if (!S_ISREG(status.st_mode))
        return kNotRegular;
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return kCannotBeRead;
    ::close(descriptor);
    if ((status.st_mode & S_IWUSR) == 0 || access(path.c_str(), W_OK) != 0)
        return "it is read-only";
    return nullptr;
}

struct Tsaved {
    enum Toutcome { eSAVED, eREFUSED, eFOLDER_REFUSED, eFAILED } outcome = eFAILED;
    const char* refusal = nullptr;  // eREFUSED: why
    int error = 0;                  // eFOLDER_REFUSED: why
    std::optional<TfileStamp> stamp;
};

// Saves a file as it is now; `folderToMake` (when not empty) is made first when missing.
Tsaved saveNow(const std::string& path, const std::string& contents,
               const std::string& folderToMake, const TsettingsFault& fault)
{
    Tsaved saved;
    if (fault && fault(TsettingsStep::eSAVE, path) != 0)
        return saved;
    if (!folderToMake.empty() && !makeDirectories(folderToMake, 0700)) {
        saved.outcome = Tsaved::eFOLDER_REFUSED;
        saved.error = errno;
        return saved;
    }
    if ((saved.refusal = refusal(path)) != nullptr) {
        saved.outcome = Tsaved::eREFUSED;
        return saved;
    }
    switch (replaceFileContents(path, contents)) {
    case Treplacement::eREPLACED:
        saved.outcome = Tsaved::eSAVED;
        saved.stamp = stampNow(path);
        break;
    case Treplacement::eFOLDER_REFUSED:
        saved.outcome = Tsaved::eFOLDER_REFUSED;
        saved.error = errno;
        break;
    case Treplacement::eFAILED:
        break;
    }
    return saved;
}

}  // namespace

TsettingsFileText readSettingsFile(const std::string& path)
{
    return boundedRead(path, std::nullopt);
}

TsettingsFileText readSettingsFileIfChanged(const std::string& path,
                                            const std::optional<TfileStamp>& held)
{
    return boundedRead(path, held);
}

bool saveSettingsFile(const std::string& path, const std::string& contents, TfileStamp* written)
{
    if (const char* reason = memory().notWholeReason(path)) {
        memory().tellNotSaved(path, reason);
        return false;
    }
    const std::string folder = folderOf(path);
    const std::string folderToMake = folder == settingsFolder() ? folder : std::string();
    const std::optional<Tsaved> saved =
        boundedStep(path, [path, contents, folderToMake, fault = memory().currentFault()] {
            return saveNow(path, contents, folderToMake, fault);
        });
    if (!saved) {
        memory().tellNotSaved(path, kNotAnswering);
        return false;
    }
    switch (saved->outcome) {
    case Tsaved::eSAVED:
        if (written != nullptr && saved->stamp)
            *written = *saved->stamp;
        return true;
    case Tsaved::eREFUSED:
        memory().tellNotSaved(path, saved->refusal);
        return false;
    case Tsaved::eFOLDER_REFUSED:
        memory().tellFolderRefused(folder, saved->error);
        return false;
    case Tsaved::eFAILED:
        return false;
    }
    return false;
}

void setSettingsFault(TsettingsFault fault) { memory().setFault(std::move(fault)); }

}  // namespace corvane
