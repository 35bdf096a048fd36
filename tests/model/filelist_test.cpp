/*
 * Checks how TfileList orders, finds, removes and locks its entries, and how TfileRemoval takes
 * files out of a shown list and out of their directories. The fixture fills a borrowing list under
 * the write lock, sorts it and compares the full paths that come out. Two randomised tests use
 * fixed seeds: one mirrors the changes in a plain vector, the other checks sorted neighbours with
 * TfileList::compare. The lock tests put a second thread on the read lock to tell a sort that
 * reorders from one that does not. A borrowing list leaves its entries to another owner, while an
 * owning list deletes them.
 */
#include "model/filelist.h"
#include "model/fileremoval.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "model_support.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::fileRecord;
using testing::MemoryDrive;

// Descending has no bit of its own: it is the absence of kSortAscending. Or-ing in this zero
// changes nothing and just makes the direction visible in a test.
constexpr std::uint32_t kDescending = 0;

// Two directories 'c:\a' and 'c:\b' and files in them, in a borrowing list.
class FileListTest : public ::testing::Test {
protected:
    // Keeps the new entry in `owned` and hands out a borrowed pointer, which stays valid to the
    // end of the test even after the list has dropped the entry. The vector may move its
    // unique_ptrs as it grows, but the entries themselves stay where they are.
    TfileEntry* file(TdirEntry& dir, const char* name, std::uint64_t size = 0,
                     FileTime writeTime = 0, std::int32_t naturalIndex = 0)
    {
        owned.push_back(testing::makeFile(&dir, fileRecord(name, size, writeTime), naturalIndex));
        return owned.back().get();
    }

    // Calls sort with no lock held, because sort takes the list's lock itself and may have to wait
    // for readers to leave. The iterator then holds the read lock while the paths are copied out
    // as strings.
    std::vector<std::string> sorted(std::uint32_t criteria)
    {
        list.sort(TsortCriteria(criteria));
        std::vector<std::string> result;
        for (TfileListIter it(list); it; ++it)
            result.push_back(it.current()->fullPath());
        return result;
    }

    // Appends in the order given, so the order in the braces is the order before the first sort.
    // One write lock spans the whole batch.
    void fill(std::initializer_list<TfileEntry*> entries)
    {
        list.lock(eSLT_WRITE);
        for (TfileEntry* entry : entries)
            list.add(entry);
        list.unlock(eSLT_WRITE);
    }

    MemoryDrive drive;
    TdirEntry a{&drive.root(), "a", 1, nullptr};
    TdirEntry b{&drive.root(), "b", 1, nullptr};
    // Declared before `list` and so destroyed after it: the list must not outlive the entries it
    // borrows. `a` and `b` come earlier still because the entries point at them.
    std::vector<std::unique_ptr<TfileEntry>> owned;
    TfileList list{10, false};
};

TEST_F(FileListTest, NameSortsAToZAndDescendingZToA)
{
    fill({file(a, "m.txt"), file(a, "Z.doc"), file(a, "b.txt")});
    // Z.doc is expected as z.doc, since full paths are in lower case.
    const std::vector<std::string> ascending = {"c:\\a\\b.txt", "c:\\a\\m.txt", "c:\\a\\z.doc"};
    EXPECT_EQ(sorted(kSortName | kSortAscending), ascending);
    EXPECT_EQ(sorted(kSortName | kDescending),
              (std::vector<std::string>{"c:\\a\\z.doc", "c:\\a\\m.txt", "c:\\a\\b.txt"}));
    // Returns to the first criteria after a different one. The recorded key has to follow the
    // latest sort, or this call could be taken for a repeat and leave the list descending.
    EXPECT_EQ(sorted(kSortName | kSortAscending), ascending);
    EXPECT_EQ(list.sortKey, TsortCriteria(kSortName | kSortAscending));
}

TEST_F(FileListTest, UnknownKeysSortAsName)
{
    // The key bits name no order of their own, and the result must be the name order rather than
    // the order of adding, which is why b goes in before a.
    fill({file(a, "b"), file(a, "a")});
    EXPECT_EQ(sorted(0x0F | kSortAscending), (std::vector<std::string>{"c:\\a\\a", "c:\\a\\b"}));
}

