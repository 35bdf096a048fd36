/*
 * Checks TRegexp against tables of hand-worked answers for searching, compile status and required
 * literal, and then against a small matcher written here. For the random comparison one list of
 * RefElement takes two paths: render turns it into expression text for TRegexp, while refFind
 * interprets the list directly, and both must agree from every start offset. Two conventions run
 * through the expectations: an empty match is reported with length 1, and no match begins at the
 * end of a non-empty text. Reading status() resets it, so a test has to look at the first value it
 * returns.
 */
#include "model/filter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace corvane {
namespace {

// A position of -1 means that no match is expected; the length in such a row is a filler and is
// not compared.
struct FindCase {
    const char* expression;
    std::string text;
    std::size_t start;
    std::int64_t position;
    std::int64_t length;
};

// Googletest finds this overload through the argument's namespace and uses it to describe the
// parameter in its output, instead of dumping the bytes of the struct.
void PrintTo(const FindCase& c, std::ostream* out)
{
    *out << "'" << c.expression << "' in '" << c.text << "' from " << c.start;
}

class RegexpFind : public ::testing::TestWithParam<FindCase> {};

TEST_P(RegexpFind, GivesTheFirstMatchOfTheBacktrackingRules)
{
    const FindCase& c = GetParam();
    TRegexp re(c.expression);
    // Fatal on purpose: an expression that did not compile finds nothing, so rows expecting -1
    // would otherwise pass for the wrong reason.
    ASSERT_EQ(re.status(), TRegexp::eRE_OK) << c.expression;
    const TRegexp::Tmatch match = re.find(c.text, c.start);
    EXPECT_EQ(match.position, c.position) << c.expression << " in '" << c.text << "'";
    if (c.position >= 0) {
        EXPECT_EQ(match.length, c.length) << c.expression << " in '" << c.text << "'";
    }
}

using namespace std::string_literals;

// Some rows worked through: "a+a" on "aaa" first takes three letters, gives one back for the final
// "a" and so has length 3. "a?a" on "a" fails because "?" keeps the only letter. "z*" on "abc"
// matches nothing at 0 and is reported with length 1. "$" on "abc" is -1 because offset 3, the
// end, is not tried. "\\x414" takes all three hex digits and keeps the low byte, 0x14.
INSTANTIATE_TEST_SUITE_P(
    Table, RegexpFind,
    ::testing::Values(
        // literals, any, first position wins
        FindCase{"abc", "xxabcxabc", 0, 2, 3}, FindCase{"abc", "xxabcxabc", 3, 6, 3},
        FindCase{"a.c", "abcaxc", 1, 3, 3}, FindCase{".", "\n", 0, -1, 0},
        FindCase{".+", "ab\ncd", 0, 0, 2}, FindCase{"abc", "ab", 0, -1, 0},
        // anchors: "^" at the start given to find, "$" at the end or before a newline
        FindCase{"^a", "aab", 1, 1, 1}, FindCase{"^b", "ab", 0, -1, 0},
        FindCase{"a$", "ba", 0, 1, 1}, FindCase{"a$", "a\nb", 0, 0, 1},
        FindCase{"$", "abc", 0, -1, 0}, FindCase{"^$", "abc", 0, -1, 0},
        FindCase{"^$", "\nabc", 0, 0, 1}, FindCase{"^", "abc", 0, 0, 1},
        FindCase{"^", "abc", 3, -1, 0}, FindCase{"a^", "xa^", 0, 1, 2},
        FindCase{"$a", "x$a", 0, 1, 2}, FindCase{"a\\$", "a$", 0, 0, 2},
        FindCase{"a\\$", "a", 0, -1, 0},
        // empty text: only the anchors alone match
        FindCase{"^", "", 0, 0, 1}, FindCase{"$", "", 0, 0, 1}, FindCase{"^$", "", 0, 0, 1},
        FindCase{"a*", "", 0, -1, 0}, FindCase{"^a*$", "", 0, -1, 0},
        // repetition: greedy, give back, "+" keeps one, "?" never gives back
        FindCase{"z*", "abc", 0, 0, 1}, FindCase{"a*", "aab", 0, 0, 2},
        FindCase{"a*ab", "aaab", 0, 0, 4}, FindCase{"a+a", "aaa", 0, 0, 3},
        FindCase{"a+a", "a", 0, -1, 0}, FindCase{"a+", "baaa", 0, 1, 3},
        FindCase{"a?a", "a", 0, -1, 0}, FindCase{"a?a", "aa", 0, 0, 2},
        FindCase{"a?b", "b", 0, 0, 1}, FindCase{"a?b", "ab", 0, 0, 2},
        FindCase{"x.*y", "xayby", 0, 0, 5}, FindCase{"[ab]*b", "abab", 0, 0, 4},
        // classes: ranges either way round, negation, literal dashes
        FindCase{"[a-c]+", "xxbcay", 0, 2, 3}, FindCase{"[c-a]+", "abcd", 0, 0, 3},
        FindCase{"[^a]", "aab", 0, 2, 1}, FindCase{"[^a]", "\n", 0, 0, 1},
        FindCase{"[-a]+", "x-a-", 0, 1, 3}, FindCase{"[^-]+", "--ab-", 0, 2, 2},
        FindCase{"[a-]+", "xa-", 0, 1, 2}, FindCase{"[^]", "\n", 0, 0, 1},
        FindCase{"[]a", "a", 0, -1, 0}, FindCase{"[a-c-e]+", "dx", 0, 0, 1},
        FindCase{"[ab", "xb", 0, 1, 1}, FindCase{"[\\s\\t]+", "a \tb", 0, 1, 2},
        // a range runs between the characters as written: "[\x41-C]" is "A" and "1"-"C"
        FindCase{"[\\x41-C]+", "9AB", 0, 0, 3},
        // an escape cannot end a range: "[a-\\t]" is "\\"-"a" and "t"
        FindCase{"[a-\\t]+", "_t^", 0, 0, 3},
        // high bytes: classes look at the low seven bits, literals at the whole byte
        FindCase{"[A]", "\xC1", 0, 0, 1}, FindCase{"A", "\xC1", 0, -1, 0},
        FindCase{"\xC1", "A\xC1", 0, 1, 1}, FindCase{"[^A]", "\xC1", 0, -1, 0},
        // escapes
        FindCase{"\\s", "a b", 0, 1, 1}, FindCase{"\\S", "a b", 0, 1, 1},
        FindCase{"a\\nb", "a\nb", 0, 0, 3}, FindCase{"\\e\\b\\f\\r\\t", "\x1b\b\f\r\t", 0, 0, 5},
        FindCase{"\\^A\\^a", "\x01\x01", 0, 0, 2}, FindCase{"\\x41", "zA", 0, 1, 1},
        FindCase{"\\X4a", "J", 0, 0, 1}, FindCase{"\\x414", "\x14", 0, 0, 1},
        FindCase{"\\x4142", "\x14" "2", 0, 0, 2}, FindCase{"\\0101", "A", 0, 0, 1},
        FindCase{"\\101", "\x01", 0, 0, 1}, FindCase{"\\1a", "1", 0, 0, 1},
        FindCase{"\\.", "a.", 0, 1, 1}, FindCase{"\\q", "q", 0, 0, 1},
        FindCase{"a\\", "a\\", 0, 0, 2}, FindCase{"a\\^", "a^", 0, 0, 2},
        FindCase{"\\xg", "xg", 0, 0, 2}, FindCase{"a\\7", "a7", 0, 0, 2},
        // compiling stops at a newline
        FindCase{"ab\ncd", "xab", 0, 1, 2}));

// The statuses are plain numbers: 0 is eRE_OK and 3 is eRE_TOOLONG, which also covers a repetition
// mark that follows another mark or a leading "^", not just expressions over the size limit.
struct StatusCase {
    std::string expression;
    int status;
};

void PrintTo(const StatusCase& c, std::ostream* out) { *out << "'" << c.expression << "'"; }

class RegexpStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(RegexpStatus, ReportsTheCompileStatus)
{
    TRegexp re(GetParam().expression);
    EXPECT_EQ(re.status(), GetParam().status) << GetParam().expression;
}

// Appended to plain letters, which take one unit each, it probes the limit exactly: 110 + 17 = 127
// compiles and 111 + 17 = 128 does not.
const std::string kClass = "[a]";  // 17 units

std::string repeat(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// A repetition mark takes a unit too, so 126 letters and "*" just fit while 127 letters and "*" do
// not. Seven classes use 7 * 17 = 119 units, leaving room for eight letters but not nine. A mark
// after "^" is refused only at the front; in "a^*" the "^" is a literal and can be repeated.
INSTANTIATE_TEST_SUITE_P(
    Table, RegexpStatus,
    ::testing::Values(StatusCase{"", 1}, StatusCase{"*a", 1}, StatusCase{"+a", 1},
                      StatusCase{"?a", 1}, StatusCase{"\nabc", 1}, StatusCase{"a**", 3},
                      StatusCase{"a*+", 3}, StatusCase{"a?*", 3}, StatusCase{"^*", 3},
                      StatusCase{"^+", 3}, StatusCase{"a++", 3}, StatusCase{"a^*", 0},
                      StatusCase{"a$*", 0}, StatusCase{"^$", 0},
                      // the 127-unit limit
                      StatusCase{std::string(127, 'a'), 0}, StatusCase{std::string(128, 'a'), 3},
                      StatusCase{std::string(125, 'a') + "a*", 0},
                      StatusCase{std::string(126, 'a') + "*", 0},
                      StatusCase{std::string(127, 'a') + "*", 3},
                      StatusCase{std::string(110, 'a') + kClass, 0},
                      StatusCase{std::string(111, 'a') + kClass, 3},
                      StatusCase{repeat(kClass, 7) + "abcdefgh", 0},
                      StatusCase{repeat(kClass, 7) + "abcdefghi", 3}));

TEST(Regexp, ReadingTheStatusResetsItButTheExpressionStaysUnusable)
{
    TRegexp re("a**");
    // The order of these two reads is the point: the first returns the error and clears it, the
    // second sees eRE_OK. Code that needs to know later whether the expression is usable has to
    // ask isCompiled().
    EXPECT_EQ(re.status(), TRegexp::eRE_TOOLONG);
    EXPECT_EQ(re.status(), TRegexp::eRE_OK);
    EXPECT_FALSE(re.isCompiled());
    EXPECT_FALSE(re.find("aaa").found());
}

TEST(Regexp, CopiesAreIndependent)
{
    auto original = std::make_unique<TRegexp>("b+c");
    const TRegexp copy(*original);
    // The original is destroyed before the copy is used, so a copy that still pointed into it
    // would search with freed data. In "abbc" the match is "bbc", hence position 1 and length 3.
    original.reset();
    const TRegexp::Tmatch match = copy.find("abbc");
    EXPECT_EQ(match.position, 1);
    EXPECT_EQ(match.length, 3);
}

TEST(Regexp, NestedClosuresOnALongRunAnswerCorrectly)
{
    // Naive backtracking takes exponential time here; the answers must still be exact.
    const std::string expression = repeat("a*", 15);
    const std::string text(16000, 'a');
    // The text holds no "b", so no start offset can succeed, however the 15 closures share out the
    // letters.
    const TRegexp failing(expression + "b");
    EXPECT_FALSE(failing.find(text).found());
    // The closures together have to give back one letter for the final "a", yet the match must
    // still cover the whole text.
    const TRegexp succeeding(expression + "a");
    const TRegexp::Tmatch match = succeeding.find(text);
    EXPECT_EQ(match.position, 0);
    EXPECT_EQ(match.length, 16000);
}

struct LiteralCase {
    const char* expression;
    const char* literal;
};

void PrintTo(const LiteralCase& c, std::ostream* out) { *out << "'" << c.expression << "'"; }

class RegexpRequiredLiteral : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(RegexpRequiredLiteral, IsTheLongestRunEveryMatchHolds)
{
    const TRegexp re(GetParam().expression);
    EXPECT_EQ(re.requiredLiteral(), GetParam().literal) << GetParam().expression;
}

// In "ne+dle" the first "e" ends the run "ne" and the last one begins "edle", which is longer and
// wins. In "abc+d" the runs are "abc" and "cd", so the first wins. "a+b+" yields "ab" because the
// last "a" always stands next to the first "b". In "a*bc?de" the optional "c" cuts "b" off from
// "de".
INSTANTIATE_TEST_SUITE_P(
    Table, RegexpRequiredLiteral,
    ::testing::Values(
        LiteralCase{"needle", "needle"}, LiteralCase{"^needle$", "needle"},
        // closures and classes break runs; of runs equally long, the first
        LiteralCase{"ab.cde[xy]fgh", "cde"}, LiteralCase{"ab[c]de", "ab"},
        LiteralCase{"a*bc?de", "de"}, LiteralCase{"x*", ""}, LiteralCase{"a?", ""},
        LiteralCase{".*[a-z]+", ""}, LiteralCase{"^$", ""},
        // "+" keeps its first character after the run before it and its last before
        // the run after it
        LiteralCase{"ne+dle", "edle"}, LiteralCase{"abc+d", "abc"}, LiteralCase{"x+", "x"},
        LiteralCase{"a+b+", "ab"},
        // escapes are the characters they stand for; anchors elsewhere are literals
        LiteralCase{"\\x41\\sB\\.", "A B."}, LiteralCase{"a^b$c", "a^b$c"},
        LiteralCase{"a\\nb", "a\nb"},
        // an expression that did not compile requires nothing
        LiteralCase{"ab**", ""}));

// An independent reference: the backtracking rules applied literally, element by
// element, on a small language of the letters a and b, ".", "[ab]", "[^a]", the marks and
// both anchors.
struct RefElement {
    char kind;    // 'l' literal, '.' any, 'c' class [ab], 'n' class [^a], '^', '$'
    char letter;  // for literals
    char mark;    // 0, '*', '+', '?'
};

bool refTakes(const RefElement& e, char c)
{
    switch (e.kind) {
    case 'l':
        return c == e.letter;
    case '.':
        return c != '\n';
    case 'c':
        return c == 'a' || c == 'b';
    // Only 'n' gets here, since refMatch deals with both anchors before it asks. Unlike ".", the
    // negated class does take a newline.
    default:
        return c != 'a';
    }
}

// Matches elements from index i on against the text at p and returns the offset just past the
// match, or -1. Zero is a valid end, so callers test for >= 0. `start` is the offset the search
// began at and is passed down unchanged, because "^" holds there and not at each position tried.
std::int64_t refMatch(const std::vector<RefElement>& elements, std::size_t i, const std::string& text,
                      std::size_t p, std::size_t start)
{
    if (i == elements.size())
        return static_cast<std::int64_t>(p);
    const RefElement& e = elements[i];
    if (e.kind == '^')
        return p == start ? refMatch(elements, i + 1, text, p, start) : -1;
    if (e.kind == '$')
        return (p == text.size() || text[p] == '\n') ? refMatch(elements, i + 1, text, p, start) : -1;
    const bool takes = p < text.size() && refTakes(e, text[p]);
    if (e.mark == 0)
        return takes ? refMatch(elements, i + 1, text, p + 1, start) : -1;
    // There is a single attempt and no retry without the character, which is what makes "?" never
    // give back.
    if (e.mark == '?')
        return refMatch(elements, i + 1, text, takes ? p + 1 : p, start);
    std::size_t run = 0;
    while (p + run < text.size() && refTakes(e, text[p + run]))
        ++run;
    const std::size_t least = e.mark == '+' ? 1 : 0;
    // Tries the longest run first and gives back one character at a time. The comparison comes
    // before the decrement, so k runs from `run` down to `least` inclusive and 0 is reached
    // without trouble from the unsigned type. For "a+a" on "aaa" the run is 3: k = 3 leaves
    // nothing for the last "a", k = 2 ends at 3. With "+" and an empty run the body is skipped and
    // the result is -1.
    for (std::size_t k = run + 1; k-- > least;) {
        const std::int64_t end = refMatch(elements, i + 1, text, p + k, start);
        if (end >= 0)
            return end;
    }
    return -1;
}

TRegexp::Tmatch refFind(const std::vector<RefElement>& elements, const std::string& text,
                        std::size_t start)
{
    TRegexp::Tmatch match;
    // Empty text needs its own rule, as the loop below would have no position to try: "^", "$" and
    // "^$" match there, whereas "a*" does not although it could match nothing.
    if (text.empty()) {
        bool anchorsOnly = elements.size() <= 2;
        for (const RefElement& e : elements)
            anchorsOnly = anchorsOnly && (e.kind == '^' || e.kind == '$');
        if (anchorsOnly)
            match.position = 0, match.length = 1;
        return match;
    }
    // Stops short of text.size(), so a search started at the end finds nothing, not even "^" or
    // "$".
    for (std::size_t p = start; p < text.size(); ++p) {
        const std::int64_t end = refMatch(elements, 0, text, p, start);
        if (end >= 0) {
            match.position = static_cast<std::int64_t>(p);
            // An empty match has end equal to position and is raised to length 1, as TRegexp
            // reports it.
            match.length = std::max<std::int64_t>(1, end - match.position);
            return match;
        }
    }
    return match;
}

std::string render(const std::vector<RefElement>& elements)
{
    std::string text;
    for (const RefElement& e : elements) {
        switch (e.kind) {
        case 'l':
            text += e.letter;
            break;
        case 'c':
            text += "[ab]";
            break;
        case 'n':
            text += "[^a]";
            break;
        // For '.', '^' and '$' the kind is itself the character to write. Letters need no escaping
        // because the generator only picks "a" and "b" for elements.
        default:
            text += e.kind;
        }
        if (e.mark)
            text += e.mark;
    }
    return text;
}

TEST(Regexp, AgreesWithLiteralBacktrackingOnRandomExpressions)
{
    // The seed is fixed and the standard defines the output of mt19937 exactly, so a failing round
    // comes back on every run. Plain remainders are used since the standard distributions may
    // differ between libraries.
    std::mt19937 random(20240517);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const char kinds[] = {'l', 'l', 'l', '.', 'c', 'n'};
    const char marks[] = {0, 0, '*', '+', '?'};
    const char letters[] = {'a', 'b', '\n', 'c'};
    for (int round = 0; round < 3000; ++round) {
        std::vector<RefElement> elements;
        // "^" is added only at the front and "$" only at the back: elsewhere TRegexp reads them as
        // literals, while refMatch would still treat them as anchors.
        if (pick(4) == 0)
            elements.push_back({'^', 0, 0});
        // One to six elements stay within the unit limit: even six classes take 6 * 17 = 102 of
        // the 127 units, leaving 25 for marks and anchors.
        const int count = 1 + pick(6);
        for (int i = 0; i < count; ++i)
            elements.push_back({kinds[pick(6)], "ab"[pick(2)], marks[pick(5)]});
        if (pick(4) == 0)
            elements.push_back({'$', 0, 0});
        std::string text;
        const int length = pick(12);
        // One letter in three is drawn from all four choices, the others only from "a" and "b", so
        // long runs are common but newlines and a letter outside [ab] still turn up.
        for (int i = 0; i < length; ++i)
            text += letters[pick(pick(3) == 0 ? 4 : 2)];

        const std::string expression = render(elements);
        TRegexp re(expression);
        ASSERT_EQ(re.status(), TRegexp::eRE_OK) << expression;
        const std::string literal = re.requiredLiteral();
        // One matcher serves every start offset of this text, so anything left over from an
        // earlier find that changed a later answer would show up against the fresh re.find.
        TRegexp::Tmatcher matcher(re);
        matcher.setText(text);
        // Includes text.size() itself, where both sides must report no match; for an empty text it
        // is the only offset tried.
        for (std::size_t start = 0; start <= text.size(); ++start) {
            const TRegexp::Tmatch want = refFind(elements, text, start);
            const TRegexp::Tmatch got = re.find(text, start);
            const TRegexp::Tmatch reused = matcher.find(start);
            ASSERT_EQ(got.position, want.position) << expression << " in '" << text << "' from " << start;
            ASSERT_EQ(reused.position, want.position) << expression << " in '" << text << "' from " << start;
            if (want.found()) {
                ASSERT_EQ(got.length, want.length) << expression << " in '" << text << "'";
                ASSERT_EQ(reused.length, want.length) << expression << " in '" << text << "'";
                // the search looks for this literal first and matches only around it
                const std::string covered =
                    got.empty ? std::string() : text.substr(std::size_t(got.position), std::size_t(got.length));
                // An empty match still has length 1, so `covered` is cleared by got.empty rather
                // than cut from the text; such a match passes only if the required literal is
                // empty too.
                ASSERT_NE(covered.find(literal), std::string::npos)
                    << expression << " in '" << text << "' lacks '" << literal << "'";
            }
        }
    }
}

}  // namespace
}  // namespace corvane
