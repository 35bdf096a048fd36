/*
 * Lets the user choose a disk by letter together with a log method, and logs the disk before the
 * dialog closes. SetupWindow() fills in the letters and restricts the edit line to the possible
 * disks. CanClose() then does the main work: it finds or creates the disk in the global manager,
 * waits until it is ready and reads it as the checked method says. The result reaches the caller
 * through ppDisk.
 */
#include "browse/logdiskdialog.h"

#include "browse/diskready.h"
#include "browse/logfeedback.h"
#include "model/dirent.h"
#include "model/disk.h"
#include "model/diskmanager.h"
#include "platform/drives.h"
#include "ui/globals.h"
#include "ui/validators.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

struct TlogMethod {
    int id;
    const char* caption;
    int flags;  // 0: As Is, nothing is read
};

// The ids tie the radio buttons to their flags, and the order here is the order on screen. The
// first entry also serves as the fallback in methodFlags().
constexpr std::array kLogMethods{
    TlogMethod{TlogDiskDialog::eID_ROOT_TREE, "&Root Tree", 0x1},
    TlogMethod{TlogDiskDialog::eID_ROOT_ONLY, "Root &Only", 0x2},
    TlogMethod{TlogDiskDialog::eID_TREE_ONLY, "&Tree Only", 0x5},
    TlogMethod{TlogDiskDialog::eID_FULL_DISK, "&Full Disk", 0x6},
    TlogMethod{TlogDiskDialog::eID_AS_IS, "&As Is", 0},
};

// A disk without a tree cannot be shown; As Is reads its root as Root Tree does.
constexpr int kFlagsForAsIsWithoutTree = 0x1;

QChar upperLetter(const Tdisk& disk) { return QChar::fromLatin1(disk.letter()).toUpper(); }

// ' A C ': a blank, then each letter followed by a blank.
template <typename Disks>
QString letterStrip(const Disks& disks)
{
    QString strip = QStringLiteral(" ");
    for (const Tdisk* disk : disks)
        strip += upperLetter(*disk) + QLatin1Char(' ');
    return strip;
}

// The pointers are borrowed from the manager and stand in its order; the vector is meant for
// immediate use.
std::vector<const Tdisk*> loggedDisksOf(const TdiskManager& manager)
{
    std::vector<const Tdisk*> disks;
    for (int i = 0; i < manager.count(); ++i)
        disks.push_back(manager[i]);
    return disks;
}

std::vector<const Tdisk*> possibleDiskList()
{
    std::vector<const Tdisk*> disks;
    for (const auto& disk : possibleDisks())
        disks.push_back(disk.get());
    return disks;
}

// Gives the group a layout of its own, so call it once for each group. The label belongs to the
// group and goes with it.
QLabel* stripIn(QGroupBox* group)
{
    auto* strip = new QLabel(group);
    strip->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(strip);
    return strip;
}

}  // namespace

// The pointer behind ppDisk must stay valid as long as the dialog is open. It is written only once
// CanClose() has a disk, so a caller that wants to recognise a cancelled dialog sets it
// beforehand.
TlogDiskDialog::TlogDiskDialog(QWidget* parent, Tdisk** ppDisk)
    : Tdialog(parent, QStringLiteral("Select Disk To Log")), ppDisk(ppDisk)
{
    buildControls();
}

void TlogDiskDialog::buildControls()
{
    auto* layout = new QVBoxLayout(this);

    auto* diskRow = new QHBoxLayout;
    auto* prompt = new QLabel(QStringLiteral("Select Disk:"), this);
    edit = new QLineEdit(this);
    prompt->setBuddy(edit);
    diskRow->addWidget(prompt);
    diskRow->addWidget(edit);
    layout->addLayout(diskRow);

    auto* stripRow = new QHBoxLayout;
    auto* loggedGroup = new QGroupBox(QStringLiteral("Logged Disks"), this);
    auto* possibleGroup = new QGroupBox(QStringLiteral("Possible Disks"), this);
    loggedDisks = stripIn(loggedGroup);
    possibleDisksLabel = stripIn(possibleGroup);
    stripRow->addWidget(loggedGroup);
    stripRow->addWidget(possibleGroup);
    layout->addLayout(stripRow);

    auto* methodGroup = new QGroupBox(QStringLiteral("Log Method"), this);
    auto* methodLayout = new QVBoxLayout(methodGroup);
    methods = new QButtonGroup(this);
    for (const TlogMethod& method : kLogMethods) {
        auto* button = new QRadioButton(QString::fromLatin1(method.caption), methodGroup);
        // Registering the button under the method's id lets checkedId() lead back to the table
        // entry.
        methods->addButton(button, method.id);
        methodLayout->addWidget(button);
    }
    layout->addWidget(methodGroup);

    addOkCancelButtons(layout);

    // A click on a method returns the keyboard to the edit line, so the letter can be typed
    // straight away. idClicked comes from the user's clicks, not from the setChecked() call in
    // SetupWindow().
    connect(methods, &QButtonGroup::idClicked, this, [this](int) { edit->setFocus(); });
    connect(edit, &QLineEdit::textChanged, this, &TlogDiskDialog::editChanged);
}

