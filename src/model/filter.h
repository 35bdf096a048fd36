#pragma once

// The file filter and the program's regular-expression language.
//
// A file specification is a list of space-separated wildcard patterns, each optionally
// marked as an exclusion by a leading "-". Every pattern is translated into an anchored
// expression of the language below and compiled once, when the file specification is set.
//
// The language: elements, each optionally followed by one repetition mark.
//   ^        first character only: matches at the start position given to find
//   $        last character only: matches at the end of the text or before a newline
//   .        any one character except a newline
//   [...]    a class of 128 positions ("^" first negates, x-y ranges, "-" first is literal);
//            a character above 127 is tested at the position of its low seven bits
//   \c       escapes: \s \t \n \r \f \e \b (either case), \^c control, \xHHH hex,
//            \0ooo octal (the first digit is skipped), anything else itself
//   *  +     greedy; give back one character at a time ("+" keeps its first character)
//   ?        takes the element once if it is there and never gives it back
// The compiled form holds at most 127 units: an anchor, "." or literal takes 1, a
// repetition mark 1 more, a class 17.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

class TfileEntry;

class TRegexp {
public:
    // Compile statuses.
    enum {
        eRE_OK = 0,        // compiled
        eRE_ILLEGAL = 1,   // empty, or begins with "*", "+" or "?"
        eRE_NOMEMORY = 2,  // no room for the compiled form
        eRE_TOOLONG = 3,   // over 127 units, or a repetition mark after an anchor or a mark
    };

    static constexpr int kMaxUnits = 127;

    // A match: its position in the text (-1 when there is none) and the number of
    // characters it covers, reported as 1 for a match that covers none.
    struct Tmatch {
        std::int64_t position = -1;
        std::int64_t length = 0;
        bool empty = false;  // the match covers no characters

        bool found() const { return position >= 0; }
        // One past the last character covered.
        std::int64_t end() const { return position + (empty ? 0 : length); }
    };

    class Tmatcher;

    // Compiles the expression text, up to its end or its first newline.
    explicit TRegexp(std::string_view expression);

    // The compile status; reading it resets it to eRE_OK (the expression stays unusable
    // when it did not compile).
    int status();

    bool isCompiled() const { return compiled; }

    // The first match at or after `start`: start positions are tried from `start` up to
    // the last character, and the first at which the expression matches wins, with the
    // match the greedy rules give there. An empty text is matched only by "^", "$" and
    // "^$". Time is proportional to the text length times the expression size.
    Tmatch find(std::string_view text, std::size_t start = 0) const;

    // The longest run of characters that every match holds one after the other: literals
    // taken exactly once, and a literal with "+", whose first character follows the run
    // before it and whose last one precedes the run after it. Of runs equally long, the
    // first. Empty when the expression requires no literal, or did not compile.
    std::string requiredLiteral() const;

    // One element of the compiled form: what it matches and its repetition mark.
    struct Telement {
        enum Tkind : std::uint8_t { eREK_BOL, eREK_EOL, eREK_ANY, eREK_LITERAL, eREK_CLASS };
        enum Trepeat : std::uint8_t { eRER_ONCE, eRER_STAR, eRER_PLUS, eRER_OPTIONAL };

        Tkind kind = eREK_LITERAL;
        Trepeat repeat = eRER_ONCE;
        unsigned char literal = 0;
        std::uint64_t classBits[2] = {0, 0};  // positions 0-63 and 64-127

        bool matches(unsigned char c) const;
    };

private:
    int compile(std::string_view expression);

    std::vector<Telement> elements;
    bool compiled = false;
    int lastStatus = eRE_OK;
};

// Finds matches of one expression in one text for any number of start positions: the
// text is examined once, and each find then answers exactly as TRegexp::find would.
class TRegexp::Tmatcher {
public:
    explicit Tmatcher(const TRegexp& expression) : re(&expression) {}

    void setText(std::string_view text);
    Tmatch find(std::size_t start) const;

private:
    struct TmatchStart {
        std::int64_t position;
        std::int64_t end;  // where the first match that the backtracking rules give ends
    };

    const TRegexp* re;
    std::string_view text;
    // The positions of the text where a match starts, highest first. Only those are kept,
    // so a long text costs memory by its matches, not by its length.
    std::vector<TmatchStart> starts;
    // Per element during the sweep: the last match end of the two columns, and for
    // closures the best candidate of the current run.
    std::vector<std::int64_t> column;
    std::vector<std::int64_t> nextColumn;
    std::vector<std::int64_t> runBest;
};

class Tfilter {
public:
    class Tpattern {
    public:
        Tpattern(std::string expression, bool exclude, std::unique_ptr<TRegexp> pRE);
        Tpattern(const Tpattern& other);
        Tpattern& operator=(const Tpattern& other);
        Tpattern(Tpattern&&) noexcept = default;
        Tpattern& operator=(Tpattern&&) noexcept = default;

        std::string expression;        // the translated expression text
        bool exclude = false;          // written with a leading "-"
        std::unique_ptr<TRegexp> pRE;  // the compiled expression, never null

        // Whether the expression covers the whole name.
        bool matchesWhole(std::string_view name) const;
    };

    // Replaces the file specification. False when one of its patterns does not compile; the
    // filter then holds the new text with the patterns that compiled before it.
    bool set(std::string_view text);

    // Whether a file name (lower case, no directory part) passes: some inclusion
    // pattern matches it and no exclusion pattern does.
    bool match(std::string_view name) const;
    bool match(const TfileEntry& entry) const;

    // Translates one wildcard pattern, compiles it and puts it at the front.
    bool addPattern(std::string_view piece);

    const std::string& spec() const { return specText; }
    bool matchAll() const { return allMatch; }
    const std::vector<Tpattern>& patterns() const { return patternList; }

    // The expression a wildcard pattern (without its "-") translates into.
    static std::string translate(std::string_view wildcards);

    // What "*" becomes: any run of the characters a file name may hold, space excluded.
    static constexpr std::string_view kStarClass = "[\\-\\^\"A-Za-z0-9`~!@#$%^&*()_+=;'?/,.<>]*";

private:
    std::string specText;
    bool allMatch = true;
    bool lastSetSucceeded = true;
    std::vector<Tpattern> patternList;  // newest first
};

}  // namespace corvane
