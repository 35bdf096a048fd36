#pragma once

// ToverwriteDialog, "Verify Overwrite": a file about to replace an existing one. It shows
// both, each with its directory, name, size, attributes and date and time, and asks
// whether to overwrite: Yes (6), No (7) or Cancel (2; also Esc). Its buttons take their
// letters alone (Y, N, C), as the message boxes do.

#include "ui/dialogs.h"

#include <string>

class QLabel;

namespace corvane {

class TfileEntry;

class ToverwriteDialog : public Tdialog {
    Q_OBJECT
public:
    enum {
        eID_SOURCE_DIR = 191,
        eID_SOURCE_NAME = 192,
        eID_SOURCE_SIZE = 193,
        eID_SOURCE_ATTRIBUTES = 194,
        eID_SOURCE_DATE = 195,
        eID_TARGET_DIR = 196,
        eID_TARGET_NAME = 197,
        eID_TARGET_SIZE = 198,
        eID_TARGET_ATTRIBUTES = 199,
        eID_TARGET_DATE = 200,
    };

    // `target` is the path in the program's form ('d:\save\a.txt'); `existing` describes
    // the file there.
    ToverwriteDialog(QWidget* parent, TfileEntry& source, const std::string& target,
                     TfileEntry& existing);

    // The text of a static control by its id, null for an unknown id.
    QLabel* text(int id) const;

    void reject() override;
    bool PreProcessMsg(const TkeyMsg& msg) override;

protected:
    void SetupWindow() override;

private:
    void buildControls();

    TfileEntry& source;
    std::string target;
    TfileEntry& existing;
    QLabel* texts[10] = {};
};

// The directory part of a path in the program's form: up to its last "\", which is kept
// for a drive's root ('c:\a.txt' gives 'c:\', 'c:\dir\a.txt' gives 'c:\dir').
std::string directoryOfPath(const std::string& path);

}  // namespace corvane
