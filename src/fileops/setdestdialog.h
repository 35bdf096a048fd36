#pragma once

// TsetDestDialog, "Set Destination": where the files of a copy or move command go. It
// shows the source directory and the command's caption, offers the target-directory
// history and starts from the other pane's current directory while the screen is split.
// "Change Dir Name" picks the destination from the disks (TpickDirDlg); in the one-file
// form "Change File Name" gives the target another name (TchangeFileNameDialog); in the
// several-files form "Automatic Overwrite" lets existing files be replaced without a
// question. OK validates the destination (validateDirName), offering to create it.

#include "model/dirops.h"
#include "ui/dialogs.h"

#include <string>

class QCheckBox;
class QLabel;
class QPushButton;

namespace corvane {

class TsimpleComboBox;

class TsetDestDialog : public Tdialog {
    Q_OBJECT
public:
    enum {
        eID_SOURCE = 171,
        eID_FILENAME_LABEL = 172,
        eID_FILENAME = 173,
        eID_CAPTION = 174,
        eID_CHANGE_DIR = 175,
        eID_DESTINATION = 176,
        eID_NEW_NAME_LABEL = 177,
        eID_NEW_NAME = 178,
        eID_CHANGE_NAME = 179,
        eID_AUTO_OVERWRITE = 180,
    };
    static constexpr std::uint32_t kHelpContext = 530;
    // A destination must be shorter than this many bytes.
    static constexpr int kMaxLength = 260;

    // Several files: on OK `destination` and `autoOverwrite` receive the choice.
    TsetDestDialog(QWidget* parent, const QString& caption, const std::string& sourcePath,
                   std::string& destination, bool& autoOverwrite);
    // One file: on OK `destination` and `fileName` (the target's name) receive the choice.
    TsetDestDialog(QWidget* parent, const QString& caption, const std::string& sourcePath,
                   std::string& destination, std::string& fileName);

    // After OK: the way to the destination directory from its drive's root.
    const TchainRoute& destinationRoute() const { return route; }

    QLabel* sourceText() const { return source; }
    QLabel* fileNameText() const { return fileNameLabel; }
    QLabel* captionText() const { return captionLabel; }
    QLabel* newNameText() const { return newNameLabel; }
    QPushButton* changeDirButton() const { return changeDir; }
    QPushButton* changeNameButton() const { return changeName; }
    TsimpleComboBox* destinationBox() const { return box; }
    QCheckBox* autoOverwriteBox() const { return autoOverwriteCheck; }
    bool isOneFileForm() const { return fileName != nullptr; }

    // The buttons' actions.
    void pickDirectory();
    void changeFileName();

    bool CanClose() override;
    void EvGetHelpContext(std::uint32_t& context) override { context = kHelpContext; }

protected:
    void SetupWindow() override;

private:
    TsetDestDialog(QWidget* parent, const QString& caption, const std::string& sourcePath,
                   std::string& destination, bool* autoOverwrite, std::string* fileName);
    void buildControls(const QString& caption);
    void backToDestination();

    std::string sourcePath;
    std::string& destination;
    bool* autoOverwrite = nullptr;
    std::string* fileName = nullptr;
    std::string workingName;
    TchainRoute route;

    QLabel* source = nullptr;
    QLabel* fileNameTitle = nullptr;
    QLabel* fileNameLabel = nullptr;
    QLabel* captionLabel = nullptr;
    QPushButton* changeDir = nullptr;
    TsimpleComboBox* box = nullptr;
    QLabel* newNameTitle = nullptr;
    QLabel* newNameLabel = nullptr;
    QPushButton* changeName = nullptr;
    QCheckBox* autoOverwriteCheck = nullptr;
};

}  // namespace corvane
