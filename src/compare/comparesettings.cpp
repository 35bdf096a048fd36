/*
 * Loads and stores the four comparison settings, checking each value as it is read but not as it
 * is written.
 */
#include "compare/comparesettings.h"

#include "platform/profile.h"

namespace corvane {

namespace {

const std::string kSection = "CompareDir";

// Accepts values from 0 to `last`, both included, and gives the default for others. With `last` 2,
// a stored 2 is kept, while 3 or -1 reads as `defaultValue`.
std::int32_t readChoice(const char* key, std::int32_t defaultValue, std::int32_t last)
{
    const std::int32_t value = getProfileInt(kSection, key, defaultValue);
    return value >= 0 && value <= last ? value : defaultValue;
}

}  // namespace

TcompareSettings TcompareSettings::read()
{
    TcompareSettings settings;
    // Any nonzero entry counts as 1, so 5 reads as tag; a missing entry does too.
    settings.tag = getProfileInt(kSection, "Tag", 1) != 0 ? 1 : 0;
    settings.fileName = readChoice("FileName", eFNT_IGNORED, eFNT_IDENTICAL);
    settings.date = readChoice("Date", eDT_IGNORED, eDT_IDENTICAL);
    settings.binComp = readChoice("BinComp", eCT_IGNORED, eCT_DIFFERENT);
    return settings;
}

void TcompareSettings::write() const
{
    // The four keys reach the file in one replacement of it.
    TprofileBatch batch(iniPath());
    writeProfileInt(kSection, "Tag", tag);
    writeProfileInt(kSection, "FileName", fileName);
    writeProfileInt(kSection, "Date", date);
    writeProfileInt(kSection, "BinComp", binComp);
}

}  // namespace corvane
