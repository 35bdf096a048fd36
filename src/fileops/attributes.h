#pragma once

// Attributes of files: the Set Attributes dialog, setting one file's bits on the disk and
// in its entry, and the commands on the current file ("A" in file mode) and on the tagged
// files (Ctrl-A). An attribute is a mark of a file, not a change of the image's entries:
// the other windows showing the disk repaint and keep their lists.

#include "ui/commands.h"
#include "ui/dialogs.h"

#include <cstdint>

class QCheckBox;

namespace corvane {

class TcommandSite;
class TdirectoryReach;
class TfileEntry;

// "Set Attributes": four boxes, read-only, archive, system and hidden. It opens with a box
// checked for each of those bits set in the value it is given; OK makes the value those
// four bits alone, every other bit cleared.
class TattributeDialog : public Tdialog {
    Q_OBJECT
public:
    enum { eID_READ_ONLY = 211, eID_ARCHIVE = 212, eID_SYSTEM = 213, eID_HIDDEN = 214 };

    TattributeDialog(QWidget* parent, std::uint32_t& attributes);

    QCheckBox* box(int id) const;

    bool PreProcessMsg(const TkeyMsg& msg) override;
    bool CanClose() override;

protected:
    void SetupWindow() override;

private:
    void buildControls();

    std::uint32_t& attributes;
    QCheckBox* boxes[4] = {};
};

// Gives a file the attribute bits on the disk, reached through its directory's chain
// (`reach` keeps it open for the next file), and its entry the bits the disk then holds:
// the new ones, or, when the system refuses (the user is told), those the file kept. When
// the file cannot be reached, or the user gave up waiting for the disk, the entry stays as
// it was. The outcome: done, skipped (refused), or stop (given up).
TfileResult setAttribute(TcommandSite& site, TfileEntry& file, std::uint32_t attributes,
                         TdirectoryReach& reach);

void setCurrentFileAttributes(TcommandSite& site);
void setTaggedFileAttributes(TcommandSite& site);

}  // namespace corvane
