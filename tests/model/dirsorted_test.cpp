/*
 * Builds directory entries on a drive held in memory and checks their names and paths, then the
 * sorted list that holds them. Entries keep a lower-case name for searching and the disk's own
 * spelling for host paths. The list orders by the lower-case name and owns what it is given until
 * detach or detachIf hands an entry back. Entries can go in singly with add, or in bulk with
 * append, which needs settle before they can be found.
 */
#include "model/dirent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "model_support.h"

namespace corvane {
namespace {

using testing::MemoryDrive;

std::vector<std::string> namesOf(const TdirSortedList& list)
{
    std::vector<std::string> names;
    for (const TdirEntry* entry : list)
        names.push_back(entry->name);
    return names;
}

TEST(TdirEntry, NamesAreLowerCaseAndPathsJoinWithOneBackslash)
{
    MemoryDrive drive;
    EXPECT_EQ(drive.root().name, "\\");
    EXPECT_EQ(drive.root().path, "c:\\");
    EXPECT_EQ(drive.root().level, 0);
    EXPECT_EQ(drive.root().pDisk, &drive.disk);

    // The root's path already ends in a backslash, so a child of the root adds none, while bin one
    // level further down has to. The inner path is lower case throughout; the host path keeps the
    // capitals.
    TdirEntry programs(&drive.root(), "Program Files", 1, nullptr);
    EXPECT_EQ(programs.name, "program files");
    EXPECT_EQ(programs.diskName, "Program Files");
    EXPECT_EQ(programs.path, "c:\\program files");
    EXPECT_EQ(programs.pDisk, nullptr);
    EXPECT_EQ(programs.disk(), &drive.disk);
    EXPECT_EQ(programs.pDirsSorted, nullptr);
    EXPECT_EQ(programs.pFiles, nullptr);

    TdirEntry bin(&programs, "BIN", 2, nullptr);
    EXPECT_EQ(bin.path, "c:\\program files\\bin");
    EXPECT_EQ(bin.hostPath(), "/nonexistent-corvane-drive/Program Files/BIN");
}

TEST(TdirEntry, RootOfTheHostRootJoinsWithoutADoubleSlash)
{
    // The same care is needed on the host side: the root's host path is a slash by itself, and
    // plain joining would give "//etc".
    MemoryDrive drive("/");
    TdirEntry etc(&drive.root(), "etc", 1, nullptr);
    EXPECT_EQ(drive.root().hostPath(), "/");
    EXPECT_EQ(etc.hostPath(), "/etc");
}

class TdirSortedListTest : public ::testing::Test {
protected:
    // Gives a raw pointer that has no owner until it is put in a list.
    TdirEntry* make(const char* name) { return new TdirEntry(&drive.root(), name, 1, nullptr); }

