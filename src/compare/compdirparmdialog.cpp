/*
 * Lets the user choose the comparison criteria and, on OK, compares the files of the list with the
 * against directory and sets or clears their tags. `SetupWindow` loads the stored settings into
 * the buttons, and `chosenSettings` reads the buttons back. `CanClose` then calls `runComparison`,
 * so the work is done while the dialog is still open, and the settings are saved only after it has
 * run. `runComparison` and `binaryFileCompare` share the byte counts, the `stopped` flag and the
 * pointer to the progress window.
 */
#include "compare/compdirparmdialog.h"

#include "compare/namesakes.h"
#include "fileops/dirname.h"
#include "model/dirent.h"
#include "model/fileent.h"
#include "model/filelist.h"
#include "model/listlock.h"
#include "platform/caseresolve.h"
#include "ui/nametext.h"
#include "ui/progress.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace corvane {

namespace {

const QString kCompareCaption = QStringLiteral("TcompDirParmDlg::binaryFileCompare");

struct Tchoice {
    const char* text;
    std::int32_t value;
};

// A group box of radio buttons, one per choice, in a button group whose ids are the
// choices' values.
QButtonGroup* addChoices(QWidget* owner, QBoxLayout* layout, const QString& title,
                         const std::vector<Tchoice>& choices)
{
    auto* box = new QGroupBox(title, owner);
    auto* column = new QVBoxLayout(box);
    auto* group = new QButtonGroup(owner);
    for (const Tchoice& choice : choices) {
        auto* button = new QRadioButton(QString::fromLatin1(choice.text), box);
        column->addWidget(button);
        group->addButton(button, choice.value);
    }
    layout->addWidget(box, 0, Qt::AlignTop);
    return group;
}

// A value without a button leaves the group as it is.
void check(QButtonGroup* group, std::int32_t value)
{
    if (QAbstractButton* button = group->button(value))
        button->setChecked(true);
}

// A group with no button checked keeps the value it had.
std::int32_t checkedOr(const QButtonGroup* group, std::int32_t value)
{
    // `checkedId` gives -1 when no button is checked, which is why the choices' values must not be
    // negative.
    const int checked = group->checkedId();
    return checked >= 0 ? checked : value;
}

// Looks at the date from the source file's side: `eDT_NEWER` holds when the source was written
// later than its namesake. Times are compared exactly, so the smallest difference makes two files
// different.
bool dateMatches(std::int32_t test, FileTime source, FileTime against)
{
    switch (test) {
    case eDT_NEWER: return source > against;
    case eDT_OLDER: return source < against;
    case eDT_DIFFERENT: return source != against;
    case eDT_IDENTICAL: return source == against;
    default: return false;
    }
}

// Builds texts such as: Unable to open 'c:\old'.
QString quotedMessage(const char* sentence, const std::string& path)
{
    return QString::fromLatin1(sentence) + QStringLiteral(" '") + nameText(path) + QStringLiteral("'.");
}

}  // namespace

TcompDirParmDlg::TcompDirParmDlg(QWidget* parent, TdirEntry* sourceDir, const std::string& against,
                                 TfileList& files)
    : Tdialog(parent, QStringLiteral("Compare Directory Parameters")),
      sourceDir(sourceDir),
      against(against),
      files(files)
{
    buildControls();
}

TcompDirParmDlg::~TcompDirParmDlg() = default;

