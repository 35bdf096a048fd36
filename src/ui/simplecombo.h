#pragma once

// TsimpleComboBox: an edit line with its list always open below it. Clicking an entry of
// the list, or Up and Down in the edit, copies that entry into the edit; a double click
// on an entry chooses it at once (itemChosen), which a dialog takes as OK.

#include <QString>
#include <QWidget>

#include <string>

class QLineEdit;
class QListWidget;

namespace corvane {

class Thistory;

class TsimpleComboBox : public QWidget {
    Q_OBJECT
public:
    explicit TsimpleComboBox(QWidget* parent = nullptr);

    QLineEdit* edit() const { return lineEdit; }
    QListWidget* list() const { return listBox; }

    // Appends the entries of a history, most recent first, in that order.
    void addHistory(const Thistory& history);
    void addItem(const QString& text);
    int count() const;
    QString item(int index) const;

    QString text() const;
    void setText(const QString& text);

    // Makes an entry of the list the current one and copies it into the edit.
    void selectItem(int index);

signals:
    void itemChosen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* lineEdit = nullptr;
    QListWidget* listBox = nullptr;
};

// The text of a history entry, as the edit shows it, and back.
QString historyText(const std::string& entry);
std::string historyEntry(const QString& text);

}  // namespace corvane
