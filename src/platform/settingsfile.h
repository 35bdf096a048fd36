#pragma once

// Reading and saving the files of the settings folder (corvane.ini and the history files).
//
// A settings file is opened without blocking and read only when it is a regular file, so
// a FIFO or a device in its place can never hold up the start; anything else reads as
// absent. Saving replaces the file in one step (see atomicfile.h) and writes through a
// symbolic link to the file it names. A file that exists but is not a regular file,
// cannot be read or may not be written by the user is never written over: the first
// refusal for each file says so, once, on standard error.

#include <cstdint>
#include <optional>
#include <string>

namespace corvane {

// What tells that a file changed on disk since it was read or written.
struct TfileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified = 0;  // modification time, ns since the epoch
    std::int64_t changed = 0;   // status change time (a chmod moves it), ns since the epoch

    friend bool operator==(const TfileStamp&, const TfileStamp&) = default;
};

enum class TsettingsFileState {
    absent,      // no such file: reads as empty, may be created
    readable,    // a regular file that was read
    unreadable,  // a regular file that cannot be read
    notRegular,  // a directory, FIFO, device or socket
};

struct TsettingsFileText {
    TsettingsFileState state = TsettingsFileState::absent;
    std::string contents;  // the file's bytes when readable, else empty
    TfileStamp stamp;      // of the file found, when there is one
    // The file was last modified long enough before it was read that a later change is
    // bound to move its stamp. A file modified within the last moments may change again
    // within the same tick of the file system's clock, which its stamp would not show.
    bool settled = true;
};

TsettingsFileText readSettingsFile(const std::string& path);

// The stamp of the file at `path` now (a symbolic link is followed); none when there is
// no file.
std::optional<TfileStamp> settingsFileStamp(const std::string& path);

// Replaces the file's contents in one step, unless the file exists and is not a regular
// file, cannot be read or may not be written (see above). False when the file was not
// written; `written` then stays as it was, else it gets the stamp of the new file.
bool saveSettingsFile(const std::string& path, const std::string& contents,
                      TfileStamp* written = nullptr);

}  // namespace corvane
