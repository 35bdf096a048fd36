#include "fileops/transfer.h"

#include "fileops/overwritedialog.h"
#include "model/dirent.h"
#include "model/diskmanager.h"
#include "model/fileent.h"
#include "platform/caseresolve.h"
#include "platform/dirlist.h"
#include "platform/filecopy.h"
#include "platform/hostdir.h"
#include "ui/dialogs.h"
#include "ui/globals.h"
#include "ui/nametext.h"
#include "ui/progress.h"

#include <chrono>
#include <future>
#include <memory>

namespace corvane {

namespace {

// Files from this size on are copied on a helper thread while the progress window stays
// live; smaller ones take less time than a repaint.
constexpr std::uint64_t kHelperThreadBytes = 4u << 20;
constexpr auto kPollInterval = std::chrono::milliseconds(20);

QString quoted(const std::string& path) { return QLatin1Char('\'') + nameText(path) + QLatin1Char('\''); }

QString reasonOf(int error) { return QString::fromLocal8Bit(systemErrorText(error).c_str()); }

struct TentryDeleter {
    void operator()(TfileEntry* entry) const { delete entry; }
};

}  // namespace

TfileTarget targetIn(const std::string& directory, const std::string& directoryHost,
                     const TfileEntry& file, const std::string& name)
{
    TfileTarget target;
    target.path = directory;
    if (target.path.empty() || target.path.back() != '\\')
        target.path += '\\';
    target.path += name;
    std::string diskName = file.diskName();
    if (name != file.name())
        diskName = findDiskName(directoryHost, name).value_or(name);
    target.hostPath = joinHostName(directoryHost, diskName);
    return target;
}

TfileTransfer::TfileTransfer(QWidget* owner, bool autoOverwrite, Tprogress* progress,
                             std::int64_t totalFiles, std::uint64_t totalBytes)
    : owner(owner),
      autoOverwrite(autoOverwrite),
      progress(progress),
      totalFiles(totalFiles),
      totalBytes(totalBytes)
{
}

QString TfileTransfer::operationCaption() const
{
    return kind == eFT_COPY ? QStringLiteral("TdiskWindow::copyFile") : QStringLiteral("TdiskWindow::moveFile");
}

TfileResult TfileTransfer::askSkipOrStop(const QString& text, const QString& caption)
{
    return messageBox(owner, text, caption, eMI_STOP, eMB_OKCANCEL) == eMA_OK ? TfileResult::eFR_SKIPPED
                                                                               : TfileResult::eFR_STOP;
}

TfileResult TfileTransfer::copyFile(TfileEntry& file, const TfileTarget& target)
{
    return transfer(eFT_COPY, file, target);
}

TfileResult TfileTransfer::moveFile(TfileEntry& file, const TfileTarget& target)
{
    return transfer(eFT_MOVE, file, target);
}

void TfileTransfer::showProgress(const TfileEntry& file)
{
    if (progress == nullptr)
        return;
    const QString verb = kind == eFT_COPY ? QStringLiteral("Copying ") : QStringLiteral("Moving ");
    progress->setText(0, verb + quoted(file.fullPath()));
    if (totalFiles > 0)
        progress->setText(1, QStringLiteral("%1 of %2 files").arg(filesDone).arg(totalFiles));
    progress->setBytes(bytesDone, totalBytes);
}

TfileResult TfileTransfer::transfer(Tkind fileKind, TfileEntry& file, const TfileTarget& target)
{
    kind = fileKind;
    if (progress != nullptr) {
        showProgress(file);
        if (!progress->poll())
            return TfileResult::eFR_STOP;
    }
    // Only a target that is there can be the source itself or call for a question; without
    // one the copy looks at the source on its own (and refuses what is not a file).
    const std::string source = file.hostPath();
    const ThostFileFacts to = hostFileFacts(target.hostPath);
    std::uint64_t size = file.size;
    replacing = false;
    readOnlyCleared = false;
    if (to.exists()) {
        const ThostFileFacts from = hostFileFacts(source);
        if (from.isSameFileAs(to)) {
            return askSkipOrStop(kind == eFT_COPY ? QStringLiteral("Cannot copy a file to itself.")
                                                  : QStringLiteral("File is not moving, same directory, same name."),
                                 QStringLiteral("Warning"));
        }
        if (!from.exists())
            return reportFailure(file, target, {TcopyStatus::failed, TcopyStep::openSource, from.error});
        // Refused before the question; the stored system bit of a regular file does not
        // count, only what the entry is.
        if (!from.copyable)
            return reportFailure(file, target, {TcopyStatus::notRegular, TcopyStep::openSource, 0});
        size = from.size;
        const TfileResult cleared = checkOverwrite(file, target);
        if (cleared != TfileResult::eFR_DONE)
            return cleared;
    }

    const TcopyResult result = moveBytes(source, target, size);
    bytesDone += size;
    ++filesDone;
    if (result.ok() || result.status == TcopyStatus::sourceKept)
        targetsChanged = true;
    if (result.ok())
        return TfileResult::eFR_DONE;
    if (readOnlyCleared && result.status != TcopyStatus::sourceKept)
        restorePermissions(target.hostPath, previousMode);
    if (result.status == TcopyStatus::cancelled)
        return TfileResult::eFR_STOP;
    return reportFailure(file, target, result);
}

TcopyResult TfileTransfer::moveBytes(const std::string& source, const TfileTarget& target,
                                     std::uint64_t size)
{
    const TcopyTarget mode = replacing ? TcopyTarget::replace : TcopyTarget::create;
    const bool move = kind == eFT_MOVE;
    auto work = [source, host = target.hostPath, mode, move](TcopyControl* control) {
        return move ? moveHostFile(source, host, mode, control) : copyHostFile(source, host, mode, control);
    };
    TcopyControl control;
    if (progress == nullptr || size < kHelperThreadBytes)
        return work(&control);

    std::future<TcopyResult> copied = std::async(std::launch::async, work, &control);
    while (copied.wait_for(kPollInterval) != std::future_status::ready) {
        progress->setBytes(bytesDone + control.bytesDone.load(), totalBytes);
        if (!progress->poll())
            control.stop.store(true);
    }
    return copied.get();
}

TfileResult TfileTransfer::reportFailure(const TfileEntry& file, const TfileTarget& target,
                                         const TcopyResult& result)
{
    const QString source = quoted(file.fullPath());
    const bool copy = kind == eFT_COPY;
    QString text;
    switch (result.status) {
    case TcopyStatus::notRegular:
        text = (copy ? QStringLiteral("Unable to copy a device, FIFO or socket: ")
                     : QStringLiteral("Unable to move a device, FIFO or socket: ")) +
               source + QLatin1Char('.');
        break;
    case TcopyStatus::sourceKept:
        text = QStringLiteral("Moved a copy of ") + source + QStringLiteral(" to ") + quoted(target.path) +
               QStringLiteral(", but unable to remove ") + source + QStringLiteral(": ") +
               reasonOf(result.error) + QLatin1Char('.');
        break;
    default:
        text = (copy ? QStringLiteral("Unable to copy ") : QStringLiteral("Unable to move ")) + source +
               QStringLiteral(" to ") + quoted(target.path) + QStringLiteral(": ") +
               reasonOf(result.error) + QLatin1Char('.');
        break;
    }
    return askSkipOrStop(text, operationCaption());
}

TfileResult TfileTransfer::checkOverwrite(TfileEntry& file, const TfileTarget& target)
{
    replacing = false;
    readOnlyCleared = false;
    DirectoryRecord found;
    if (!pathStatus(target.hostPath, found))
        return TfileResult::eFR_DONE;

    const std::string diskName = target.hostPath.substr(target.hostPath.rfind('/') + 1);
    found.name = diskName;
    const std::unique_ptr<TfileEntry, TentryDeleter> existing(TfileEntry::create(nullptr, found, 0));
    if ((existing->attributes & (kAttributeHidden | kAttributeSystem | kAttributeDirectory)) != 0)
        return askSkipOrStop(QStringLiteral("Destination file cannot be overwritten."), QStringLiteral("Warning"));

    const bool readOnly = (existing->attributes & kAttributeReadOnly) != 0;
    if (!autoOverwrite || readOnly) {
        ToverwriteDialog dialog(owner, file, target.path, *existing);
        const int answer = execDialog(dialog);
        if (answer == eMA_NO)
            return TfileResult::eFR_SKIPPED;
        if (answer != eMA_YES)
            return TfileResult::eFR_STOP;
        if (readOnly) {
            if (!clearReadOnly(target.hostPath, previousMode)) {
                messageBox(owner, QStringLiteral("Unable to change attributes on ") + quoted(target.path) +
                                      QLatin1Char('.'),
                           QStringLiteral("TdiskWindow::checkOverwrite"), eMI_STOP);
                return TfileResult::eFR_SKIPPED;
            }
            readOnlyCleared = true;
        }
    }
    replacing = true;
    return TfileResult::eFR_DONE;
}

bool makePath(const std::string& path, const std::string& hostPath)
{
    std::string trimmed = path;
    if (!trimmed.empty() && trimmed.back() == '\\')
        trimmed.pop_back();
    std::string host = hostPath;
    if (host.size() > 1 && host.back() == '/')
        host.pop_back();
    switch (hostEntryKind(host)) {
    case ThostEntryKind::directory:
        return true;
    case ThostEntryKind::other:
        return false;
    case ThostEntryKind::missing:
        break;
    }
    auto made = [&] {
        if (!makeHostDirectory(host))
            return false;
        if (pGlobals != nullptr)
            pGlobals->diskManager.addDirectory(trimmed);
        return true;
    };
    if (made())
        return true;
    const std::size_t slash = trimmed.rfind('\\');
    const std::size_t hostSlash = host.rfind('/');
    if (slash == std::string::npos || hostSlash == std::string::npos || hostSlash == 0)
        return false;
    return makePath(trimmed.substr(0, slash), host.substr(0, hostSlash)) && made();
}

}  // namespace corvane
