#include "platform/profile.h"

#include "platform/settingsfile.h"
#include "platform/settingsfolder.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace corvane {

namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

// A section or key name as the indexes hold it: trimmed, ASCII letters in lower case.
std::string indexName(std::string_view name)
{
    std::string lower(trimmed(name));
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

bool sameName(std::string_view a, std::string_view b) { return indexName(a) == indexName(b); }

bool holdsLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

std::string_view unquoted(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// What one line of a profile file is.
struct TprofileLine {
    enum Tkind { eLK_OTHER, eLK_SECTION, eLK_KEY } kind = eLK_OTHER;
    std::string_view name;   // the section or key name, trimmed
    std::string_view value;  // a key's value, trimmed and unquoted
};

TprofileLine parseLine(std::string_view raw)
{
    TprofileLine line;
    const std::string_view text = trimmed(raw);
    if (text.empty() || text.front() == ';' || text.front() == '#')
        return line;
    if (text.front() == '[') {
        const auto close = text.find(']');
        line.kind = TprofileLine::eLK_SECTION;
        line.name = trimmed(text.substr(1, close == std::string_view::npos ? std::string_view::npos
                                                                            : close - 1));
        return line;
    }
    const auto equals = text.find('=');
    if (equals == std::string_view::npos)
        return line;
    line.kind = TprofileLine::eLK_KEY;
    line.name = trimmed(text.substr(0, equals));
    line.value = unquoted(trimmed(text.substr(equals + 1)));
    return line;
}

bool isSectionHeader(std::string_view raw)
{
    const auto first = raw.find_first_not_of(kBlanks);
    return first != std::string_view::npos && raw[first] == '[';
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
bool writable(std::string_view section, std::string_view key, std::string_view value)
{
    if (trimmed(section).empty() || trimmed(key).empty())
        return false;
    if (holdsLineBreak(section) || holdsLineBreak(key) || holdsLineBreak(value))
        return false;
    return section.find(']') == std::string_view::npos && key.find('=') == std::string_view::npos &&
           key.front() != '[' && key.front() != ';' && key.front() != '#';
}

// A profile file parsed into blocks of lines: the lines before the first section, then
// each section with its header as its first line. The lines are views into the text as
// read and into the lines written since, so a large file costs one copy of its bytes.
// Lookups go through indexes: the first section of each name, and in a section the
// first line of each key, made when the section is first asked for.
class TprofileDocument {
public:
    TprofileDocument() { parse({}); }
    TprofileDocument(const TprofileDocument&) = delete;
    TprofileDocument& operator=(const TprofileDocument&) = delete;

    void parse(std::string text);
    std::string text() const;

    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    TprofileSection entries(std::string_view section) const;
    void set(std::string_view section, std::string_view key, std::string_view value);

private:
    struct Tblock {
        std::vector<std::string_view> lines;
        mutable std::optional<std::unordered_map<std::string, std::size_t>> keys;
    };

    std::optional<std::size_t> findSection(std::string_view section) const;
    std::optional<std::size_t> findKey(const Tblock& block, std::string_view key) const;
    bool endsWithBlankLine() const;
    std::string_view keep(std::string line);

    std::string source;
    std::deque<std::string> written;  // lines written since the file was read
    std::vector<Tblock> blocks;
    std::unordered_map<std::string, std::size_t> sections;  // index into blocks
    std::string_view lineEnd = "\n";  // the file's own style, kept when it is rewritten
    bool byteOrderMark = false;
};

void TprofileDocument::parse(std::string text)
{
    source = std::move(text);
    written.clear();
    blocks.assign(1, Tblock{});
    sections.clear();
    lineEnd = "\n";
    const std::string_view all(source);
    byteOrderMark = all.substr(0, kByteOrderMark.size()) == kByteOrderMark;
    std::size_t at = byteOrderMark ? kByteOrderMark.size() : 0;
    for (bool first = true; at < all.size(); first = false) {
        const std::size_t newline = std::min(all.find('\n', at), all.size());
        std::string_view line = all.substr(at, newline - at);
        at = newline + 1;
        const bool carriageReturn = !line.empty() && line.back() == '\r';
        if (carriageReturn)
            line.remove_suffix(1);
        if (first && carriageReturn)
            lineEnd = "\r\n";
        if (isSectionHeader(line)) {
            blocks.push_back(Tblock{});
            sections.emplace(indexName(parseLine(line).name), blocks.size() - 1);
        }
        blocks.back().lines.push_back(line);
    }
}

std::string TprofileDocument::text() const
{
    std::string out;
    out.reserve(source.size() + 64 * written.size());
    if (byteOrderMark)
        out += kByteOrderMark;
    for (const Tblock& block : blocks) {
        for (const std::string_view line : block.lines) {
            out += line;
            out += lineEnd;
        }
    }
    return out;
}

std::optional<std::size_t> TprofileDocument::findSection(std::string_view section) const
{
    const auto found = sections.find(indexName(section));
    if (found == sections.end())
        return std::nullopt;
    return found->second;
}

std::optional<std::size_t> TprofileDocument::findKey(const Tblock& block, std::string_view key) const
{
    if (!block.keys) {
        block.keys.emplace();
        for (std::size_t i = 1; i < block.lines.size(); ++i) {
            const TprofileLine line = parseLine(block.lines[i]);
            if (line.kind == TprofileLine::eLK_KEY)
                block.keys->emplace(indexName(line.name), i);
        }
    }
    const auto found = block.keys->find(indexName(key));
    if (found == block.keys->end())
        return std::nullopt;
    return found->second;
}

std::optional<std::string> TprofileDocument::value(std::string_view sectionName,
                                                   std::string_view key) const
{
    const auto section = findSection(sectionName);
    if (!section)
        return std::nullopt;
    const Tblock& block = blocks[*section];
    const auto index = findKey(block, key);
    if (!index)
        return std::nullopt;
    return std::string(parseLine(block.lines[*index]).value);
}

TprofileSection TprofileDocument::entries(std::string_view sectionName) const
{
    TprofileSection entries;
    const auto section = findSection(sectionName);
    if (!section)
        return entries;
    const Tblock& block = blocks[*section];
    for (std::size_t i = 1; i < block.lines.size(); ++i) {
        const TprofileLine line = parseLine(block.lines[i]);
        if (line.kind == TprofileLine::eLK_KEY && findKey(block, line.name) == i)
            entries.emplace_back(std::string(line.name), limited(std::string(line.value)));
    }
    return entries;
}

bool TprofileDocument::endsWithBlankLine() const
{
    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) {
        if (!block->lines.empty())
            return trimmed(block->lines.back()).empty();
    }
    return true;  // no lines at all
}

std::string_view TprofileDocument::keep(std::string line)
{
    // A deque keeps its elements where they are as it grows, so the views stay valid.
    return written.emplace_back(std::move(line));
}

void TprofileDocument::set(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string keyLine = std::string(trimmed(key)) + "=" + std::string(value);
    const auto index = findSection(section);
    if (!index) {
        if (!endsWithBlankLine())
            blocks.back().lines.push_back(keep({}));
        blocks.push_back(Tblock{});
        blocks.back().lines = {keep("[" + std::string(trimmed(section)) + "]"), keep(keyLine)};
        sections.emplace(indexName(section), blocks.size() - 1);
        return;
    }
    Tblock& block = blocks[*index];
    if (const auto line = findKey(block, key)) {
        std::string_view& text = block.lines[*line];
        text = keep(std::string(parseLine(text).name) + "=" + std::string(value));
        return;
    }
    // A new key goes after the section's last non-blank line: only blank lines follow it,
    // so no key of the index moves.
    std::size_t at = block.lines.size();
    while (at > 1 && trimmed(block.lines[at - 1]).empty())
        --at;
    block.lines.insert(block.lines.begin() + static_cast<std::ptrdiff_t>(at), keep(keyLine));
    block.keys->emplace(indexName(key), at);
}

using Tlock = std::unique_lock<std::mutex>;

// One profile file of this run: its parsed contents, the stamp of the version they
// mirror, and the writes not yet made.
//
// Its disk steps run with the profile lock released: waiting for them runs the event loop,
// and what runs meanwhile (a repaint showing a drive's label) may ask for a key of the
// same file. While a step is under way, such uses answer from memory and their writes wait
// among the pending ones, which the step's caller makes once it is done.
class TprofileFile {
public:
    explicit TprofileFile(std::string path) : path(std::move(path)) {}

    std::optional<std::string> value(Tlock& lock, std::string_view section, std::string_view key);
    TprofileSection entries(Tlock& lock, std::string_view section);
    bool write(Tlock& lock, std::string_view section, std::string_view key, std::string_view value);
    void beginBatch();
    void endBatch(Tlock& lock);

private:
    struct Twrite {
        std::string section, key, value;
    };

    void refresh(Tlock& lock);
    void take(TsettingsFileText text);
    bool flush(Tlock& lock);
    // The pending writes made, unless a batch or a step under way holds them.
    void flushIfDue(Tlock& lock);
    const Twrite* pendingWrite(std::string_view section, std::string_view key) const;

    const std::string path;
    TprofileDocument document;
    bool loaded = false;
    bool settled = false;
    std::optional<TfileStamp> stamp;
    std::vector<Twrite> pending;
    int batches = 0;
    bool checkedInBatch = false;  // the file was compared with the disk in this batch
    bool busy = false;            // a disk step of this file is under way
};

void TprofileFile::refresh(Tlock& lock)
{
    if (busy)
        return;
    // The reads and writes of one batch see the file as it was at the first of them.
    if (loaded && batches > 0 && checkedInBatch)
        return;
    checkedInBatch = batches > 0;
    // Modified within the last moments, the file is read again whatever its stamp: a change
    // in the same tick of the file system's clock would not have moved it, so the bytes tell.
    const bool byStamp = loaded && settled;
    const bool byBytes = loaded && !settled;
    const std::optional<TfileStamp> held = stamp;
    busy = true;
    lock.unlock();
    TsettingsFileText text = byStamp ? readSettingsFileIfChanged(path, held) : readSettingsFile(path);
    lock.lock();
    busy = false;

    switch (text.state) {
    case TsettingsFileState::unchanged:
        return;
    case TsettingsFileState::notAnswering:
        // What is known stays known; the file is not written over (settingsfile.h).
        if (!loaded)
            take(std::move(text));
        return;
    case TsettingsFileState::readable:
        if (byBytes && text.contents == document.text()) {
            stamp = text.stamp;
            settled = text.settled;
            return;
        }
        break;
    default:
        break;
    }
    take(std::move(text));
}

void TprofileFile::take(TsettingsFileText text)
{
    const bool readable = text.state == TsettingsFileState::readable;
    document.parse(readable ? std::move(text.contents) : std::string());
    const bool found = text.state != TsettingsFileState::absent &&
                       text.state != TsettingsFileState::notAnswering;
    stamp = found ? std::optional<TfileStamp>(text.stamp) : std::nullopt;
    settled = text.settled;
    loaded = true;
}

const TprofileFile::Twrite* TprofileFile::pendingWrite(std::string_view section,
                                                       std::string_view key) const
{
    const auto found = std::find_if(pending.rbegin(), pending.rend(), [&](const Twrite& write) {
        return sameName(write.section, section) && sameName(write.key, key);
    });
    return found == pending.rend() ? nullptr : &*found;
}

std::optional<std::string> TprofileFile::value(Tlock& lock, std::string_view section,
                                               std::string_view key)
{
    if (pendingWrite(section, key) == nullptr)
        refresh(lock);
    const Twrite* write = pendingWrite(section, key);
    std::optional<std::string> found = write != nullptr ? std::optional<std::string>(write->value)
                                                        : document.value(section, key);
    flushIfDue(lock);
    return found;
}

TprofileSection TprofileFile::entries(Tlock& lock, std::string_view section)
{
    refresh(lock);
    TprofileSection entries = document.entries(section);
    for (const Twrite& write : pending) {
        if (!sameName(write.section, section))
            continue;
        const auto entry = std::find_if(entries.begin(), entries.end(), [&](const auto& e) {
            return sameName(e.first, write.key);
        });
        if (entry != entries.end())
            entry->second = limited(write.value);
        else
            entries.emplace_back(std::string(trimmed(write.key)), limited(write.value));
    }
    flushIfDue(lock);
    return entries;
}

bool TprofileFile::write(Tlock& lock, std::string_view section, std::string_view key,
                         std::string_view value)
{
    if (!writable(section, key, value))
        return false;
    pending.push_back(Twrite{std::string(section), std::string(key), std::string(value)});
    if (batches > 0 || busy)
        return true;
    return flush(lock);
}

void TprofileFile::beginBatch()
{
    if (batches++ == 0)
        checkedInBatch = false;
}

void TprofileFile::endBatch(Tlock& lock)
{
    --batches;
    flushIfDue(lock);
}

void TprofileFile::flushIfDue(Tlock& lock)
{
    if (batches == 0 && !busy && !pending.empty())
        flush(lock);
}

bool TprofileFile::flush(Tlock& lock)
{
    // Writes made while the save below is under way are made by another round.
    while (!pending.empty()) {
        // The writes go onto the file as it is now, with whatever was changed in it by hand.
        refresh(lock);
        for (const Twrite& write : pending)
            document.set(write.section, write.key, write.value);
        pending.clear();
        const std::string text = document.text();
        TfileStamp written;
        busy = true;
        lock.unlock();
        const bool saved = saveSettingsFile(path, text, &written);
        lock.lock();
        busy = false;
        if (!saved) {
            loaded = false;  // the parsed text no longer mirrors the file
            return false;
        }
        stamp = written;
        // Another change within the same tick of the file system's clock would not show in
        // the stamp, so the next use compares the file's bytes once more.
        settled = false;
    }
    return true;
}

std::mutex profileMutex;

TprofileFile& profileFile(const std::string& path)
{
    static std::map<std::string, std::unique_ptr<TprofileFile>> files;
    auto& file = files[path];
    if (!file)
        file = std::make_unique<TprofileFile>(path);
    return *file;
}

std::optional<std::string> readValue(const std::string& section, const std::string& key,
                                     const std::string& file)
{
    Tlock lock(profileMutex);
    return profileFile(file).value(lock, section, key);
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
    Tlock lock(profileMutex);
    return profileFile(file).write(lock, section, key, value);
}

bool writeProfileInt(const std::string& section, const std::string& key, std::int32_t value,
                     const std::string& file)
{
    return writeProfileString(section, key, std::to_string(value), file);
}

TprofileSection getProfileSection(const std::string& section, const std::string& file)
{
    Tlock lock(profileMutex);
    return profileFile(file).entries(lock, section);
}

TprofileBatch::TprofileBatch(std::string batchFile) : file(std::move(batchFile))
{
    std::lock_guard lock(profileMutex);
    profileFile(file).beginBatch();
}

TprofileBatch::~TprofileBatch()
{
    Tlock lock(profileMutex);
    profileFile(file).endBatch(lock);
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
    return writeProfileString(section, key, value, iniPath());
}

bool writeProfileInt(const std::string& section, const std::string& key, std::int32_t value)
{
    return writeProfileInt(section, key, value, iniPath());
}

}  // namespace corvane