TEST_F(FileListTest, ExtensionPutsFilesWithoutOneFirstThenByName)
{
    // The extension starts after the last dot, so x.tar.gz sorts under gz and lands behind the c
    // files. Descending turns the tie on names round as well: z.c then comes before a.c.
    fill({file(a, "z.c"), file(a, "readme"), file(a, "x.tar.gz"), file(a, "a.c"), file(a, "make")});
    EXPECT_EQ(sorted(kSortExtension | kSortAscending),
              (std::vector<std::string>{"c:\\a\\make", "c:\\a\\readme", "c:\\a\\a.c", "c:\\a\\z.c",
                                        "c:\\a\\x.tar.gz"}));
    EXPECT_EQ(sorted(kSortExtension | kDescending),
              (std::vector<std::string>{"c:\\a\\x.tar.gz", "c:\\a\\z.c", "c:\\a\\a.c",
                                        "c:\\a\\readme", "c:\\a\\make"}));
}

TEST_F(FileListTest, DateSortsEarlierFirstAndTiesByName)
{
    // Of the two entries dated 200, b-mid is added first, so a-mid in front shows that the name
    // decides the tie and not the order of adding. Descending reverses the tie too.
    fill({file(a, "late", 0, 300), file(a, "early", 0, 100), file(a, "b-mid", 0, 200),
          file(a, "a-mid", 0, 200)});
    EXPECT_EQ(sorted(kSortDateTime | kSortAscending),
              (std::vector<std::string>{"c:\\a\\early", "c:\\a\\a-mid", "c:\\a\\b-mid",
                                        "c:\\a\\late"}));
    EXPECT_EQ(sorted(kSortDateTime | kDescending),
              (std::vector<std::string>{"c:\\a\\late", "c:\\a\\b-mid", "c:\\a\\a-mid",
                                        "c:\\a\\early"}));
}

TEST_F(FileListTest, SizeComparesAllSixtyFourBits)
{
    // Cut to 32 bits, 5000000000 would become 705032704 and fall below twogig at 2147483648. Read
    // as a signed 32-bit number, twogig itself would be negative and come before tiny.
    fill({file(a, "huge", 5000000000ULL), file(a, "small", 10), file(a, "twogig", 1ULL << 31),
          file(a, "tiny", 1)});
    EXPECT_EQ(sorted(kSortSize | kSortAscending),
              (std::vector<std::string>{"c:\\a\\tiny", "c:\\a\\small", "c:\\a\\twogig",
                                        "c:\\a\\huge"}));
    EXPECT_EQ(sorted(kSortSize | kDescending),
              (std::vector<std::string>{"c:\\a\\huge", "c:\\a\\twogig", "c:\\a\\small",
                                        "c:\\a\\tiny"}));
}

TEST_F(FileListTest, NaturalOrderUsesTheListingIndexThenTheName)
{
    // Both directories have an entry at index 0 and one at index 1. Without the path the indexes
    // are compared across directories, so also-first and first tie at 0 and the name settles it.
    // With the path the directory decides first, and the index orders the files within it: 0, 1
    // from a, then 0, 1 from b.
    fill({file(b, "second", 0, 0, 1), file(a, "first", 0, 0, 0), file(a, "other", 0, 0, 1),
          file(b, "also-first", 0, 0, 0)});
    EXPECT_EQ(sorted(kSortNatural | kSortAscending),
              (std::vector<std::string>{"c:\\b\\also-first", "c:\\a\\first", "c:\\a\\other",
                                        "c:\\b\\second"}));
    EXPECT_EQ(sorted(kSortNatural | kSortAscending | kSortPathIncluded),
              (std::vector<std::string>{"c:\\a\\first", "c:\\a\\other", "c:\\b\\also-first",
                                        "c:\\b\\second"}));
}

TEST_F(FileListTest, PathIncludedGroupsByDirectoryInEitherDirection)
{
    // The direction applies to the directory as well as to the key, so descending puts b ahead of
    // a. By size that gives 4, 1 from b and then 3, 2 from a, although 3 is larger than 1.
    fill({file(b, "x.txt", 1), file(a, "y.txt", 2), file(a, "x.txt", 3), file(b, "a.txt", 4)});
    EXPECT_EQ(sorted(kSortName | kSortAscending | kSortPathIncluded),
              (std::vector<std::string>{"c:\\a\\x.txt", "c:\\a\\y.txt", "c:\\b\\a.txt",
                                        "c:\\b\\x.txt"}));
    EXPECT_EQ(sorted(kSortName | kDescending | kSortPathIncluded),
              (std::vector<std::string>{"c:\\b\\x.txt", "c:\\b\\a.txt", "c:\\a\\y.txt",
                                        "c:\\a\\x.txt"}));
    EXPECT_EQ(sorted(kSortSize | kDescending | kSortPathIncluded),
              (std::vector<std::string>{"c:\\b\\a.txt", "c:\\b\\x.txt", "c:\\a\\x.txt",
                                        "c:\\a\\y.txt"}));
}

