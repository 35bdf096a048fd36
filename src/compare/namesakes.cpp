/*
 * Builds two lookups over one directory listing, by exact name and by lower-case name, both giving
 * positions in the entry list. The pointers that find returns lead into that list, so the next
 * load invalidates them.
 */
#include "compare/namesakes.h"

#include "platform/ascii.h"

namespace corvane {

bool TnamesakeIndex::load(const std::string& hostDirectory)
{
    entries.clear();
    byName.clear();
    byLowerName.clear();
    const DirectoryHandle directory = DirectoryHandle::openRoot(hostDirectory);
    // The old listing is already cleared, so after a failure every lookup gives null.
    if (!directory.isReadable())
        return false;
    directory.list([&](const DirectoryRecord& record) {
        entries.push_back({std::string(record.name), static_cast<const FileStatus&>(record)});
    });
    // The maps point into the entries, so they are built once the list stands.
    byName.reserve(entries.size());
    byLowerName.reserve(entries.size());
    for (std::size_t index = 0; index < entries.size(); ++index) {
        byName.emplace(entries[index].diskName, index);
        const auto [at, added] = byLowerName.emplace(lowerAscii(entries[index].diskName), index);
        // "Readme" and "README" share the key "readme": the second marks it ambiguous, and a third
        // changes nothing.
        if (!added)
            at->second = kAmbiguous;
    }
    return true;
}

const Tnamesake* TnamesakeIndex::find(std::string_view diskName, std::string_view lowerName) const
{
    if (const auto exact = byName.find(diskName); exact != byName.end())
        return &entries[exact->second];
    const auto folded = byLowerName.find(std::string(lowerName));
    if (folded == byLowerName.end() || folded->second == kAmbiguous)
        return nullptr;
    return &entries[folded->second];
}

}  // namespace corvane
