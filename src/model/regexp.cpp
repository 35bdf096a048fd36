#include "model/filter.h"
#include "platform/ascii.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace corvane {

namespace {

constexpr int kClassUnits = 17;

bool isOctalDigit(char c) { return c >= '0' && c <= '7'; }

// Reads the escape whose backslash is at `pos` and returns the character it stands for;
// `pos` ends after the escape. An escape that needs more characters than the text holds
// ("\^", "\x" or an octal digit at the very end) stands for its own character.
unsigned char readEscape(std::string_view text, std::size_t& pos)
{
    ++pos;
    if (pos >= text.size())
        return '\\';
    const char c = text[pos++];
    switch (static_cast<unsigned char>(upperAscii(c))) {
    case 'S':
        return ' ';
    case 'T':
        return '\t';
    case 'N':
        return '\n';
    case 'R':
        return '\r';
    case 'F':
        return '\f';
    case 'E':
        return 27;
    case 'B':
        return 8;
    case '^':
        if (pos >= text.size())
            return '^';
        return static_cast<unsigned char>(static_cast<unsigned char>(upperAscii(text[pos++])) - 64);
    case 'X': {
        if (pos >= text.size() || hexDigitValue(text[pos]) < 0)
            return static_cast<unsigned char>(c);
        int value = 0;
        for (int digits = 0; digits < 3 && pos < text.size() && hexDigitValue(text[pos]) >= 0; ++digits)
            value = value * 16 + hexDigitValue(text[pos++]);
        return static_cast<unsigned char>(value);
    }
    default:
        break;
    }
    if (!isOctalDigit(c) || pos >= text.size())
        return static_cast<unsigned char>(c);
    // The first octal digit only introduces the code: the next character is read as a
    // digit whatever it is, then up to two further octal digits follow.
    int value = text[pos++] - '0';
    for (int digits = 0; digits < 2 && pos < text.size() && isOctalDigit(text[pos]); ++digits)
        value = value * 8 + (text[pos++] - '0');
    return static_cast<unsigned char>(value);
}

}  // namespace

bool TRegexp::Telement::matches(unsigned char c) const
{
    switch (kind) {
    case eREK_ANY:
        return c != '\n';
    case eREK_LITERAL:
        return c == literal;
    case eREK_CLASS: {
        const unsigned position = c & 0x7f;
        return (classBits[position >> 6] >> (position & 63)) & 1;
    }
    default:
        return false;
    }
}

namespace {

void addToClass(TRegexp::Telement& element, unsigned code)
{
    const unsigned position = code & 0x7f;
    element.classBits[position >> 6] |= std::uint64_t{1} << (position & 63);
}

// Reads the class whose "[" is at `pos`; `pos` ends after its "]" or at the end.
void readClass(std::string_view text, std::size_t& pos, TRegexp::Telement& element)
{
    element.kind = TRegexp::Telement::eREK_CLASS;
    ++pos;
    const bool negate = pos < text.size() && text[pos] == '^';
    if (negate)
        ++pos;
    const std::size_t first = pos;
    while (pos < text.size() && text[pos] != ']') {
        const char c = text[pos];
        if (c == '\\') {
            addToClass(element, readEscape(text, pos));
            continue;
        }
        // A range runs between the characters as written on either side of the "-".
        // A "-" first in the class, or with nothing but the class end after it, is
        // itself.
        const bool range = c == '-' && pos > first && pos + 1 < text.size() && text[pos + 1] != ']';
        if (!range) {
            addToClass(element, static_cast<unsigned char>(c));
            ++pos;
            continue;
        }
        unsigned low = static_cast<unsigned char>(text[pos - 1]);
        unsigned high = static_cast<unsigned char>(text[pos + 1]);
        if (high < low)
            std::swap(low, high);
        for (unsigned code = low; code <= high; ++code)
            addToClass(element, code);
        pos += 2;
    }
    if (pos < text.size())
        ++pos;
    if (negate) {
        element.classBits[0] = ~element.classBits[0];
        element.classBits[1] = ~element.classBits[1];
    }
}

}  // namespace

TRegexp::TRegexp(std::string_view expression)
{
    lastStatus = compile(expression);
    compiled = lastStatus == eRE_OK;
    if (!compiled)
        elements.clear();
}

