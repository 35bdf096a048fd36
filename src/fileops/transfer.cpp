/*
 * Copies or moves one file per call, with the disk work in a TdiskCall and the questions asked in
 * the window between its steps. transfer() first runs lookAndGo, which does the whole job when no
 * target is there and otherwise only brings back facts about both files. replaceTarget then asks
 * where needed and runs replace() as the second step. Each outcome ends as a TfileResult through
 * finish(), a report method or a question. The file and byte counts are kept across calls, so one
 * TfileTransfer serves a whole run.
 */
#include "fileops/transfer.h"

#include "fileops/overwritedialog.h"
#include "model/dirent.h"
#include "model/fileent.h"
#include "platform/caseresolve.h"
#include "platform/dirlist.h"
#include "platform/filecopy.h"
#include "ui/dialogs.h"
#include "ui/diskwait.h"
#include "ui/nametext.h"
#include "ui/progress.h"

#include <chrono>
#include <memory>

namespace corvane {

namespace {

using Tclock = std::chrono::steady_clock;

// How often a long step's bytes are shown, and how long a step may take to honour Cancel
// before it is given up.
constexpr auto kPollInterval = std::chrono::milliseconds(20);
constexpr auto kStopGrace = std::chrono::milliseconds(250);

QString quoted(const std::string& path) { return QLatin1Char('\'') + nameText(path) + QLatin1Char('\''); }

// The system's error texts come in the locale's 8-bit encoding, unlike file names, which go
// through nameText.
QString reasonOf(int error) { return QString::fromLocal8Bit(systemErrorText(error).c_str()); }

struct TentryDeleter {
    void operator()(TfileEntry* entry) const { delete entry; }
};

// The existing target as the Verify Overwrite dialog shows it.
std::unique_ptr<TfileEntry, TentryDeleter> entryOf(const ThostFileFacts& facts, const std::string& name)
{
    // The entry gets no directory, so the dialog takes the target's directory from the path it is
    // given beside the entry.
    DirectoryRecord record;
    record.size = facts.size;
    record.writeTime = facts.writeTime;
    record.attributes = facts.attributes;
    record.name = name;
    return std::unique_ptr<TfileEntry, TentryDeleter>(TfileEntry::create(nullptr, record, 0));
}

}  // namespace

// What one file's work on the disk is given: everything it touches, owned.
struct TtransferJob {
    TreachedDirectory from;
    std::string sourceName;
    TreachedDirectory to;
    std::string targetName;
    // Set when the target's name differs from the source's. Its spelling on the disk is then still
    // unknown, and lookAndGo searches the target directory for it.
    bool findName = false;
    bool move = false;
};

// What one step on the disk came to.
struct TtransferStep {
    enum Tstage {
        eTS_DONE,            // the copy or move ran: see result
        eTS_UNREACHED,       // a directory could not be reached: see reached
        eTS_TARGET_EXISTS,   // nothing was done: the target is there (see the facts)
        eTS_CLEAR_FAILED,    // the read-only bit of the target could not be cleared
    };
    Tstage stage = eTS_DONE;
    TentryStep reached;
    TcopyResult result;
    ThostFileFacts source;
    ThostFileFacts target;
    std::string targetName;  // the target's name on the disk
};

namespace {

TcopyResult copyOrMove(const TtransferJob& job, const TentryAt& source, const TentryAt& target, TcopyTarget mode,
                       TcopyControl* control)
{
    return job.move ? moveFileAt(source, target, mode, control) : copyFileAt(source, target, mode, control);
}

// The first step of a file: its directories reached, a look at the target, and the copy at
// once when nothing is there.
TtransferStep lookAndGo(const TtransferJob& job, TcopyControl* control)
{
    TtransferStep step;
    // Both directories are opened before anything is looked at, and the source comes first: when
    // neither can be reached, its error is the one reported.
    for (const TreachedDirectory* directory : {&job.from, &job.to}) {
        if (const int error = directory->open(); error != 0) {
            step.stage = TtransferStep::eTS_UNREACHED;
            step.reached = {error, true};
            return step;
        }
    }
    step.targetName = job.targetName;
    if (job.findName) {
        const DirectoryHandle listing = DirectoryHandle::reopen(job.to.descriptor());
        // With 'A.TXT' on the disk, a typed 'a.txt' turns into 'A.TXT' and counts as an existing
        // target. When no such name is found, the file is made as 'a.txt'.
        step.targetName = findDiskName(listing, job.targetName).value_or(job.targetName);
    }
    const TentryAt source{job.from.descriptor(), job.sourceName};
    const TentryAt target{job.to.descriptor(), step.targetName};
    step.target = fileFactsAt(target);
    if (step.target.exists()) {
        // The source's facts serve to compare it with the target and to refuse it before a
        // question is asked, so they are read only when a target is there.
        step.source = fileFactsAt(source);
        step.stage = TtransferStep::eTS_TARGET_EXISTS;
        return step;
    }
    // The mode is create because nobody has agreed to replace anything on this path.
    step.result = copyOrMove(job, source, target, TcopyTarget::create, control);
    return step;
}

// The second step of a file whose target the user agreed to replace.
TtransferStep replace(const TtransferJob& job, const TtransferStep& looked, TcopyControl* control)
{
    // The facts and the target's disk name carry over from the first step, but the stage has to be
    // set back from eTS_TARGET_EXISTS.
    TtransferStep step = looked;
    step.stage = TtransferStep::eTS_DONE;
    const TentryAt source{job.from.descriptor(), job.sourceName};
    const TentryAt target{job.to.descriptor(), looked.targetName};
    // Only a read-only target is changed before the copy, and looked.target.mode keeps its old
    // permissions for the way back. They are not restored after sourceKept, because the target is
    // the new copy by then and only the removal of the source failed.
    const bool readOnly = (looked.target.attributes & kAttributeReadOnly) != 0;
    if (readOnly && !clearReadOnlyAt(target, looked.target.mode)) {
        step.stage = TtransferStep::eTS_CLEAR_FAILED;
        return step;
    }
    step.result = copyOrMove(job, source, target, TcopyTarget::replace, control);
    // A target left as it was gets its permissions back.
    if (readOnly && !step.result.ok() && step.result.status != TcopyStatus::sourceKept)
        restorePermissionsAt(target, looked.target.mode);
    return step;
}

}  // namespace

// 'd:\save' and 'a.txt' give the path 'd:\save\a.txt', which serves the messages and the overwrite
// dialog. The disk work uses `directory` and `name` instead. An unchanged name is swapped for the
// source's spelling on the disk, so a file stored as 'A.TXT' arrives as 'A.TXT'; a new name is
// kept as given and looked up later.
TfileTarget targetIn(const std::string& directory, TreachedDirectory reached, const TfileEntry& file,
                     const std::string& name)
{
    TfileTarget target;
    target.path = directory;
    if (target.path.empty() || target.path.back() != '\\')
        target.path += '\\';
    target.path += name;
    target.directory = std::move(reached);
    target.findName = name != file.name();
    target.name = target.findName ? name : file.diskName();
    return target;
}

TfileTransfer::TfileTransfer(QWidget* owner, bool autoOverwrite, Tprogress& progress, TdirectoryReach& reach,
                             std::int64_t totalFiles, std::uint64_t totalBytes)
    : owner(owner),
      autoOverwrite(autoOverwrite),
      progress(progress),
      reach(reach),
      totalFiles(totalFiles),
      totalBytes(totalBytes)
{
}

QString TfileTransfer::operationCaption() const
{
    return kind == eFT_COPY ? QStringLiteral("TdiskWindow::copyFile") : QStringLiteral("TdiskWindow::moveFile");
}

// OK means going on without this file; any other answer stops.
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
    const QString verb = kind == eFT_COPY ? QStringLiteral("Copying ") : QStringLiteral("Moving ");
    progress.setText(0, verb + quoted(file.fullPath()));
    // The count is of files already finished: after two of five, the line reads '2 of 5 files'
    // while the next one runs. A single file gets no such line.
    if (totalFiles > 1)
        progress.setText(1, QStringLiteral("%1 of %2 files").arg(filesDone).arg(totalFiles));
    progress.setBytes(bytesDone, totalBytes);
}