QRadioButton* TlogDiskDialog::methodButton(int id) const
{
    return qobject_cast<QRadioButton*>(methods->button(id));
}

// Needs the controls from buildControls(). The strip and the edit line's filter are built from the
// same list of possible disks, so the letters shown are the letters accepted.
void TlogDiskDialog::SetupWindow()
{
    methodButton(eID_ROOT_TREE)->setChecked(true);
    loggedDisks->setText(letterStrip(loggedDisksOf(pGlobals->diskManager)));
    const std::vector<const Tdisk*> possible = possibleDiskList();
    possibleDisksLabel->setText(letterStrip(possible));

    QString letters;
    // Both cases are allowed: disks A and C give "AaCc".
    for (const Tdisk* disk : possible)
        letters += QString(upperLetter(*disk)) + upperLetter(*disk).toLower();
    letterFilter = new TfilterValidator(letters, edit);
    letterFilter->attach(edit);
    edit->setFocus();
}

// textChanged is connected before SetupWindow() creates the filter, hence the null test. The text
// is checked again here because setting it from the program also arrives through this signal.
void TlogDiskDialog::editChanged(const QString& text)
{
    // With QuickDialogs one typed letter confirms the dialog.
    if (pGlobals->quickDialogs == 0 || text.isEmpty() || letterFilter == nullptr ||
        !letterFilter->isValid(text))
        return;
    pressOk();
}

// A result of 0 is the valid answer for As Is, not a failure. With no button checked, checkedId()
// is -1, no entry fits and the flags of Root Tree are used.
int TlogDiskDialog::methodFlags() const
{
    const int checked = methods->checkedId();
    for (const TlogMethod& method : kLogMethods) {
        if (method.id == checked)
            return method.flags;
    }
    return kLogMethods.front().flags;
}

// Returning false keeps the dialog open, which is how a missing or unknown letter is turned down.
// Only the first character counts, in either case: "c" and "C:" name the same drive. The disk has
// to be in the manager and ready before it is logged.
bool TlogDiskDialog::CanClose()
{
    if (!Tdialog::CanClose())
        return false;
    const QString text = edit->text();
    if (text.isEmpty())
        return false;
    const int driveIndex = driveIndexOfLetter(text.front().toUpper().toLatin1());
    if (driveIndex < 0)
        return false;

    TdiskManager& manager = pGlobals->diskManager;
    const int position = manager.findByIndex(driveIndex);
    Tdisk* disk = position >= 0 ? manager[position] : nullptr;
    // A disk the manager already holds is used again, so a letter does not get a second entry and
    // the tree read earlier is still there for As Is.
    if (disk == nullptr) {
        disk = new Tdisk(driveIndex);
        manager.add(disk);
    }
    *ppDisk = disk;

    if (!promptUntilReady(this, manager, disk)) {
        // The prompt released the disk: the caller must not see it.
        *ppDisk = nullptr;
        // With the text selected, the next letter typed replaces the one that failed.
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    // The outcome of the logging does not hold the dialog open: once the disk is ready, it closes.
    logChosenDisk(*disk);
    return true;
}

// As Is leaves a disk with a tree untouched. For a disk without one, flags 0 become 0x1, so the
// caller gets a disk whose root has at least been asked for.
void TlogDiskDialog::logChosenDisk(Tdisk& disk)
{
    const int flags = methodFlags();
    if (flags == 0 && disk.pDir != nullptr)
        return;
    TlogFeedback feedback(this, disk.rootPath());
    // The tree held so far goes once the root has answered: a root that does not answer
    // leaves the disk as it was. Windows showing the disk rebuild from the new tree before
    // they paint again, since logging raises the disk's stamp.
    feedback.finish(disk.logAfresh(flags == 0 ? kFlagsForAsIsWithoutTree : flags, &feedback));
}

}  // namespace corvane
