#pragma once

// TpickDirDlg, "Pick Directory": walks the directories of the possible disks. The list
// shows the sub-directories of the current path (and ".."); Enter or a double click on a
// line goes into it, Shift with a disk's letter switches to that disk's root, and OK
// elsewhere settles on the current path.

#include "ui/dialogs.h"

#include <string>
#include <vector>

class QLabel;
class QListWidget;

namespace corvane {

class TpickDirDlg : public Tdialog {
    Q_OBJECT
public:
    enum { eID_PATH = 251, eID_DISKS = 252, eID_DIRECTORIES = 253 };
    static constexpr std::uint32_t kHelpContext = 540;

    // Opens on `path` (a directory path in the program's form, 'c:\') and puts the path
    // settled on there on OK.
    TpickDirDlg(QWidget* parent, std::string& path);

    QLabel* pathText() const { return pathLabel; }
    QLabel* disksStrip() const { return disks; }
    QListWidget* directories() const { return list; }
    // The path shown now.
    std::string currentPath() const;

    // Goes into the directory of a line of the list (".." goes up).
    void enterLine(int row);
    // Switches to the root of a possible disk, asking while the disk is not ready.
    void switchDisk(int driveIndex);

    bool CanClose() override;
    bool PreProcessMsg(const TkeyMsg& msg) override;
    void EvGetHelpContext(std::uint32_t& context) override { context = kHelpContext; }

protected:
    void SetupWindow() override;

private:
    void buildControls();
    void fillList();

    std::string& result;
    int driveIndex = -1;
    // The names from the drive's root down to the current directory, as the disk spells them.
    std::vector<std::string> diskNames;
    // The name on the disk of each line of the list; ".." for the way up.
    std::vector<std::string> lineNames;
    QLabel* pathLabel = nullptr;
    QLabel* disks = nullptr;
    QListWidget* list = nullptr;
};

}  // namespace corvane
