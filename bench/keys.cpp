// corvane-bench keys N: a disk window in file mode whose file list holds N files, on Qt's
// offscreen platform; 200 key presses (Down and Page Down by turns) go through the key
// layer as the window system delivers them, each followed by the painting it causes.
// Prints the time per key (press and paint) and the rows painted per key.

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
#include "model/dirent.h"
#include "model/disk.h"
#include "model/fileent.h"
#include "model/filelist.h"
#include "ui/globals.h"
#include "ui/keylayer.h"
#include "ui/messages.h"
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

void press(int key, const QString& text = {})
{
    QWidget* focus = QApplication::focusWidget();
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(focus, &event);
    QApplication::processEvents();
}

int runKeys(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: corvane-bench keys N\n");
        return 2;
    }
    const long count = std::stol(args[0]);
    if (count < 1)
        return 2;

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
        std::unique_ptr<Tdisk> disk = diskWithFiles(count);
        QWidget host;
        host.resize(1000, 700);
        auto* window = new TdiskWindow(&host, disk.get());
        window->setGeometry(host.rect());
        host.show();
        window->activate();
        QApplication::processEvents();
        press(Qt::Key_Return, QStringLiteral("\r"));  // into file mode, first file current
        TfileWindow* files = window->files();
        if (QApplication::focusWidget() != files) {
            std::fprintf(stderr, "keys: the file window did not get the keyboard\n");
            status = 1;
        } else {
            const std::int64_t rowsBefore = files->paintedRows();
            const auto start = std::chrono::steady_clock::now();
            for (int key = 0; key < kKeys; ++key)
                press(key % 2 == 0 ? Qt::Key_Down : Qt::Key_PageDown);
            const std::chrono::duration<double, std::milli> elapsed =
                std::chrono::steady_clock::now() - start;
            std::printf("entries=%ld keys=%d ms_per_key=%.3f rows_per_key=%.1f current=%d\n",
                        count, kKeys, elapsed.count() / kKeys,
                        static_cast<double>(files->paintedRows() - rowsBefore) / kKeys,
                        files->currentLine());
        }
    }
    std::filesystem::remove_all(settings);
    return status;
}

}  // namespace

CORVANE_WORKLOAD("keys", "N", runKeys);

}  // namespace corvane::bench
