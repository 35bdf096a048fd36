#pragma once

// TlogDiskDialog, "Select Disk To Log": the user types a drive letter and picks how much
// of the disk to read. OK makes the disk of that letter the chosen one (logging it unless
// As Is is checked) and hands it to the caller's variable.

#include "ui/dialogs.h"

#include <array>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace corvane {

class Tdisk;
class TfilterValidator;

class TlogDiskDialog : public Tdialog {
    Q_OBJECT
public:
    // Control ids of the dialog template.
    enum {
        eID_DISK_EDIT = 141,
        eID_LOGGED_DISKS = 142,
        eID_POSSIBLE_DISKS = 143,
        eID_ROOT_TREE = 144,
        eID_ROOT_ONLY = 145,
        eID_TREE_ONLY = 146,
        eID_FULL_DISK = 147,
        eID_AS_IS = 148,
    };

    // The chosen disk goes to *ppDisk; the dialog works on the settings object's disks.
    TlogDiskDialog(QWidget* parent, Tdisk** ppDisk);

    QLineEdit* diskEdit() const { return edit; }
    QLabel* loggedDisksStrip() const { return loggedDisks; }
    QLabel* possibleDisksStrip() const { return possibleDisksLabel; }
    QRadioButton* methodButton(int id) const;

    bool CanClose() override;

protected:
    void SetupWindow() override;

private:
    void buildControls();
    void editChanged(const QString& text);
    // The log flags of the checked method; 0 for As Is.
    int methodFlags() const;
    void logChosenDisk(Tdisk& disk);

    Tdisk** ppDisk;
    QLineEdit* edit = nullptr;
    QLabel* loggedDisks = nullptr;
    QLabel* possibleDisksLabel = nullptr;
    QButtonGroup* methods = nullptr;
    TfilterValidator* letterFilter = nullptr;
};

}  // namespace corvane
