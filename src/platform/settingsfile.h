#pragma once

// Reading and saving the files of the settings folder (corvane.ini and the history files).
//
// Every step that touches the disk runs on a helper thread and is waited for through the
// disk waiter in force (diskcall.h), so a settings folder on a network mount that stops
// answering never holds the program: a wait given up reads as notAnswering. While a step
// given up is still stuck on its helper, its folder counts as not answering: every other
// step there answers so at once, without touching the disk or taking another helper.
//
// A settings file is opened without blocking and read only when it is a regular file, so
// a FIFO or a device in its place can never hold up the start; anything else reads as
// absent. Saving replaces the file in one step (see atomicfile.h), writes through a
// symbolic link to the file it names, and makes the settings folder when the file belongs
// in it and it is missing.
//
// A file is never written over when it exists but is not a regular file, cannot be read or
// may not be written by the user, nor when its last read in this run did not get all of it
// (a read failed on the way, or the disk did not answer): the program's own keys alone
// would replace what it could not read. The first refusal for each file says so, once, on
// standard error; so does the first save into a folder that takes no new file.

#include <cstdint>
#include <functional>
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
    absent,        // no such file: reads as empty, may be created
    readable,      // a regular file that was read whole
    unchanged,     // still the version the reader holds (readSettingsFileIfChanged): not read
    unreadable,    // a regular file that cannot be read, or not to its end
    notRegular,    // a directory, FIFO, device or socket
    notAnswering,  // its folder did not answer in time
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

// The same, unless the file is still the version a reader holds: `held` is that version's
// stamp, none when what it holds is the file's absence. Then nothing is read and the state
// is unchanged.
TsettingsFileText readSettingsFileIfChanged(const std::string& path,
                                            const std::optional<TfileStamp>& held);

// Replaces the file's contents in one step, unless it may not be written over (see above).
// False when the file was not written; `written` then stays as it was, else it gets the
// stamp of the new file.
bool saveSettingsFile(const std::string& path, const std::string& contents,
                      TfileStamp* written = nullptr);

// The fault seam of the settings files, for tests. The fault is asked on the helper thread
// before each read(2) of an open settings file and before each save: an errno it returns
// makes that read fail with it, or the save fail; a fault that blocks holds the step as a
// disk that does not answer would. An empty function removes it.
enum class TsettingsStep { eREAD, eSAVE };
using TsettingsFault = std::function<int(TsettingsStep step, const std::string& path)>;
void setSettingsFault(TsettingsFault fault);

}  // namespace corvane
