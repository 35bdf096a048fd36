// corvane-bench picture FILE: loads FILE through the graphic view's loading path (icon,
// cursor, GIF, then the image library) on the offscreen platform and paints the picture
// window once. corvane-bench qtread FILE: the peer, the toolkit's image reader reading
// the file alone. Both print width=... height=... seconds=...

#include "offscreensession.h"
#include "workload.h"

#include "platform/settingsfolder.h"
#include "view/bitmapwnd.h"
#include "view/graphicview.h"

#include <QImage>
#include <QImageReader>
#include <QPixmap>

#include <chrono>
#include <cstdio>

namespace corvane::bench {

namespace {

using Clock = std::chrono::steady_clock;

int paintPicture(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: corvane-bench picture FILE\n");
        return 2;
    }
    ToffscreenSession session;
    if (!session.ready()) {
        std::fprintf(stderr, "corvane-bench picture: no scratch settings folder\n");
        return 1;
    }
    // The view reads and writes its settings: they stay in the scratch folder.
    setSettingsFolder(session.settings());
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
    ToffscreenSession session;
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
