// corvane-bench keys N [tag]: a disk window in file mode whose file list holds N files, on
// Qt's offscreen platform; 200 key presses go through the key layer as the window system
// delivers them, each followed by the painting it causes.
//
//   keys N       Down and Page Down by turns; prints the time per key (press and paint)
//                and the rows painted per key.
//   keys N tag   "T" and "U" by turns in a list filtered by '*.txt', in two layouts: one
//                pane with the statistics window shown, and two panes with the other one
//                on the same disk listing the whole disk; prints the worse time per key.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QKeyEvent>

#include "browse/diskwnd.h"
#include "browse/filewnd.h"
#include "browse/infownd.h"
#include "model/dirent.h"
#include "model/disk.h"
#include "model/fileent.h"
#include "model/filelist.h"
#include "ui/globals.h"
#include "offscreensession.h"
#include "workload.h"

namespace corvane::bench {
namespace {

constexpr int kKeys = 200;

// A disk whose root holds `count` files, made in memory.
std::unique_ptr<Tdisk> diskWithFiles(long count)
{
    auto disk = std::make_unique<Tdisk>(2, "/nonexistent-corvane-bench");
    disk->pDir = new TdirEntry(nullptr, "\\", 0, disk.get());
    disk->pDir->pFiles = new TfileList(static_cast<int>(count), true);
    TfileList& files = *disk->pDir->pFiles;
    files.lock(eSLT_WRITE);
    for (long index = 0; index < count; ++index) {
        char name[32];
        std::snprintf(name, sizeof name, "file%07ld.txt", index);
        DirectoryRecord record;
        record.name = name;
        record.size = static_cast<std::uint64_t>(index);
        record.attributes = 0x20;
        files.add(TfileEntry::create(disk->pDir, record, static_cast<std::int32_t>(index)));
    }
    files.unlock(eSLT_WRITE);
    return disk;
}

// Milliseconds per key of `keys` presses of the given keys by turns.
double timeKeys(const std::vector<std::pair<int, QString>>& cycle,
                Qt::KeyboardModifiers modifiers = {})
{
    const auto start = std::chrono::steady_clock::now();
    for (int key = 0; key < kKeys; ++key) {
        const auto& [code, text] = cycle[static_cast<std::size_t>(key) % cycle.size()];
        pressKey(code, text, modifiers);
    }
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / kKeys;
}

// A disk window on the host's left part (the whole host with `alone`), shown, active and
// in file mode on the root's files through the filter.
TdiskWindow* fileModeWindow(QWidget& host, Tdisk& disk, const QRect& area, const char* spec)
{
    auto* window = new TdiskWindow(&host, &disk);
    window->setGeometry(area);
    window->filter.set(spec);
    window->refreshFileList();
    window->show();
    window->activate();
    QApplication::processEvents();
    pressKey(Qt::Key_Return, QStringLiteral("\r"));
    return window;
}

int runCursorKeys(Tdisk& disk, long count)
{
    QWidget host;
    host.resize(1000, 700);
    host.show();
    TdiskWindow* window = fileModeWindow(host, disk, host.rect(), "");
    TfileWindow* files = window->files();
    if (QApplication::focusWidget() != files) {
        std::fprintf(stderr, "keys: the file window did not get the keyboard\n");
        return 1;
    }
    const std::int64_t rowsBefore = files->paintedRows();
    const double msPerKey = timeKeys({{Qt::Key_Down, {}}, {Qt::Key_PageDown, {}}});
    std::printf("entries=%ld keys=%d ms_per_key=%.3f rows_per_key=%.1f current=%d\n", count, kKeys,
                msPerKey, static_cast<double>(files->paintedRows() - rowsBefore) / kKeys,
                files->currentLine());
    return 0;
}

int runTagKeys(Tglobals& globals, Tdisk& disk, long count)
{
    const std::vector<std::pair<int, QString>> tagUntag = {{Qt::Key_T, QStringLiteral("T")},
                                                           {Qt::Key_U, QStringLiteral("U")}};
    double single = 0;
    {
        // One pane beside the statistics window, which follows every tag.
        QWidget host;
        host.resize(1200, 700);
        host.show();
        auto* info = new TinfoWindow(&host);
        info->setGeometry(1000, 0, 200, 700);
        info->show();
        globals.infoWindow = info;
        TdiskWindow* window = fileModeWindow(host, disk, QRect(0, 0, 1000, 700), "*.txt");
        info->disk = &disk;
        info->dir = disk.pDir;
        info->filter = &window->filter;
        info->update(true);
        if (QApplication::focusWidget() != window->files()) {
            std::fprintf(stderr, "keys: the file window did not get the keyboard\n");
            return 1;
        }
        single = timeKeys(tagUntag, Qt::ShiftModifier);
        globals.infoWindow = nullptr;
    }
    double split = 0;
    {
        // Two panes on the same disk, the other one listing the whole disk; the statistics
        // window is hidden while the screen is split.
        QWidget host;
        host.resize(1400, 700);
        host.show();
        TdiskWindow* other = fileModeWindow(host, disk, QRect(700, 0, 700, 700), "");
        pressKey(Qt::Key_Escape);
        pressKey(Qt::Key_S, QStringLiteral("S"), Qt::ShiftModifier);  // every file of the disk
        if (!other->inFileMode() || other->showAll == 0) {
            std::fprintf(stderr, "keys: the other pane did not list the whole disk\n");
            return 1;
        }
        other->deactivate();
        TdiskWindow* window = fileModeWindow(host, disk, QRect(0, 0, 700, 700), "*.txt");
        if (QApplication::focusWidget() != window->files()) {
            std::fprintf(stderr, "keys: the file window did not get the keyboard\n");
            return 1;
        }
        split = timeKeys(tagUntag, Qt::ShiftModifier);
    }
    std::printf("entries=%ld keys=%d ms_per_key=%.3f single_ms=%.3f split_ms=%.3f\n", count, kKeys,
                std::max(single, split), single, split);
    return 0;
}

int runKeys(const std::vector<std::string>& args)
{
    if (args.empty() || args.size() > 2 || (args.size() == 2 && args[1] != "tag")) {
        std::fprintf(stderr, "usage: corvane-bench keys N [tag]\n");
        return 2;
    }
    const long count = std::stol(args[0]);
    if (count < 1)
        return 2;
    const bool tagging = args.size() == 2;

    ToffscreenSession session;
    if (!session.ready())
        return 1;
    Tglobals globals(session.settings());
    std::unique_ptr<Tdisk> disk = diskWithFiles(count);
    return tagging ? runTagKeys(globals, *disk, count) : runCursorKeys(*disk, count);
}

}  // namespace

CORVANE_WORKLOAD("keys", "N [tag]", runKeys);

}  // namespace corvane::bench
