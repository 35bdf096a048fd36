#pragma once

// TfileEntry: one file of the image, with the texts every file list shows for it.

#include <cstdint>
#include <string>
#include <string_view>

#include "model/searchcontext.h"
#include "platform/dirlist.h"
#include "platform/filetime.h"

namespace corvane {

class TdirEntry;

// A decimal right-aligned in `width` characters, "," between groups of three digits and
// at most two separators: 1234567 gives '1,234,567', 1234567890 gives '1234,567,890'.
// A value too large for the field is shown in the smallest binary unit that fits, rounded
// down, with the unit's letter (K, M, G, T, P, E): 123456789012 in 12 gives '120,563,270K'.
std::string formatGroupedNumber(std::int64_t value, int width);

// A file entry keeps its names in the same allocation, right after itself, so it is made
// with `create` only. The image holds one per logged file, so it is kept small.
class TfileEntry {
public:
    // A new entry filled from a listing record; null when memory runs out. `directory`
    // may be null for a record that describes a file outside the logged tree; its paths
    // are then empty. Delete it with delete.
    static TfileEntry* create(TdirEntry* directory, const DirectoryRecord& record,
                              std::int32_t naturalIndex);
    static void operator delete(void* entry);
    ~TfileEntry();
    TfileEntry(const TfileEntry&) = delete;
    TfileEntry& operator=(const TfileEntry&) = delete;

    // The name in lower case, and as the disk reports it (bytes).
    std::string_view name() const { return {names(), nameLength_}; }
    const char* nameCString() const { return names(); }
    std::string diskName() const;

    // `pDir`'s path, "\" unless that path already ends with "\", then the name; empty
    // without a directory.
    std::string fullPath() const;
    // The file on the host: the directory's host path, "/", the on-disk name. Every
    // operation on the disk uses it; empty without a directory.
    std::string hostPath() const;
    // The text after the last "." of the name, "" when it has none. This system reports
    // no alternate 8.3 names, so the sort by extension uses this.
    std::string_view extension() const;

    // Gives the entry a new on-disk name after the file was renamed in place.
    void rename(std::string_view newDiskName);

    std::string sizeText() const;       // 12 characters
    std::string attributeText() const;  // 4 characters, for example '.a.h'
    std::string dateText();             // 17 characters, '95-07-28 23:25:02'
    // The last-write time in local time, as `dateText` computed and cached it; valid
    // only while `localTimeValid` is set.
    CalendarTime localTime() const;

    // Same natural index, write time, size and full path.
    bool operator==(const TfileEntry& other) const;

    TdirEntry* pDir = nullptr;
    std::uint64_t size = 0;
    FileTime writeTime = 0;
    TsearchContext* pSearchContext = nullptr;
    std::uint32_t attributes = 0;
    std::int32_t naturalIndex = 0;
    bool localTimeValid = false;
    bool tagged = false;

private:
    TfileEntry(TdirEntry* directory, const DirectoryRecord& record, std::int32_t naturalIndex,
               std::size_t namesCapacity);
    static std::size_t namesSize(std::string_view diskName);
    const char* names() const;
    char* inlineNames() { return reinterpret_cast<char*>(this + 1); }
    const char* inlineNames() const { return reinterpret_cast<const char*>(this + 1); }
    void storeNames(char* target, std::string_view diskName);

    std::uint64_t localTimePacked_ = 0;
    std::uint16_t nameLength_ = 0;
    std::uint16_t namesCapacity_ = 0;  // bytes after the entry
    bool hasCaseMask_ = false;         // the on-disk name has upper-case letters
    bool namesOnHeap_ = false;         // renamed beyond the room after the entry
};

// The display text of a time that cannot be converted to local time.
inline constexpr std::string_view kUnknownDateText = "\?\?-\?\?-\?\? \?\?:\?\?:\?\?";

}  // namespace corvane
