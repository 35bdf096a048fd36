#pragma once

// TchangeFileNameDialog, "Change File Name": the new name of a file that is copied, moved
// or renamed. It shows the current name and offers the file-name history; OK hands back
// the new name in lower case. The dialog does not add to the history: its callers do.

#include "ui/dialogs.h"

#include <string>

class QLabel;

namespace corvane {

class TsimpleComboBox;

class TchangeFileNameDialog : public Tdialog {
    Q_OBJECT
public:
    enum { eID_CURRENT_NAME = 186, eID_NEW_NAME = 187 };
    static constexpr int kMaxLength = 260;

    // Opens on `name` and replaces it on OK. The caption is "Change File Name" unless
    // another is given.
    TchangeFileNameDialog(QWidget* parent, std::string& name, const QString& caption = {});

    QLabel* currentNameText() const { return currentName; }
    TsimpleComboBox* newNameBox() const { return box; }

    bool CanClose() override;

protected:
    void SetupWindow() override;

private:
    void buildControls();
    bool refuse(const QString& text);

    std::string& name;
    QLabel* currentName = nullptr;
    TsimpleComboBox* box = nullptr;
};

// Whether a file name can name a file in a directory: not empty, not "." or "..", and
// without a "/" or "\" that would make it a path.
bool isValidFileName(const std::string& name);

}  // namespace corvane