TEST_F(FileListTest, SameNameFromTwoDirectoriesComparesEqualWithoutPath)
{
    // Zero means that the criteria cannot tell the two apart, not that they are the same file.
    // With the path included a sorts before b, and leaving out kSortAscending flips the sign of
    // that result.
    const TfileEntry* inA = file(a, "same.txt");
    const TfileEntry* inB = file(b, "same.txt");
    EXPECT_EQ(TfileList::compare(*inA, *inB, TsortCriteria(kSortName | kSortAscending)), 0);
    EXPECT_LT(TfileList::compare(*inA, *inB, TsortCriteria(kSortName | kSortAscending | kSortPathIncluded)), 0);
    EXPECT_GT(TfileList::compare(*inA, *inB, TsortCriteria(kSortName | kSortPathIncluded)), 0);
}

TEST_F(FileListTest, ShortListsAreLeftAsTheyAre)
{
    // An empty list and a list of one have no pair to compare; sort must still return normally.
    list.sort(kDefaultSortCriteria);
    EXPECT_EQ(list.count(), 0);
    fill({file(a, "only")});
    EXPECT_EQ(sorted(kSortName | kDescending), (std::vector<std::string>{"c:\\a\\only"}));
}

TEST_F(FileListTest, IndexOfSameFindsAnEqualEntry)
{
    // The probes are fresh objects, so a hit comes from comparing contents, not addresses. X finds
    // x because letter case does not count; the same name, size and time in directory b gives -1,
    // as the directory counts too.
    TfileEntry* x = file(a, "x", 5, 9, 0);
    fill({file(a, "w"), x});
    EXPECT_EQ(list.indexOfSame(*testing::makeFile(&a, fileRecord("X", 5, 9), 0)), 1);
    EXPECT_EQ(list.indexOfSame(*testing::makeFile(&b, fileRecord("x", 5, 9), 0)), -1);
}

TEST_F(FileListTest, RemoveAtShiftsTheRestDown)
{
    TfileEntry* second = file(a, "2");
    fill({file(a, "1"), second, file(a, "3")});
    // With three entries the valid indexes are 0 to 2. 3 and -1 are refused and must change
    // nothing, so the one successful removal brings the count to 2. The second argument is false
    // because `owned` still has to delete the entry.
    EXPECT_FALSE(list.removeAt(3, false));
    EXPECT_FALSE(list.removeAt(-1, false));
    EXPECT_TRUE(list.removeAt(0, false));
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list[0], second);
}

// Copies the pointers under the iterator's read lock, so the result can be compared once the lock
// is gone. A gap left by removals must not show up here.
std::vector<TfileEntry*> contents(TfileList& list)
{
    std::vector<TfileEntry*> entries;
    for (TfileListIter it(list); it; ++it)
        entries.push_back(it.current());
    return entries;
}

