#include "fileops/volumelabel.h"

#include "fileops/diskreach.h"
#include "model/disk.h"
#include "platform/drives.h"
#include "ui/commands.h"
#include "ui/nametext.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

namespace {

// Whether the text survives as the bytes a label is kept in: every character written in
// the locale's encoding and read back the same, and none that would break the line the
// label is kept on.
bool keepsAsTyped(const QString& text, std::string& bytes)
{
    const QByteArray encoded = text.toLocal8Bit();
    if (QString::fromLocal8Bit(encoded) != text)
        return false;
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        return false;
    bytes = encoded.toStdString();
    return true;
}

}  // namespace

TvolumeLabelDialog::TvolumeLabelDialog(QWidget* parent, std::string& label)
    : Tdialog(parent, QStringLiteral("Set Volume Label")), label(label)
{
    buildControls();
}

void TvolumeLabelDialog::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Current Label"), this));
    currentLabel = new QLabel(this);
    currentLabel->setObjectName(QStringLiteral("currentLabel"));
    layout->addWidget(currentLabel);
    auto* newLabel = new QLabel(QStringLiteral("&New Label"), this);
    layout->addWidget(newLabel);
    edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("newLabel"));
    edit->setMinimumWidth(240);
    newLabel->setBuddy(edit);
    layout->addWidget(edit);
    addOkCancelButtons(layout);
}

void TvolumeLabelDialog::SetupWindow()
{
    currentLabel->setText(nameText(label));
    edit->clear();
    edit->setFocus();
}

bool TvolumeLabelDialog::CanClose()
{
    if (!Tdialog::CanClose())
        return false;
    std::string typed;
    if (!keepsAsTyped(edit->text(), typed)) {
        messageBox(this, QStringLiteral("Unable to get new volume label."), QStringLiteral("Error"), eMI_STOP);
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    label = typed;
    return true;
}

void setVolumeLabel(TcommandSite& site)
{
    Tdisk* disk = site.shownDisk();
    if (disk == nullptr)
        return;
    std::string label = disk->volumeLabel;
    TvolumeLabelDialog dialog(site.dialogOwner(), label);
    if (execDialog(dialog) != QDialog::Accepted)
        return;
    if (label != disk->volumeLabel) {
        // The label is kept where the drive map keeps it; a call the user gave up fails.
        const bool set = diskStep(disk->rootPath(), [map = driveMap(), index = disk->driveIndex, label] {
                             return map.setVolumeLabel(index, label);
                         }).value_or(false);
        if (!set) {
            messageBox(site.dialogOwner(), QStringLiteral("Unable to change volume label."),
                       QStringLiteral("Change Volume Label"), eMI_STOP);
            return;
        }
        disk->volumeLabel = label;
    }
    site.updateStatistics();
}

}  // namespace corvane
