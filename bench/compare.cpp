// corvane-bench compare DIR1 DIR2: logs DIR1 as a drive, files and all, and compares the
// files of its root with those of DIR2 by content (Tag, File Name Ignored, Date Ignored,
// Binary Different) through the Compare Directory Parameters dialog, as OK runs it, on
// Qt's offscreen platform. Prints the files compared, the bytes read of each side, the
// seconds of the comparison alone and how many files came out tagged.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "compare/comparesettings.h"
#include "compare/compdirparmdialog.h"
#include "model/disk.h"
#include "model/dirent.h"
#include "model/fileent.h"
#include "model/filelist.h"
#include "platform/drives.h"
#include "platform/profile.h"
#include "ui/dialogs.h"
#include "ui/globals.h"
#include "offscreensession.h"
#include "workload.h"

namespace corvane::bench {
namespace {

// Reports every message box on standard error and answers OK.
class TreportMessages : public TdialogSeam {
public:
    TreportMessages() { previous = setDialogSeam(this); }
    ~TreportMessages() override { setDialogSeam(previous); }

    TmessageAnswer showMessage(const TmessageRequest& request) override
    {
        std::fprintf(stderr, "compare: message \"%s\"\n", qPrintable(request.text));
        return eMA_OK;
    }
    int runDialog(QDialog&) override { return QDialog::Rejected; }

private:
    TdialogSeam* previous = nullptr;
};

int countTagged(TfileList& list)
{
    int tagged = 0;
    for (TfileListIter it(list); it; ++it)
        tagged += it.current()->tagged ? 1 : 0;
    return tagged;
}

int runCompare(const std::vector<std::string>& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: corvane-bench compare DIR1 DIR2\n");
        return 2;
    }
    ToffscreenSession session;
    if (!session.ready())
        return 1;
    const std::string& settings = session.settings();
    const std::string source = std::filesystem::absolute(args[0]).string();
    const std::string against = std::filesystem::absolute(args[1]).string();
    int status = 0;
    {
        // DIR1 is drive C:, DIR2 drive D:.
        TdriveSources sources;
        sources.mountInfo = "/dev/null";
        sources.iniFile = settings + "/drives.ini";
        {
            std::FILE* ini = std::fopen(sources.iniFile.c_str(), "w");
            if (ini == nullptr)
                return 1;
            std::fprintf(ini, "[Drives]\nC=%s\nD=%s\nH=\n", source.c_str(), against.c_str());
            std::fclose(ini);
        }
        installDriveMap(TdriveMap::build(sources));
        Tglobals globals(settings);
        Tdisk disk(2, source);
        if (disk.log(0x6) != 1 || disk.pDir == nullptr || disk.pDir->pFiles == nullptr) {
            std::fprintf(stderr, "compare: cannot log %s\n", source.c_str());
            return 1;
        }
        TcompareSettings byContent{1, eFNT_IGNORED, eDT_IGNORED, eCT_DIFFERENT};
        byContent.write();
        TreportMessages messages;
        TfileList& files = *disk.pDir->pFiles;
        TcompDirParmDlg dialog(nullptr, disk.pDir, "d:\\", files);
        dialog.setup();
        const auto start = std::chrono::steady_clock::now();
        const bool ran = dialog.pressOk();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (!ran) {
            std::fprintf(stderr, "compare: the comparison did not run\n");
            status = 1;
        } else {
            std::printf("files=%d bytes=%llu seconds=%.3f tagged=%d\n", dialog.filesCompared(),
                        static_cast<unsigned long long>(dialog.bytesCompared()), elapsed.count(),
                        countTagged(files));
        }
    }
    return status;
}

}  // namespace

CORVANE_WORKLOAD("compare", "DIR1 DIR2", runCompare);

}  // namespace corvane::bench
