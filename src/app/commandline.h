#pragma once

// The command line. Corvane itself takes no arguments; it answers the two a desktop
// program is expected to (--help and --version), passes Qt's own options on to Qt, and
// refuses anything else. Everything here is decided before a window or the settings
// are touched.

#include <string>
#include <vector>

namespace corvane {

// What the environment says about displays, gathered so the choice can be tested.
struct TdisplayEnvironment {
    std::string qtPlatform;      // $QT_QPA_PLATFORM
    std::string x11Display;      // $DISPLAY
    std::string waylandDisplay;  // $WAYLAND_DISPLAY
};

TdisplayEnvironment currentDisplayEnvironment();

enum class TstartRequest {
    eRun,        // start the program (Qt may still find arguments it does not know)
    eHelp,       // print the usage summary and exit
    eVersion,    // print the version and exit
    eNoDisplay,  // no platform chosen and no display to open: say so and exit with 1
};

// The request of argv (program name first), looked at before Qt sees it. --help and
// --version win over everything else; then a run needs a display, unless a Qt platform
// was chosen (-platform NAME, or $QT_QPA_PLATFORM).
TstartRequest startRequestOf(const std::vector<std::string>& arguments,
                             const TdisplayEnvironment& environment);

// The texts printed, each ending in a line break.
std::string versionText();
std::string helpText();
std::string noDisplayText();
// For an argument that neither Corvane nor Qt understood.
std::string refusedArgumentText(const std::string& argument);

// The exit status of a refused command line.
constexpr int kUsageExitStatus = 2;

}  // namespace corvane
