#include "platform/profile.h"

#include "platform/atomicfile.h"
#include "platform/settingsfolder.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <limits>
#include <optional>

namespace corvane {

namespace {

constexpr const char* kBlanks = " \t";

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

bool sameName(const std::string& a, const std::string& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

bool holdsLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

std::string unquoted(const std::string& value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// The profile file as its lines, without their line ends.
struct TprofileText {
    std::vector<std::string> lines;
    std::string lineEnd = "\n";  // the file's own style, kept when it is rewritten
};

TprofileText readProfile(const std::string& file)
{
    TprofileText text;
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return text;
    std::string line;
    bool first = true;
    while (std::getline(stream, line)) {
        const bool carriageReturn = !line.empty() && line.back() == '\r';
        if (carriageReturn)
            line.pop_back();
        if (first && carriageReturn)
            text.lineEnd = "\r\n";
        first = false;
        text.lines.push_back(std::move(line));
    }
    return text;
}

// What one line of a profile file is.
struct TprofileLine {
    enum Tkind { eLK_OTHER, eLK_SECTION, eLK_KEY } kind = eLK_OTHER;
    std::string name;   // the section or key name, trimmed
    std::string value;  // a key's value, trimmed and unquoted
};

TprofileLine parseLine(const std::string& raw)
{
    TprofileLine line;
    const std::string text = trimmed(raw);
    if (text.empty() || text.front() == ';' || text.front() == '#')
        return line;
    if (text.front() == '[') {
        const auto close = text.find(']');
        line.kind = TprofileLine::eLK_SECTION;
        line.name = trimmed(text.substr(1, close == std::string::npos ? std::string::npos
                                                                       : close - 1));
        return line;
    }
    const auto equals = text.find('=');
    if (equals == std::string::npos)
        return line;
    line.kind = TprofileLine::eLK_KEY;
    line.name = trimmed(text.substr(0, equals));
    line.value = unquoted(trimmed(text.substr(equals + 1)));
    return line;
}

// Lines [begin, end) of the first section of that name, the header excluded.
struct TsectionRange {
    std::size_t header = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
};

std::optional<TsectionRange> findSection(const std::vector<std::string>& lines,
                                         const std::string& section)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TprofileLine line = parseLine(lines[i]);
        if (line.kind != TprofileLine::eLK_SECTION || !sameName(line.name, section))
            continue;
        std::size_t end = i + 1;
        while (end < lines.size() && parseLine(lines[end]).kind != TprofileLine::eLK_SECTION)
            ++end;
        return TsectionRange{i, i + 1, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> findKey(const std::vector<std::string>& lines,
                                   const TsectionRange& range, const std::string& key)
{
    for (std::size_t i = range.begin; i < range.end; ++i) {
        const TprofileLine line = parseLine(lines[i]);
        if (line.kind == TprofileLine::eLK_KEY && sameName(line.name, key))
            return i;
    }
    return std::nullopt;
}

std::optional<std::string> readValue(const std::string& section, const std::string& key,
                                     const std::string& file)
{
    const TprofileText text = readProfile(file);
    const auto range = findSection(text.lines, section);
    if (!range)
        return std::nullopt;
    const auto index = findKey(text.lines, *range, key);
    if (!index)
        return std::nullopt;
    return parseLine(text.lines[*index]).value;
}

// Cuts a text to the profile limit without splitting a UTF-8 sequence.
std::string limited(std::string text)
{
    if (text.size() <= kProfileStringMax)
        return text;
    std::size_t cut = kProfileStringMax;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    text.resize(cut);
    return text;
}

// Names and values that would change the file's structure are refused: a line break
// would let a value add keys or sections of its own.
bool writable(const std::string& section, const std::string& key, const std::string& value)
{
    if (trimmed(section).empty() || trimmed(key).empty())
        return false;
    if (holdsLineBreak(section) || holdsLineBreak(key) || holdsLineBreak(value))
        return false;
    return section.find(']') == std::string::npos && key.find('=') == std::string::npos &&
           key.front() != '[' && key.front() != ';' && key.front() != '#';
}

// Where a new key goes: after the section's last non-blank line.
std::size_t insertionPoint(const std::vector<std::string>& lines, const TsectionRange& range)
{
    std::size_t at = range.end;
    while (at > range.begin && trimmed(lines[at - 1]).empty())
        --at;
    return at;
}

}  // namespace

std::int32_t leadingInteger(const std::string& text)
{
    std::size_t i = text.find_first_not_of(kBlanks);
    if (i == std::string::npos)
        return 0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    std::int64_t magnitude = 0;
    constexpr std::int64_t kCap = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        magnitude = std::min(kCap, magnitude * 10 + (text[i] - '0'));
    const std::int64_t value = negative ? -magnitude : magnitude;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()));
}

std::string getProfileString(const std::string& section, const std::string& key,
                             const std::string& defaultValue, const std::string& file)
{
    return limited(readValue(section, key, file).value_or(defaultValue));
}

std::int32_t getProfileInt(const std::string& section, const std::string& key,
                           std::int32_t defaultValue, const std::string& file)
{
    const auto value = readValue(section, key, file);
    if (!value || value->empty())
        return defaultValue;
    return leadingInteger(*value);
}

bool writeProfileString(const std::string& section, const std::string& key,
                        const std::string& value, const std::string& file)
{
    if (!writable(section, key, value))
        return false;
    TprofileText text = readProfile(file);
    auto& lines = text.lines;
    const auto range = findSection(lines, section);
    if (!range) {
        if (!lines.empty() && !trimmed(lines.back()).empty())
            lines.emplace_back();
        lines.push_back("[" + trimmed(section) + "]");
        lines.push_back(trimmed(key) + "=" + value);
    } else if (const auto index = findKey(lines, *range, key)) {
        lines[*index] = parseLine(lines[*index]).name + "=" + value;
    } else {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertionPoint(lines, *range)),
                     trimmed(key) + "=" + value);
    }

