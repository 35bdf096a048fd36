/*
 * Builds a column of labels from one table and keeps their figures in step with the scope that its
 * users write into the public members. update() is the way in: it asks for free space and walks
 * the tree only when the remembered scope no longer matches, then shows the totals held.
 * noteTagChange() corrects the tagged totals between walks, while tagsChanged() and showEvent()
 * drop the validity flags so that a later update() does the work. Each total is stored together
 * with the scope it belongs to, and both must change together.
 */
#include "browse/infownd.h"

#include "model/dirent.h"
#include "model/disk.h"
#include "model/fileent.h"
#include "model/filelist.h"
#include "model/filter.h"
#include "ui/displayfont.h"
#include "ui/nametext.h"
#include "ui/syscolours.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include <vector>

namespace corvane {

namespace {

enum Tborder { eIB_NONE, eIB_RECESSED, eIB_RAISED };

struct TfieldLayout {
    const char* text;  // fixed text; null for a figure
    Tborder border;
    Qt::Alignment alignment;
    int widthInCharacters;
    bool separatorAfter;  // 6 pixels of space follow
};

constexpr int kSeparator = 6;
constexpr int kFieldMargin = 2;  // between a field's border and its text

// Indexed by Tfield, so the rows must keep the order of that enum. Swapped rows still compile and
// put figures under the wrong caption; a missing row compiles too and leaves a last field with no
// text and no width of its own.
constexpr std::array<TfieldLayout, TinfoWindow::eIF_COUNT> kFields{{
    {"File Specification", eIB_NONE, Qt::AlignHCenter, 20, false},
    {nullptr, eIB_RECESSED, Qt::AlignLeft, 18, true},
    {nullptr, eIB_RAISED, Qt::AlignHCenter, 18, false},
    {"Available Bytes", eIB_NONE, Qt::AlignHCenter, 20, false},
    {nullptr, eIB_RECESSED, Qt::AlignRight, 18, true},
    {"Statistics", eIB_RAISED, Qt::AlignHCenter, 18, false},
    {"Logged Files", eIB_NONE, Qt::AlignLeft, 18, false},
    {nullptr, eIB_RECESSED, Qt::AlignRight, 18, false},
    {"Logged Bytes", eIB_NONE, Qt::AlignLeft, 18, false},
    {nullptr, eIB_RECESSED, Qt::AlignRight, 18, false},
    {"Matching Files", eIB_NONE, Qt::AlignLeft, 18, false},
    {nullptr, eIB_RECESSED, Qt::AlignRight, 18, false},
    {"Matching Bytes", eIB_NONE, Qt::AlignLeft, 18, false},
    {nullptr, eIB_RECESSED, Qt::AlignRight, 18, false},
    {"Tagged Files", eIB_NONE, Qt::AlignLeft, 18, false},
    {nullptr, eIB_RECESSED, Qt::AlignRight, 18, false},
    {"Tagged Bytes", eIB_NONE, Qt::AlignLeft, 18, false},
    {nullptr, eIB_RECESSED, Qt::AlignRight, 18, false},
}};

// Equal to the width in characters of the figure fields in kFields; change them together.
constexpr int kFigureWidth = 18;  // the width of every formatted number

// Without a filter nothing matches, which is not the same as a filter that matches everything.
// matchAll() is asked first to spare the name comparison for each file.
bool passes(const Tfilter* filter, const TfileEntry& entry)
{
    return filter != nullptr && (filter->matchAll() || filter->match(entry.name()));
}

}  // namespace

TinfoWindow::TinfoWindow(QWidget* parent) : Twindow(parent)
{
    setObjectName(QStringLiteral("TinfoWindow"));
    // A child widget otherwise lets its parent's background show through, and the Window colour
    // set below would not be painted.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, systemColour(eSC_BTNFACE));
    colours.setColor(QPalette::WindowText, systemColour(eSC_BTNTEXT));
    setPalette(colours);
    buildFields();
}

void TinfoWindow::buildFields()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kFieldMargin, kFieldMargin, kFieldMargin, kFieldMargin);
    column->setSpacing(0);
    const QFont font = displayFont();  // a copy of its own
    const int charWidth = displayCharWidth();
    for (std::size_t index = 0; index < kFields.size(); ++index) {
        const TfieldLayout& layout = kFields[index];
        auto* field = new QLabel(this);
        field->setTextFormat(Qt::PlainText);  // specifications and labels are the user's text
        field->setIndent(0);
        field->setFont(font);
        field->setAlignment(layout.alignment | Qt::AlignVCenter);
        field->setFrameShape(layout.border == eIB_NONE ? QFrame::NoFrame : QFrame::Panel);
        field->setFrameShadow(layout.border == eIB_RAISED ? QFrame::Raised : QFrame::Sunken);
        field->setLineWidth(1);
        field->setMargin(1);
        // The extra pixels are one of frame and one of margin on either side. With characters 8
        // pixels wide, an 18-character field becomes 18 * 8 + 4 = 148 pixels. Fields without a
        // frame get the same allowance, so all rows are equally high.
        field->setFixedWidth(layout.widthInCharacters * charWidth + 2 * (1 + 1));
        field->setFixedHeight(displayLineHeight() + 2 * (1 + 1));
        if (layout.text != nullptr)
            field->setText(QString::fromLatin1(layout.text));
        column->addWidget(field, 0, Qt::AlignHCenter);
        if (layout.separatorAfter)
            column->addSpacing(kSeparator);
        fields[index] = field;
    }
    // The stretch takes up the spare height, so the fields stay together at the top.
    column->addStretch(1);
    // The widest fields set the width: 20 characters of 8 pixels give 164, and the column margins
    // of 2 on each side make 168.
    setFixedWidth(column->sizeHint().width());
}