// Runs `work` in a disk call and returns what it came to, or nothing when the call did not start
// or was given up. A quick step is simply waited for, up to kQuickCallBound; a longer one is
// polled, and it talks to the window through `control` alone.
std::optional<TtransferStep> TfileTransfer::runStep(Twork work)
{
    // Shared between this method and the work, because a step that is given up may go on running
    // and still use the control after this method has returned.
    auto control = std::make_shared<TcopyControl>();
    const TdiskCall<TtransferStep> call([work = std::move(work), control] {
        TtransferStep step;
        runDiskStep([&] { step = work(control.get()); });
        return step;
    });
    if (!call.wasStarted())
        return std::nullopt;
    if (call.waitUntil(Tclock::now() + kQuickCallBound))
        return call.result();
    // A long step: the window shows its bytes as they go, and Cancel stops it at its next
    // block. One that does not come back soon after, or a program that is ending, gives up.
    // Pause holds the step itself at its next block while this loop keeps the window live.
    std::optional<Tclock::time_point> stopAsked;
    while (!call.waitUntil(Tclock::now() + kPollInterval)) {
        if (diskWaitsGivenUp())
            return std::nullopt;
        // control->bytesDone covers this file and the member the files before it: 3000 bytes
        // finished and 500 copied now show as 3500.
        progress.setBytes(bytesDone + control->bytesDone.load(), totalBytes);
        // Only the first Cancel sets the time. Setting it again in later rounds would restart the
        // grace period every 20 ms, and a stuck step would never be given up.
        if (!progress.pollWithoutHolding() && !stopAsked) {
            control->stop.store(true);
            stopAsked = Tclock::now();
        }
        control->pause.store(progress.isPaused());
        // A step that stops within the 250 ms ends the loop through waitUntil, and its own result
        // is returned, so a cancelled copy is told apart from a disk that does not answer.
        if (stopAsked && Tclock::now() - *stopAsked > kStopGrace)
            return std::nullopt;
    }
    return call.result();
}

