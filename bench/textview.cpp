// corvane-bench textview FILE [QUERY]: FILE in the text view on Qt's offscreen platform, as
// the viewer shows it, with the keys going through the key layer and each followed by the
// painting it causes. Times opening and painting the first page, End (which counts every
// line), going to the middle line with the Goto Line dialog, and 200 Page Down keys. With
// QUERY, that text is made the current search first, so that End also records every hit;
// then one Backspace (the previous hit) is timed as well. Prints the peak resident memory.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "model/dirent.h"
#include "model/disk.h"
#include "model/fileent.h"
#include "ui/dialogs.h"
#include "ui/globals.h"
#include "ui/keylayer.h"
#include "ui/messages.h"
#include "view/gotolinedialog.h"
#include "view/search.h"
#include "view/textview.h"
#include "workload.h"

namespace corvane::bench {
namespace {

constexpr int kPageDowns = 200;

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A key for the view, as the window system delivers it. A progress window that came up
// for long work had the keyboard; here no window manager gives it back.
void press(QWidget& view, int key, const QString& text = {})
{
    if (QApplication::focusWidget() != &view) {
        view.window()->activateWindow();
        view.setFocus();
        QApplication::processEvents();
    }
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&view, &event);
    QApplication::processEvents();
}

// Answers the Goto Line dialog with a line, and every message with OK.
class TgotoSeam : public TdialogSeam {
public:
    std::int64_t line = 1;
    int messages = 0;

    TmessageAnswer showMessage(const TmessageRequest&) override
    {
        ++messages;
        return eMA_OK;
    }
    int runDialog(QDialog& dialog) override
    {
        auto* gotoLine = qobject_cast<TgotoLineDialog*>(&dialog);
        if (gotoLine == nullptr)
            return QDialog::Rejected;
        gotoLine->newLineEdit()->setText(QString::number(line));
        return gotoLine->pressOk() ? QDialog::Accepted : QDialog::Rejected;
    }
};

long peakKib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int runTextView(const std::vector<std::string>& args)
{
    if (args.empty() || args.size() > 2) {
        std::fprintf(stderr, "usage: corvane-bench textview FILE [QUERY]\n");
        return 2;
    }
    const std::filesystem::path path = std::filesystem::absolute(args[0]);
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) {
        std::fprintf(stderr, "textview: no file '%s'\n", path.c_str());
        return 1;
    }

    static int argc = 3;
    static char name[] = "corvane-bench";
    static char platformFlag[] = "-platform";
    static char platform[] = "offscreen";
    static char* argv[] = {name, platformFlag, platform, nullptr};
    QApplication application(argc, argv);
    registerMessages();
    installKeyLayer();

    std::string settings = (std::filesystem::temp_directory_path() / "corvane-bench-XXXXXX").string();
    if (mkdtemp(settings.data()) == nullptr)
        return 1;
    int status = 0;
    {
        Tglobals globals(settings);
        TgotoSeam seam;
        TdialogSeam* previousSeam = setDialogSeam(&seam);

        Tdisk disk(2, path.parent_path().string());
        disk.pDir = new TdirEntry(nullptr, "\\", 0, &disk);
        const std::string fileName = path.filename().string();
        DirectoryRecord record;
        record.name = fileName;
        record.size = size;
        record.attributes = 0x20;
        std::unique_ptr<TfileEntry> entry(TfileEntry::create(disk.pDir, record, 0));

        TsearchScanner& scanner = TsearchScanner::instance();
        const bool withQuery = args.size() == 2;
        if (withQuery && !scanner.setSearch(args[1], kSearchText, false, true)) {
            std::fprintf(stderr, "textview: %s\n", std::string(kUnableToSetSearchContext).c_str());
            return 1;
        }

        QWidget host;
        host.resize(1000, 700);
        auto* view = new TtextViewWindow(&host);
        view->setGeometry(host.rect());
        host.show();
        QApplication::processEvents();
        view->setFocus();
        QApplication::processEvents();

        auto start = Clock::now();
        view->activate(false, entry.get(), -1);
        view->repaint();
        const double openMs = millisecondsSince(start);

        start = Clock::now();
        press(*view, Qt::Key_End);
        const double endSeconds = millisecondsSince(start) / 1000;
        const std::int64_t lines = view->textFile().lineCount();
        const std::size_t hits = entry->pSearchContext != nullptr ? entry->pSearchContext->size() : 0;

        double hitKeyMs = 0;
        bool wentToHit = true;
        if (withQuery) {
            const std::int64_t topAtEnd = view->topLine();
            start = Clock::now();
            press(*view, Qt::Key_Backspace, QStringLiteral("\b"));
            hitKeyMs = millisecondsSince(start);
            wentToHit = hits == 0 || view->topLine() != topAtEnd || seam.messages > 0;
        }

        seam.line = std::max<std::int64_t>(1, lines / 2);
        start = Clock::now();
        press(*view, Qt::Key_G, QStringLiteral("G"));
        const double gotoMs = millisecondsSince(start);
        const bool wentToMiddle = view->topLine() == seam.line - 1;

        press(*view, Qt::Key_Home);
        start = Clock::now();
        for (int key = 0; key < kPageDowns; ++key)
            press(*view, Qt::Key_PageDown);
        const double msPerKey = millisecondsSince(start) / kPageDowns;

        if (lines < 0 || !wentToMiddle || !wentToHit || seam.messages > 0) {
            std::fprintf(stderr, "textview: the view did not count the file, go to its middle or "
                                 "to the previous hit\n");
            status = 1;
        }
        std::printf("bytes=%llu lines=%lld open_ms=%.3f end_seconds=%.3f goto_ms=%.3f ms_per_key=%.3f",
                    static_cast<unsigned long long>(size), static_cast<long long>(lines), openMs,
                    endSeconds, gotoMs, msPerKey);
        if (withQuery)
            std::printf(" hits=%zu hitkey_ms=%.3f", hits, hitKeyMs);
        std::printf(" peak_kib=%ld\n", peakKib());
        view->deactivate();
        setDialogSeam(previousSeam);
    }
    std::filesystem::remove_all(settings);
    return status;
}

}  // namespace

CORVANE_WORKLOAD("textview", "FILE [QUERY]", runTextView);

}  // namespace corvane::bench
