#include "model/fileent.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <new>

#include "model/dirent.h"
#include "platform/assertion.h"

namespace corvane {

namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::int64_t powerOfTen(int exponent)
{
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
        while (separators > 0 && powerOfTen(width - separators) < value)
            --separators;
    }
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

TfileEntry::TfileEntry(TdirEntry* directory, const DirectoryRecord& record,
                       std::int32_t naturalIndexInListing)
    : pDir(directory),
      size(record.size),
      writeTime(record.writeTime),
      attributes(record.attributes),
      naturalIndex(naturalIndexInListing)
{
    storeNames(record.name);
}

TfileEntry::~TfileEntry()
{
    delete pSearchContext;
    delete[] names_;
}

void TfileEntry::storeNames(std::string_view diskName)
{
    std::string lower(diskName);
    for (char& c : lower)
        c = lowerAscii(c);
    const bool sameOnDisk = lower == diskName;
    const std::size_t length = lower.size() + 1 + (sameOnDisk ? 0 : diskName.size()) + 1;
    char* names = new (std::nothrow) char[length];
    CORVANE_ASSERT(names != 0, fileent);
    std::memcpy(names, lower.c_str(), lower.size() + 1);
    char* onDisk = names + lower.size() + 1;
    if (!sameOnDisk)
        std::memcpy(onDisk, diskName.data(), diskName.size());
    onDisk[sameOnDisk ? 0 : diskName.size()] = '\0';
    delete[] names_;
    names_ = names;
}

std::string_view TfileEntry::diskName() const
{
    const std::string_view lower = name();
    const char* onDisk = names_ + lower.size() + 1;
    return *onDisk == '\0' ? lower : std::string_view(onDisk);
}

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
    return dot == std::string_view::npos ? std::string_view() : lower.substr(dot + 1);
}

void TfileEntry::rename(std::string_view newDiskName) { storeNames(newDiskName); }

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
        if (!localCalendarTime(writeTime, localTime))
            return std::string(kUnknownDateText);
        localTimeValid = true;
    }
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
    return fullPath() == other.fullPath();
}

}  // namespace corvane
