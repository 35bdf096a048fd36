#pragma once

// What the viewer's tests share: a drive over a scratch tree whose files are logged into
// the image, the settings object, the key layer, and a top-level window to hold the view
// under test.

#include "model/dirent.h"
#include "model/disk.h"
#include "model/fileent.h"
#include "model/filelist.h"
#include "support/keysender.h"
#include "support/scratchdir.h"
#include "support/scratchglobals.h"
#include "support/scriptedseam.h"
#include "ui/displayfont.h"
#include "ui/keylayer.h"
#include "ui/messages.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace corvane::testing {

// Records, with every message, whether the view was painting when it was asked: a
// message box opened inside a paint would paint into itself.
class PaintWatchingSeam : public TscriptedSeam {
public:
    QWidget* watched = nullptr;
    std::vector<bool> askedWhilePainting;

    TmessageAnswer showMessage(const TmessageRequest& request) override
    {
        askedWhilePainting.push_back(watched != nullptr && watched->paintingActive());
        return TscriptedSeam::showMessage(request);
    }
};

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerMessages();
        installKeyLayer();
        host.resize(640, 400);
    }

    // Logs the scratch tree as drive C: with every file of its root.
    Tdisk& logTree()
    {
        disk = std::make_unique<Tdisk>(2, tree.path().string());
        disk->log(0x3);
        return *disk;
    }

    // The logged file of that name in the root.
    TfileEntry* entry(const std::string& name)
    {
        if (!disk)
            logTree();
        TfileList& files = *disk->pDir->pFiles;
        for (int i = 0; i < files.count(); ++i) {
            if (files[i]->name() == name)
                return files[i];
        }
        ADD_FAILURE() << "no file " << name << " was logged";
        return nullptr;
    }

    void press(int key, Qt::KeyboardModifiers modifiers = {}, const QString& text = {})
    {
        test::sendKey(host, key, modifiers, text);
    }
    void type(char character)
    {
        const QString text(QLatin1Char{character});
        press(QChar(character).toUpper().unicode(), {}, text);
    }

    // The text of a whole row as the view draws it, in the view's colours, to compare
    // with what the view drew.
    static QImage rowImage(const QSize& size, QImage::Format format, int x, const QString& text,
                           const QColor& background, const QColor& foreground)
    {
        QImage image(size, format);
        image.fill(background);
        QPainter painter(&image);
        painter.setFont(displayFont());
        painter.setPen(foreground);
        painter.drawText(x, displayAscent(), text);
        return image;
    }

    ScratchGlobals globals;
    ScratchDir tree;
    std::unique_ptr<Tdisk> disk;
    QWidget host;
};

}  // namespace corvane::testing
