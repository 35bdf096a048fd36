#include "fileops/attributes.h"

#include "model/fileent.h"
#include "model/filelist.h"
#include "platform/dirlist.h"
#include "ui/accessletters.h"
#include "ui/commands.h"
#include "ui/hourglass.h"
#include "ui/nametext.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include <array>

namespace corvane {

namespace {

struct TattributeBox {
    int id;
    const char* caption;
    std::uint32_t bit;
};

constexpr std::array kBoxes{
    TattributeBox{TattributeDialog::eID_READ_ONLY, "&Read Only", kAttributeReadOnly},
    TattributeBox{TattributeDialog::eID_ARCHIVE, "&Archive", kAttributeArchive},
    TattributeBox{TattributeDialog::eID_SYSTEM, "&System", kAttributeSystem},
    TattributeBox{TattributeDialog::eID_HIDDEN, "&Hidden", kAttributeHidden},
};

}  // namespace

TattributeDialog::TattributeDialog(QWidget* parent, std::uint32_t& attributes)
    : Tdialog(parent, QStringLiteral("Set Attributes")), attributes(attributes)
{
    buildControls();
}

void TattributeDialog::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    for (std::size_t i = 0; i < kBoxes.size(); ++i) {
        boxes[i] = new QCheckBox(QString::fromLatin1(kBoxes[i].caption), this);
        layout->addWidget(boxes[i]);
    }
    addOkCancelButtons(layout);
}

QCheckBox* TattributeDialog::box(int id) const
{
    for (std::size_t i = 0; i < kBoxes.size(); ++i) {
        if (kBoxes[i].id == id)
            return boxes[i];
    }
    return nullptr;
}

void TattributeDialog::SetupWindow()
{
    for (std::size_t i = 0; i < kBoxes.size(); ++i)
        boxes[i]->setChecked((attributes & kBoxes[i].bit) != 0);
    boxes[0]->setFocus();
}

bool TattributeDialog::PreProcessMsg(const TkeyMsg& msg) { return pressAccessLetter(*this, msg); }

bool TattributeDialog::CanClose()
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < kBoxes.size(); ++i) {
        if (boxes[i]->isChecked())
            value |= kBoxes[i].bit;
    }
    attributes = value;
    return true;
}

bool setAttribute(TcommandSite& site, TfileEntry& file, std::uint32_t attributes)
{
    const std::string host = file.hostPath();
    if (setFileAttributes(host, attributes)) {
        file.attributes = attributes;
        return true;
    }
    messageBox(site.dialogOwner(),
               QStringLiteral("Unable to change attributes on '") + nameText(file.fullPath()) +
                   QStringLiteral("'."),
               QStringLiteral("TdiskWindow::setAttribute"), eMI_STOP);
    // The entry shows what the file has, not what it was meant to have.
    FileStatus status;
    if (pathStatus(host, status))
        file.attributes = status.attributes;
    return false;
}

void setCurrentFileAttributes(TcommandSite& site)
{
    TfileEntry* file = site.currentFile();
    if (file == nullptr)
        return;
    std::uint32_t value = file->attributes;
    TattributeDialog dialog(site.dialogOwner(), value);
    if (execDialog(dialog) != QDialog::Accepted)
        return;
    setAttribute(site, *file, value);
    site.redrawFile(site.currentFileIndex());
    site.noteMarksChange();
}

void setTaggedFileAttributes(TcommandSite& site)
{
    QWidget* owner = site.dialogOwner();
    if (!site.anyTagged()) {
        messageBox(owner, QStringLiteral("No files tagged for setting attributes."),
                   QStringLiteral("Set Attributes"), eMI_STOP);
        return;
    }
    std::uint32_t value = 0;
    TattributeDialog dialog(owner, value);
    if (execDialog(dialog) != QDialog::Accepted)
        return;
    {
        ThourGlass hourGlass;
        for (TfileListIter it(site.shownFiles()); it; ++it) {
            if (it.current()->tagged)
                setAttribute(site, *it.current(), value);
        }
    }
    site.makeCurrent(0);
    site.repaintFiles();
    site.noteMarksChange();
}

}  // namespace corvane
