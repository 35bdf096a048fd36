#pragma once

// The volume label of the disk a window shows ("V" in tree mode): the Set Volume Label
// dialog and the command that sets the label through the disk.

#include "ui/dialogs.h"

#include <string>

class QLabel;
class QLineEdit;

namespace corvane {

class TcommandSite;

// "Set Volume Label": the current label and an edit for the new one. OK hands back the
// edit's text as typed; an empty edit gives the empty label, which removes the label. A
// text that cannot be kept as typed (one holding a control character, or a character the
// locale cannot write) is refused and the dialog stays open.
class TvolumeLabelDialog : public Tdialog {
    Q_OBJECT
public:
    enum { eID_CURRENT_LABEL = 241, eID_NEW_LABEL = 242 };
    enum { kHelpContext = 520 };

    TvolumeLabelDialog(QWidget* parent, std::string& label);

    QLabel* currentLabelText() const { return currentLabel; }
    QLineEdit* newLabelEdit() const { return edit; }

    bool CanClose() override;
    void EvGetHelpContext(std::uint32_t& context) override { context = kHelpContext; }

protected:
    void SetupWindow() override;

private:
    void buildControls();

    std::string& label;
    QLabel* currentLabel = nullptr;
    QLineEdit* edit = nullptr;
};

void setVolumeLabel(TcommandSite& site);

}  // namespace corvane
