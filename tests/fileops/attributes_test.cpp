// The Set Attributes dialog, and the attributes of the current file ("A") and of the tagged
// files (Ctrl-A).

#include "commands_fixture.h"
#include "fileops/attributes.h"

#include <QCheckBox>

#include <sys/stat.h>

namespace corvane::testing {
namespace {

using Lines = std::vector<std::string>;

// Adds two ways to read a file on the scratch tree without going through the window's image: the
// attribute bits that pathStatus works out, and the owner's write permission itself. The tests set
// these beside the entry that listed() finds, so a bit changed in only one of the two places shows
// up.
class AttributesTest : public FileOpsCommandsTest {
protected:
    std::uint32_t onDiskAttributes(const std::string& name) const
    {
        // A failure is recorded with EXPECT because gtest's ASSERT macros return without a value
        // and cannot be used in a function that returns one.
        FileStatus status;
        EXPECT_TRUE(pathStatus(tree.file(name), status)) << name;
        return status.attributes;
    }
    bool ownerWritable(const std::string& name) const
    {
        struct stat st {};
        EXPECT_EQ(lstat(tree.file(name).c_str(), &st), 0);
        return (st.st_mode & S_IWUSR) != 0;
    }
};

TEST_F(AttributesTest, TheDialogShowsTheFourBitsAndGivesBackOnlyThose)
{
    struct Case {
        std::uint32_t given;
        bool readOnly, archive, system, hidden;
    };
    // 0x21 is 0x20 + 0x01, so archive and read only are ticked; 0x06 is 0x04 + 0x02, system and
    // hidden. 0x137 holds all four of these bits, 0x27, and 0x110 besides.
    const Case cases[] = {
        {0x00, false, false, false, false},
        {0x21, true, true, false, false},
        {0x06, false, false, true, true},
        {0x137, true, true, true, true},  // directory and temporary shown by no box
    };
    for (const Case& c : cases) {
        // A copy, since the dialog writes its result back through value and c.given is still
        // needed for the checks after OK.
        std::uint32_t value = c.given;
        TattributeDialog dialog(nullptr, value);
        dialog.setup();
        EXPECT_EQ(dialog.windowTitle(), "Set Attributes");
        EXPECT_EQ(dialog.box(TattributeDialog::eID_READ_ONLY)->isChecked(), c.readOnly) << c.given;
        EXPECT_EQ(dialog.box(TattributeDialog::eID_ARCHIVE)->isChecked(), c.archive) << c.given;
        EXPECT_EQ(dialog.box(TattributeDialog::eID_SYSTEM)->isChecked(), c.system) << c.given;
        EXPECT_EQ(dialog.box(TattributeDialog::eID_HIDDEN)->isChecked(), c.hidden) << c.given;
        ASSERT_TRUE(dialog.pressOk());
        // The mask is the sum of the four boxes: 0x01 + 0x02 + 0x04 + 0x20. For the last row 0x137
        // comes back as 0x27, with the 0x110 that no box shows dropped.
        EXPECT_EQ(value, c.given & 0x27u) << c.given;
    }
    // One box is cleared and one ticked while archive is left alone: 0x21 - 0x01 + 0x02 gives
    // 0x22.
    std::uint32_t value = 0x21;
    TattributeDialog dialog(nullptr, value);
    dialog.setup();
    dialog.box(TattributeDialog::eID_READ_ONLY)->setChecked(false);
    dialog.box(TattributeDialog::eID_HIDDEN)->setChecked(true);
    ASSERT_TRUE(dialog.pressOk());
    EXPECT_EQ(value, 0x22u);
}

TEST_F(AttributesTest, ACurrentFileGetsTheBitsOnDiskAndInItsEntry)
{
    tree.write("a.txt", "x");
    tree.write("b.txt", "x");
    TdiskWindow& window = showRootFiles();
    // Both stamps are read before the key, because the checks below tell a changed entry list from
    // a changed mark by which of the two has moved.
    const std::uint64_t entriesStamp = disk->changeStamp;
    const std::uint64_t marksStamp = disk->marksStamp;
    // The handler has to be in place before the key is typed: the dialog opens and is answered
    // while type() is still running.
    seam.onDialog([](QDialog& dialog) {
        auto& attributes = dynamic_cast<TattributeDialog&>(dialog);
        attributes.box(TattributeDialog::eID_READ_ONLY)->setChecked(true);
        attributes.box(TattributeDialog::eID_ARCHIVE)->setChecked(false);
        return TscriptedSeam::pressOk(dialog);
    });

    type('A');
    EXPECT_EQ(onDiskAttributes("a.txt"), 0x01u);
    EXPECT_FALSE(ownerWritable("a.txt"));
    EXPECT_EQ(listed(window, "a.txt")->attributes, 0x01u);
    EXPECT_EQ(listed(window, "b.txt")->attributes, 0x20u);
    EXPECT_EQ(disk->changeStamp, entriesStamp) << "no entry changed: no window rebuilds";
    EXPECT_GT(disk->marksStamp, marksStamp) << "a mark changed: the other windows repaint";
    EXPECT_TRUE(seam.messages().empty());
}

TEST_F(AttributesTest, TaggedFilesGetExactlyTheChosenBits)
{
    tree.write("a", "x");
    tree.write("b", "x");
    tree.write("c", "x");
    // Done before the window logs the disk, so that the entry of c starts out read only and the
    // command has a bit to take away.
    makeReadOnly("c");
    TdiskWindow& window = showRootFiles();
    listed(window, "a")->attributes |= 0x100;  // a temporary bit the image holds
    tag(window, {"a", "c"});
    // Moves the current line off the top, so that index 0 at the end is the work of the command
    // and not the starting position.
    window.files()->select(2);
    seam.onDialog([](QDialog& dialog) {
        auto& attributes = dynamic_cast<TattributeDialog&>(dialog);
        EXPECT_FALSE(attributes.box(TattributeDialog::eID_ARCHIVE)->isChecked()) << "opens clear";
        attributes.box(TattributeDialog::eID_SYSTEM)->setChecked(true);
        return TscriptedSeam::pressOk(dialog);
    });

    ctrl('A');
    // The chosen bits replace the old ones and are not merged with them: a loses 0x20 and the
    // 0x100 set above, c loses its read only bit, and both end as system alone, 0x04.
    EXPECT_EQ(listed(window, "a")->attributes, 0x04u);
    EXPECT_EQ(listed(window, "c")->attributes, 0x04u);
    EXPECT_EQ(listed(window, "b")->attributes, 0x20u);
    EXPECT_EQ(onDiskAttributes("a"), 0x04u);
    EXPECT_EQ(onDiskAttributes("c"), 0x04u);
    EXPECT_TRUE(ownerWritable("c"));
    EXPECT_EQ(onDiskAttributes("b"), 0x20u);
    EXPECT_EQ(window.currentFileIndex(), 0);
}

TEST_F(AttributesTest, ABitTheFileCannotHoldIsReportedAndTheEntryShowsWhatTheFileHas)
{
    tree.write(".dot", "x");
    TdiskWindow& window = showRootFiles();
    tag(window, {".dot"});
    seam.onDialog([](QDialog& dialog) {
        // The form for tagged files opens clear, so this asks for 0x01 alone and thereby for
        // hidden to go. A name that begins with a dot cannot lose that bit, and the request fails
        // as a whole: read only is not set either, and the entry keeps 0x20 + 0x02.
        dynamic_cast<TattributeDialog&>(dialog).box(TattributeDialog::eID_READ_ONLY)->setChecked(true);
        return TscriptedSeam::pressOk(dialog);
    });

    ctrl('A');
    EXPECT_EQ(asked(), Lines{"TdiskWindow::setAttribute: Unable to change attributes on 'c:\\.dot'."});
    EXPECT_EQ(listed(window, ".dot")->attributes, 0x22u) << "hidden by its name, and unchanged";
    EXPECT_TRUE(ownerWritable(".dot"));
}

TEST_F(AttributesTest, NothingTaggedNothingChanged)
{
    tree.write("a", "x");
    TdiskWindow& window = showRootFiles();
    // No handler is queued, since the check for tagged files comes before the dialog is opened.
    ctrl('A');
    EXPECT_EQ(asked(), Lines{"Set Attributes: No files tagged for setting attributes."});
    EXPECT_TRUE(seam.dialogs().empty());
    EXPECT_EQ(listed(window, "a")->attributes, 0x20u);
}

}  // namespace
}  // namespace corvane::testing
