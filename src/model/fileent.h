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

class TfileEntry {
public:
    // Fills the entry from a listing record. `directory` may be null for a record that
    // describes a file outside the logged tree; its full path is then empty.
    TfileEntry(TdirEntry* directory, const DirectoryRecord& record, std::int32_t naturalIndex);
    ~TfileEntry();
    TfileEntry(const TfileEntry&) = delete;
    TfileEntry& operator=(const TfileEntry&) = delete;

    // The name in lower case, and as the disk reports it (bytes).
    std::string_view name() const { return names_; }
    const char* nameCString() const { return names_; }
    std::string_view diskName() const;

    // `pDir`'s path, "\" unless that path already ends with "\", then the name; empty
    // without a directory.
    std::string fullPath() const;
    // The file on the host: the directory's host path, "/", the on-disk name. Every
    // operation on the disk uses it; empty without a directory.
    std::string hostPath() const;
    // The text after the last "." of the name, "" when it has none.
    std::string_view extension() const;

    // Gives the entry a new on-disk name after the file was renamed in place.
    void rename(std::string_view newDiskName);

    std::string sizeText() const;       // 12 characters
    std::string attributeText() const;  // 4 characters, for example '.a.h'
    std::string dateText();             // 17 characters, '95-07-28 23:25:02'

    // Same natural index, write time, size and full path.
    bool operator==(const TfileEntry& other) const;

    TdirEntry* pDir = nullptr;
    // The alternate 8.3 name's stem and extension: this system reports none, so they
    // stay empty.
    char shortStem[9] = {};
    char shortExt[4] = {};
    bool localTimeValid = false;
    bool tagged = false;
    std::uint64_t size = 0;
    FileTime writeTime = 0;
    CalendarTime localTime;
    std::uint32_t attributes = 0;
    std::int32_t naturalIndex = 0;
    TsearchContext* pSearchContext = nullptr;

private:
    void storeNames(std::string_view diskName);

    // The lower-case name, a zero, then the on-disk name when it differs, and a zero.
    char* names_ = nullptr;
};

// The display text of a time that cannot be converted to local time.
inline constexpr std::string_view kUnknownDateText = "\?\?-\?\?-\?\? \?\?:\?\?:\?\?";

}  // namespace corvane