TfileResult TfileTransfer::transfer(Tkind fileKind, TfileEntry& file, const TfileTarget& target)
{
    // Set before anything else, since the progress line, the captions and the failure texts all
    // read it.
    kind = fileKind;
    showProgress(file);
    // A Cancel that came in between two files takes effect here, before the disk is touched.
    if (!progress.poll())
        return TfileResult::eFR_STOP;
    // The job is put together before the step starts and captured by value, so the disk work never
    // reaches back to `file` or `target`.
    const TtransferJob job{reach.of(*file.pDir), file.diskName(), target.directory, target.name,
                           target.findName, kind == eFT_MOVE};
    const std::optional<TtransferStep> looked =
        runStep([job](TcopyControl* control) { return lookAndGo(job, control); });
    if (!looked)
        return reportGivenUp(file, target);
    switch (looked->stage) {
    case TtransferStep::eTS_UNREACHED: return reportUnreached(file, target, looked->reached);
    case TtransferStep::eTS_TARGET_EXISTS: break;
    // Only eTS_DONE arrives here, because eTS_CLEAR_FAILED is set by replace() alone. This path
    // reads no facts about the source, so the size from the list is counted.
    default: return finish(file, target, *looked, file.size);
    }

    // Only a target that is there can be the source itself or call for a question.
    if (looked->source.isSameFileAs(looked->target)) {
        return askSkipOrStop(kind == eFT_COPY ? QStringLiteral("Cannot copy a file to itself.")
                                              : QStringLiteral("File is not moving, same directory, same name."),
                             QStringLiteral("Warning"));
    }
    // A source that cannot be found any more is reported as a failed open, with the error from the
    // look, so the user reads the same kind of text as when the copy itself fails.
    if (!looked->source.exists())
        return reportFailure(file, target, {TcopyStatus::failed, TcopyStep::openSource, looked->source.error});
    // Refused before the question; the stored system bit of a regular file does not count,
    // only what the entry is.
    if (!looked->source.copyable)
        return reportFailure(file, target, {TcopyStatus::notRegular, TcopyStep::openSource, 0});
    return replaceTarget(file, target, job, *looked);
}

