// corvane-bench binview FILE: FILE in the binary view on Qt's offscreen platform, as the
// viewer shows it, with the keys going through the key layer and each followed by the
// painting it causes. Times opening and painting the first page, End, going to the middle
// of the file with the Goto Address dialog, and 200 Page Down keys from the top.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QKeyEvent>

#include "model/dirent.h"
#include "model/disk.h"
#include "model/fileent.h"
#include "ui/dialogs.h"
#include "ui/globals.h"
#include "view/binaryview.h"
#include "view/gotoaddressdialog.h"
#include "offscreensession.h"
#include "workload.h"

namespace corvane::bench {
namespace {

constexpr int kPageDowns = 200;

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Answers the Goto Address dialog with an address, and counts every message.
class TaddressSeam : public TdialogSeam {
public:
    std::int64_t address = 0;
    int messages = 0;

    TmessageAnswer showMessage(const TmessageRequest& request) override
    {
        std::fprintf(stderr, "binview: %s\n", qPrintable(request.text));
        ++messages;
        return eMA_OK;
    }
    int runDialog(QDialog& dialog) override
    {
        auto* goTo = qobject_cast<TgotoAddressDialog*>(&dialog);
        if (goTo == nullptr)
            return QDialog::Rejected;
        goTo->addressEdit()->setText(TgotoAddressDialog::formatAddress(address, goTo->hexFormat()));
        return goTo->pressOk() ? QDialog::Accepted : QDialog::Rejected;
    }
};

// A key for the view, as the window system delivers it to the window with the keyboard.
void press(QWidget& view, int key, const QString& text = {})
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&view, &event);
    QApplication::processEvents();
}

int runBinView(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: corvane-bench binview FILE\n");
        return 2;
    }
    const std::filesystem::path path = std::filesystem::absolute(args[0]);
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) {
        std::fprintf(stderr, "binview: no file '%s'\n", path.c_str());
        return 1;
    }

    ToffscreenSession session;
    if (!session.ready())
        return 1;
    int status = 0;
    {
        Tglobals globals(session.settings());
        TaddressSeam seam;
        TdialogSeam* previousSeam = setDialogSeam(&seam);

        Tdisk disk(2, path.parent_path().string());
        disk.pDir = new TdirEntry(nullptr, "\\", 0, &disk);
        // The record names the file without owning the name.
        const std::string fileName = path.filename().string();
        DirectoryRecord record;
        record.name = fileName;
        record.size = size;
        record.attributes = 0x20;
        std::unique_ptr<TfileEntry> entry(TfileEntry::create(disk.pDir, record, 0));

        QWidget host;
        host.resize(1000, 700);
        auto* view = new TbinaryViewWindow(&host);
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
        const double endMs = millisecondsSince(start);
        const bool wentToEnd = view->topAddress() ==
                               std::max<std::int64_t>(0, view->lastRowStart() - 16 * (view->pageHeight() - 1));

        seam.address = std::int64_t(size / 2);
        start = Clock::now();
        press(*view, Qt::Key_G, QStringLiteral("G"));
        const double gotoMs = millisecondsSince(start);
        const bool wentToMiddle = view->topAddress() == std::int64_t(size / 2) / 16 * 16;

        press(*view, Qt::Key_Home);
        start = Clock::now();
        for (int key = 0; key < kPageDowns; ++key)
            press(*view, Qt::Key_PageDown);
        const double msPerKey = millisecondsSince(start) / kPageDowns;
        const std::int64_t expectedTop =
            std::min<std::int64_t>(view->lastRowStart(), std::int64_t(kPageDowns) * 16 * (view->pageHeight() - 1));

        if (!wentToEnd || !wentToMiddle || view->topAddress() != expectedTop || seam.messages > 0) {
            std::fprintf(stderr, "binview: the view did not go to the end, the middle or page down "
                                 "(top %lld, %d messages)\n",
                         static_cast<long long>(view->topAddress()), seam.messages);
            status = 1;
        }
        std::printf("bytes=%llu rows=%d open_ms=%.3f end_ms=%.3f goto_ms=%.3f ms_per_key=%.3f\n",
                    static_cast<unsigned long long>(size), view->pageHeight(), openMs, endMs, gotoMs,
                    msPerKey);
        view->deactivate();
        setDialogSeam(previousSeam);
    }
    return status;
}

}  // namespace

CORVANE_WORKLOAD("binview", "FILE", runBinView);

}  // namespace corvane::bench
