#pragma once

// TfileSpecDialog, "File Filter": the user types a file specification or picks one of the
// file specification history. OK refuses a text that is too long or that the filter
// cannot compile; otherwise the text goes to the caller and, when not empty, to the top
// of the history.

#include "ui/dialogs.h"

#include <string>

namespace corvane {

class TsimpleComboBox;

class TfileSpecDialog : public Tdialog {
    Q_OBJECT
public:
    enum { eID_SPEC = 111 };
    enum { kHelpContext = 510 };
    // A specification must be shorter than this many bytes.
    static constexpr int kMaxLength = 256;

    // On OK the file specification typed goes to `spec`; Cancel leaves it alone.
    TfileSpecDialog(QWidget* parent, std::string& spec);

    TsimpleComboBox* specBox() const { return box; }

    bool CanClose() override;
    void EvGetHelpContext(std::uint32_t& context) override { context = kHelpContext; }

protected:
    void SetupWindow() override;

private:
    void buildControls();
    void refuse();

    std::string& spec;
    TsimpleComboBox* box = nullptr;
};

}  // namespace corvane
