/*
 * Every way of picking an entry, by mouse or by arrow key, goes through selectItem, which moves
 * the list's current row and then copies the entry into the edit. Nothing runs the other way:
 * typing or setText leaves the current row alone, so the next arrow key steps from that row, not
 * from the text. Key presses in the edit pass through the event filter first.
 */
#include "ui/simplecombo.h"

#include "ui/history.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

TsimpleComboBox::TsimpleComboBox(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    lineEdit = new QLineEdit(this);
    listBox = new QListWidget(this);
    listBox->setSelectionMode(QAbstractItemView::SingleSelection);
    listBox->setUniformItemSizes(true);
    layout->addWidget(lineEdit);
    layout->addWidget(listBox);
    setFocusProxy(lineEdit);
    lineEdit->installEventFilter(this);

    // The click moved the focus to the list; handing it back keeps Up and Down arriving at the
    // filter.
    connect(listBox, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        selectItem(listBox->row(item));
        lineEdit->setFocus();
    });
    // The text is copied before the signal, so a receiver already reads the chosen entry from
    // text().
    connect(listBox, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        selectItem(listBox->row(item));
        emit itemChosen();
    });
}

void TsimpleComboBox::addHistory(const Thistory& history)
{
    for (const std::string& entry : history)
        addItem(historyText(entry));
}

void TsimpleComboBox::addItem(const QString& text) { listBox->addItem(text); }

int TsimpleComboBox::count() const { return listBox->count(); }

QString TsimpleComboBox::item(int index) const
{
    const QListWidgetItem* entry = listBox->item(index);
    return entry != nullptr ? entry->text() : QString();
}

QString TsimpleComboBox::text() const { return lineEdit->text(); }

void TsimpleComboBox::setText(const QString& text)
{
    lineEdit->setText(text);
    // With everything selected, the next typed character replaces the text.
    lineEdit->selectAll();
}

void TsimpleComboBox::selectItem(int index)
{
    if (index < 0 || index >= listBox->count())
        return;
    listBox->setCurrentRow(index);
    setText(listBox->item(index)->text());
}

bool TsimpleComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != lineEdit || event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Up && key != Qt::Key_Down)
        return false;
    if (listBox->count() == 0)
        return true;
    // No current row reads as -1. With three entries, Down goes from -1 to 0 and stays at 2; Up
    // goes to 0 from both -1 and 0.
    const int current = listBox->currentRow();
    if (key == Qt::Key_Down)
        selectItem(current < 0 ? 0 : std::min(current + 1, listBox->count() - 1));
    else
        selectItem(current <= 0 ? 0 : current - 1);
    return true;
}

QString historyText(const std::string& entry)
{
    return QString::fromLocal8Bit(entry.data(), static_cast<qsizetype>(entry.size()));
}

// Characters the local encoding cannot represent do not survive the way to an entry and back.
std::string historyEntry(const QString& text) { return text.toLocal8Bit().toStdString(); }

}  // namespace corvane
