/*
 * Keeps one file's data and its names in a single allocation, and turns its size, attributes and
 * write time into fixed-width text. `create` measures the names and allocates, and the constructor
 * stores them; `rename` reuses that room or moves to a heap block, and `names` hides which of the
 * two is in use. The on-disk spelling is rebuilt from the lower-case name and a bit mask.
 * `dateText` fills the packed time that `localTime` reads, so it has to succeed first.
 */
#include "model/fileent.h"
#include "platform/ascii.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <new>

#include "model/dirent.h"
#include "platform/assertion.h"

namespace corvane {

namespace {

std::int64_t powerOfTen(int exponent)
{
    // Stops at 10^18, the largest power of ten an int64 holds, so a larger exponent gives 10^18
    // instead of overflowing; zero or less gives 1.
    std::int64_t result = 1;
    for (int i = 0; i < exponent && result <= INT64_MAX / 10; ++i)
        result *= 10;
    return result;
}

std::string rightAligned(std::string text, int width)
{
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

void appendPadded(std::string& out, std::int64_t value, char padding)
{
    std::string digits = std::to_string(value);
    if (digits.size() < 3)
        out.append(3 - digits.size(), padding);
    out += digits;
}

// Digits with "," before the thousands and, with two separators, before the millions;
// anything above the millions stays ungrouped.
std::string groupDigits(std::int64_t value, int separators)
{
    std::string text;
    // Groups are padded with blanks until a higher group has been written, then with zeros:
    // 1000005 with two separators gives 1,000,005.
    char padding = ' ';
    if (value / 1000000 > 0) {
        text += std::to_string(value / 1000000);
        if (separators == 2)
            text += ',';
        padding = '0';
    }
    if (value / 1000 > 0) {
        appendPadded(text, (value / 1000) % 1000, padding);
        text += ',';
        padding = '0';
    }
    appendPadded(text, value % 1000, padding);
    return text;
}

}  // namespace

std::string formatGroupedNumber(std::int64_t value, int width)
{
    int separators = std::min(std::max(width / 3 - 1, 0), 2);
    if (width < 12) {
        // Drops separators until the digits fit beside them. In width 9, 12345678 exceeds 10^7, so
        // one goes; 10^8 then covers it and the text is 12345,678.
        while (separators > 0 && powerOfTen(width - separators) < value)
            --separators;
    }
    // Without separators no unit is tried: a value with too many digits fills the field with X, as
    // 1000 does in width 3.
    if (separators == 0)
        return value < powerOfTen(width) ? std::to_string(value) : std::string(width, 'X');

    std::string text = groupDigits(value, separators);
    // Only with two separators can the text outgrow the field: the value then shows in
    // the smallest binary unit that makes it fit.
    static constexpr std::array<char, 6> kUnits = {'K', 'M', 'G', 'T', 'P', 'E'};
    for (std::size_t unit = 0; static_cast<int>(text.size()) > width && unit < kUnits.size();
         ++unit) {
        value /= 1024;
        text = groupDigits(value, separators) + kUnits[unit];
    }
    return rightAligned(std::move(text), width);
}

namespace {

// The local time cache in one word: 16 bits of year, then the smaller fields.
std::uint64_t packCalendarTime(const CalendarTime& time)
{
    // The fields take 55 bits, so none is shifted out. The masks keep an oversized field from
    // spilling into its neighbour. The order must mirror `unpackCalendarTime`.
    std::uint64_t packed = time.year;
    packed = (packed << 4) | (time.month & 0xFu);
    packed = (packed << 3) | (time.dayOfWeek & 0x7u);
    packed = (packed << 5) | (time.day & 0x1Fu);
    packed = (packed << 5) | (time.hour & 0x1Fu);
    packed = (packed << 6) | (time.minute & 0x3Fu);
    packed = (packed << 6) | (time.second & 0x3Fu);
    return (packed << 10) | (time.milliseconds & 0x3FFu);
}

CalendarTime unpackCalendarTime(std::uint64_t packed)
{
    CalendarTime time;
    // Reads from the low end, last packed first. Each shift drops the field just read, so its
    // count is the width of that field, not of the one being extracted.
    time.milliseconds = static_cast<std::uint16_t>(packed & 0x3FFu);
    time.second = static_cast<std::uint16_t>((packed >>= 10) & 0x3Fu);
    time.minute = static_cast<std::uint16_t>((packed >>= 6) & 0x3Fu);
    time.hour = static_cast<std::uint16_t>((packed >>= 6) & 0x1Fu);
    time.day = static_cast<std::uint16_t>((packed >>= 5) & 0x1Fu);
    time.dayOfWeek = static_cast<std::uint16_t>((packed >>= 5) & 0x7u);
    time.month = static_cast<std::uint16_t>((packed >>= 3) & 0xFu);
    time.year = static_cast<std::uint16_t>(packed >> 4);
    return time;
}

}  // namespace

TfileEntry* TfileEntry::create(TdirEntry* directory, const DirectoryRecord& record,
                               std::int32_t naturalIndex)
{
    // Room for at least a pointer, where a rename to a longer name keeps its new names.
    const std::size_t capacity = std::max(namesSize(record.name), sizeof(char*));
    void* memory = ::operator new(sizeof(TfileEntry) + capacity, std::nothrow);
    if (memory == nullptr)
        return nullptr;
    return new (memory) TfileEntry(directory, record, naturalIndex, capacity);
}

// The block is larger than the class, so it is released by address alone, without
// sizeof(TfileEntry) as its size.
void TfileEntry::operator delete(void* entry) { ::operator delete(entry); }

TfileEntry::TfileEntry(TdirEntry* directory, const DirectoryRecord& record,
                       std::int32_t naturalIndexInListing, std::size_t namesCapacity)
    : pDir(directory),
      size(record.size),
      writeTime(record.writeTime),
      attributes(record.attributes),
      naturalIndex(naturalIndexInListing),
      namesCapacity_(static_cast<std::uint16_t>(namesCapacity))
{
    storeNames(inlineNames(), record.name);
}

TfileEntry::~TfileEntry()
{
    delete pSearchContext;
    if (namesOnHeap_)
        delete[] names();
}

// The lower-case name and its zero, then, when the disk spells it with upper-case letters,
// one bit per byte of the name that is upper case on the disk.
std::size_t TfileEntry::namesSize(std::string_view diskName)
{
    const bool mixedCase = std::any_of(diskName.begin(), diskName.end(), isUpperAscii);
    return diskName.size() + 1 + (mixedCase ? (diskName.size() + 7) / 8 : 0);
}

void TfileEntry::storeNames(char* target, std::string_view diskName)
{
    CORVANE_ASSERT(diskName.size() <= UINT16_MAX, fileent);
    nameLength_ = static_cast<std::uint16_t>(diskName.size());
    hasCaseMask_ = std::any_of(diskName.begin(), diskName.end(), isUpperAscii);
    auto* mask = reinterpret_cast<unsigned char*>(target + diskName.size() + 1);
    // The loop only sets bits, so the mask must start cleared. Without upper-case letters
    // `namesSize` reserves no mask bytes, and none may be touched.
    if (hasCaseMask_)
        std::memset(mask, 0, (diskName.size() + 7) / 8);
    for (std::size_t i = 0; i < diskName.size(); ++i) {
        target[i] = lowerAscii(diskName[i]);
        // "ReadMe.txt" sets bits 0 and 4 of the first mask byte, giving 0x11.
        if (isUpperAscii(diskName[i]))
            mask[i / 8] |= static_cast<unsigned char>(1u << (i % 8));
    }
    target[diskName.size()] = '\0';
}

const char* TfileEntry::names() const
{
    if (!namesOnHeap_)
        return inlineNames();
    const char* heap = nullptr;
    // After a rename to the heap the inline room holds a pointer instead of characters; it is
    // copied out bytewise because that room is plain char storage.
    std::memcpy(&heap, inlineNames(), sizeof heap);
    return heap;
}

std::string TfileEntry::diskName() const
{
    std::string onDisk(name());
    if (!hasCaseMask_)
        return onDisk;
    const auto* mask = reinterpret_cast<const unsigned char*>(names() + nameLength_ + 1);
    for (std::size_t i = 0; i < onDisk.size(); ++i) {
        if (mask[i / 8] & (1u << (i % 8)))
            onDisk[i] = static_cast<char>(onDisk[i] - 'a' + 'A');
    }
    return onDisk;
}

// `newDiskName` must not view this entry's own names: they are freed or overwritten before it has
// been read completely.
void TfileEntry::rename(std::string_view newDiskName)
{
    if (namesOnHeap_)
        delete[] names();
    namesOnHeap_ = false;
    const std::size_t needed = namesSize(newDiskName);
    // The capacity stays as `create` set it, so a short name can return inline after a spell on
    // the heap. With 8-byte pointers, an entry made as "a.txt" has 8 bytes; "Notes.txt" needs 9 +
    // 1 + 2 = 12 and goes to the heap.
    if (needed <= namesCapacity_) {
        storeNames(inlineNames(), newDiskName);
        return;
    }
    char* heap = new (std::nothrow) char[needed];
    CORVANE_ASSERT(heap != 0, fileent);
    storeNames(heap, newDiskName);
    std::memcpy(inlineNames(), &heap, sizeof heap);
    // Set last: from here on `names` takes the inline bytes for a pointer.
    namesOnHeap_ = true;
}

CalendarTime TfileEntry::localTime() const { return unpackCalendarTime(localTimePacked_); }

std::string TfileEntry::fullPath() const
{
    if (pDir == nullptr)
        return {};
    std::string path = pDir->path;
    if (path.empty() || path.back() != '\\')
        path += '\\';
    path += name();
    return path;
}

std::string TfileEntry::hostPath() const
{
    if (pDir == nullptr)
        return {};
    std::string path = pDir->hostPath();
    if (path.empty() || path.back() != '/')
        path += '/';
    path += diskName();
    return path;
}

std::string_view TfileEntry::extension() const
{
    const std::string_view lower = name();
    const auto dot = lower.rfind('.');
    // The view points into the entry's names, so a rename invalidates it. "a.tar.gz" gives "gz"; a
    // name ending in a dot gives an empty view.
    return dot == std::string_view::npos ? std::string_view() : lower.substr(dot + 1);
}


std::string TfileEntry::sizeText() const
{
    return formatGroupedNumber(static_cast<std::int64_t>(size), 12);
}

std::string TfileEntry::attributeText() const
{
    std::string text = "....";
    if (attributes & kAttributeReadOnly)
        text[0] = 'r';
    if (attributes & kAttributeArchive)
        text[1] = 'a';
    if (attributes & kAttributeSystem)
        text[2] = 's';
    if (attributes & kAttributeHidden)
        text[3] = 'h';
    return text;
}

std::string TfileEntry::dateText()
{
    if (!localTimeValid) {
        CalendarTime local;
        // A failure is not cached, so the next call tries the conversion again.
        if (!localCalendarTime(writeTime, local))
            return std::string(kUnknownDateText);
        localTimePacked_ = packCalendarTime(local);
        localTimeValid = true;
    }
    const CalendarTime localTime = unpackCalendarTime(localTimePacked_);
    char text[48];
    std::snprintf(text, sizeof text, "%02u-%02u-%02u %02u:%02u:%02u", localTime.year % 100u,
                  localTime.month, localTime.day, localTime.hour, localTime.minute,
                  localTime.second);
    return text;
}

bool TfileEntry::operator==(const TfileEntry& other) const
{
    if (naturalIndex != other.naturalIndex || writeTime != other.writeTime || size != other.size)
        return false;
    if (pDir == other.pDir)
        return name() == other.name();
    // Entries under different directory objects are still equal when their paths match. Names are
    // compared in lower case, so on-disk spelling does not count.
    return fullPath() == other.fullPath();
}

}  // namespace corvane
