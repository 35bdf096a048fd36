// Setting the volume label of the shown disk ("V" in tree mode).

#include "commands_fixture.h"
#include "fileops/volumelabel.h"
#include "platform/drives.h"
#include "platform/profile.h"

#include <QLabel>
#include <QLineEdit>

namespace corvane::testing {
namespace {

using Lines = std::vector<std::string>;

// Checks the label command against a drive map built from files in the settings directory, so the
// tests do not depend on the machine's own drives. A drive's label can come from the [DriveLabels]
// section of drives.ini, which the command can rewrite, or from a by-label link for the mounted
// file system, which it cannot change. SetUp installs a map with an empty mount table; the last
// test installs another that has a mount.
class VolumeLabelTest : public FileOpsCommandsTest {
protected:
    void SetUp() override
    {
        FileOpsCommandsTest::SetUp();
        installDrives("");
    }
    // Drive C: on the scratch tree, labelled OLD in the settings; the mount table given.
    void installDrives(const std::string& mountInfo)
    {
        TdriveSources sources;
        sources.mountInfo = settings.write("mountinfo", mountInfo);
        sources.sysBlock = settings.file("sys");
        sources.byLabel = settings.file("labels");
        sources.iniFile = settings.write("drives.ini", "[Drives]\nC=" + tree.path().string() +
                                                           "\n[DriveLabels]\nC=OLD\n");
        installDriveMap(TdriveMap::build(sources));
    }
    void TearDown() override
    {
        // Replaces the map built from the scratch files before the base class takes down the rest.
        installDriveMap(TdriveMap::build(TdriveSources{}));
        FileOpsCommandsTest::TearDown();
    }

    void answerWith(const QString& label)
    {
        seam.onDialog([label](QDialog& dialog) {
            auto& labelDialog = dynamic_cast<TvolumeLabelDialog&>(dialog);
            labelDialog.newLabelEdit()->setText(label);
            return TscriptedSeam::pressOk(dialog);
        });
    }
    std::string keptLabel() const
    {
        return getProfileString("DriveLabels", "C", "<none>", settings.file("drives.ini"));
    }
};

TEST_F(VolumeLabelTest, ANewLabelIsKeptAndShownAndAnEmptyOneRemovesIt)
{
    tree.write("f", "x");
    showTree();
    ASSERT_EQ(disk->volumeLabel, "OLD");
    seam.onDialog([](QDialog& dialog) {
        EXPECT_EQ(dynamic_cast<TvolumeLabelDialog&>(dialog).currentLabelText()->text(), "OLD");
        return TscriptedSeam::pressCancel(dialog);
    });
    type('V');
    answerWith(QStringLiteral("Photos 2024"));
    type('V');
    EXPECT_EQ(disk->volumeLabel, "Photos 2024");
    EXPECT_EQ(keptLabel(), "Photos 2024");
    EXPECT_EQ(info->fieldText(TinfoWindow::eIF_DRIVE), "C: Photos 2024");

    // Changes the disk object alone; drives.ini still holds Photos 2024, so the empty value read
    // below comes from the command.
    disk->volumeLabel = "OLD";  // what the dialog shows next
    answerWith(QString());
    type('V');
    EXPECT_EQ(disk->volumeLabel, "");
    EXPECT_EQ(keptLabel(), "");
    EXPECT_EQ(info->fieldText(TinfoWindow::eIF_DRIVE), "C: ");
    EXPECT_TRUE(seam.messages().empty());
}

TEST_F(VolumeLabelTest, ALabelThatCannotBeKeptAsTypedKeepsTheDialogOpen)
{
    std::string label = "OLD";
    TvolumeLabelDialog dialog(nullptr, label);
    dialog.setup();
    EXPECT_EQ(dialog.windowTitle(), "Set Volume Label");
    // A line break would split the entry in the settings file, and a lone surrogate such as 0xD800
    // has no UTF-8 form.
    for (const QString& typed : {QStringLiteral("two\nlines"), QString(QChar(0xD800))}) {
        seam.clear();
        dialog.newLabelEdit()->setText(typed);
        EXPECT_FALSE(dialog.pressOk());
        EXPECT_EQ(asked(), Lines{"Error: Unable to get new volume label."});
    }
    EXPECT_EQ(label, "OLD");
    EXPECT_EQ(askHelpContext(&dialog), 520u);
}

TEST_F(VolumeLabelTest, ALabelTheSystemKeepsCannotBeChanged)
{
    // Shown while the first map is in place, so the disk already carries OLD when the map changes.
    showTree();
    // The scratch tree becomes the mount point of a file system labelled FIXED.
    settings.write("dev-disk", "");
    std::filesystem::create_directories(settings.file("labels"));
    // The link's name is the label and its target the device, which the mount line below gives as
    // its source; that shared path ties FIXED to the scratch tree.
    std::filesystem::create_symlink(settings.file("dev-disk"), settings.file("labels/FIXED"));
    installDrives("40 1 8:99 / " + tree.path().string() + " rw - ext4 " + settings.file("dev-disk") +
                  " rw\n");
    answerWith(QStringLiteral("NEW"));
    type('V');
    EXPECT_EQ(asked(), Lines{"Change Volume Label: Unable to change volume label."});
    EXPECT_EQ(disk->volumeLabel, "OLD");
}

}  // namespace
}  // namespace corvane::testing
