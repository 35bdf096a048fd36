#pragma once

// Where corvane.ini and the history files live.
//
// The folder is $CORVANE_HOME when that is set; otherwise the executable's directory when
// it is writable and already holds corvane.ini (a portable installation); otherwise
// $XDG_CONFIG_HOME/corvane, by default ~/.config/corvane. It is worked out once, on first
// use, and may not exist yet: saving a file of it makes it (settingsfile.h).

#include <string>

namespace corvane {

// The directory of the running executable, without a trailing '/'; empty when unknown.
std::string executableDirectory();

// What the folder rule looks at, gathered so the rule can be tested on its own.
struct TsettingsEnvironment {
    std::string corvaneHome;    // $CORVANE_HOME, empty when unset
    std::string exeDir;         // the directory of the running executable
    std::string xdgConfigHome;  // $XDG_CONFIG_HOME, empty when unset
    std::string homeDir;        // $HOME, else the password database's home
};

// The environment of this process.
TsettingsEnvironment currentSettingsEnvironment();

// The folder rule, without a trailing '/'.
std::string chooseSettingsFolder(const TsettingsEnvironment& environment);

// This run's settings folder (chosen on first call, then kept), without a trailing '/'.
const std::string& settingsFolder();

// Points this run at another settings folder; tests use it to work in a temporary tree.
void setSettingsFolder(const std::string& folder);

// The path of a file in the settings folder.
std::string settingsFile(const std::string& name);

// Creates a directory and its missing parents with the given mode. False when that fails.
bool makeDirectories(const std::string& path, unsigned mode);

}  // namespace corvane
