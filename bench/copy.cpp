// corvane-bench copy SRC DST: copies the files of the directory SRC (or the one file SRC)
// into the directory DST through the program's own copying of the tagged files, as Ctrl-C
// with Automatic Overwrite on runs it (the overwrite checks, the progress window on Qt's
// offscreen platform, the safe copy of each file), without its dialogs. Prints the files
// and bytes copied and the seconds of the copying alone: reading SRC into memory before
// and refreshing DST after are not counted.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fileops/transfer.h"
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

// Any question the copy asks is a fault of the run: it is reported and answered Cancel.
class TnoQuestions : public TdialogSeam {
public:
    TnoQuestions() { previous = setDialogSeam(this); }
    ~TnoQuestions() override { setDialogSeam(previous); }

    TmessageAnswer showMessage(const TmessageRequest& request) override
    {
        std::fprintf(stderr, "copy: message \"%s\"\n", qPrintable(request.text));
        ++told;
        return eMA_CANCEL;
    }
    int runDialog(QDialog& dialog) override
    {
        std::fprintf(stderr, "copy: dialog \"%s\"\n", qPrintable(dialog.windowTitle()));
        ++told;
        return eMA_CANCEL;
    }

    int told = 0;

private:
    TdialogSeam* previous = nullptr;
};

int runCopy(const std::vector<std::string>& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: corvane-bench copy SRC DST\n");
        return 2;
    }
    std::error_code error;
    const fs::path source = fs::absolute(args[0]);
    const fs::path target = fs::absolute(args[1]);
    const bool oneFile = fs::is_regular_file(source, error);
    if (!oneFile && !fs::is_directory(source, error)) {
        std::fprintf(stderr, "copy: no file or directory %s\n", args[0].c_str());
        return 2;
    }
    if (!fs::is_directory(target, error)) {
        std::fprintf(stderr, "copy: no directory %s\n", args[1].c_str());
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
            std::fprintf(stderr, "copy: cannot read %s\n", sourceDir.c_str());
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
        int copied = 0;
        {
            Tprogress progress(nullptr, QStringLiteral("Copy Files"));
            TfileTransfer transfer(nullptr, true, &progress, static_cast<std::int64_t>(files.size()), bytes);
            for (TfileEntry* file : files) {
                const TfileResult result =
                    transfer.copyFile(*file, targetIn("d:\\", target.string(), *file, std::string(file->name())));
                if (result == TfileResult::eFR_DONE)
                    ++copied;
                if (result == TfileResult::eFR_STOP)
                    break;
            }
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        std::printf("files=%d bytes=%llu seconds=%.3f\n", copied, static_cast<unsigned long long>(bytes),
                    elapsed.count());
        if (copied != static_cast<int>(files.size()) || seam.told > 0)
            status = 1;
    }
    return status;
}

}  // namespace

CORVANE_WORKLOAD("copy", "SRC DST", runCopy);

}  // namespace corvane::bench
