// corvane-bench copy SRC DST: copies the files of the directory SRC (or the one file SRC)
// into the directory DST through the program's own copying of the tagged files, as Ctrl-C
// with Automatic Overwrite on runs it (the overwrite checks, the progress window on Qt's
// offscreen platform, one bounded step on a helper thread per file, each file reached
// through its directory's chain, the safe copy of each file), without its dialogs.
// corvane-bench move SRC DST does the same through the move of Ctrl-M, so that a move
// across file systems can be timed. Each prints the files and bytes copied or moved and
// the seconds of that work alone: reading SRC into memory before and refreshing DST after
// are not counted.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fileops/diskreach.h"
#include "fileops/transfer.h"
#include "model/dirops.h"
#include "model/dirent.h"
#include "model/disk.h"
#include "model/fileent.h"
#include "model/filelist.h"
#include "offscreensession.h"
#include "ui/dialogs.h"
#include "ui/globals.h"
#include "ui/progress.h"
#include "workload.h"

namespace corvane::bench {
namespace {

namespace fs = std::filesystem;

enum Toperation { eOP_COPY, eOP_MOVE };

// Any question the copy asks is a fault of the run: it is reported and answered Cancel.
class TnoQuestions : public TdialogSeam {
public:
    TnoQuestions() { previous = setDialogSeam(this); }
    ~TnoQuestions() override { setDialogSeam(previous); }

    TmessageAnswer showMessage(const TmessageRequest& request) override
    {
        std::fprintf(stderr, "message \"%s\"\n", qPrintable(request.text));
        ++told;
        return eMA_CANCEL;
    }
    int runDialog(QDialog& dialog) override
    {
        std::fprintf(stderr, "dialog \"%s\"\n", qPrintable(dialog.windowTitle()));
        ++told;
        return eMA_CANCEL;
    }

    int told = 0;

private:
    TdialogSeam* previous = nullptr;
};

int runTransfer(Toperation operation, const std::vector<std::string>& args)
{
    const char* workload = operation == eOP_COPY ? "copy" : "move";
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: corvane-bench %s SRC DST\n", workload);
        return 2;
    }
    std::error_code error;
    const fs::path source = fs::absolute(args[0]);
    const fs::path target = fs::absolute(args[1]);
    const bool oneFile = fs::is_regular_file(source, error);
    if (!oneFile && !fs::is_directory(source, error)) {
        std::fprintf(stderr, "%s: no file or directory %s\n", workload, args[0].c_str());
        return 2;
    }
    if (!fs::is_directory(target, error)) {
        std::fprintf(stderr, "%s: no directory %s\n", workload, args[1].c_str());
        return 2;
    }
    ToffscreenSession session;
    if (!session.ready())
        return 1;
    int status = 0;
    {
        Tglobals globals(session.settings());
        const fs::path sourceDir = oneFile ? source.parent_path() : source;
        Tdisk disk(2, sourceDir.string());
        if (disk.log(0x2) != 1) {
            std::fprintf(stderr, "%s: cannot read %s\n", workload, sourceDir.c_str());
            return 1;
        }
        std::vector<TfileEntry*> files;
        std::uint64_t bytes = 0;
        for (TfileListIter it(*disk.pDir->pFiles); it; ++it) {
            TfileEntry* file = it.current();
            if (oneFile && file->diskName() != source.filename().string())
                continue;
            files.push_back(file);
            bytes += file->size;
        }

        TnoQuestions seam;
        const auto start = std::chrono::steady_clock::now();
        int done = 0;
        {
            // The destination as a drive root of its own.
            TdirectoryReach reach;
            const TreachedDirectory into = reach.target(TchainRoute{target.string(), {}});
            Tprogress progress(nullptr, QString::fromLatin1(operation == eOP_COPY ? "Copy Files" : "Move Files"));
            TfileTransfer transfer(nullptr, true, progress, reach, static_cast<std::int64_t>(files.size()), bytes);
            for (TfileEntry* file : files) {
                const TfileTarget to = targetIn("d:\\", into, *file, std::string(file->name()));
                const TfileResult result = operation == eOP_COPY ? transfer.copyFile(*file, to)
                                                                 : transfer.moveFile(*file, to);
                if (result == TfileResult::eFR_DONE)
                    ++done;
                if (result == TfileResult::eFR_STOP)
                    break;
            }
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        std::printf("files=%d bytes=%llu seconds=%.3f\n", done, static_cast<unsigned long long>(bytes),
                    elapsed.count());
        if (done != static_cast<int>(files.size()) || seam.told > 0)
            status = 1;
    }
    return status;
}

int runCopy(const std::vector<std::string>& args) { return runTransfer(eOP_COPY, args); }
int runMove(const std::vector<std::string>& args) { return runTransfer(eOP_MOVE, args); }

}  // namespace

CORVANE_WORKLOAD("copy", "SRC DST", runCopy);
CORVANE_WORKLOAD("move", "SRC DST", runMove);

}  // namespace corvane::bench
