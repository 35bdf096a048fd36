/*
 * Covers the file entry and the number format used for its size. Entries are built from listing
 * records, with or without a directory, and then asked for names, paths, extension, attribute text
 * and date. Paths are joined from the directory and the file's own name, so an entry without a
 * directory has none. The date text is worked out on first use and then kept, so the time zone in
 * force at that moment counts.
 */
#include "model/fileent.h"

#include <gtest/gtest.h>

#include <limits>

#include "model_support.h"

namespace corvane {
namespace {

using testing::fileRecord;
using testing::makeFile;
using testing::MemoryDrive;

struct GroupedCase {
    std::int64_t value;
    int width;
    const char* text;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GroupedCase. It makes a failing case readable.
void PrintTo(const GroupedCase& c, std::ostream* out)
{
    *out << c.value << " in " << c.width;
}

class FormatGroupedNumber : public ::testing::TestWithParam<GroupedCase> {};

TEST_P(FormatGroupedNumber, FormatsAsTheTableSays)
{
    const GroupedCase& c = GetParam();
    EXPECT_EQ(formatGroupedNumber(c.value, c.width), c.text);
}

// At most two separators are set, counted from the right: 1234567890 becomes 1234,567,890 even at
// width 18, where a third would fit. At width 9, 1234 keeps its comma, but 123456789 would need
// eleven places with them and loses both. At width 3 a 5 is not padded, and 1000 does not fit even
// bare, so the field is filled with X.
INSTANTIATE_TEST_SUITE_P(
    Examples, FormatGroupedNumber,
    ::testing::Values(GroupedCase{0, 12, "           0"}, GroupedCase{5, 12, "           5"},
                      GroupedCase{999, 12, "         999"},
                      GroupedCase{1000, 12, "       1,000"},
                      GroupedCase{12345, 12, "      12,345"},
                      GroupedCase{1234567, 12, "   1,234,567"},
                      GroupedCase{1001001, 12, "   1,001,001"},
                      GroupedCase{1234567890, 12, "1234,567,890"},
                      GroupedCase{1234567890, 18, "      1234,567,890"},
                      GroupedCase{-1, 12, "          -1"},
                      GroupedCase{-1, 18, "                -1"},
                      // Narrow widths drop separators, then give up with X.
                      GroupedCase{1234, 9, "    1,234"},
                      GroupedCase{123456789, 9, "123456789"},
                      GroupedCase{5, 3, "5"},
                      GroupedCase{1000, 3, "XXX"}));

INSTANTIATE_TEST_SUITE_P(
    SizesOfTwoGibibytesAndMore, FormatGroupedNumber,
    ::testing::Values(GroupedCase{2147483648LL, 12, "2147,483,648"},
                      GroupedCase{9999999999LL, 12, "9999,999,999"},
                      // Too wide for the field: whole kibibytes, then larger units.
                      GroupedCase{10737418240LL, 12, " 10,485,760K"},
                      GroupedCase{123456789012LL, 12, "120,563,270K"},
                      GroupedCase{12345678901234LL, 12, " 11,773,756M"},
                      GroupedCase{std::numeric_limits<std::int64_t>::max(), 12, "  8,388,607T"},
                      GroupedCase{std::numeric_limits<std::int64_t>::max(), 18,
                                  "  8796093,022,207M"}));

TEST(TfileEntry, FillsItselfFromTheListingRecord)
{
    MemoryDrive drive;
    // The size is above the 32-bit range, so a narrower field would show up here. Its text fills
    // the twelve places exactly.
    const auto file = makeFile(&drive.root(), fileRecord("ReadMe.TXT", 5000000000ULL, 42, 0x21), 7);
    EXPECT_EQ(file->name(), "readme.txt");
    EXPECT_EQ(file->diskName(), "ReadMe.TXT");
    EXPECT_EQ(file->fullPath(), "c:\\readme.txt");
    EXPECT_EQ(file->hostPath(), "/nonexistent-corvane-drive/ReadMe.TXT");
    EXPECT_EQ(file->size, 5000000000ULL);
    EXPECT_EQ(file->writeTime, 42u);
    EXPECT_EQ(file->attributes, 0x21u);
    EXPECT_EQ(file->naturalIndex, 7);
    EXPECT_FALSE(file->tagged);
    EXPECT_FALSE(file->localTimeValid);
    EXPECT_EQ(file->pSearchContext, nullptr);
    EXPECT_EQ(file->sizeText(), "5000,000,000");
}

TEST(TfileEntry, OnlyAsciiLettersAreLowered)
{
    // Names are treated as bytes. T and Z are lowered, while the UTF-8 pair C3 89, the single byte
    // E9 and the line feed pass through unchanged.
    const auto file = makeFile(nullptr, fileRecord("\xC3\x89T\xE9.Z\n"), 0);
    EXPECT_EQ(file->name(), "\xC3\x89t\xE9.z\n");
    EXPECT_EQ(file->diskName(), "\xC3\x89T\xE9.Z\n");
}

TEST(TfileEntry, WithoutDirectoryItHasNoPaths)
{
    // A null directory is allowed; names still work, and both paths come back empty.
    const auto file = makeFile(nullptr, fileRecord("target.bin"), 0);
    EXPECT_EQ(file->fullPath(), "");
    EXPECT_EQ(file->hostPath(), "");
}

TEST(TfileEntry, FullPathBelowASubDirectoryHasOneBackslash)
{
    MemoryDrive drive;
    TdirEntry dos(&drive.root(), "DOS", 1, nullptr);
    const auto file = makeFile(&dos, fileRecord("Command.Com"), 0);
    EXPECT_EQ(file->fullPath(), "c:\\dos\\command.com");
    EXPECT_EQ(file->hostPath(), "/nonexistent-corvane-drive/DOS/Command.Com");
}

TEST(TfileEntry, ExtensionIsTheTextAfterTheLastDot)
{
    // The extension is taken from the lower-case name. A leading dot counts like any other, so
    // .profile has the extension profile, while a trailing dot gives an empty one.
    const std::pair<const char*, const char*> cases[] = {
        {"archive.tar.GZ", "gz"}, {"readme", ""}, {"trailing.", ""}, {".profile", "profile"}};
    for (const auto& [name, extension] : cases)
        EXPECT_EQ(makeFile(nullptr, fileRecord(name), 0)->extension(), extension) << name;
}

TEST(TfileEntry, RenameReplacesBothNames)
{
    MemoryDrive drive;
    auto file = makeFile(&drive.root(), fileRecord("old.txt"), 0);
    file->rename("New Name.TXT");
    EXPECT_EQ(file->name(), "new name.txt");
    EXPECT_EQ(file->diskName(), "New Name.TXT");
    EXPECT_EQ(file->fullPath(), "c:\\new name.txt");
    // A name already in lower case makes both names the same; the capitals of the previous disk
    // name must not linger.
    file->rename("lower");
    EXPECT_EQ(file->diskName(), "lower");
    // Going from a short name to a long one and back to a short one makes the entry replace its
    // name storage in both directions.
    const std::string longName = "A Much Longer Name Than The Room Left After The Entry.Txt";
    file->rename(longName);
    EXPECT_EQ(file->diskName(), longName);
    EXPECT_EQ(file->name(), "a much longer name than the room left after the entry.txt");
    file->rename("Short");
    EXPECT_EQ(file->diskName(), "Short");
}

TEST(TfileEntry, AttributeTextShowsReadOnlyArchiveSystemHidden)
{
    // The letters stand in fixed places: r for 0x01, a for 0x20, s for 0x04 and h for 0x02. So
    // 0x22 gives ".a.h". The bit 0x10 in 0x37 has no letter and is passed over.
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0x00, "...."}, {0x21, "ra.."}, {0x22, ".a.h"}, {0x04, "..s."}, {0x37, "rash"}};
    for (const auto& [attributes, text] : cases) {
        const auto file = makeFile(nullptr, fileRecord("f", 0, 0, attributes), 0);
        EXPECT_EQ(file->attributeText(), text) << attributes;
    }
}

TEST(TfileEntry, DateTextIsLocalTimeWithTwoDigitFields)
{
    // One hour ahead of UTC, two in summer. The July time 21:25:02 therefore reads 23:25:02, and
    // the January time 04:05:06 reads 05:05:06.
    testing::ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    // Summer time applies to a July date, standard time to a January one.
    auto summer = makeFile(nullptr, fileRecord("f", 0, testing::utcFileTime(1995, 7, 28, 21, 25, 2)), 0);
    EXPECT_EQ(summer->dateText(), "95-07-28 23:25:02");
    // Set by the dateText call above; a new entry starts with it false.
    EXPECT_TRUE(summer->localTimeValid);
    const CalendarTime local = summer->localTime();
    EXPECT_EQ(local.year, 1995);
    EXPECT_EQ(local.month, 7);
    // Days count from Sunday as 0, so 5 is the Friday that 28 July 1995 was.
    EXPECT_EQ(local.dayOfWeek, 5);
    EXPECT_EQ(local.day, 28);
    EXPECT_EQ(local.hour, 23);
    EXPECT_EQ(local.minute, 25);
    EXPECT_EQ(local.second, 2);
    auto winter = makeFile(nullptr, fileRecord("f", 0, testing::utcFileTime(2005, 1, 3, 4, 5, 6)), 0);
    EXPECT_EQ(winter->dateText(), "05-01-03 05:05:06");
}

TEST(TfileEntry, DateTextIsCachedAgainstLaterZoneChanges)
{
    // The inner block ends the UTC zone before the next one is set. Worked out again under EST5
    // the text would read 05:00:00, so the unchanged 10:00:00 shows that the first result was
    // kept.
    auto file = makeFile(nullptr, fileRecord("f", 0, testing::utcFileTime(2001, 2, 3, 10, 0, 0)), 0);
    {
        testing::ScopedTimeZone zone("UTC0");
        EXPECT_EQ(file->dateText(), "01-02-03 10:00:00");
    }
    testing::ScopedTimeZone zone("EST5");
    EXPECT_EQ(file->dateText(), "01-02-03 10:00:00");
}

TEST(TfileEntry, UnconvertibleTimeShowsAPlaceholder)
{
    auto file = makeFile(nullptr, fileRecord("f", 0, std::numeric_limits<FileTime>::max()), 0);
    EXPECT_EQ(file->dateText(), "\?\?-\?\?-\?\? \?\?:\?\?:\?\?");
    EXPECT_EQ(file->dateText().size(), 17u);
    EXPECT_FALSE(file->localTimeValid);
}

TEST(TfileEntry, EqualityComparesIndexTimeSizeAndFullPath)
{
    MemoryDrive drive;
    TdirEntry a(&drive.root(), "a", 1, nullptr);
    // A separate object whose name lowers to the same path. Files in it equal those in the first
    // directory, so the path text is compared and not the directory's address.
    TdirEntry aAgain(&drive.root(), "A", 1, nullptr);
    TdirEntry b(&drive.root(), "b", 1, nullptr);
    const auto file = makeFile(&a, fileRecord("x.txt", 10, 99), 3);
    EXPECT_TRUE(*file == *makeFile(&a, fileRecord("X.TXT", 10, 99), 3));
    EXPECT_TRUE(*file == *makeFile(&aAgain, fileRecord("x.txt", 10, 99), 3));
    // From here on each case differs from the file in one respect: directory, name, size, time,
    // then index. A comparison that left one of them out would fail on that line.
    EXPECT_FALSE(*file == *makeFile(&b, fileRecord("x.txt", 10, 99), 3));
    EXPECT_FALSE(*file == *makeFile(&a, fileRecord("y.txt", 10, 99), 3));
    EXPECT_FALSE(*file == *makeFile(&a, fileRecord("x.txt", 11, 99), 3));
    EXPECT_FALSE(*file == *makeFile(&a, fileRecord("x.txt", 10, 98), 3));
    EXPECT_FALSE(*file == *makeFile(&a, fileRecord("x.txt", 10, 99), 4));
}

}  // namespace
}  // namespace corvane