QString TinfoWindow::fieldText(Tfield field) const { return fields[field]->text(); }

// Hides QWidget::update, so a plain repaint request on this class has to name the base class. A
// field whose source is null keeps its former text; the figures are rewritten on every pass that
// gets beyond the visibility test.
void TinfoWindow::update(bool force)
{
    if (!force && !isVisible())
        return;
    if (filter != nullptr) {
        const std::string& spec = filter->spec();
        fields[eIF_SPEC]->setText(spec.empty() ? QStringLiteral("*") : nameText(spec));
    }
    if (disk != nullptr) {
        const QChar letter = QChar::fromLatin1(disk->letter()).toUpper();
        fields[eIF_DRIVE]->setText(letter + QStringLiteral(": ") + nameText(disk->volumeLabel));
    }
    // Setting the disk to null is caught by the pointer comparison, so the stamp is read only from
    // a disk that exists.
    if (force || !spaceValid || spaceDisk != disk || (disk != nullptr && disk->changeStamp != spaceStamp))
        askFreeSpace();
    showCount(eIF_AVAILABLE, availableBytes);
    if (force || !countIsCurrent())
        count();
    showCount(eIF_LOGGED_FILES, loggedFiles);
    showCount(eIF_LOGGED_BYTES, loggedBytes);
    showCount(eIF_MATCHING_FILES, matchingFiles);
    showCount(eIF_MATCHING_BYTES, matchingBytes);
    showCount(eIF_TAGGED_FILES, taggedFiles);
    showCount(eIF_TAGGED_BYTES, taggedBytes);
}

// A missing answer is remembered like any other: spaceValid becomes true with -1 stored, so a
// drive that does not respond is not asked again at each update, only after a change of disk or
// stamp, a new show or a forced update.
void TinfoWindow::askFreeSpace()
{
    availableBytes = -1;
    if (disk != nullptr) {
        const std::optional<std::uint64_t> free = disk->freeBytes();  // bounded: -1 when no answer
        availableBytes = free ? static_cast<std::int64_t>(*free) : -1;
    }
    spaceValid = true;
    spaceDisk = disk;
    spaceStamp = disk != nullptr ? disk->changeStamp : 0;
}

// The specification is compared by value as well as the filter by address, because the same filter
// object may be given a new specification. The counted pointers are only compared, never followed,
// so they may outlive what they pointed to.
bool TinfoWindow::countIsCurrent() const
{
    return countsValid && countedDisk == disk && countedDir == dir &&
           countedWholeBranch == wholeBranch && countedFilter == filter &&
           (filter == nullptr || countedSpec == filter->spec()) &&
           (disk == nullptr || countedStamp == disk->changeStamp);
}