void TcompDirParmDlg::buildControls()
{
    auto* layout = new QVBoxLayout(this);

    auto* paths = new QGridLayout;
    paths->addWidget(new QLabel(QStringLiteral("When comparing"), this), 0, 0);
    sourceLabel = new QLabel(this);
    paths->addWidget(sourceLabel, 0, 1);
    paths->addWidget(new QLabel(QStringLiteral("To"), this), 1, 0);
    againstLabel = new QLabel(this);
    paths->addWidget(againstLabel, 1, 1);
    paths->setColumnStretch(1, 1);
    changeDir = new QPushButton(QStringLiteral("&Change Directory"), this);
    changeDir->setAutoDefault(false);
    paths->addWidget(changeDir, 0, 2, 2, 1, Qt::AlignVCenter);
    layout->addLayout(paths);

    auto* tagRow = new QHBoxLayout;
    tagRadio = new QRadioButton(QStringLiteral("&Tag"), this);
    untagRadio = new QRadioButton(QStringLiteral("&Untag"), this);
    auto* tagGroup = new QButtonGroup(this);
    tagGroup->addButton(tagRadio, 1);
    tagGroup->addButton(untagRadio, 0);
    tagRow->addWidget(tagRadio);
    tagRow->addWidget(untagRadio);
    tagRow->addWidget(new QLabel(QStringLiteral("the file, If the"), this));
    tagRow->addStretch();
    layout->addLayout(tagRow);

    auto* groups = new QHBoxLayout;
    fileNameGroup = addChoices(this, groups, QStringLiteral("File &Name is"),
                               {{"Unique", eFNT_UNIQUE}, {"Identical", eFNT_IDENTICAL},
                                {"Ignored", eFNT_IGNORED}});
    dateGroup = addChoices(this, groups, QStringLiteral("&Date is"),
                           {{"Newer", eDT_NEWER}, {"Older", eDT_OLDER}, {"Different", eDT_DIFFERENT},
                            {"Identical", eDT_IDENTICAL}, {"Ignored", eDT_IGNORED}});
    contentGroup = addChoices(this, groups, QStringLiteral("Files upon &Binary comparison are"),
                              {{"Exactly identical", eCT_IDENTICAL}, {"Different", eCT_DIFFERENT},
                               {"Ignored", eCT_IGNORED}});
    layout->addLayout(groups);

    auto* warning = new QLabel(
        QStringLiteral("Warning: Date and Binary comparison is conducted only on files with the same name."),
        this);
    warning->setWordWrap(true);
    layout->addWidget(warning);

    addOkCancelButtons(layout);

    // Closes with a result of its own, neither Accepted nor Rejected, which `compareDirectories`
    // answers by asking for the directory again.
    connect(changeDir, &QPushButton::clicked, this, [this] { done(eCDP_CHANGE_DIRECTORY); });
}

void TcompDirParmDlg::SetupWindow()
{
    sourceLabel->setText(nameText(sourceDir != nullptr ? sourceDir->path : std::string()));
    againstLabel->setText(nameText(against));
    // Must come before the buttons are set. The values also stay in `settings` as the fallback for
    // a group in which nothing is checked.
    settings = TcompareSettings::read();
    (settings.tag != 0 ? tagRadio : untagRadio)->setChecked(true);
    check(fileNameGroup, settings.fileName);
    check(dateGroup, settings.date);
    check(contentGroup, settings.binComp);
    (settings.tag != 0 ? tagRadio : untagRadio)->setFocus();
}

// Gives null when the group has no button for `choice`; the two methods below do the same.
QRadioButton* TcompDirParmDlg::fileNameButton(std::int32_t choice) const
{
    return qobject_cast<QRadioButton*>(fileNameGroup->button(choice));
}

QRadioButton* TcompDirParmDlg::dateButton(std::int32_t choice) const
{
    return qobject_cast<QRadioButton*>(dateGroup->button(choice));
}

QRadioButton* TcompDirParmDlg::contentButton(std::int32_t choice) const
{
    return qobject_cast<QRadioButton*>(contentGroup->button(choice));
}

TcompareSettings TcompDirParmDlg::chosenSettings() const
{
    TcompareSettings chosen = settings;
    chosen.tag = tagRadio->isChecked() ? 1 : 0;
    chosen.fileName = checkedOr(fileNameGroup, settings.fileName);
    chosen.date = checkedOr(dateGroup, settings.date);
    chosen.binComp = checkedOr(contentGroup, settings.binComp);
    return chosen;
}

