#pragma once

// TfileSortDialog, "File Sort Criteria": the sort key as five radio buttons and the
// direction and grouping by directory as two check boxes. OK writes the choice back into
// the caller's criteria. With QuickDialogs on, choosing a key (a click or its letter)
// confirms the dialog at once.

#include "model/filelist.h"
#include "ui/dialogs.h"

class QButtonGroup;
class QCheckBox;
class QRadioButton;

namespace corvane {

class TfileSortDialog : public Tdialog {
    Q_OBJECT
public:
    // Control ids of the dialog template; a key's button is eID_NAME - 1 + key.
    enum {
        eID_NAME = 101,
        eID_EXTENSION = 102,
        eID_DATE_TIME = 103,
        eID_SIZE = 104,
        eID_NATURAL = 105,
        eID_DESCENDING = 106,
        eID_PATH_INCLUDED = 107,
    };

    // The dialog opens on `criteria` and writes the new value there on OK.
    TfileSortDialog(QWidget* parent, TsortCriteria& criteria);

    QRadioButton* keyButton(int id) const;
    QCheckBox* descendingBox() const { return descending; }
    QCheckBox* pathIncludedBox() const { return pathIncluded; }

    bool CanClose() override;
    bool PreProcessMsg(const TkeyMsg& msg) override;

protected:
    void SetupWindow() override;

private:
    void buildControls();
    void keyClicked();

    TsortCriteria& criteria;
    QButtonGroup* keys = nullptr;
    QCheckBox* descending = nullptr;
    QCheckBox* pathIncluded = nullptr;
};

}  // namespace corvane
