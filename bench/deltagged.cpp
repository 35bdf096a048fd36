// corvane-bench deltagged DIR: logs DIR as a drive, files and all, lists every file of it
// ("S"), tags every tenth file of the list and deletes the tagged files (Ctrl-D, "No" to
// confirming each file) through the real disk window and statistics window on Qt's
// offscreen platform. Prints the files listed, the files deleted and the seconds of the
// Ctrl-D command alone, on the clock and of processor time. With --list FILE it writes
// the host paths of the files it is about to delete to FILE, one a line, so the same
// files can be deleted by other means.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>

#include "app/commandtable.h"
#include "browse/diskwnd.h"
#include "browse/infownd.h"
#include "model/disk.h"
#include "model/fileent.h"
#include "model/filelist.h"
#include "model/listlock.h"
#include "ui/dialogs.h"
#include "ui/globals.h"
#include "offscreensession.h"
#include "workload.h"

namespace corvane::bench {
namespace {

// Says No to "Confirm delete for each file?"; any other message is reported.
class TnoToEachFile : public TdialogSeam {
public:
    TnoToEachFile() { previous = setDialogSeam(this); }
    ~TnoToEachFile() override { setDialogSeam(previous); }

    TmessageAnswer showMessage(const TmessageRequest& request) override
    {
        if (request.text == QStringLiteral("Confirm delete for each file?"))
            return eMA_NO;
        std::fprintf(stderr, "deltagged: message \"%s\"\n", qPrintable(request.text));
        ++unexpected;
        return eMA_CANCEL;
    }
    int runDialog(QDialog&) override { return QDialog::Rejected; }

    int unexpected = 0;

private:
    TdialogSeam* previous = nullptr;
};

// User and system time of the process so far.
double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

int runDeleteTagged(const std::vector<std::string>& args)
{
    std::string listPath;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--list" && i + 1 < args.size())
            listPath = args[++i];
        else
            rest.push_back(args[i]);
    }
    if (rest.size() != 1) {
        std::fprintf(stderr, "usage: corvane-bench deltagged [--list FILE] DIR\n");
        return 2;
    }
    ToffscreenSession session;
    if (!session.ready())
        return 1;
    Tglobals globals(session.settings());
    fillCommandTable(globals.commands);
    Tdisk disk(2, std::filesystem::absolute(rest[0]).string());
    if (disk.log(0x6) != 1) {
        std::fprintf(stderr, "deltagged: cannot log %s\n", rest[0].c_str());
        return 1;
    }
    QWidget host;
    host.resize(1000, 700);
    auto* window = new TdiskWindow(&host, &disk);
    window->setGeometry(0, 0, 800, 700);
    auto* info = new TinfoWindow(&host);
    info->setGeometry(800, 0, 200, 700);
    globals.infoWindow = info;
    host.show();
    window->activate();
    QApplication::processEvents();
    pressKey(Qt::Key_S, QStringLiteral("S"), Qt::ShiftModifier);

    int listed = 0;
    int tagged = 0;
    {
        std::ofstream list;
        if (!listPath.empty())
            list.open(listPath, std::ios::binary);
        for (TfileListIter it(window->fileList); it; ++it, ++listed) {
            if (listed % 10 != 0)
                continue;
            it.current()->tagged = true;
            ++tagged;
            if (list.is_open())
                list << it.current()->hostPath() << '\n';
        }
    }
    window->noteMarksChange(&disk);
    QApplication::processEvents();
    int status = 0;
    if (!window->inFileMode() || tagged == 0) {
        std::fprintf(stderr, "deltagged: no files to delete in %s\n", rest[0].c_str());
        status = 1;
    } else {
        TnoToEachFile answer;
        const double cpuBefore = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        pressKey(Qt::Key_D, {}, Qt::ControlModifier);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        const double cpu = cpuSeconds() - cpuBefore;
        const int left = lockedCount(window->fileList);
        std::printf("files=%d deleted=%d seconds=%.3f cpu_seconds=%.3f\n", listed, listed - left, elapsed.count(),
                    cpu);
        if (answer.unexpected != 0 || listed - left != tagged)
            status = 1;
    }
    globals.infoWindow = nullptr;
    delete info;
    delete window;
    return status;
}

}  // namespace

CORVANE_WORKLOAD("deltagged", "[--list FILE] DIR", runDeleteTagged);

}  // namespace corvane::bench