// Returning false keeps the dialog open, which happens when every criterion is ignored or the
// against directory cannot be listed. A comparison the user stopped still counts as run: its
// settings are saved and the dialog closes.
bool TcompDirParmDlg::CanClose()
{
    if (!Tdialog::CanClose())
        return false;
    const TcompareSettings chosen = chosenSettings();
    if (chosen.comparesNothing()) {
        messageBox(this,
                   QStringLiteral("No comparison specified.  All parameters set to ignore.  "
                                  "Nothing to compare."),
                   QStringLiteral("Compare Directory Parameters"), eMI_STOP);
        return false;
    }
    if (!runComparison(chosen))
        return false;
    settings = chosen;
    settings.write();
    if (stopped) {
        // Files left over by the stop: with 50 in the list and 12 compared, the message says 38.
        const int left = lockedCount(files) - compared;
        messageBox(this, QStringLiteral("Compare stopped: %1 files were not compared.").arg(left),
                   QStringLiteral("Compare Directory Parameters"), eMI_INFORMATION);
    }
    return true;
}

// Walks the file list once and changes the tags of matching files in place. It returns false only
// when the against directory cannot be listed, before any tag is touched. A stop by the user
// returns true with `stopped` set, and tags changed up to then stay changed.
bool TcompDirParmDlg::runComparison(const TcompareSettings& chosen)
{
    compared = 0;
    changed = 0;
    stopped = false;
    // The listing is loaded once, so finding a namesake for each file needs no further reading of
    // the directory.
    const std::string againstHost = hostPathOf(against);
    TnamesakeIndex namesakes;
    if (againstHost.empty() || !namesakes.load(againstHost)) {
        // Without its listing every file would look unique: nothing is compared.
        messageBox(this, quotedMessage("Unable to open", against),
                   QStringLiteral("TcompDirParmDlg::runComparison"), eMI_STOP);
        return false;
    }
    std::string prefix = against;
    if (!prefix.empty() && prefix.back() != '\\')
        prefix += '\\';
    const bool tag = chosen.tag != 0;

    // The list stays as it is for the whole walk; the tags change in place under its
    // read lock.
    TfileListIter it(files);
    const int total = files.count();
    bytesBefore = 0;
    bytesToCompare = 0;
    // This extra pass is needed only for a binary comparison, where progress is shown in bytes
    // instead of files.
    if (chosen.binComp != eCT_IGNORED) {
        // The bytes to read: the files whose namesakes have their length.
        for (; it; ++it) {
            const TfileEntry& file = *it.current();
            const Tnamesake* namesake = namesakes.find(file.diskName(), file.name());
            if (namesake != nullptr && !namesake->status.isDirectory && namesake->status.size == file.size)
                bytesToCompare += file.size;
        }
        // The pass above used the iterator up; without the restart the main loop would find no
        // files.
        it.restart();
    }

    // Null until the first file is reached, which leaves the window's first line empty. The texts
    // below refer to this variable, so it is declared before the window and outlives it.
    const TfileEntry* current = nullptr;
    Tprogress shown(this, QStringLiteral("Compare Directories"));
    shown.setText(0, [&] {
        return current != nullptr ? QStringLiteral("Comparing '") + nameText(current->name()) +
                                        QStringLiteral("'")
                                  : QString();
    });
    shown.setText(1, [&] { return QStringLiteral("%1 of %2 files").arg(compared).arg(total); });
    // Lends the local window to `binaryFileCompare`. The pointer must be cleared before this
    // method returns; both ways out of the loop lead to the line that does so.
    progress = &shown;

    for (; it; ++it) {
        if (chosen.binComp != eCT_IGNORED)
            shown.setBytes(bytesBefore, bytesToCompare);
        else
            shown.setItems(compared, total);
        // Polled before a file is looked at, so a stop here leaves that file uncounted and its tag
        // unchanged.
        if (!shown.poll()) {
            stopped = true;
            break;
        }
        TfileEntry& file = *it.current();
        current = &file;
        const Tnamesake* namesake = namesakes.find(file.diskName(), file.name());
        bool match = false;
        // Without a namesake there is no date or content to compare, so the file can match only
        // when the name test is Unique.
        if (namesake == nullptr) {
            match = chosen.fileName == eFNT_UNIQUE;
        } else {
            // Each later criterion in use replaces the verdict so far: binary comparison decides
            // over date, and date over name. With Identical and Newer chosen, an older file of the
            // same name starts as a match and ends as none.
            match = chosen.fileName == eFNT_IDENTICAL;
            if (chosen.date != eDT_IGNORED)
                match = dateMatches(chosen.date, file.writeTime, namesake->status.writeTime);
            if (chosen.binComp != eCT_IGNORED) {
                const int result =
                    binaryFileCompare(file.hostPath(), file.fullPath(),
                                      joinHostName(againstHost, namesake->diskName),
                                      prefix + std::string(file.name()));
                // The stop came in the middle of this file, so its result means nothing. Leaving
                // here keeps it out of `compared` and keeps its tag.
                if (stopped)
                    break;
                // Uses the same condition as the pass that summed `bytesToCompare`, so the two
                // agree at the end. For two such files of 100 and 300 bytes, `bytesBefore` goes
                // from 0 to 100 to 400, out of 400.
                if (!namesake->status.isDirectory && namesake->status.size == file.size)
                    bytesBefore += file.size;
                match = chosen.binComp == eCT_IDENTICAL ? result == 0 : result != 0;
            }
        }
        // Counts files examined, matching or not; the message about a stopped comparison relies on
        // this.
        ++compared;
        // Files that do not match keep their tags, and a match already in the wanted state is not
        // counted in `changed`.
        if (match && file.tagged != tag) {
            file.tagged = tag;
            ++changed;
        }
    }
    // The window is destroyed when this method returns, so no pointer to it may remain.
    progress = nullptr;
    return true;
}