// Removals keep their room as a gap that moves with them; whatever mixes with them, the
// list must read as if each removal had shifted the rest down.
TEST_F(FileListTest, RemovalsAnywhereReadAsIfEachShiftedTheRestDown)
{
    // The fixed seed makes a failing step come back on the next run. `expected` is the reference:
    // changes to the list are repeated on the vector, where erase really shifts the rest down.
    std::mt19937 random(12);
    std::vector<TfileEntry*> expected;
    list.lock(eSLT_WRITE);
    for (int i = 0; i < 300; ++i) {
        expected.push_back(file(a, ("f" + std::to_string(i)).c_str(), 0, 0, i));
        list.add(expected.back());
    }
    list.unlock(eSLT_WRITE);
    int next = 300;
    // Of 20 choices, 14 remove, 4 add and 2 search, so the list shrinks by about half an entry a
    // step and the 300 entries tend to run out after some 600 steps, well before the limit. The
    // second condition also keeps random() % expected.size() from dividing by zero.
    for (int step = 0; step < 2000 && !expected.empty(); ++step) {
        const int choice = static_cast<int>(random() % 20);
        list.lock(eSLT_WRITE);
        if (choice < 14) {
            // Mostly a walk forward, as a command loop removes; sometimes anywhere.
            const int index = static_cast<int>(random() % expected.size());
            ASSERT_TRUE(list.removeAt(index, false));
            expected.erase(expected.begin() + index);
        } else if (choice < 18) {
            // `next` keeps counting, so every entry has a name and an index of its own. The search
            // below then has one right answer, and the sort one right order.
            expected.push_back(file(b, ("g" + std::to_string(next)).c_str(), 0, 0, next));
            ++next;
            list.add(expected.back());
        } else {
            const TfileEntry* wanted = expected[random() % expected.size()];
            ASSERT_EQ(expected[static_cast<std::size_t>(list.indexOfSame(*wanted))], wanted);
        }
        list.unlock(eSLT_WRITE);
        if (choice == 19) {
            // Adding and removing leave the recorded sort key standing, so a plain sort by the
            // same criteria as last time would be skipped; true makes it run anyway. std::sort is
            // not stable, but no two entries compare equal here, so both sides must reach the same
            // order.
            list.sort(TsortCriteria(kSortNatural | kSortAscending | kSortPathIncluded), true);
            std::sort(expected.begin(), expected.end(), [](const TfileEntry* x, const TfileEntry* y) {
                return TfileList::compare(*x, *y, TsortCriteria(kSortNatural | kSortAscending | kSortPathIncluded)) < 0;
            });
        }
        // Comparing inside the loop points to the first operation that went wrong.
        ASSERT_EQ(list.count(), static_cast<int>(expected.size()));
        ASSERT_EQ(contents(list), expected) << "after step " << step;
    }
}

TEST_F(FileListTest, RemoveEntriesTakesOutTheGivenOnesInOnePassKeepingTheOrder)
{
    std::vector<TfileEntry*> entries;
    for (const char* name : {"1", "2", "3", "4", "5", "6"})
        entries.push_back(file(a, name));
    fill({entries[0], entries[1], entries[2], entries[3], entries[4], entries[5]});
    list.lock(eSLT_WRITE);
    ASSERT_TRUE(list.removeAt(1, false));  // a gap before the pass
    // entries[1] has already left the list and elsewhere was never in it; such pointers are passed
    // over and not counted. That leaves entries[3] and entries[0] to remove, hence the 2.
    std::vector<const TfileEntry*> gone = {entries[3], entries[0], entries[1], file(b, "elsewhere")};
    // removeEntries is given its array in address order. std::less is used because it orders
    // pointers to unrelated objects, which the built-in < does not promise.
    std::sort(gone.begin(), gone.end(), std::less<const TfileEntry*>());
    EXPECT_EQ(list.removeEntries(gone.data(), gone.size(), false), 2);
    list.unlock(eSLT_WRITE);
    EXPECT_EQ(contents(list), (std::vector<TfileEntry*>{entries[2], entries[4], entries[5]}));
}

TEST(TfileRemoval, CommitTakesEachFileOutOfItsDirectoryOnceAndDeletesIt)
{
    MemoryDrive drive;
    TdirEntry& root = drive.root();
    auto* sub = new TdirEntry(&root, "sub", 1, nullptr);
    root.pDirsSorted = new TdirSortedList;
    root.pDirsSorted->add(sub);
    TfileList shown(10, false);
    std::vector<TfileEntry*> files;
    // files[0] to files[3] belong to the root and files[4] to files[7] to sub; the indexes below
    // are to be read that way. The owning lists take over the entries, so the test deletes none
    // itself.
    for (TdirEntry* dir : {&root, sub}) {
        dir->pFiles = new TfileList(10, true);
        dir->pFiles->lock(eSLT_WRITE);
        for (int i = 0; i < 4; ++i) {
            files.push_back(TfileEntry::create(dir, fileRecord(std::to_string(i)), i));
            dir->pFiles->add(files.back());
        }
        dir->pFiles->unlock(eSLT_WRITE);
    }
    shown.lock(eSLT_WRITE);
    for (TfileEntry* entry : files)
        shown.add(entry);
    shown.unlock(eSLT_WRITE);

    TfileRemoval gone;
    // 6 and 5 lie in sub, 1 and 2 in the root, so the removal cannot count on the files of one
    // directory arriving together.
    for (int index : {6, 1, 2, 5})
        gone.add(files[static_cast<std::size_t>(index)]);
    // The shown list must let go first, as commit deletes the entries and would leave it with
    // dangling pointers. removeFrom runs under the caller's write lock, while commit is called
    // with none held.
    shown.lock(eSLT_WRITE);
    gone.removeFrom(shown);
    shown.unlock(eSLT_WRITE);
    EXPECT_EQ(contents(shown), (std::vector<TfileEntry*>{files[0], files[3], files[4], files[7]}));
    gone.commit();
    EXPECT_TRUE(gone.empty());
    EXPECT_EQ(contents(*root.pFiles), (std::vector<TfileEntry*>{files[0], files[3]}));
    EXPECT_EQ(contents(*sub->pFiles), (std::vector<TfileEntry*>{files[4], files[7]}));
    // The sanitizer build reports an entry deleted twice or left behind.
}