TfileResult TfileTransfer::replaceTarget(TfileEntry& file, const TfileTarget& target, const TtransferJob& job,
                                         const TtransferStep& looked)
{
    const std::uint32_t attributes = looked.target.attributes;
    // These targets are refused outright, even with Automatic Overwrite on, and the user can only
    // skip the file or stop.
    if ((attributes & (kAttributeHidden | kAttributeSystem | kAttributeDirectory)) != 0) {
        return askSkipOrStop(QStringLiteral("Destination file ") + quoted(target.path) +
                                 QStringLiteral(" cannot be overwritten."),
                             QStringLiteral("Warning"));
    }
    // Automatic Overwrite never replaces a read-only file without asking.
    if (!autoOverwrite || (attributes & kAttributeReadOnly) != 0) {
        // The dialog keeps a reference to this entry, so the entry is declared first and outlives
        // it.
        const auto existing = entryOf(looked.target, looked.targetName);
        ToverwriteDialog dialog(owner, file, target.path, *existing);
        const int answer = execDialog(dialog);
        // No leaves out this file only. Cancel, Esc and any other result that is not Yes stop the
        // transfer.
        if (answer == eMA_NO)
            return TfileResult::eFR_SKIPPED;
        if (answer != eMA_YES)
            return TfileResult::eFR_STOP;
    }
    // The whole first step is handed over, because replace() needs the target's disk name,
    // attributes and old mode from it.
    const std::optional<TtransferStep> replaced =
        runStep([job, looked](TcopyControl* control) { return replace(job, looked, control); });
    if (!replaced)
        return reportGivenUp(file, target);
    // The target could not be made writable, so no copy was tried. The user is told and the file
    // is skipped without a choice.
    if (replaced->stage == TtransferStep::eTS_CLEAR_FAILED) {
        messageBox(owner, QStringLiteral("Unable to change attributes on ") + quoted(target.path) + QLatin1Char('.'),
                   QStringLiteral("TdiskWindow::checkOverwrite"), eMI_STOP);
        return TfileResult::eFR_SKIPPED;
    }
    // The size comes from the look at the disk, which on this path is at hand and newer than the
    // one in the list.
    return finish(file, target, *replaced, looked.source.size);
}

TfileResult TfileTransfer::finish(const TfileEntry& file, const TfileTarget& target, const TtransferStep& step,
                                  std::uint64_t size)
{
    // The file is counted whatever its result, so a failed file of 400 bytes still moves the
    // progress on by 400.
    bytesDone += size;
    ++filesDone;
    const TcopyResult& result = step.result;
    // sourceKept also counts as a change: the copy is in place, though the old file could not be
    // removed.
    if (result.ok() || result.status == TcopyStatus::sourceKept)
        targetsChanged = true;
    if (result.ok())
        return TfileResult::eFR_DONE;
    // The user asked for this stop, so it needs no message.
    if (result.status == TcopyStatus::cancelled)
        return TfileResult::eFR_STOP;
    return reportFailure(file, target, result);
}

QString TfileTransfer::failureText(const TfileEntry& file, const TfileTarget& target, const QString& reason) const
{
    // The reason goes in without a closing stop, which is added here, as in 'Unable to copy
    // 'c:\a.txt' to 'd:\a.txt': reason.'
    return (kind == eFT_COPY ? QStringLiteral("Unable to copy ") : QStringLiteral("Unable to move ")) +
           quoted(file.fullPath()) + QStringLiteral(" to ") + quoted(target.path) + QStringLiteral(": ") + reason +
           QLatin1Char('.');
}

TfileResult TfileTransfer::reportFailure(const TfileEntry& file, const TfileTarget& target,
                                         const TcopyResult& result)
{
    const QString source = quoted(file.fullPath());
    const bool copy = kind == eFT_COPY;
    QString text;
    // Three results have their own words. For notRegular and sourceChanged the system's error text
    // is not used, and for sourceKept the text has to say that the copy was made. The others give
    // the system's reason.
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
    case TcopyStatus::sourceChanged:
        text = failureText(file, target,
                           copy ? QStringLiteral("the file changed while it was copied")
                                : QStringLiteral("the file changed while it was moved"));
        break;
    default:
        text = failureText(file, target, reasonOf(result.error));
        break;
    }
    return askSkipOrStop(text, operationCaption());
}

TfileResult TfileTransfer::reportUnreached(const TfileEntry& file, const TfileTarget& target,
                                           const TentryStep& step)
{
    // The answer is taken first and kept, so the warning about the image that may follow does not
    // change whether the file is skipped or the run stops.
    const TfileResult result = askSkipOrStop(failureText(file, target, reasonOf(step.error)), operationCaption());
    if (step.levelChanged())
        reach.warnImageInconsistent(owner);
    return result;
}

TfileResult TfileTransfer::reportGivenUp(const TfileEntry& file, const TfileTarget& target)
{
    // Reached both when a call could not start and when one was given up. The flag is set and
    // `reach` told to forget before the message opens. The result is a stop with no offer to skip,
    // so that no further file is tried on a disk that does not answer.
    givenUp = true;
    reach.forget();
    messageBox(owner, failureText(file, target, QStringLiteral("the disk did not answer")), operationCaption(),
               eMI_STOP);
    return TfileResult::eFR_STOP;
}

}  // namespace corvane
