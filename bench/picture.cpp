// corvane-bench picture FILE: loads FILE through the graphic view's loading path (icon,
// cursor, GIF, then the image library) on the offscreen platform and paints the picture
// window once. corvane-bench qtread FILE: the peer, the toolkit's image reader reading
// the file alone. Both print width=... height=... seconds=...

#include "workload.h"

#include "platform/settingsfolder.h"
#include "view/bitmapwnd.h"
#include "view/graphicview.h"

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace corvane::bench {

namespace {

using Clock = std::chrono::steady_clock;

// Chooses the offscreen platform, unless another one was asked for; it must come before
// the QApplication is made.
struct OffscreenPlatform {
    OffscreenPlatform()
    {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
};

struct OffscreenApplication : OffscreenPlatform {
    int argc = 1;
    char name[14] = "corvane-bench";
    char* argv[2] = {name, nullptr};
    QApplication application{argc, argv};
};

int paintPicture(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: corvane-bench picture FILE\n");
        return 2;
    }
    OffscreenApplication offscreen;
    // The view reads and writes its settings: keep them out of the user's folder.
    const std::filesystem::path settings =
        std::filesystem::temp_directory_path() / ("corvane-bench-" + std::to_string(QCoreApplication::applicationPid()));
    setSettingsFolder(settings.string());
    double seconds = 0;
    int width = 0;
    int height = 0;
    {
        QWidget host;
        host.resize(1024, 768);
        TgraphicViewWindow view(&host);
        view.setGeometry(host.rect());
        const auto start = Clock::now();
        view.showFile(args[0], args[0]);
        const QPixmap painted = view.pictureWindow().grab();
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        width = view.pictureWindow().picture().width();
        height = view.pictureWindow().picture().height();
        if (painted.isNull())
            width = height = 0;
    }
    std::error_code ignored;
    std::filesystem::remove_all(settings, ignored);
    if (width == 0) {
        std::fprintf(stderr, "corvane-bench picture: '%s' was not shown\n", args[0].c_str());
        return 1;
    }
    std::printf("width=%d height=%d seconds=%.6f\n", width, height, seconds);
    return 0;
}

int readWithQt(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: corvane-bench qtread FILE\n");
        return 2;
    }
    OffscreenApplication offscreen;
    const auto start = Clock::now();
    QImageReader reader(QString::fromStdString(args[0]));
    const QImage image = reader.read();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (image.isNull()) {
        std::fprintf(stderr, "corvane-bench qtread: '%s': %s\n", args[0].c_str(),
                     reader.errorString().toLocal8Bit().constData());
        return 1;
    }
    std::printf("width=%d height=%d seconds=%.6f\n", image.width(), image.height(), seconds);
    return 0;
}

}  // namespace

CORVANE_WORKLOAD("picture", "FILE", paintPicture);
CORVANE_WORKLOAD("qtread", "FILE", readWithQt);

}  // namespace corvane::bench
