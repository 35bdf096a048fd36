#pragma once

// Helpers the model tests share: listing records and small in-memory trees.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "model/dirent.h"
#include "model/disk.h"
#include "model/fileent.h"
#include "platform/dirlist.h"
#include "support/scopedtimezone.h"

namespace corvane::testing {

inline DirectoryRecord fileRecord(std::string_view name, std::uint64_t size = 0,
                                  FileTime writeTime = 0, std::uint32_t attributes = 0x20)
{
    DirectoryRecord record;
    record.name = name;
    record.size = size;
    record.writeTime = writeTime;
    record.attributes = attributes;
    return record;
}

inline std::unique_ptr<TfileEntry> makeFile(TdirEntry* dir, const DirectoryRecord& record,
                                            std::int32_t naturalIndex = 0)
{
    return std::unique_ptr<TfileEntry>(TfileEntry::create(dir, record, naturalIndex));
}

// The file time of a UTC calendar date.
inline FileTime utcFileTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm date{};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    date.tm_hour = hour;
    date.tm_min = minute;
    date.tm_sec = second;
    return fileTimeFromTimespec(timespec{timegm(&date), 0});
}

// A drive C: whose host directory is `host`, with a root entry and no listing read.
struct MemoryDrive {
    explicit MemoryDrive(std::string host = "/nonexistent-corvane-drive") : disk(2, std::move(host))
    {
        disk.pDir = new TdirEntry(nullptr, "\\", 0, &disk);
    }
    TdirEntry& root() { return *disk.pDir; }

    Tdisk disk;
};

}  // namespace corvane::testing
