#pragma once

// TfileTransfer: the file-by-file work of one copy or move command. For each file it asks
// what the user must decide (the same file, an existing target, a file that cannot be
// copied), moves the bytes (platform/filecopy.h: nothing of the user's is lost whatever
// fails) and says what became of the file. Every failure is told to the user, who skips
// the file (OK) or stops the command (Cancel).
//
// With a progress window, each file first polls it (a stop requested ends the command
// before the next file) and the bytes of a large file are copied on a helper thread while
// the window stays live; Cancel then stops the copy in progress and removes its temporary
// file. The questions, the locks and the image stay on the user-interface thread.

#include "ui/commands.h"

#include <cstdint>
#include <string>

#include <QString>

class QWidget;

namespace corvane {

class TfileEntry;
class Tprogress;
struct TcopyControl;
struct TcopyResult;

// Where a file goes, in the program's form ('d:\save\a.txt') and on the host.
struct TfileTarget {
    std::string path;
    std::string hostPath;
};

// The target of `file` in a destination directory (`directory` in the program's form,
// with or without its final "\", and `directoryHost` on the host) under the name `name`
// (lower case). Under its own name the file keeps the name its disk gives it; another
// name is found among the directory's names as a typed one is, else taken as it is.
TfileTarget targetIn(const std::string& directory, const std::string& directoryHost,
                     const TfileEntry& file, const std::string& name);

class TfileTransfer {
public:
    // `progress` may be null (no window; every byte is copied on this thread). Its text
    // lines 0 and 1 and its bytes are this transfer's to set: the file in progress, the
    // files done of `totalFiles` and the bytes done of `totalBytes`.
    TfileTransfer(QWidget* owner, bool autoOverwrite, Tprogress* progress = nullptr,
                  std::int64_t totalFiles = 0, std::uint64_t totalBytes = 0);

    // Copies or moves one file to target.
    TfileResult copyFile(TfileEntry& file, const TfileTarget& target);
    TfileResult moveFile(TfileEntry& file, const TfileTarget& target);
    // Clears the way for writing target: nothing there, or a file the user agreed to
    // replace (its read-only bit cleared). Replacing never deletes it first: the complete
    // copy is renamed over it.
    TfileResult checkOverwrite(TfileEntry& file, const TfileTarget& target);

    // Whether some file reached a destination (also a move whose source had to stay).
    bool changedTargets() const { return targetsChanged; }

private:
    enum Tkind { eFT_COPY, eFT_MOVE };

    TfileResult transfer(Tkind kind, TfileEntry& file, const TfileTarget& target);
    void showProgress(const TfileEntry& file);
    TcopyResult moveBytes(const std::string& source, const TfileTarget& target, std::uint64_t size);
    TfileResult reportFailure(const TfileEntry& file, const TfileTarget& target, const TcopyResult& result);
    TfileResult askSkipOrStop(const QString& text, const QString& caption);
    QString operationCaption() const;

    QWidget* owner;
    Tkind kind = eFT_COPY;  // of the file in progress
    bool autoOverwrite;
    Tprogress* progress;
    std::int64_t totalFiles;
    std::uint64_t totalBytes;
    std::int64_t filesDone = 0;
    std::uint64_t bytesDone = 0;
    bool targetsChanged = false;
    // Set by checkOverwrite: the target exists and is to be replaced; its permission bits
    // before its read-only bit was cleared, put back when the copy fails.
    bool replacing = false;
    bool readOnlyCleared = false;
    unsigned previousMode = 0;
};

// Makes sure a directory exists (the program's form and the host's), making each missing
// level; a level made is made known to the image. False when a level is a file or cannot
// be made.
bool makePath(const std::string& path, const std::string& hostPath);

}  // namespace corvane