int TRegexp::status()
{
    return std::exchange(lastStatus, eRE_OK);
}

int TRegexp::compile(std::string_view expression)
{
    expression = expression.substr(0, expression.find('\n'));
    if (expression.empty() || expression[0] == '*' || expression[0] == '+' || expression[0] == '?')
        return eRE_ILLEGAL;

    int units = 0;
    std::size_t pos = 0;
    while (pos < expression.size()) {
        const char c = expression[pos];
        if (c == '*' || c == '+' || c == '?') {
            // Only a consuming element without a mark of its own can be repeated.
            Telement& previous = elements.back();
            if (previous.kind == Telement::eREK_BOL || previous.kind == Telement::eREK_EOL ||
                previous.repeat != Telement::eRER_ONCE || units + 1 > kMaxUnits)
                return eRE_TOOLONG;
            previous.repeat = c == '*'   ? Telement::eRER_STAR
                              : c == '+' ? Telement::eRER_PLUS
                                         : Telement::eRER_OPTIONAL;
            ++units;
            ++pos;
            continue;
        }
        if (units >= kMaxUnits)
            return eRE_TOOLONG;
        Telement element;
        int size = 1;
        if (c == '^' && pos == 0) {
            element.kind = Telement::eREK_BOL;
            ++pos;
        } else if (c == '$' && pos + 1 == expression.size()) {
            element.kind = Telement::eREK_EOL;
            ++pos;
        } else if (c == '.') {
            element.kind = Telement::eREK_ANY;
            ++pos;
        } else if (c == '[') {
            size = kClassUnits;
            if (units + size > kMaxUnits)
                return eRE_TOOLONG;
            readClass(expression, pos, element);
        } else if (c == '\\') {
            element.literal = readEscape(expression, pos);
        } else {
            element.literal = static_cast<unsigned char>(c);
            ++pos;
        }
        units += size;
        elements.push_back(element);
    }
    return eRE_OK;
}

namespace {

// Walks the text from its end down to `lowest` and reports, for each position p, where
// the first match that the backtracking rules give from p ends (-1 for none).
//
// Backtracking tries a greedy closure's longest run first and gives back one character
// at a time, so from p it takes the rest of the expression's first success at the
// highest end of the run. That rest is a pure function of its position (there are no
// back-references), which lets one backward sweep settle every (element, position)
// pair once: a closure keeps the best candidate of the run it is in, and a new
// position only adds the lowest candidate, which matters only when none was found yet.
template <typename Report>
void sweep(const std::vector<TRegexp::Telement>& elements, std::size_t first,
           std::string_view text, std::size_t lowest, std::vector<std::int64_t>& column,
           std::vector<std::int64_t>& nextColumn, std::vector<std::int64_t>& runBest,
           Report report)
{
    using E = TRegexp::Telement;
    const std::size_t count = elements.size();
    column.assign(count + 1, -1);
    nextColumn.assign(count + 1, -1);
    runBest.assign(count + 1, -1);
    for (std::size_t p = text.size() + 1; p-- > lowest;) {
        const bool atEnd = p == text.size();
        const unsigned char c = atEnd ? 0 : static_cast<unsigned char>(text[p]);
        column[count] = static_cast<std::int64_t>(p);
        for (std::size_t i = count; i-- > first;) {
            const E& element = elements[i];
            if (element.kind == E::eREK_EOL) {
                column[i] = (atEnd || c == '\n') ? column[i + 1] : -1;
                continue;
            }
            const bool takes = !atEnd && element.matches(c);
            switch (element.repeat) {
            case E::eRER_ONCE:
                column[i] = takes ? nextColumn[i + 1] : -1;
                break;
            case E::eRER_OPTIONAL:
                column[i] = takes ? nextColumn[i + 1] : column[i + 1];
                break;
            case E::eRER_STAR:
                runBest[i] = (takes && runBest[i] >= 0) ? runBest[i] : column[i + 1];
                column[i] = runBest[i];
                break;
            case E::eRER_PLUS:
                // The first character is never given back: the candidates are those
                // of a star run starting one further on.
                column[i] = takes ? runBest[i] : -1;
                runBest[i] = (takes && runBest[i] >= 0) ? runBest[i] : column[i + 1];
                break;
            }
        }
        report(p, column[first]);
        std::swap(column, nextColumn);
    }
}

bool matchesEmptyText(const std::vector<TRegexp::Telement>& elements)
{
    using E = TRegexp::Telement;
    const auto isAnchor = [](const E& element) {
        return element.kind == E::eREK_BOL || element.kind == E::eREK_EOL;
    };
    return !elements.empty() && elements.size() <= 2 &&
           std::all_of(elements.begin(), elements.end(), isAnchor);
}

TRegexp::Tmatch makeMatch(std::size_t position, std::int64_t end)
{
    TRegexp::Tmatch match;
    match.position = static_cast<std::int64_t>(position);
    match.length = end - match.position;
    match.empty = match.length == 0;
    if (match.empty)
        match.length = 1;
    return match;
}

}  // namespace

