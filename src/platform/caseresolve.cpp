/*
 * Matches typed names to the entries of a directory, first by a direct status query and then by a
 * scan that compares lower-case forms. resolveNames repeats this level by level, adding each name
 * found to the path in which the next one is looked up.
 */
#include "platform/caseresolve.h"

#include "platform/ascii.h"
#include "platform/dirlist.h"

namespace corvane {

std::optional<std::string> findDiskName(const std::string& directoryHostPath,
                                        std::string_view typed)
{
    if (typed.empty())
        return std::nullopt;
    return findDiskName(DirectoryHandle::openRoot(directoryHostPath), typed);
}

std::optional<std::string> findDiskName(const DirectoryHandle& directory, std::string_view typed)
{
    if (typed.empty() || !directory.isOpen())
        return std::nullopt;
    FileStatus status;
    if (directory.status(std::string(typed), status))
        return std::string(typed);

    // With Foo and FOO on the disk, typing foo gets here, the second match sets `ambiguous` and
    // the result is empty.
    const std::string folded = lowerAscii(typed);
    std::optional<std::string> match;
    bool ambiguous = false;
    directory.list([&](const DirectoryRecord& record) {
        if (ambiguous || lowerAscii(record.name) != folded)
            return;
        if (match)
            ambiguous = true;
        else
            match = std::string(record.name);
    });
    if (ambiguous)
        return std::nullopt;
    return match;
}

TresolvedNames resolveNames(const std::string& baseHostPath, const std::vector<std::string>& names)
{
    TresolvedNames resolved{baseHostPath, 0};
    for (const std::string& name : names) {
        const std::optional<std::string> diskName = findDiskName(resolved.hostPath, name);
        // Stopping at the first miss keeps `existing` a count of leading names: a, x, b with x
        // missing gives 1.
        if (!diskName)
            break;
        resolved.hostPath = joinHostName(resolved.hostPath, *diskName);
        ++resolved.existing;
    }
    return resolved;
}

std::string joinHostName(const std::string& directory, std::string_view name)
{
    // The root "/" gets no second slash: "/" and "etc" give "/etc".
    std::string path = directory;
    if (path.empty() || path.back() != '/')
        path += '/';
    path.append(name);
    return path;
}

}  // namespace corvane
