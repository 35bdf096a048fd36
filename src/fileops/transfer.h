#pragma once

// TfileTransfer: the file-by-file work of one copy or move command. For each file it asks
// what the user must decide (the same file, an existing target, a file that cannot be
// copied), moves the bytes (platform/filecopy.h: nothing of the user's is lost whatever
// fails) and says what became of the file. Every failure is told to the user, who skips
// the file (OK) or stops the command (Cancel).
//
// The source and the target are reached through their directories' chains
// (fileops/diskreach.h), never by a host path. Each file is one step on a helper thread
// that looks at the target and, when nothing is there, copies at once; a target that is
// there comes back to the user-interface thread for the questions, and a second step then
// replaces it. While a step runs long the progress window stays live and shows its bytes;
// its Cancel stops the copy in progress, and a step that does not come back soon after is
// given up: the command then stops as if the disk had failed. The questions, the locks and
// the image stay on the user-interface thread.

#include "fileops/diskreach.h"
#include "ui/commands.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <QString>

class QWidget;

namespace corvane {

class TfileEntry;
class Tprogress;
struct TcopyControl;
struct TcopyResult;
struct TtransferJob;
struct TtransferStep;

// Where a file goes: its path in the program's form ('d:\save\a.txt'), the directory it
// goes into, and its name there.
struct TfileTarget {
    std::string path;
    TreachedDirectory directory;
    std::string name;
    // The name is one the user gave: found among the directory's names as a typed name
    // is, else made as it is.
    bool findName = false;
};

// The target of `file` in a destination directory (`directory` in the program's form,
// with or without its final "\", reached as `reached`) under the name `name` (lower case).
// Under its own name the file keeps the name its disk gives it.
TfileTarget targetIn(const std::string& directory, TreachedDirectory reached, const TfileEntry& file,
                     const std::string& name);

class TfileTransfer {
public:
    // Text lines 0 and 1 of `progress` and its bytes are this transfer's to set: the file in
    // progress, the files done of `totalFiles` (no count when it is 1) and the bytes done of
    // `totalBytes`. The sources' directories are reached through `reach`.
    TfileTransfer(QWidget* owner, bool autoOverwrite, Tprogress& progress, TdirectoryReach& reach,
                  std::int64_t totalFiles, std::uint64_t totalBytes);

    // Copies or moves one file to target.
    TfileResult copyFile(TfileEntry& file, const TfileTarget& target);
    TfileResult moveFile(TfileEntry& file, const TfileTarget& target);

    // Whether some file reached a destination (also a move whose source had to stay).
    bool changedTargets() const { return targetsChanged; }
    // Whether the user gave up waiting for the disk: the command stopped there, and what
    // that file's step did is not known.
    bool gaveUp() const { return givenUp; }

private:
    enum Tkind { eFT_COPY, eFT_MOVE };
    using Twork = std::function<TtransferStep(TcopyControl* control)>;

    TfileResult transfer(Tkind kind, TfileEntry& file, const TfileTarget& target);
    TfileResult replaceTarget(TfileEntry& file, const TfileTarget& target, const TtransferJob& job,
                              const TtransferStep& looked);
    TfileResult finish(const TfileEntry& file, const TfileTarget& target, const TtransferStep& step,
                       std::uint64_t size);
    std::optional<TtransferStep> runStep(Twork work);
    void showProgress(const TfileEntry& file);
    TfileResult reportFailure(const TfileEntry& file, const TfileTarget& target, const TcopyResult& result);
    TfileResult reportUnreached(const TfileEntry& file, const TfileTarget& target, const TentryStep& step);
    TfileResult reportGivenUp(const TfileEntry& file, const TfileTarget& target);
    TfileResult askSkipOrStop(const QString& text, const QString& caption);
    QString failureText(const TfileEntry& file, const TfileTarget& target, const QString& reason) const;
    QString operationCaption() const;

    QWidget* owner;
    Tkind kind = eFT_COPY;  // of the file in progress
    bool autoOverwrite;
    Tprogress& progress;
    TdirectoryReach& reach;
    std::int64_t totalFiles;
    std::uint64_t totalBytes;
    std::int64_t filesDone = 0;
    std::uint64_t bytesDone = 0;
    bool targetsChanged = false;
    bool givenUp = false;
};

}  // namespace corvane
