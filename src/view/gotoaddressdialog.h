#pragma once

// TgotoAddressDialog, "Goto Address": shows the highest address (the file size) and asks
// for the address to go to, from 0 to it, read as hexadecimal or as decimal as the group
// "Interpret Address As" says. Switching the format writes the maximum and the address
// again in the new one; in the edit, "H" and "M" switch it as the buttons do. A value
// outside the range is refused on OK with the validator's message, and the dialog stays
// open. Addresses are 64-bit.
//
// TgotoAddressEdit: the address edit, which turns "H" and "M" (either case) into a
// request to switch the format instead of text, before its validator sees them.

#include "ui/dialogs.h"

#include <QLineEdit>

#include <cstdint>

class QLabel;
class QRadioButton;

namespace corvane {

class TrangeValidator;

class TgotoAddressEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TgotoAddressEdit(QWidget* parent);

    // Makes `validator` the edit's validator in place of the one before, which is deleted.
    void setRangeValidator(TrangeValidator* validator);
    TrangeValidator* rangeValidator() const { return range; }

signals:
    // "H" (hex) or "M" (decimal) was typed.
    void formatRequested(bool hex);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TrangeValidator* range = nullptr;
};

class TgotoAddressDialog : public Tdialog {
    Q_OBJECT
public:
    enum {
        eID_MAX_ADDRESS = 131,
        eID_NEW_ADDRESS = 132,
        eID_HEX = 133,
        eID_DECIMAL = 134,
    };

    TgotoAddressDialog(QWidget* parent, std::int64_t maximum, bool hex, std::int64_t address);

    QLabel* maxAddressField() const { return maxField; }
    TgotoAddressEdit* addressEdit() const { return edit; }
    QRadioButton* hexButton() const { return hexRadio; }
    QRadioButton* decimalButton() const { return decimalRadio; }

    // The format in force: hexadecimal, or decimal.
    bool hexFormat() const { return hex; }
    // The address chosen; valid once the dialog closed with OK.
    std::int64_t address() const { return chosen; }

    // Switches the format as a click on its button does.
    void chooseFormat(bool hexadecimal);

    // A number as the dialog writes it in a format: "%lx" or "%ld".
    static QString formatAddress(std::int64_t value, bool hexadecimal);
    // Reads the text in a format; false when it is not a number of that format.
    static bool parseAddress(const QString& text, bool hexadecimal, std::int64_t& value);

    bool CanClose() override;

protected:
    void SetupWindow() override;

private:
    void writeFields(std::int64_t value);
    void useValidator();

    std::int64_t maximum;
    std::int64_t initial;
    bool hex;
    std::int64_t chosen = 0;
    QLabel* maxField = nullptr;
    TgotoAddressEdit* edit = nullptr;
    QRadioButton* hexRadio = nullptr;
    QRadioButton* decimalRadio = nullptr;
};

}  // namespace corvane