TEST(TfileList, AnOwningListDeletesItsEntriesAndForgetsItsOrder)
{
    MemoryDrive drive;
    TfileList list;
    EXPECT_TRUE(list.ownsEntries);
    list.lock(eSLT_WRITE);
    for (int i = 0; i < 25; ++i)
        list.add(TfileEntry::create(&drive.root(), fileRecord(std::to_string(i)), i));
    list.unlock(eSLT_WRITE);
    list.sort(kDefaultSortCriteria);
    EXPECT_EQ(list.sortKey, kDefaultSortCriteria);
    // true deletes the entry along with its slot. The test keeps no pointer to it, so with false
    // nobody would be left to free it.
    EXPECT_TRUE(list.removeAt(3, true));
    list.lock(eSLT_WRITE);
    // Emptying the list clears the sort key as well; a key left standing would let a later sort by
    // the same criteria skip entries that were never ordered.
    list.flush();
    list.unlock(eSLT_WRITE);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.sortKey, TsortCriteria());
    // The sanitizer build reports any entry left behind.
}

TEST_F(FileListTest, IteratorHoldsTheReadLockForItsLifetime)
{
    fill({file(a, "1"), file(a, "2")});
    {
        // The braces end the iterator's life before the last check, by when its read lock must be
        // gone.
        TfileListIter it(list);
        EXPECT_EQ(list.readerCount(), 1);
        int seen = 0;
        for (; it; ++it)
            ++seen;
        EXPECT_EQ(seen, 2);
    }
    EXPECT_EQ(list.readerCount(), 0);
}

// A reader on another thread holds the list; a sort that had to promote would wait.
class SortLockTest : public FileListTest {
protected:
    // Returns only after the reader thread holds the read lock, so the sort is sure to meet it.
    // The reader keeps the lock until `release` is set. std::launch::async is needed because a
    // deferred call would not start during wait_for, which would report deferred instead of ready
    // or timeout.
    std::future<void> sortWhileAnotherThreadReads(TsortCriteria criteria)
    {
        std::promise<void> holding;
        reader = std::thread([&, held = &holding] {
            list.lock(eSLT_READ);
            held->set_value();
            release.get_future().wait();
            list.unlock(eSLT_READ);
        });
        holding.get_future().wait();
        return std::async(std::launch::async, [this, criteria] { list.sort(criteria); });
    }
    void TearDown() override
    {
        // The reader has to be let go before the join, or the join would never return. A sort that
        // waits for the reader must be released in the test body: the future from std::async
        // blocks in its destructor until the sort is done, and that comes before TearDown.
        release.set_value();
        reader.join();
    }

    std::promise<void> release;
    std::thread reader;
};