TRegexp::Tmatch TRegexp::find(std::string_view text, std::size_t start) const
{
    if (!compiled)
        return {};
    if (text.empty())
        return matchesEmptyText(elements) ? makeMatch(0, 0) : Tmatch{};
    if (start >= text.size())
        return {};

    // Scratch columns for the sweep, kept between calls: the filter runs this for every
    // name of a list.
    thread_local std::vector<std::int64_t> column, nextColumn, runBest;
    const bool anchored = elements.front().kind == Telement::eREK_BOL;
    const std::size_t first = anchored ? 1 : 0;
    std::size_t bestPosition = 0;
    std::int64_t bestEnd = -1;
    sweep(elements, first, text, start, column, nextColumn, runBest,
          [&](std::size_t p, std::int64_t end) {
              if (p < text.size() && end >= 0 && (!anchored || p == start)) {
                  bestPosition = p;
                  bestEnd = end;
              }
          });
    return bestEnd >= 0 ? makeMatch(bestPosition, bestEnd) : Tmatch{};
}

std::string TRegexp::requiredLiteral() const
{
    std::string longest;
    std::string run;
    const auto closeRun = [&] {
        if (run.size() > longest.size())
            longest = run;
        run.clear();
    };
    for (const Telement& element : elements) {
        if (element.kind != Telement::eREK_LITERAL || element.repeat == Telement::eRER_STAR ||
            element.repeat == Telement::eRER_OPTIONAL) {
            closeRun();
            continue;
        }
        run += static_cast<char>(element.literal);
        if (element.repeat == Telement::eRER_PLUS) {
            // What the run holds ends with the first character of the repetition; the
            // next run begins with its last.
            closeRun();
            run += static_cast<char>(element.literal);
        }
    }
    closeRun();
    return longest;
}

void TRegexp::Tmatcher::setText(std::string_view newText)
{
    text = newText;
    // Room left by a text with many matches is not kept for the next one.
    constexpr std::size_t kKeptStarts = 4096;
    if (starts.capacity() > kKeptStarts)
        std::vector<TmatchStart>().swap(starts);
    starts.clear();
    if (!re->compiled || text.empty())
        return;
    const std::size_t first = re->elements.front().kind == Telement::eREK_BOL ? 1 : 0;
    sweep(re->elements, first, text, 0, column, nextColumn, runBest,
          [&](std::size_t p, std::int64_t end) {
              if (p < text.size() && end >= 0)
                  starts.push_back(TmatchStart{static_cast<std::int64_t>(p), end});
          });
}

TRegexp::Tmatch TRegexp::Tmatcher::find(std::size_t start) const
{
    if (!re->compiled)
        return {};
    if (text.empty())
        return matchesEmptyText(re->elements) ? makeMatch(0, 0) : Tmatch{};
    // The lowest position at or after start where a match starts: the last of those at
    // or after it, the list being highest first.
    const auto atOrAfter = std::partition_point(
        starts.begin(), starts.end(),
        [&](const TmatchStart& match) { return match.position >= static_cast<std::int64_t>(start); });
    if (atOrAfter == starts.begin())
        return {};
    const TmatchStart& match = *std::prev(atOrAfter);
    const bool anchored = re->elements.front().kind == Telement::eREK_BOL;
    if (anchored && match.position != static_cast<std::int64_t>(start))
        return {};
    return makeMatch(static_cast<std::size_t>(match.position), match.end);
}

}  // namespace corvane
