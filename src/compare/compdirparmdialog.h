#pragma once

// TcompDirParmDlg, "Compare Directory Parameters": what the directory comparison looks at
// and whether the files that match are tagged or untagged, then, on OK, the comparison
// itself. Each file of the list is looked up by name in the against directory:
//
// - without a namesake there, it takes the tag setting when File Name is Unique;
// - with one, File Name Identical makes it match, the date test (when not Ignored)
//   decides instead, and the content test (when not Ignored) decides over both. A file
//   that matches takes the tag setting; the others keep their tags.
//
// Files that exist only in the against directory are never looked at. A long comparison
// shows the progress window and can be stopped; what was compared keeps its new tags.
// "Change Directory" closes the dialog with eCDP_CHANGE_DIRECTORY so that the caller asks
// for another directory.

#include "compare/comparesettings.h"
#include "compare/contentcompare.h"
#include "ui/dialogs.h"

#include <string>

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;

namespace corvane {

class TdirEntry;
class TfileList;
class Tprogress;

class TcompDirParmDlg : public Tdialog {
    Q_OBJECT
public:
    enum {
        eID_SOURCE = 271,
        eID_AGAINST = 272,
        eID_TAG = 273,
        eID_UNTAG = 274,
        eID_NAME_UNIQUE = 275,
        eID_NAME_IDENTICAL = 276,
        eID_NAME_IGNORED = 277,
        eID_DATE_NEWER = 278,
        eID_DATE_OLDER = 279,
        eID_DATE_DIFFERENT = 280,
        eID_DATE_IDENTICAL = 281,
        eID_DATE_IGNORED = 282,
        eID_BIN_IDENTICAL = 283,
        eID_BIN_DIFFERENT = 284,
        eID_BIN_IGNORED = 285,
        eCDP_CHANGE_DIRECTORY = 286,
    };
    static constexpr std::uint32_t kHelpContext = 560;

    // sourceDir: the directory of the disk window's current tree line; against: the
    // directory chosen in the compare dialog, in the program's form; files: the disk
    // window's file list, whose files are compared and tagged.
    TcompDirParmDlg(QWidget* parent, TdirEntry* sourceDir, const std::string& against,
                    TfileList& files);
    ~TcompDirParmDlg() override;

    // The settings as the radio buttons show them now.
    TcompareSettings chosenSettings() const;

    QLabel* sourceText() const { return sourceLabel; }
    QLabel* againstText() const { return againstLabel; }
    QPushButton* changeDirButton() const { return changeDir; }
    QRadioButton* tagButton() const { return tagRadio; }
    QRadioButton* untagButton() const { return untagRadio; }
    // The radio button of a choice: a group's value (TfileNameTest, TdateTest,
    // TcontentTest).
    QRadioButton* fileNameButton(std::int32_t choice) const;
    QRadioButton* dateButton(std::int32_t choice) const;
    QRadioButton* contentButton(std::int32_t choice) const;

    // What the last comparison did.
    int filesCompared() const { return compared; }
    int filesChanged() const { return changed; }
    // The bytes of each side read by the content test.
    std::uint64_t bytesCompared() const { return bytesBefore; }
    bool wasStopped() const { return stopped; }

    // Whether the two files hold the same bytes: 0 when they have the same length and
    // the same bytes, any other value otherwise, also after an error, which is shown.
    // The paths are host paths; the shown ones name the files in the messages.
    int binaryFileCompare(const std::string& sourceHostPath, const std::string& sourceShown,
                          const std::string& againstHostPath, const std::string& againstShown);

    bool CanClose() override;
    void EvGetHelpContext(std::uint32_t& context) override { context = kHelpContext; }

protected:
    void SetupWindow() override;

private:
    void buildControls();
    // Runs the comparison with these settings; false when it could not start (the
    // against directory cannot be read), after saying so.
    bool runComparison(const TcompareSettings& settings);

    TdirEntry* sourceDir = nullptr;
    std::string against;
    TfileList& files;
    TcompareSettings settings;
    TcontentComparer contentComparer;
    Tprogress* progress = nullptr;      // while a comparison runs
    std::uint64_t bytesBefore = 0;      // bytes compared before the current file
    std::uint64_t bytesToCompare = 0;
    int compared = 0;
    int changed = 0;
    bool stopped = false;

    QLabel* sourceLabel = nullptr;
    QLabel* againstLabel = nullptr;
    QPushButton* changeDir = nullptr;
    QRadioButton* tagRadio = nullptr;
    QRadioButton* untagRadio = nullptr;
    QButtonGroup* fileNameGroup = nullptr;
    QButtonGroup* dateGroup = nullptr;
    QButtonGroup* contentGroup = nullptr;
};

}  // namespace corvane