TEST_F(SortLockTest, AListAlreadyInOrderIsNotPromoted)
{
    // The entries already stand in the order asked for, so nothing has to move. The sort finishes
    // while the other thread still reads, and the key is recorded all the same.
    fill({file(a, "a"), file(a, "b")});
    auto sorting = sortWhileAnotherThreadReads(kDefaultSortCriteria);
    EXPECT_EQ(sorting.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(list.sortKey, kDefaultSortCriteria);
}

TEST_F(SortLockTest, ReorderingWaitsForTheReaders)
{
    fill({file(a, "b"), file(a, "a")});
    auto sorting = sortWhileAnotherThreadReads(kDefaultSortCriteria);
    // Swapping the two entries has to wait for the reader, so the sort is still pending after 200
    // ms. The 10 s further down are just an upper limit for finishing once the reader has left.
    EXPECT_EQ(sorting.wait_for(200ms), std::future_status::timeout);
    release.set_value();
    EXPECT_EQ(sorting.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(list[0]->name(), "a");
    // A promise can be set only once and TearDown sets it again, so it gets a fresh one. The sort
    // is done by now, which means that the reader is past its wait on the old promise.
    release = std::promise<void>();
}

TEST_F(SortLockTest, TheSameCriteriaAgainCostOnlyTheLock)
{
    fill({file(a, "a"), file(a, "b")});
    list.sort(kDefaultSortCriteria);
    // Reverse the entries behind the list's back: an unchanged sort does not notice.
    list.lock(eSLT_WRITE);
    // Taking out the first entry and adding it again turns a, b into b, a. Neither call clears the
    // sort key, so the next sort finds its own criteria recorded, and b still in front at the end
    // shows that nothing was moved.
    TfileEntry* first = list[0];
    list.removeAt(0, false);
    list.add(first);
    list.unlock(eSLT_WRITE);
    auto sorting = sortWhileAnotherThreadReads(kDefaultSortCriteria);
    EXPECT_EQ(sorting.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(list[0]->name(), "b");
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// Random names built so that many share long prefixes: extensions equal in their first
// eight bytes ('b.download', 'a.downloads'), dot-files whose extension is the whole name,
// names equal but for their last byte, bytes above 0x7f. With directories whose paths are
// equal ('Docs' and 'docs') and few distinct keys, every criteria value must give an order
// in which no neighbour compares after the next.
TEST(TfileListSort, EveryCriteriaGivesAnOrderConsistentWithCompare)
{
    MemoryDrive drive;
    TdirEntry docs(&drive.root(), "Docs", 1, nullptr);
    TdirEntry docsAgain(&drive.root(), "docs", 1, nullptr);
    TdirEntry deep(&docs, "reports-of-the-year", 2, nullptr);
    TdirEntry* dirs[] = {&drive.root(), &docs, &docsAgain, &deep};
    const std::vector<std::string> stems = {"", "a", "b", "B", "quarterly-report-1",
                                            "quarterly-report-2", "\xE9t\xE9"};
    const std::vector<std::string> extensions = {"", "c", "download", "downloads", "downloadz",
                                                 "download\xE9", "spreadsheet", "txt"};
    std::mt19937 random(3);
    const auto pick = [&random](const std::vector<std::string>& from) {
        return from[random() % from.size()];
    };
    for (int round = 0; round < 20; ++round) {
        std::vector<std::unique_ptr<TfileEntry>> files;
        TfileList list(10, false);
        list.lock(eSLT_WRITE);
        for (int i = 0; i < 300; ++i) {
            std::string name = pick(stems);
            // None to two extensions are appended, and an empty one leaves a bare dot. Only an
            // empty stem without dots gives an empty name, which is then replaced.
            for (int dots = static_cast<int>(random() % 3); dots > 0; --dots)
                name += "." + pick(extensions);
            if (name.empty())
                name = "readme";
            // With 3 sizes, 3 times and 5 indexes among 300 files, about 100 share a size, so ties
            // are common.
            files.push_back(testing::makeFile(
                dirs[random() % 4], fileRecord(name, random() % 3, random() % 3),
                static_cast<std::int32_t>(random() % 5)));
            list.add(files.back().get());
        }
        list.unlock(eSLT_WRITE);

        // Seven keys times four flag sets give 28 orders a round; 0u is descending without the
        // path. Each sort after the first starts from the result of the one before.
        for (std::uint32_t key = 0; key <= 6; ++key) {
            for (std::uint32_t flags : {0u, kSortAscending, kSortPathIncluded,
                                        kSortAscending | kSortPathIncluded}) {
                const TsortCriteria criteria(key | flags);
                list.sort(criteria, true);
                // Equal neighbours are allowed, so the result may be 0. Checking neighbours covers
                // the whole list as long as compare is transitive.
                for (int i = 1; i < list.count(); ++i)
                    ASSERT_LE(TfileList::compare(*list[i - 1], *list[i], criteria), 0)
                        << "criteria " << criteria.value << " at " << i << ": "
                        << list[i - 1]->fullPath() << " then " << list[i]->fullPath();
            }
        }
    }
}

}  // namespace
}  // namespace corvane
