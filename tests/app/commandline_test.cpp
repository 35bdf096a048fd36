// What the command line asks for before Qt or the settings are touched.

#include "app/commandline.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(CommandLine, ChoosesTheStartFromTheArgumentsAndTheDisplays)
{
    const TdisplayEnvironment none{};
    const TdisplayEnvironment x11{"", ":0", ""};
    const TdisplayEnvironment wayland{"", "", "wayland-0"};
    const TdisplayEnvironment offscreen{"offscreen", "", ""};
    struct Tcase {
        std::vector<std::string> arguments;
        TdisplayEnvironment environment;
        TstartRequest request;
    };
    const std::vector<Tcase> cases = {
        {{"corvane"}, x11, TstartRequest::eRun},
        {{"corvane"}, wayland, TstartRequest::eRun},
        {{"corvane"}, offscreen, TstartRequest::eRun},
        {{"corvane"}, none, TstartRequest::eNoDisplay},
        // A platform chosen on purpose is used as chosen, with one dash or two.
        {{"corvane", "-platform", "offscreen"}, none, TstartRequest::eRun},
        {{"corvane", "--platform", "offscreen"}, none, TstartRequest::eRun},
        // "-platform" without its name chooses nothing.
        {{"corvane", "-platform"}, none, TstartRequest::eNoDisplay},
        // --help and --version need no display and win over other arguments.
        {{"corvane", "--help"}, none, TstartRequest::eHelp},
        {{"corvane", "--version"}, none, TstartRequest::eVersion},
        {{"corvane", "--bogus", "--version"}, x11, TstartRequest::eVersion},
        {{"corvane", "--version", "--help"}, x11, TstartRequest::eHelp},
        // Other arguments are left for Qt, which takes its own; the rest are refused later.
        {{"corvane", "-style", "fusion"}, x11, TstartRequest::eRun},
        {{"corvane", "--bogus"}, x11, TstartRequest::eRun},
        // The program's name is no option.
        {{"--help"}, x11, TstartRequest::eRun},
    };
    for (const Tcase& each : cases) {
        std::string line;
        for (const std::string& argument : each.arguments)
            line += argument + " ";
        EXPECT_EQ(startRequestOf(each.arguments, each.environment), each.request) << line;
    }
}

}  // namespace
}  // namespace corvane
