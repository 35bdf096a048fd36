#pragma once

// Names the user types, on a disk whose names are case-sensitive. The program shows and
// compares names in lower case, so a typed name is matched to the disk name by name: an
// entry spelled exactly as typed is taken first, else the single entry whose lower-case
// form equals the typed name's. Two entries that differ only in letter case and match
// the same typed name leave it unmatched.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

class DirectoryHandle;

// The on-disk name in the host directory that `typed` means, or nothing when none (or
// more than one) matches.
std::optional<std::string> findDiskName(const std::string& directoryHostPath,
                                        std::string_view typed);
// The same in an open directory.
std::optional<std::string> findDiskName(const DirectoryHandle& directory, std::string_view typed);

// How much of a path of names below a host directory exists on the disk.
struct TresolvedNames {
    std::string hostPath;      // the base joined with the names found, as the disk spells them
    std::size_t existing = 0;  // how many of the leading names were found
};

// Finds `names` below `baseHostPath` one after the other, up to the first that does not
// exist.
TresolvedNames resolveNames(const std::string& baseHostPath, const std::vector<std::string>& names);

// `directory` joined with `name` by one "/".
std::string joinHostName(const std::string& directory, std::string_view name);

}  // namespace corvane
