/*
 * Sorts a start into help, version, no display or a normal run, and supplies the texts that go
 * with these outcomes. The environment is read in one function and passed on as a plain struct, so
 * startRequestOf depends on its two arguments alone. Nothing here prints or exits; OwlMain and the
 * application object do that with the results.
 */
#include "app/commandline.h"

#include <algorithm>
#include <cstdlib>

namespace corvane {

namespace {

// An unset variable and one set to nothing both come back as an empty string, so the display check
// treats them alike.
std::string environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

bool has(const std::vector<std::string>& arguments, const char* option)
{
    // Skips the program name. The test for an empty vector matters because begin() + 1 would then
    // point past the end.
    return std::find(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end(),
                     option) != arguments.end();
}

// Qt reads its options with one dash or two.
bool choosesPlatform(const std::vector<std::string>& arguments)
{
    // The bound leaves out the last argument: "-platform" with no name after it chooses nothing,
    // so "corvane -platform" still needs a display.
    for (std::size_t index = 1; index + 1 < arguments.size(); ++index) {
        if (arguments[index] == "-platform" || arguments[index] == "--platform")
            return true;
    }
    return false;
}

// Shared by the help text and the refusal, so both show the same usage.
constexpr const char* kUsage = "Usage: corvane [Qt options]\n"
                               "       corvane --help | --version\n";

}  // namespace

TdisplayEnvironment currentDisplayEnvironment()
{
    return {environmentValue("QT_QPA_PLATFORM"), environmentValue("DISPLAY"),
            environmentValue("WAYLAND_DISPLAY")};
}

TstartRequest startRequestOf(const std::vector<std::string>& arguments,
                             const TdisplayEnvironment& environment)
{
    // Tested before --version, so help wins when both are given, wherever they stand.
    if (has(arguments, "--help"))
        return TstartRequest::eHelp;
    if (has(arguments, "--version"))
        return TstartRequest::eVersion;
    const bool platformChosen = choosesPlatform(arguments) || !environment.qtPlatform.empty();
    const bool displayGiven = !environment.x11Display.empty() ||
                              !environment.waylandDisplay.empty();
    if (!platformChosen && !displayGiven)
        return TstartRequest::eNoDisplay;
    return TstartRequest::eRun;
}

// CORVANE_VERSION must be a string literal, as the three pieces are joined at compile time.
std::string versionText() { return "Corvane " CORVANE_VERSION "\n"; }

std::string helpText()
{
    return std::string(kUsage) +
           "\n"
           "Corvane is a keyboard-driven disk and file manager: it reads the directory tree\n"
           "of a drive into memory and shows it as a tree beside a list of files. Every\n"
           "command is a key; in the program, F1 opens help for the window you are in.\n"
           "\n"
           "Options:\n"
           "  --help       print this summary and exit\n"
           "  --version    print the version and exit\n"
           "\n"
           "Qt's own options are accepted, such as -platform NAME, -style NAME and\n"
           "-geometry WIDTHxHEIGHT+X+Y.\n"
           "\n"
           "Settings live in $CORVANE_HOME when it is set; else beside the executable when\n"
           "that folder is writable and holds corvane.ini; else in $XDG_CONFIG_HOME/corvane\n"
           "(~/.config/corvane). The manual page corvane(1) says more.\n";
}

std::string noDisplayText()
{
    return "corvane: no display to open: neither DISPLAY nor WAYLAND_DISPLAY is set "
           "(a Qt platform such as -platform offscreen runs without one)\n";
}

// Repeats the argument in quotes, so that one with spaces or an empty one can still be made out.
std::string refusedArgumentText(const std::string& argument)
{
    return "corvane: unknown argument '" + argument + "'\n" + kUsage +
           "Try 'corvane --help' for more.\n";
}

}  // namespace corvane
