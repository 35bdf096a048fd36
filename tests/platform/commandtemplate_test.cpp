/*
 * Runs templates with %0, %1 and so on through two ways of filling in file names and compares the
 * results with tables of cases. buildCommand substitutes into one string, while commandVector
 * splits the template into words first and expands afterwards, so a name cannot change the number
 * of words. Both return no value when the template asks for an argument that was not given. The
 * last test goes the other way, from separate words to one line of shell text.
 */
#include "platform/commandtemplate.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

struct BuildCase {
    const char* text;
    std::vector<std::string> arguments;
    // No value means the template is refused, which is not the same as an empty result: an empty
    // template gives an empty string.
    std::optional<std::string> expected;
};

class BuildCommand : public ::testing::TestWithParam<BuildCase> {};

TEST_P(BuildCommand, ExpandsPercentSequences)
{
    const BuildCase& c = GetParam();
    EXPECT_EQ(buildCommand(c.text, c.arguments), c.expected) << c.text;
}

const std::vector<std::string> kTwoFiles{"c:\\a\\x.txt", "d:\\b\\x.txt"};

// The template is read once from the left: in %%0 the pair becomes a percent sign and the 0 is
// then plain text, so no argument goes in.
INSTANTIATE_TEST_SUITE_P(
    Templates, BuildCommand,
    ::testing::Values(
        BuildCase{"fc /b %0 %1", kTwoFiles, "fc /b c:\\a\\x.txt d:\\b\\x.txt"},
        BuildCase{"plain text", kTwoFiles, "plain text"},
        BuildCase{"100%%", kTwoFiles, "100%"},
        BuildCase{"%1%0", kTwoFiles, "d:\\b\\x.txtc:\\a\\x.txt"},
        BuildCase{"%x%-", kTwoFiles, "x-"},          // the "%" before another character drops
        BuildCase{"end %", kTwoFiles, "end "},       // a "%" at the end stands for nothing
        BuildCase{"%%0", kTwoFiles, "%0"},
        BuildCase{"%1 %1", kTwoFiles, "d:\\b\\x.txt d:\\b\\x.txt"},
        BuildCase{"%0 with %s", {"/a b/c%1"}, "/a b/c%1 with s"},  // an argument is not expanded
        BuildCase{"%0 %2", kTwoFiles, std::nullopt},
        BuildCase{"%9", kTwoFiles, std::nullopt},
        BuildCase{"%0", {}, std::nullopt},
        BuildCase{"", kTwoFiles, ""}));

struct VectorCase {
    const char* text;
    std::optional<std::vector<std::string>> expected;
};

class CommandVector : public ::testing::TestWithParam<VectorCase> {};

TEST_P(CommandVector, SplitsAsAShellThenExpandsEachWord)
{
    const VectorCase& c = GetParam();
    // If expansion came before splitting, the space would cut the first name in two and the lone '
    // in the second would open a quote.
    const std::vector<std::string> files{"/home/u/my file.txt", "/mnt/o'ther/x \"y\".txt"};
    EXPECT_EQ(commandVector(c.text, files), c.expected) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Templates, CommandVector,
    ::testing::Values(
        // Paths with spaces and quotes stay one word each.
        VectorCase{"diff -u %0 %1",
                   std::vector<std::string>{"diff", "-u", "/home/u/my file.txt",
                                            "/mnt/o'ther/x \"y\".txt"}},
        VectorCase{"'/opt/my tools/cmp' --label=\"first one\" %0",
                   std::vector<std::string>{"/opt/my tools/cmp", "--label=first one",
                                            "/home/u/my file.txt"}},
        VectorCase{"tool --left=%0 \"%1\" 50%%",
                   std::vector<std::string>{"tool", "--left=/home/u/my file.txt",
                                            "/mnt/o'ther/x \"y\".txt", "50%"}},
        // Shell syntax is nothing but text here: no pipes, no variables, no substitution.
        VectorCase{"cmp %0 | rm $HOME `x`",
                   std::vector<std::string>{"cmp", "/home/u/my file.txt", "|", "rm", "$HOME",
                                            "`x`"}},
        VectorCase{"cmp %0 %2", std::nullopt},
        VectorCase{"cmp 'unbalanced %0", std::nullopt},
        VectorCase{"   ", std::nullopt},
        VectorCase{"'' %0", std::nullopt}));

TEST(ShellText, QuotesOnlyTheWordsThatNeedIt)
{
    // The quote in it's ends the quoted part, is added escaped, and a new part opens; the empty
    // word needs '' or it would vanish from the line.
    EXPECT_EQ(shellText({"diff", "-u", "/a b/c", "it's", ""}), "diff -u '/a b/c' 'it'\\''s' ''");
}

}  // namespace
}  // namespace corvane
