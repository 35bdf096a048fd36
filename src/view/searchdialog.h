#pragma once

// TsearchDialog, "Search": the query with the search history below it, Text or Binary,
// and the two flags of Text searches. OK checks the query in a fixed order and refuses
// it with a message that says why; an accepted query goes to the top of the history and
// back to the caller with the mode.

#include "ui/dialogs.h"
#include "ui/simplecombo.h"

#include <string>

class QButtonGroup;
class QCheckBox;
class QRadioButton;

namespace corvane {

class TfilterValidator;

// The query field: an edit line with the search history always shown below it.
class TsearchComboBox : public TsimpleComboBox {
    Q_OBJECT
public:
    using TsimpleComboBox::TsimpleComboBox;
};

class TsearchDialog : public Tdialog {
    Q_OBJECT
public:
    enum {
        eID_QUERY = 151,
        eID_TEXT = 152,
        eID_BINARY = 153,
        eID_REGEX = 154,
        eID_CASE_SENSITIVE = 155,
    };
    // A query must be shorter than this many bytes.
    static constexpr int kMaxLength = 128;
    // What Binary queries may hold: hex digits and spaces.
    static constexpr const char* kHexCharacters = "0-9A-Fa-f ";

    // `mode` (kSearchText or kSearchBinary) chooses the button checked on opening and
    // gets the mode chosen on OK; `query` gets the accepted query.
    TsearchDialog(QWidget* parent, int& mode, std::string& query);

    TsearchComboBox* queryBox() const { return box; }
    QRadioButton* modeButton(int id) const;
    QCheckBox* regexBox() const { return regex; }
    QCheckBox* caseSensitiveBox() const { return caseSensitive; }
    // Whether the hex filter is on the query field (Binary mode).
    bool hexFilterAttached() const;

    bool CanClose() override;
    bool PreProcessMsg(const TkeyMsg& msg) override;

protected:
    void SetupWindow() override;

private:
    void buildControls();
    void setBinary(bool binary);
    void controlClicked();
    bool refuse(const QString& text);
    bool checkExpression(const std::string& text);

    int& mode;
    std::string& query;
    TsearchComboBox* box = nullptr;
    QButtonGroup* modes = nullptr;
    QCheckBox* regex = nullptr;
    QCheckBox* caseSensitive = nullptr;
    TfilterValidator* hexFilter = nullptr;
};

// A view's "S": the Search dialog opened in `mode`, its answer made the current search.
// False when the dialog was cancelled or the search could not be set; the latter is said
// in a message captioned `caption`.
bool askForViewSearch(QWidget* owner, int mode, const char* caption);

}  // namespace corvane
