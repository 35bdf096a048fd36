/*
 * Keeps a recency list and carries it to and from text: save writes in list order and load appends
 * at the tail, so the order survives a round trip.
 */
#include "ui/history.h"

#include "platform/settingsfile.h"

#include <algorithm>
#include <string_view>

namespace corvane {

namespace {

bool fitsOnALine(const std::string& entry)
{
    return !entry.empty() && entry.find_first_of("\r\n") == std::string::npos;
}

}  // namespace

void Thistory::add(const std::string& entry)
{
    if (!empty() && head()->value == entry)
        return;
    if (const Tnode* node = find(entry))
        remove(node);
    addAtHead(entry);
    // A limit of 0 removes even the entry just added.
    while (count() > limit())
        remove(tail());
}

void Thistory::load(const std::string& path)
{
    clear();
    const TsettingsFileText file = readSettingsFile(path);
    std::string_view rest = file.contents;
    while (count() < limit() && !rest.empty()) {
        // Without a final newline both clamps stop at the end: for "abc", newline is 3 and rest
        // becomes empty.
        const std::size_t newline = std::min(rest.find('\n'), rest.size());
        std::string_view line = rest.substr(0, newline);
        rest.remove_prefix(std::min(newline + 1, rest.size()));
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            break;
        addAtTail(std::string(line.substr(0, kLineMax)));
    }
}

bool Thistory::save(const std::string& path) const
{
    std::string contents;
    std::size_t written = 0;
    for (const std::string& entry : *this) {
        if (written == limit())
            break;
        // An empty line would end the next load early; skipped entries do not count towards the
        // limit.
        if (!fitsOnALine(entry))
            continue;
        contents += entry + "\r\n";
        ++written;
    }
    return saveSettingsFile(path, contents);
}

}  // namespace corvane
