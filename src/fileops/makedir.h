#pragma once

// Making a directory below the tree's current one ("M" in tree mode): the Make Directory
// dialog, which creates the directory and brings it into the image, and the command that
// shows it as a new line of the tree.

#include "ui/dialogs.h"

#include <string>

class QLabel;

namespace corvane {

class TcommandSite;
class TdirEntry;
class TsimpleComboBox;

// "Make Directory": the parent's path, and the new name typed or taken from the
// make-directory history. OK refuses a name of 260 characters or more and the name of a
// sub-directory or file the parent has; otherwise it creates the directory in lower case
// below the parent, adds it to the image (read with its files), keeps the name as typed in
// the history and closes. A name that cannot be made (one holding "/" or "\", or one the
// system refuses) keeps the dialog open.
class TmakeDirDialog : public Tdialog {
    Q_OBJECT
public:
    enum { eID_CURRENT_DIRECTORY = 161, eID_NEW_NAME = 162 };
    static constexpr int kMaxLength = 260;

    // `directory` is the parent, with its files logged.
    TmakeDirDialog(QWidget* parent, TdirEntry& directory);

    QLabel* currentDirectoryText() const { return currentDirectory; }
    TsimpleComboBox* nameBox() const { return box; }

    bool CanClose() override;

protected:
    void SetupWindow() override;

private:
    void buildControls();
    bool refuse(const QString& text);
    bool isUnique(const std::string& name) const;

    TdirEntry& directory;
    QLabel* currentDirectory = nullptr;
    TsimpleComboBox* box = nullptr;
};

void makeDirectory(TcommandSite& site);

}  // namespace corvane
