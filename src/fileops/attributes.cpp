/*
 * Shows four attribute bits as check boxes and carries the chosen bits to the disk first, then to
 * the file's entry. The dialog works on a variable of the calling command, which after OK passes
 * it to setAttribute for the current file or for the tagged files in turn. A tagged run shares one
 * directory reach and ends early when a file's outcome is stop.
 */
#include "fileops/attributes.h"

#include "fileops/diskreach.h"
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
#include <cerrno>
#include <optional>

namespace corvane {

namespace {

struct TattributeBox {
    int id;
    const char* caption;
    std::uint32_t bit;
};

// The order counts: box i of the dialog belongs to entry i here, and the first one gets the focus.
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

namespace {

// What the disk made of an attribute change: the bits the file holds afterwards, when it
// could be looked at.
struct TattributeStep {
    TentryStep step;
    std::optional<std::uint32_t> holds;
};

}  // namespace

TfileResult setAttribute(TcommandSite& site, TfileEntry& file, std::uint32_t attributes,
                         TdirectoryReach& reach)
{
    // The step holds its own copies of the name and the bits and leaves the entry alone; the entry
    // is updated below, from what comes back.
    const std::optional<TattributeStep> changed =
        diskStep(file.fullPath(), [dir = reach.of(*file.pDir), name = file.diskName(), attributes] {
            TattributeStep made;
            made.step = inDirectory(dir, [&](DirectoryChain& chain) {
                if (setFileAttributesAt(chain.directory(), name, attributes))
                    return 0;
                // After a refusal the bits are read again while the directory is at hand. If that
                // fails too, holds stays empty and the entry keeps its old bits.
                FileStatus status;
                if (DirectoryHandle::reopen(chain.directory()).status(name, status))
                    made.holds = status.attributes;
                return EPERM;
            });
            return made;
        });
    if (changed && changed->step.ok()) {
        file.attributes = attributes;
        return TfileResult::eFR_DONE;
    }
    messageBox(site.dialogOwner(),
               QStringLiteral("Unable to change attributes on '") + nameText(file.fullPath()) +
                   QStringLiteral("'."),
               QStringLiteral("TdiskWindow::setAttribute"), eMI_STOP);
    // No result at all means the user gave up waiting; the entry stays untouched and the stop ends
    // a run over tagged files.
    if (!changed) {
        reach.forget();
        return TfileResult::eFR_STOP;
    }
    if (changed->step.levelChanged())
        reach.warnImageInconsistent(site.dialogOwner());
    // The entry shows what the file has, not what it was meant to have.
    if (changed->holds)
        file.attributes = *changed->holds;
    return TfileResult::eFR_SKIPPED;
}

void setCurrentFileAttributes(TcommandSite& site)
{
    TfileEntry* file = site.currentFile();
    if (file == nullptr)
        return;
    // A copy, because the dialog writes through the reference it is given, while the entry must
    // not change before the disk has.
    std::uint32_t value = file->attributes;
    TattributeDialog dialog(site.dialogOwner(), value);
    if (execDialog(dialog) != QDialog::Accepted)
        return;
    TdirectoryReach reach;
    // The outcome is not looked at: a refusal can change the entry's bits too, so the line is
    // redrawn either way.
    setAttribute(site, *file, value, reach);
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
    // No box opens checked, whatever the tagged files hold. The choice replaces a file's bits
    // rather than adding to them: with just Archive checked, a read-only file loses Read Only.
    std::uint32_t value = 0;
    TattributeDialog dialog(owner, value);
    if (execDialog(dialog) != QDialog::Accepted)
        return;
    {
        ThourGlass hourGlass;
        TdirectoryReach reach;
        for (TfileListIter it(site.shownFiles()); it; ++it) {
            // The tag is tested first, so untagged files are passed over. A skipped file lets the
            // walk go on; files done before a stop keep their new bits.
            if (it.current()->tagged && setAttribute(site, *it.current(), value, reach) == TfileResult::eFR_STOP)
                break;
        }
    }
    site.makeCurrent(0);
    site.repaintFiles();
    site.noteMarksChange();
}

}  // namespace corvane
