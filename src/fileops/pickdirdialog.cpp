/*
 * Walks a disk's directories by keeping a drive index and the names below that drive's root.
 * Entering a line or switching the disk changes this state and then calls fillList, which reads
 * the directory again and rebuilds the list, the parallel lineNames and the path label. The list
 * shows lower-case names, while lineNames and diskNames keep the disk's spelling, which the host
 * path is built from. The caller's string is read at the start and written only when CanClose lets
 * the dialog end.
 */
#include "fileops/pickdirdialog.h"

#include "fileops/diskreach.h"
#include "model/disk.h"
#include "model/diskmanager.h"
#include "platform/ascii.h"
#include "platform/caseresolve.h"
#include "platform/dirlist.h"
#include "platform/drives.h"
#include "ui/hourglass.h"
#include "ui/nametext.h"
#include "ui/notready.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace corvane {

namespace {

const std::string kParentLine = "..";

// 'c:\save\old' gives 'save' and 'old'. The drive prefix is skipped and empty pieces are dropped,
// so a root gives no names and a doubled or trailing backslash adds none.
std::vector<std::string> splitProgramPath(const std::string& path)
{
    std::vector<std::string> names;
    std::size_t start = path.size() >= 2 && path[1] == ':' ? 2 : 0;
    while (start < path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            names.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

const Tdisk* possibleDisk(int driveIndex)
{
    for (const auto& disk : possibleDisks()) {
        if (disk->driveIndex == driveIndex)
            return disk.get();
    }
    return nullptr;
}

// Asks again after each check that fails, without a limit; false means that the user declined
// another try.
bool waitUntilReady(QWidget* owner, const Tdisk& disk)
{
    ThourGlass hourGlass;
    for (;;) {
        const TdiskReadiness readiness = disk.readiness();
        if (readiness == eDR_READY)
            return true;
        if (!askToTryAgain(owner, disk.letter(), readiness))
            return false;
    }
}

// The names below a host directory as the disk spells them, as far as they exist; the
// rest as given.
std::vector<std::string> spelledOnDisk(std::string host, const std::vector<std::string>& names)
{
    std::vector<std::string> spelled;
    bool found = true;
    for (const std::string& name : names) {
        std::optional<std::string> diskName;
        if (found)
            diskName = findDiskName(host, name);
        // Once a name is missing, nothing below it can exist, so the disk is not asked again and
        // the remaining names pass as typed. With 'Save' on the disk but no 'new' in it, 'save',
        // 'new', 'x' become 'Save', 'new', 'x'.
        found = diskName.has_value();
        spelled.push_back(found ? *diskName : name);
        host = joinHostName(host, spelled.back());
    }
    return spelled;
}

// The names of the sub-directories of a host directory; nothing when it cannot be listed.
std::vector<std::string> subDirectories(const std::string& host)
{
    std::vector<std::string> names;
    const DirectoryHandle directory = DirectoryHandle::openRoot(host);
    directory.list([&](const DirectoryRecord& record) {
        if (record.isDirectory)
            names.emplace_back(record.name);
    });
    return names;
}

}  // namespace

TpickDirDlg::TpickDirDlg(QWidget* parent, std::string& path)
    : Tdialog(parent, QStringLiteral("Pick Directory")), result(path)
{
    buildControls();
}

void TpickDirDlg::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    pathLabel = new QLabel(this);
    pathLabel->setObjectName(QStringLiteral("path"));
    layout->addWidget(pathLabel);

    auto* diskGroup = new QGroupBox(QStringLiteral("Possible Disks"), this);
    auto* diskLayout = new QVBoxLayout(diskGroup);
    disks = new QLabel(diskGroup);
    diskLayout->addWidget(disks);
    diskLayout->addWidget(new QLabel(QStringLiteral("Use Capital letters to select disks."), diskGroup));
    layout->addWidget(diskGroup);

    auto* listLabel = new QLabel(QStringLiteral("Possible &Directories"), this);
    layout->addWidget(listLabel);
    list = new QListWidget(this);
    list->setObjectName(QStringLiteral("directories"));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setMinimumSize(280, 200);
    // The label's mnemonic, Alt+D, moves the focus to its buddy, the list.
    listLabel->setBuddy(list);
    layout->addWidget(list);

    addOkCancelButtons(layout);

    connect(list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { enterLine(list->row(item)); });
}

void TpickDirDlg::SetupWindow()
{
    QString strip = QStringLiteral(" ");
    for (const auto& disk : possibleDisks())
        strip += QChar::fromLatin1(upperAscii(disk->letter())) + QLatin1Char(' ');
    disks->setText(strip);

    // A path without a drive prefix leaves the index at -1, and currentPath() then returns the
    // given path unchanged.
    driveIndex = result.size() >= 2 && result[1] == ':' ? driveIndexOfLetter(upperAscii(result[0]))
                                                        : -1;
    diskNames.clear();
    if (const Tdrive* drive = driveMap().find(driveIndex)) {
        // The names that exist take their disk spelling; the rest are kept to show.
        const std::vector<std::string> typed = splitProgramPath(result);
        // The step owns copies of the host directory and the names, so it does not lean on this
        // dialog if the wait is given up. In that case the names stay as typed.
        diskNames = diskStep(result, [host = drive->hostDir, typed] { return spelledOnDisk(host, typed); })
                        .value_or(typed);
    }
    fillList();
    list->setFocus();
}

std::string TpickDirDlg::currentPath() const
{
    // Names are lowered only for show: 'Save' and 'Old' on drive C give 'c:\save\old'. The root
    // alone ends in a backslash.
    if (driveIndex < 0)
        return result;
    std::string path(1, lowerAscii(driveLetter(driveIndex)));
    path += ':';
    if (diskNames.empty())
        return path + '\\';
    for (const std::string& name : diskNames)
        path += '\\' + lowerAscii(name);
    return path;
}

void TpickDirDlg::fillList()
{
    list->clear();
    lineNames.clear();
    if (const Tdrive* drive = driveMap().find(driveIndex)) {
        std::string host = drive->hostDir;
        // The host path comes from diskNames and not from currentPath(), whose lower-case form may
        // not match the names on the host.
        for (const std::string& name : diskNames)
            host = joinHostName(host, name);
        // A directory the user gave up waiting for lists nothing but the way up.
        std::optional<std::vector<std::string>> listed =
            diskStep(currentPath(), [host] { return subDirectories(host); });
        if (listed)
            lineNames = std::move(*listed);
        else
            messageBox(this, QStringLiteral("Unable to read directory '") + nameText(currentPath()) +
                                 QStringLiteral("'."),
                       QStringLiteral("Pick Directory"), eMI_STOP);
        // The way up is added even at the root, where enterLine finds no name to drop and just
        // lists the root again.
        lineNames.push_back(kParentLine);
    }
    // Sorting comes before the items are added, so that row n of the list and lineNames[n] stay
    // the same directory. The '..' line is sorted along with the others.
    std::sort(lineNames.begin(), lineNames.end(), [](const std::string& a, const std::string& b) {
        return lowerAscii(a) < lowerAscii(b);
    });
    for (const std::string& name : lineNames)
        list->addItem(nameText(lowerAscii(name)));
    // Without a known drive there is not even a '..', so the list gets one blank line. Its empty
    // name makes enterLine ignore it.
    if (lineNames.empty()) {
        lineNames.emplace_back();
        list->addItem(QString());
    }
    pathLabel->setText(nameText(currentPath()));
}

void TpickDirDlg::enterLine(int row)
{
    // The range check has to come before the look into lineNames. The name is taken from there,
    // since the item's text has lost the disk's letter case.
    if (row < 0 || row >= static_cast<int>(lineNames.size()) || lineNames[row].empty())
        return;
    if (lineNames[row] == kParentLine) {
        if (!diskNames.empty())
            diskNames.pop_back();
    } else {
        // The name is copied into diskNames before fillList clears lineNames.
        diskNames.push_back(lineNames[row]);
    }
    fillList();
}

void TpickDirDlg::switchDisk(int index)
{
    const Tdisk* disk = possibleDisk(index);
    // Readiness is settled before any state changes, so a user who gives up stays on the disk and
    // directory shown before.
    if (disk == nullptr || !waitUntilReady(this, *disk))
        return;
    driveIndex = index;
    diskNames.clear();
    fillList();
}

bool TpickDirDlg::PreProcessMsg(const TkeyMsg& msg)
{
    // A capital letter in the list switches disks; small letters move in the list.
    if (msg.kind != eKM_CHAR || msg.ctrl || msg.key < 'A' || msg.key > 'Z' ||
        QApplication::focusWidget() != list)
        return false;
    const int index = driveIndexOfLetter(static_cast<char>(msg.key));
    // A capital that names no possible disk is not claimed here. One that does counts as handled
    // even when the user gives up waiting for the disk.
    if (possibleDisk(index) == nullptr)
        return false;
    switchDisk(index);
    return true;
}

bool TpickDirDlg::CanClose()
{
    // With the focus in the list and a line selected, OK means going into that line, and the
    // dialog stays open. A line that is current but not selected does not count, so OK then
    // settles on the path shown.
    if (QApplication::focusWidget() == list && list->currentItem() != nullptr &&
        list->currentItem()->isSelected()) {
        enterLine(list->currentRow());
        return false;
    }
    result = currentPath();
    return true;
}

}  // namespace corvane
