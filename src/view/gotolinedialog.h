#pragma once

// TgotoLineDialog, "Goto Line": shows the number of lines of the file and asks for the line
// to go to, 1 to that number; a value outside the range is refused on OK with the range
// validator's message, and the dialog stays open.

#include "ui/dialogs.h"

#include <cstdint>

class QLabel;
class QLineEdit;

namespace corvane {

class TrangeValidator;

class TgotoLineDialog : public Tdialog {
    Q_OBJECT
public:
    enum { eID_TOTAL_LINES = 121, eID_NEW_LINE = 122 };

    // `currentLine` counts from 1 and is what the edit starts with.
    TgotoLineDialog(QWidget* parent, std::int64_t lineCount, std::int64_t currentLine);

    QLabel* totalLinesField() const { return total; }
    QLineEdit* newLineEdit() const { return edit; }
    // The line chosen, from 1; valid once the dialog closed with OK.
    std::int64_t line() const { return chosen; }

    bool CanClose() override;

protected:
    void SetupWindow() override;

private:
    std::int64_t lineCount;
    std::int64_t currentLine;
    std::int64_t chosen = 0;
    QLabel* total = nullptr;
    QLineEdit* edit = nullptr;
    TrangeValidator* range = nullptr;
};

}  // namespace corvane
