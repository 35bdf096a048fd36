/*
 * Pins down how Tfilter turns a typed specification into patterns and which file names then pass.
 * set splits the text at spaces, takes a leading minus as an exclusion and compiles the pieces
 * into anchored expressions; match tries a name against them. A table of specifications covers the
 * matching, and the single tests after it cover the stored patterns, failed compilation, repeated
 * calls and copying.
 */
#include "model/filter.h"

#include "model/model_support.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace corvane {
namespace {

struct MatchCase {
    std::string spec;
    std::vector<std::string> matching;
    std::vector<std::string> failing;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of MatchCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const MatchCase& c, std::ostream* out) { *out << "'" << c.spec << "'"; }

class FilterMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(FilterMatch, PassesExactlyTheNamesOfItsPatterns)
{
    const MatchCase& c = GetParam();
    Tfilter filter;
    ASSERT_TRUE(filter.set(c.spec)) << c.spec;
    for (const std::string& name : c.matching)
        EXPECT_TRUE(filter.match(name)) << "'" << c.spec << "' should pass '" << name << "'";
    for (const std::string& name : c.failing)
        EXPECT_FALSE(filter.match(name)) << "'" << c.spec << "' should refuse '" << name << "'";
}

// Expression syntax that is not a wildcard goes through unchanged, so [a-c]* works as a class and
// a+ as a repeat. A backslash before a star makes the star literal. An exclusion on its own passes
// nothing: -*.bak refuses a.txt too, for want of a pattern that includes it.
INSTANTIATE_TEST_SUITE_P(
    Table, FilterMatch,
    ::testing::Values(
        MatchCase{"", {"readme", "a.b", "read me.txt", "[x]"}, {}},
        MatchCase{"*.*", {"readme", "a.b", "read me.txt"}, {}},
        MatchCase{"*", {"readme", "a.b", "{x}"}, {}},
        // "*.*" beside another pattern is an ordinary pattern that wants a dot
        MatchCase{"*.* -*.bak", {"a.txt", "a.b.c"}, {"readme", "a.bak"}},
        // the star class has no space; "?" takes any one character
        MatchCase{"read?me.txt", {"read me.txt", "readxme.txt"}, {"readme.txt"}},
        MatchCase{"read*me.txt", {"readme.txt", "read-a-me.txt"}, {"read me.txt"}},
        MatchCase{"*.txt", {"a.txt", ".txt", "caf\xC3\xA9.txt"}, {"read me.txt", "a.txt.bak", "atxt"}},
        MatchCase{"-*.bak", {}, {"a.bak", "a.txt"}},
        MatchCase{"* -*.bak",
                  {"a.txt", "readme", "a-b^c", "x.bak.old", "#1(2)"},
                  {"a.bak", "read me.txt", "a[1]", "a{b}", "a:b", "a]b"}},
        MatchCase{"*.txt *.doc", {"notes.txt", "notes.doc"}, {"notes.xls", "notes"}},
        MatchCase{"  *.doc    *.txt  ", {"notes.txt", "notes.doc"}, {"notes.xls"}},
        MatchCase{"-*.bak *.txt -old*", {"a.txt"}, {"a.bak", "old.txt", "a.doc"}},
        MatchCase{"\\*", {"*"}, {"a", "**"}},
        MatchCase{"a\\*b", {"a*b"}, {"axb", "ab"}},
        MatchCase{"a\\**", {"a*", "a*bc"}, {"abc"}},
        MatchCase{"a?c", {"abc", "a c"}, {"ac", "abbc"}},
        MatchCase{"*.TXT", {"a.txt"}, {"a.doc"}},
        MatchCase{"a\\sb", {"a b"}, {"asb"}},
        MatchCase{"[a-c]*", {"b.x", "a"}, {"d"}},
        MatchCase{"a+", {"a", "aaa"}, {"b", "aab"}},
        MatchCase{"*.*.*.*.*.*", {"a.b.c.d.e.f"}, {"a.b.c.d.e"}},
        // a name may hold a newline, and "$" must not stop before it
        MatchCase{"*.txt", {}, {"a.txt\nb", "a.txt\n"}},
        MatchCase{"a\\nb", {"a\nb"}, {"a"}},
        // a backslash at the end of a pattern is a literal backslash
        MatchCase{"a\\", {"a\\"}, {"a", "a$", "a$x"}},
        // a piece left empty by leading spaces matches nothing and changes nothing
        MatchCase{" a", {"a"}, {"b"}}));

TEST(Filter, StartsMatchingEverything)
{
    const Tfilter filter;
    EXPECT_TRUE(filter.matchAll());
    EXPECT_EQ(filter.spec(), "");
    EXPECT_TRUE(filter.patterns().empty());
    EXPECT_TRUE(filter.match("anything"));
}

TEST(Filter, KeepsTheSpecificationAsTypedAndPutsNewPatternsFirst)
{
    Tfilter filter;
    // The specification keeps its capitals and double space, while the patterns are compiled in
    // lower case and without the minus. -*.BAK was typed last and so is found at index 0.
    ASSERT_TRUE(filter.set("*.TXT  -*.BAK"));
    EXPECT_EQ(filter.spec(), "*.TXT  -*.BAK");
    EXPECT_FALSE(filter.matchAll());
    ASSERT_EQ(filter.patterns().size(), 2u);
    EXPECT_TRUE(filter.patterns()[0].exclude);
    EXPECT_EQ(filter.patterns()[0].expression, Tfilter::translate("*.bak"));
    EXPECT_FALSE(filter.patterns()[1].exclude);
    EXPECT_EQ(filter.patterns()[1].expression, Tfilter::translate("*.txt"));
}

TEST(Filter, TranslatesWildcardsIntoAnchoredExpressions)
{
    const std::string star(Tfilter::kStarClass);
    EXPECT_EQ(Tfilter::translate("*.txt"), "^" + star + "\\.txt$");
    EXPECT_EQ(Tfilter::translate("a**b"), "^a" + star + "b$");
    EXPECT_EQ(Tfilter::translate("\\**"), "^\\*" + star + "$");
    EXPECT_EQ(Tfilter::translate("a?\\."), "^a.\\.$");
    EXPECT_EQ(Tfilter::translate(""), "^$");
    // The lone backslash is doubled; left single, it would escape the closing $ and undo the
    // anchor.
    EXPECT_EQ(Tfilter::translate("a\\"), "^a\\\\$");
}

TEST(Filter, LeadingSpacesLeaveOneEmptyPatternAndTrailingSpacesNone)
{
    Tfilter filter;
    // The two leading spaces together leave one empty piece, which was typed first and so ends up
    // at index 1. A single minus is an exclusion with nothing after it.
    ASSERT_TRUE(filter.set("  a  "));
    ASSERT_EQ(filter.patterns().size(), 2u);
    EXPECT_EQ(filter.patterns()[1].expression, "^$");
    ASSERT_TRUE(filter.set("-"));
    ASSERT_EQ(filter.patterns().size(), 1u);
    EXPECT_TRUE(filter.patterns()[0].exclude);
    EXPECT_FALSE(filter.match("-"));
}

TEST(Filter, RefusesPatternsThatDoNotCompileAndKeepsThoseBefore)
{
    Tfilter filter;
    // a++ is a repeat of a repeat, and seven stars are one more than the six that still compile in
    // the table above. In the third specification *.txt is kept, +x stops the work and *.doc is
    // not added, yet spec returns the whole text.
    EXPECT_FALSE(filter.set("a++"));
    EXPECT_FALSE(filter.set("*.*.*.*.*.*.*"));
    EXPECT_FALSE(filter.set("*.txt +x *.doc"));
    EXPECT_EQ(filter.spec(), "*.txt +x *.doc");
    ASSERT_EQ(filter.patterns().size(), 1u);
    EXPECT_TRUE(filter.match("a.txt"));
    EXPECT_FALSE(filter.match("a.doc"));
}

TEST(Filter, SettingTheSameSpecificationAgainCompilesNothing)
{
    Tfilter filter;
    ASSERT_TRUE(filter.set("*.txt"));
    // The address stands for the identity of the compiled expression: the same pointer after the
    // second call means that it was not replaced.
    const TRegexp* compiled = filter.patterns()[0].pRE.get();
    EXPECT_TRUE(filter.set("*.txt"));
    EXPECT_EQ(filter.patterns()[0].pRE.get(), compiled);
    // letter case counts for "the same"
    EXPECT_TRUE(filter.set("*.TXT"));
    EXPECT_EQ(filter.spec(), "*.TXT");
}

TEST(Filter, ASpecificationThatFailedFailsAgainWhenSetAgain)
{
    Tfilter filter;
    EXPECT_FALSE(filter.set("*.txt a++"));
    // The shortcut for an unchanged specification must not turn the earlier failure into success.
    EXPECT_FALSE(filter.set("*.txt a++"));
    EXPECT_TRUE(filter.set("*.txt"));
}

TEST(Filter, CopiedPatternsOwnTheirOwnExpressions)
{
    Tfilter filter;
    ASSERT_TRUE(filter.set("*.txt"));
    Tfilter copy = filter;
    EXPECT_NE(copy.patterns()[0].pRE.get(), filter.patterns()[0].pRE.get());
    // Changing the original afterwards shows whether the two share anything; the copy must go on
    // passing txt files.
    filter.set("*.doc");
    EXPECT_TRUE(copy.match("a.txt"));
    EXPECT_FALSE(copy.match("a.doc"));
}

TEST(Filter, MatchesAFileEntryByItsLowerCaseName)
{
    testing::MemoryDrive drive;
    const auto entry = testing::makeFile(&drive.root(), testing::fileRecord("READ ME.TXT"));
    Tfilter filter;
    ASSERT_TRUE(filter.set("read?me.txt"));
    EXPECT_TRUE(filter.match(*entry));
    // The entry is refused here because of the space in its name, which a star does not cover, and
    // not because of its capitals.
    ASSERT_TRUE(filter.set("*.txt"));
    EXPECT_FALSE(filter.match(*entry));
}

}  // namespace
}  // namespace corvane
