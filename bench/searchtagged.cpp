// corvane-bench searchtagged DIR QUERY: logs DIR as a drive, files and all, lists every
// file of it ("S"), tags them (Ctrl-T) and runs the search over the tagged files (Ctrl-S)
// through the real file window on Qt's offscreen platform, as a Text search with regular
// expressions off and case-sensitive on. Prints the files searched, how many lost their
// tag, and the seconds of the Ctrl-S command alone.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QKeyEvent>

#include "app/commandtable.h"
#include "browse/diskwnd.h"
#include "model/disk.h"
#include "model/fileent.h"
#include "model/filelist.h"
#include "ui/dialogs.h"
#include "ui/globals.h"
#include "ui/simplecombo.h"
#include "view/searchdialog.h"
#include "offscreensession.h"
#include "workload.h"

namespace corvane::bench {
namespace {

// Answers the Search dialog with the query; any message box is reported.
class TqueryAnswer : public TdialogSeam {
public:
    explicit TqueryAnswer(QString query) : query(std::move(query)) { previous = setDialogSeam(this); }
    ~TqueryAnswer() override { setDialogSeam(previous); }

    TmessageAnswer showMessage(const TmessageRequest& request) override
    {
        std::fprintf(stderr, "searchtagged: message \"%s\"\n", qPrintable(request.text));
        return eMA_OK;
    }
    int runDialog(QDialog& dialog) override
    {
        auto* search = dynamic_cast<TsearchDialog*>(&dialog);
        if (search == nullptr)
            return QDialog::Rejected;
        search->queryBox()->setText(query);
        return search->pressOk() ? QDialog::Accepted : QDialog::Rejected;
    }

private:
    QString query;
    TdialogSeam* previous = nullptr;
};

int countTagged(TfileList& list)
{
    int tagged = 0;
    for (TfileListIter it(list); it; ++it)
        tagged += it.current()->tagged ? 1 : 0;
    return tagged;
}

int runSearchTagged(const std::vector<std::string>& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: corvane-bench searchtagged DIR QUERY\n");
        return 2;
    }
    ToffscreenSession session;
    if (!session.ready())
        return 1;
    Tglobals globals(session.settings());
    globals.regex = 0;
    globals.caseSensitive = 1;
    fillCommandTable(globals.commands);
    Tdisk disk(2, std::filesystem::absolute(args[0]).string());
    if (disk.log(0x6) != 1) {
        std::fprintf(stderr, "searchtagged: cannot log %s\n", args[0].c_str());
        return 1;
    }
    QWidget host;
    host.resize(1000, 700);
    auto* window = new TdiskWindow(&host, &disk);
    window->setGeometry(host.rect());
    host.show();
    window->activate();
    QApplication::processEvents();
    pressKey(Qt::Key_S, QStringLiteral("S"), Qt::ShiftModifier);
    pressKey(Qt::Key_T, {}, Qt::ControlModifier);
    const int files = countTagged(window->fileList);
    int status = 0;
    if (!window->inFileMode() || files == 0) {
        std::fprintf(stderr, "searchtagged: no files to search in %s\n", args[0].c_str());
        status = 1;
    } else {
        TqueryAnswer answer(QString::fromStdString(args[1]));
        const auto start = std::chrono::steady_clock::now();
        pressKey(Qt::Key_S, {}, Qt::ControlModifier);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        std::printf("files=%d untagged=%d seconds=%.3f\n", files,
                    files - countTagged(window->fileList), elapsed.count());
    }
    delete window;
    return status;
}

}  // namespace

CORVANE_WORKLOAD("searchtagged", "DIR QUERY", runSearchTagged);

}  // namespace corvane::bench
