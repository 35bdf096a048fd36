#pragma once

// TnamesakeIndex: the entries of the directory that files are compared against, listed
// once, so that the namesake of each compared file is found without asking the disk again
// per file. A namesake is found the way typed names are found on a case-sensitive disk:
// the entry spelled exactly as the file first, else the single entry whose lower-case form
// equals the file's lower-case name (two such entries leave the file without a namesake).

#include "platform/dirlist.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace corvane {

struct Tnamesake {
    std::string diskName;
    FileStatus status;  // a symbolic link describes the link itself
};

class TnamesakeIndex {
public:
    // Lists the directory at a host path; false when it cannot be opened or read.
    bool load(const std::string& hostDirectory);

    // The namesake of a file with that on-disk name and that lower-case name, or null.
    const Tnamesake* find(std::string_view diskName, std::string_view lowerName) const;

    std::size_t size() const { return entries.size(); }

private:
    static constexpr std::size_t kAmbiguous = static_cast<std::size_t>(-1);

    std::vector<Tnamesake> entries;
    std::unordered_map<std::string_view, std::size_t> byName;
    std::unordered_map<std::string, std::size_t> byLowerName;
};

}  // namespace corvane
