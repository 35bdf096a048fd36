#include "model/filter.h"
#include "platform/ascii.h"

#include "model/fileent.h"

#include <algorithm>
#include <utility>

namespace corvane {

Tfilter::Tpattern::Tpattern(std::string expressionText, bool isExclusion,
                            std::unique_ptr<TRegexp> compiled)
    : expression(std::move(expressionText)), exclude(isExclusion), pRE(std::move(compiled))
{
}

Tfilter::Tpattern::Tpattern(const Tpattern& other)
    : expression(other.expression),
      exclude(other.exclude),
      pRE(std::make_unique<TRegexp>(*other.pRE))
{
}

Tfilter::Tpattern& Tfilter::Tpattern::operator=(const Tpattern& other)
{
    if (this != &other)
        *this = Tpattern(other);
    return *this;
}

bool Tfilter::Tpattern::matchesWhole(std::string_view name) const
{
    // The expression is anchored at both ends, but "$" also matches before a newline,
    // which a name may hold: only a match that reaches the end of the name counts.
    const TRegexp::Tmatch match = pRE->find(name, 0);
    return match.position == 0 && match.end() == static_cast<std::int64_t>(name.size());
}

bool Tfilter::set(std::string_view text)
{
    if (text == specText)
        return lastSetSucceeded;
    specText = std::string(text);
    allMatch = false;
    patternList.clear();
    lastSetSucceeded = true;
    if (text.empty() || text == "*.*" || text == "*") {
        allMatch = true;
        return true;
    }

    const std::string lower = lowerAscii(text);

    // Pieces end at a space; a run of spaces separates two pieces, and the text's end
    // ends the list, so only leading spaces leave an (empty) piece behind.
    std::string_view rest = lower;
    while (!rest.empty()) {
        const std::size_t space = rest.find(' ');
        if (!addPattern(rest.substr(0, space))) {
            lastSetSucceeded = false;
            return false;
        }
        if (space == std::string_view::npos)
            break;
        const std::size_t next = rest.find_first_not_of(' ', space);
        rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next);
    }
    return true;
}

std::string Tfilter::translate(std::string_view wildcards)
{
    std::string expression = "^";
    bool previousWasStar = false;
    for (std::size_t i = 0; i < wildcards.size(); ++i) {
        const char c = wildcards[i];
        const bool star = c == '*';
        if (star) {
            if (!previousWasStar)
                expression += kStarClass;
        } else if (c == '.') {
            expression += "\\.";
        } else if (c == '?') {
            expression += '.';
        } else if (c == '\\') {
            // The pair reaches the expression as typed; a backslash that ends the pattern
            // is a literal backslash, so the end anchor stays an anchor.
            expression += '\\';
            expression += i + 1 < wildcards.size() ? wildcards[++i] : '\\';
        } else {
            expression += c;
        }
        previousWasStar = star;
    }
    expression += '$';
    return expression;
}

bool Tfilter::addPattern(std::string_view piece)
{
    const bool exclude = !piece.empty() && piece.front() == '-';
    if (exclude)
        piece.remove_prefix(1);
    std::string expression = translate(piece);
    auto compiled = std::make_unique<TRegexp>(expression);
    if (compiled->status() != TRegexp::eRE_OK)
        return false;
    patternList.insert(patternList.begin(),
                       Tpattern(std::move(expression), exclude, std::move(compiled)));
    return true;
}

bool Tfilter::match(std::string_view name) const
{
    if (allMatch)
        return true;
    bool included = false;
    for (const Tpattern& pattern : patternList) {
        if (included && !pattern.exclude)
            continue;
        if (!pattern.matchesWhole(name))
            continue;
        if (pattern.exclude)
            return false;
        included = true;
    }
    return included;
}

bool Tfilter::match(const TfileEntry& entry) const
{
    return match(entry.name());
}

}  // namespace corvane
