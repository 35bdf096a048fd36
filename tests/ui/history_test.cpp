/*
 * Tests Thistory, a bounded list of strings with the most recent first, in memory and through its
 * file. add puts an entry at the front, load replaces the contents from a file in the same order,
 * and save writes one line per entry. The size is a variable outside the history that it keeps
 * looking at, so a test can change it later. Comparisons go through entriesOf, which also checks
 * the count and the backward links on the way.
 */
#include "ui/history.h"

#include "support/scratchdir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {
namespace {

using testing::ScratchDir;
using Entries = std::vector<std::string>;

Entries entriesOf(const Thistory& history)
{
    Entries entries(history.begin(), history.end());
    EXPECT_EQ(entries.size(), history.count());
    // The backward links must agree with the forward ones.
    Entries backwards;
    for (auto* node = history.tail(); node != nullptr; node = node->pPrevious)
        backwards.insert(backwards.begin(), node->value);
    EXPECT_EQ(backwards, entries);
    return entries;
}

TEST(History, AddKeepsTheMostRecentFirstWithinTheSize)
{
    std::int32_t size = 3;
    Thistory history(size);
    for (const char* entry : {"a", "b", "c", "d"})
        history.add(entry);
    // Four entries went into a history of three, so the oldest, "a", fell off the end.
    EXPECT_EQ(entriesOf(history), (Entries{"d", "c", "b"}));

    // An entry already in the list moves to the front instead of being stored twice, so nothing is
    // pushed out; adding the front entry again changes nothing.
    history.add("b");
    EXPECT_EQ(entriesOf(history), (Entries{"b", "d", "c"}));
    history.add("b");
    EXPECT_EQ(entriesOf(history), (Entries{"b", "d", "c"}));
    history.add("c");
    EXPECT_EQ(entriesOf(history), (Entries{"c", "b", "d"}));
}

TEST(History, EntriesDifferingInLetterCaseAreTwoEntries)
{
    std::int32_t size = 20;
    Thistory history(size);
    history.add("*.TXT");
    history.add("*.txt");
    EXPECT_EQ(entriesOf(history), (Entries{"*.txt", "*.TXT"}));
}

TEST(History, LoadStopsAtTheSizeOrAtAnEmptyLine)
{
    ScratchDir dir;
    std::string longFile;
    for (int i = 1; i <= 25; ++i)
        longFile += "entry" + std::to_string(i) + "\r\n";

    struct Case {
        std::string contents;
        Entries expected;
    };
    // An empty line ends the list even when it comes first, bare line feeds and a missing last
    // line end are accepted, and blanks around the text are kept. A line of 1500 characters is cut
    // to 1023 and its remainder is skipped, not read as another entry.
    const Case cases[] = {
        {"one\r\ntwo\r\n\r\nfour\r\n", {"one", "two"}},
        {"\r\nfirst\r\n", {}},
        {"unix\nends\n", {"unix", "ends"}},
        {"no line end", {"no line end"}},
        {" kept as is \r\n", {" kept as is "}},
        {std::string(1500, 'x') + "\r\nnext\r\n", {std::string(1023, 'x'), "next"}},
    };
    std::int32_t size = 20;
    for (const Case& c : cases) {
        Thistory history(size);
        // An entry that must be gone afterwards, which shows that load replaces the contents and
        // does not add to them.
        history.add("stale");
        history.load(dir.write("cvsearch.hst", c.contents));
        EXPECT_EQ(entriesOf(history), c.expected) << c.contents.substr(0, 40);
    }

    Thistory history(size);
    history.load(dir.write("cvtarget.hst", longFile));
    ASSERT_EQ(history.count(), 20u);
    EXPECT_EQ(history.tail()->value, "entry20");
}

TEST(History, MissingFileLoadsEmpty)
{
    ScratchDir dir;
    std::int32_t size = 20;
    Thistory history(size);
    history.add("stale");
    // A file that does not exist still clears the list: "stale" must not survive.
    history.load(dir.file("absent.hst"));
    EXPECT_TRUE(history.empty());
}

TEST(History, SaveWritesCrLfLinesAndLeavesOutWhatALineCannotHold)
{
    ScratchDir dir;
    std::int32_t size = 4;
    Thistory history(size);
    // In a file, "two\nlines" would come back as two entries and the empty one would end the next
    // load early. Both stay in memory, but save leaves them out.
    for (const char* entry : {"oldest", "two\nlines", "", "newest"})
        history.add(entry);
    EXPECT_EQ(entriesOf(history), (Entries{"newest", "", "two\nlines", "oldest"}));
    ASSERT_TRUE(history.save(dir.file("cvfilnam.hst")));
    EXPECT_EQ(dir.read("cvfilnam.hst"), "newest\r\noldest\r\n");

    Thistory reloaded(size);
    reloaded.load(dir.file("cvfilnam.hst"));
    EXPECT_EQ(entriesOf(reloaded), (Entries{"newest", "oldest"}));
}

TEST(History, SaveKeepsAtMostTheSize)
{
    ScratchDir dir;
    std::string file;
    for (int i = 1; i <= 25; ++i)
        file += std::to_string(i) + "\r\n";
    std::int32_t size = 25;
    Thistory history(size);
    history.load(dir.write("cvcomp.hst", file));
    ASSERT_EQ(history.count(), 25u);

    // The history refers to this variable, so lowering it takes effect at the next save, which
    // writes the first 20 of the 25 entries. The variable must therefore outlive the history.
    size = 20;
    ASSERT_TRUE(history.save(dir.file("cvcomp.hst")));
    std::string expected;
    for (int i = 1; i <= 20; ++i)
        expected += std::to_string(i) + "\r\n";
    EXPECT_EQ(dir.read("cvcomp.hst"), expected);
}

TEST(History, UnwritableFileIsReportedAndLeavesNothing)
{
    ScratchDir dir;
    std::int32_t size = 20;
    Thistory history(size);
    history.add("x");
    // The folder "missing" does not exist; save has to return false and not create it.
    EXPECT_FALSE(history.save(dir.file("missing/cvmakdir.hst")));
    EXPECT_FALSE(dir.exists("missing"));
}

}  // namespace
}  // namespace corvane
