#pragma once

// TcompareDlg: what a directory or a file is compared against. In its "Compare
// Directories" form (F5) it asks for the directory to compare the source directory with;
// in its "Compare Files" form (the file compare command) it also names the file there,
// which starts as the source file's name, and whether to wait for the compare program.
// The against directory starts as the other pane's current directory while the screen is
// split, and the compare history offers the recent ones. OK checks and resolves the
// typed directory (validateDirName, relative to the source directory, never creating it).

#include "ui/dialogs.h"

#include <string>

class QCheckBox;
class QLabel;
class QPushButton;

namespace corvane {

class TsimpleComboBox;

class TcompareDlg : public Tdialog {
    Q_OBJECT
public:
    enum {
        eID_SOURCE_DIR = 261,
        eID_SOURCE_NAME_LABEL = 262,
        eID_SOURCE_NAME = 263,
        eID_AGAINST = 264,
        eID_CHANGE_DIR = 265,
        eID_AGAINST_NAME_LABEL = 266,
        eID_CHANGE_NAME = 267,
        eID_AGAINST_NAME = 268,
        eID_WAIT = 269,
    };
    static constexpr std::uint32_t kHelpContext = 550;
    // The against directory must be shorter than this many bytes.
    static constexpr int kMaxLength = 260;

    // "Compare Directories": on OK `against` receives the against directory ('c:\old').
    TcompareDlg(QWidget* parent, const std::string& sourceDir, std::string& against);
    // "Compare Files": on OK `against` receives the against file's path (directory, "\",
    // file name) and `wait` the state of "Wait for the compare program to exit".
    TcompareDlg(QWidget* parent, const std::string& sourceDir, const std::string& sourceName,
                std::string& against, bool& wait);

    bool isFilesForm() const { return filesForm; }
    // After OK: the against directory, or in the files form the against file, on the host.
    const std::string& againstHostPath() const { return hostPath; }
    // The against file name as it stands now (files form).
    const std::string& againstFileName() const { return againstName; }

    QLabel* sourceDirText() const { return sourceDirLabel; }
    QLabel* sourceNameText() const { return sourceNameLabel; }
    TsimpleComboBox* againstBox() const { return box; }
    QPushButton* changeDirButton() const { return changeDir; }
    QLabel* againstNameText() const { return againstNameLabel; }
    QPushButton* changeNameButton() const { return changeName; }
    QCheckBox* waitBox() const { return waitCheck; }

    // The buttons' actions.
    void pickDirectory();
    void changeFileName();

    bool CanClose() override;
    void EvGetHelpContext(std::uint32_t& context) override { context = kHelpContext; }

protected:
    void SetupWindow() override;

private:
    TcompareDlg(QWidget* parent, const std::string& sourceDir, const std::string* sourceName,
                std::string& against, bool* wait);
    void buildControls();
    void backToAgainst();
    bool refuse(const QString& text);

    std::string sourceDir;
    std::string sourceName;
    std::string& against;
    bool* wait = nullptr;
    std::string againstName;
    bool filesForm = false;
    std::string hostPath;

    QLabel* sourceDirLabel = nullptr;
    QLabel* sourceNameTitle = nullptr;
    QLabel* sourceNameLabel = nullptr;
    TsimpleComboBox* box = nullptr;
    QPushButton* changeDir = nullptr;
    QLabel* againstNameTitle = nullptr;
    QLabel* againstNameLabel = nullptr;
    QPushButton* changeName = nullptr;
    QCheckBox* waitCheck = nullptr;
};

}  // namespace corvane