    std::string contents;
    for (const std::string& line : lines)
        contents += line + text.lineEnd;
    return replaceFileContents(file, contents);
}

bool writeProfileInt(const std::string& section, const std::string& key, std::int32_t value,
                     const std::string& file)
{
    return writeProfileString(section, key, std::to_string(value), file);
}

TprofileSection getProfileSection(const std::string& section, const std::string& file)
{
    TprofileSection entries;
    const TprofileText text = readProfile(file);
    const auto range = findSection(text.lines, section);
    if (!range)
        return entries;
    for (std::size_t i = range->begin; i < range->end; ++i) {
        TprofileLine line = parseLine(text.lines[i]);
        if (line.kind != TprofileLine::eLK_KEY)
            continue;
        const bool seen = std::any_of(entries.begin(), entries.end(),
                                      [&](const auto& entry) { return sameName(entry.first, line.name); });
        if (!seen)
            entries.emplace_back(std::move(line.name), limited(std::move(line.value)));
    }
    return entries;
}

std::string iniPath() { return settingsFile("corvane.ini"); }

std::string getProfileString(const std::string& section, const std::string& key,
                             const std::string& defaultValue)
{
    return getProfileString(section, key, defaultValue, iniPath());
}

std::int32_t getProfileInt(const std::string& section, const std::string& key,
                           std::int32_t defaultValue)
{
    return getProfileInt(section, key, defaultValue, iniPath());
}

bool writeProfileString(const std::string& section, const std::string& key,
                        const std::string& value)
{
    return ensureSettingsFolder() && writeProfileString(section, key, value, iniPath());
}

bool writeProfileInt(const std::string& section, const std::string& key, std::int32_t value)
{
    return ensureSettingsFolder() && writeProfileInt(section, key, value, iniPath());
}

}  // namespace corvane