    // Declared before the list, so the list and its entries go first and their parent, the drive's
    // root, is still there at that time.
    MemoryDrive drive;
    TdirSortedList list;
};

TEST_F(TdirSortedListTest, AddKeepsNamesInByteOrder)
{
    for (const char* name : {"b", "a", "c", "za", "z1", "ab", "a_b"})
        ASSERT_TRUE(list.add(make(name)));
    // Plain byte values decide: the underscore (0x5F) comes before b (0x62), so a_b precedes ab,
    // and the digit puts z1 before za. That leaves b at index 3.
    EXPECT_EQ(namesOf(list), (std::vector<std::string>{"a", "a_b", "ab", "b", "c", "z1", "za"}));
    EXPECT_EQ(list.find("b"), 3);
    EXPECT_EQ(list.find("d"), -1);
    EXPECT_EQ(TdirSortedList().find("a"), -1);
}

TEST_F(TdirSortedListTest, BytesAboveAsciiSortAfterIt)
{
    // The byte 0xE9 is negative where char is signed, and compared that way it would sort before
    // the letters.
    list.add(make("\xE9t\xE9"));
    list.add(make("zz"));
    EXPECT_EQ(namesOf(list), (std::vector<std::string>{"zz", "\xE9t\xE9"}));
}

TEST_F(TdirSortedListTest, AnEqualNameLandsAfterTheExistingOne)
{
    TdirEntry* first = make("Docs");
    TdirEntry* second = make("docs");
    list.add(first);
    list.add(second);
    EXPECT_EQ(list[0], first);
    EXPECT_EQ(list[1], second);
    // The first argument is the lower-case name that both entries share, the second the exact
    // spelling that picks one of them. A spelling that neither has gives -1, even though the name
    // matches.
    EXPECT_EQ(list.findOnDisk("docs", "docs"), 1);
    EXPECT_EQ(list.findOnDisk("docs", "Docs"), 0);
    EXPECT_EQ(list.findOnDisk("docs", "DOCS"), -1);
}

TEST_F(TdirSortedListTest, GrowsPastItsFirstCapacity)
{
    // Adds 1000 down to 901. As text, 1000 sorts before 901 because 1 is less than 9, so the last
    // one in order is 999.
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(list.add(make(std::to_string(1000 - i).c_str())));
    ASSERT_EQ(list.count(), 100);
    EXPECT_EQ(list[0]->name, "1000");
    EXPECT_EQ(list[1]->name, "901");
    EXPECT_EQ(list[99]->name, "999");
}

TEST_F(TdirSortedListTest, DetachRemovesWithoutDeleting)
{
    TdirEntry* b = make("b");
    list.add(make("a"));
    list.add(b);
    list.add(make("c"));
    EXPECT_EQ(list.detach(1), b);
    EXPECT_EQ(namesOf(list), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(list.find("c"), 1);
    // After detach the list no longer deletes the entry, so the caller has to.
    delete b;
}

TEST_F(TdirSortedListTest, AppendThenSettleGivesTheOrderOfSuccessiveAdds)
{
    // A fixed seed repeats the same names on each run. Five letters and forty numbers make 200
    // possible names, so 300 entries are bound to contain duplicates.
    std::mt19937 random(7);
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i)
        names.push_back(std::string(1, static_cast<char>('a' + random() % 5)) +
                        std::to_string(random() % 40));
    TdirSortedList added;
    // Both lists start with the same fifty sorted entries, so that settle has to merge the
    // appended ones into existing order and not just sort them.
    for (int i = 0; i < 50; ++i) {
        added.add(make(names[i].c_str()));
        list.add(make(names[i].c_str()));
    }
    std::vector<TdirEntry*> addedOrder;
    for (int i = 50; i < 300; ++i) {
        TdirEntry* entry = make(names[i].c_str());
        entry->level = i;  // tells the entries of equal names apart
        TdirEntry* twin = make(names[i].c_str());
        twin->level = i;
        added.add(twin);
        list.append(entry);
    }
    EXPECT_EQ(list.find(names[299]), -1) << "appended entries are searched before settling";
    list.settle();
    ASSERT_EQ(list.count(), added.count());
    for (int i = 0; i < list.count(); ++i) {
        EXPECT_EQ(list[i]->name, added[i]->name);
        // Equal names alone would not show a swap among duplicates; the level does. Earlier
        // entries must stay ahead of later ones, as with add.
        EXPECT_EQ(list[i]->level, added[i]->level) << "at " << i;
    }
}

TEST_F(TdirSortedListTest, DetachIfHandsOverTheDoomedAndKeepsTheOrderOfTheRest)
{
    for (const char* name : {"a", "b", "c", "d"})
        list.add(make(name));
    std::vector<std::unique_ptr<TdirEntry>> taken;
    // The first function chooses and the second receives. Each entry received belongs to the
    // receiver, here through unique_ptr, and they arrive in list order.
    list.detachIf([](const TdirEntry& entry) { return entry.name == "b" || entry.name == "d"; },
                  [&](TdirEntry* entry) { taken.emplace_back(entry); });
    EXPECT_EQ(namesOf(list), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(list.find("c"), 1);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0]->name, "b");
    EXPECT_EQ(taken[1]->name, "d");
}

}  // namespace
}  // namespace corvane
