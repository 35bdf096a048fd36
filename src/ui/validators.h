#pragma once

// Validators for the edits of dialogs.
//
// TfilterValidator admits only the characters of a set. Attached to an edit, a typed
// character outside the set is refused and reported with "Invalid character in input"
// (exclamation icon, the application's name as caption) through the dialog seam; pasted
// text holding such a character is refused silently. Backspace, Delete and the other
// editing keys always pass.
//
// TrangeValidator admits an integer between two bounds; a value outside them is reported
// on OK with "Value is not in the range MIN to MAX." (Tdialog::CanClose calls valid()).
//
//   auto* validator = new TrangeValidator(1, lineCount, edit);  // owned by the edit
//   validator->attach(edit);

#include <QString>
#include <QValidator>

#include <vector>

class QLineEdit;
class QWidget;

namespace corvane {

// A set of characters written as a list with ranges: "0-9A-Fa-f". A "-" that is first or
// last in the list stands for itself.
class TcharSet {
public:
    explicit TcharSet(const QString& spec = {});
    bool contains(char32_t character) const;

private:
    struct Trange {
        char32_t first;
        char32_t last;
    };
    std::vector<Trange> ranges;
};

class TfilterValidator : public QValidator {
    Q_OBJECT
public:
    explicit TfilterValidator(const QString& characters, QObject* parent = nullptr);

    // Makes this the edit's validator and reports refused typed characters.
    void attach(QLineEdit* edit);
    // Removes this validator from the edit.
    void detach(QLineEdit* edit);

    bool accepts(char32_t character) const { return charSet.contains(character); }
    bool acceptsAll(const QString& text) const;

    State validate(QString& input, int& position) const override;

    // Whether the whole text is acceptable when the dialog closes with OK.
    virtual bool isValid(const QString& text) const;
    // Tells the user why the text is not valid.
    virtual void error(QWidget* owner) const;
    // isValid, or the error and false.
    bool valid(const QString& text, QWidget* owner) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void setCharacters(const QString& characters) { charSet = TcharSet(characters); }

private:
    TcharSet charSet;
};

class TrangeValidator : public TfilterValidator {
    Q_OBJECT
public:
    TrangeValidator(long min, long max, QObject* parent = nullptr);

    long minimum() const { return min; }
    long maximum() const { return max; }
    void setRange(long newMin, long newMax);

    State validate(QString& input, int& position) const override;
    bool isValid(const QString& text) const override;
    void error(QWidget* owner) const override;

protected:
    // The characters admitted besides those of the decimal form; for derived validators
    // that read another notation.
    TrangeValidator(long min, long max, const QString& characters, QObject* parent);
    // Reads the text as a number; false when it is not one.
    virtual bool parse(const QString& text, long& value) const;

private:
    long min;
    long max;
};

// ThexRangeValidator: TrangeValidator for a number written in hexadecimal (digits 0-9 and
// a-f in either case); a value outside the bounds is reported with them in lowercase hex,
// "Value is not in the range 0 to 1f.".
class ThexRangeValidator : public TrangeValidator {
    Q_OBJECT
public:
    ThexRangeValidator(long min, long max, QObject* parent = nullptr);

    void error(QWidget* owner) const override;

    // Reads hexadecimal digits; false for anything else, an empty text or a value past
    // the range of long.
    static bool parseHex(const QString& text, long& value);

protected:
    bool parse(const QString& text, long& value) const override;
};

}  // namespace corvane