// Returns 0 for equal contents and a nonzero value otherwise. A file that cannot be opened or read
// is reported and returns 1, so the caller treats it as different and goes on with the next one.
int TcompDirParmDlg::binaryFileCompare(const std::string& sourceHostPath,
                                       const std::string& sourceShown,
                                       const std::string& againstHostPath,
                                       const std::string& againstShown)
{
    TcontentComparer::TkeepGoing keepGoing;
    if (progress != nullptr) {
        // `bytes` counts within the current file, so the bytes of the files before it are added:
        // 100 before and 50 now show as 150. The poll's answer tells the comparer whether to
        // continue.
        keepGoing = [this](std::uint64_t bytes) {
            progress->setBytes(bytesBefore + bytes, bytesToCompare);
            return progress->poll();
        };
    }
    const auto outcome = contentComparer.compare(sourceHostPath, againstHostPath, keepGoing);
    switch (outcome) {
    case TcontentComparer::eCC_SAME:
        return 0;
    case TcontentComparer::eCC_DIFFERENT:
        // Files of equal length but different content have a length difference of 0, which would
        // read as identical; 1 is returned instead.
        return contentComparer.lengthDifference() != 0 ? contentComparer.lengthDifference() : 1;
    case TcontentComparer::eCC_STOPPED:
        // The 1 is only a filler here; the caller has to test `stopped` before using the result.
        stopped = true;
        return 1;
    case TcontentComparer::eCC_NO_BUFFERS:
        messageBox(this, QStringLiteral("Unable to allocate compare buffers."), kCompareCaption, eMI_STOP);
        return 1;
    case TcontentComparer::eCC_SOURCE_UNOPENED:
        messageBox(this, quotedMessage("Unable to open", sourceShown), kCompareCaption, eMI_STOP);
        return 1;
    case TcontentComparer::eCC_AGAINST_UNOPENED:
        messageBox(this, quotedMessage("Unable to open", againstShown), kCompareCaption, eMI_STOP);
        return 1;
    case TcontentComparer::eCC_SOURCE_UNREAD:
        messageBox(this, quotedMessage("Unable to read", sourceShown), kCompareCaption, eMI_STOP);
        return 1;
    case TcontentComparer::eCC_AGAINST_UNREAD:
        messageBox(this, quotedMessage("Unable to read", againstShown), kCompareCaption, eMI_STOP);
        return 1;
    }
    // An outcome outside the cases above counts as different.
    return 1;
}

}  // namespace corvane