// Without a directory the totals stay zero and still count as valid for that scope. The scope is
// recorded in full here; anything new that influences the totals must be recorded here and
// compared in countIsCurrent().
void TinfoWindow::count()
{
    loggedFiles = loggedBytes = matchingFiles = matchingBytes = taggedFiles = taggedBytes = 0;
    if (dir != nullptr)
        countDirectory(*dir);
    countsValid = true;
    countedDisk = disk;
    countedDir = dir;
    countedWholeBranch = wholeBranch;
    countedFilter = filter;
    countedSpec = filter != nullptr ? filter->spec() : std::string();
    countedStamp = disk != nullptr ? disk->changeStamp : 0;
}

// Walks with its own stack instead of recursion, so a deep tree does not use up the call stack.
// With subdirectories A and B, B is pushed before A; A is popped first and its whole branch is
// done before B.
void TinfoWindow::countDirectory(const TdirEntry& top)
{
    std::vector<const TdirEntry*> pending{&top};
    while (!pending.empty()) {
        const TdirEntry* directory = pending.back();
        pending.pop_back();
        if (directory->pFiles != nullptr) {
            for (TfileListIter it(*directory->pFiles); it; ++it) {
                const TfileEntry& entry = *it.current();
                const auto size = static_cast<std::int64_t>(entry.size);
                ++loggedFiles;
                loggedBytes += size;
                if (passes(filter, entry)) {
                    ++matchingFiles;
                    matchingBytes += size;
                }
                if (entry.tagged) {
                    ++taggedFiles;
                    taggedBytes += size;
                }
            }
        }
        // When only the directory itself counts, nothing is pushed and the loop ends after the
        // first pass. A null list means there are no subdirectories in memory to follow.
        if (wholeBranch == 0 || directory->pDirsSorted == nullptr)
            continue;
        // Pushed last to first, so that they are counted in list order.
        const TdirSortedList& subs = *directory->pDirsSorted;
        for (int index = subs.count() - 1; index >= 0; --index)
            pending.push_back(subs[index]);
    }
}

// Climbs from the file's directory towards the root, so the cost is the depth of the file and not
// the size of the branch. It must accept the same files as countDirectory(), or the tagged totals
// drift away from what a fresh count gives.
bool TinfoWindow::countsFile(const TfileEntry& entry) const
{
    if (dir == nullptr)
        return false;
    for (const TdirEntry* holder = entry.pDir; holder != nullptr; holder = holder->pParent) {
        if (holder == dir)
            return true;
        if (wholeBranch == 0)
            return false;
    }
    return false;
}

// Call it once for each real change, after the entry's tag has been switched; a second call for
// the same change would be added again. The totals are adjusted only if they belong to the present
// scope, since otherwise the file would be added to figures of another directory or filter.
void TinfoWindow::noteTagChange(const TfileEntry& entry)
{
    if (!isVisible() || !countIsCurrent()) {
        countsValid = false;  // the next update counts
        return;
    }
    if (!countsFile(entry))
        return;
    // Clearing the tag of a 1000-byte file gives -1: 5 files and 9000 bytes become 4 files and
    // 8000 bytes.
    const std::int64_t sign = entry.tagged ? 1 : -1;
    taggedFiles += sign;
    taggedBytes += sign * static_cast<std::int64_t>(entry.size);
    showCount(eIF_TAGGED_FILES, taggedFiles);
    showCount(eIF_TAGGED_BYTES, taggedBytes);
}

// Counts at once when the window is visible. When it is hidden, update() returns early and the
// cleared flag keeps the request.
void TinfoWindow::tagsChanged()
{
    countsValid = false;
    update(false);
}

// Only the flags change here; the labels keep their old text until the next update().
void TinfoWindow::showEvent(QShowEvent* event)
{
    Twindow::showEvent(event);
    // While hidden it followed nothing: shown again, it counts and asks afresh.
    countsValid = false;
    spaceValid = false;
}

void TinfoWindow::showCount(Tfield field, std::int64_t value)
{
    fields[field]->setText(QString::fromLatin1(formatGroupedNumber(value, kFigureWidth)));
}

}  // namespace corvane
