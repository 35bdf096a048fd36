#pragma once

// What the browsing window tests share: the settings object in a scratch folder, file
// entries made in memory, and a look at what a window shows on the screen.

#include "model/dirent.h"
#include "model/disk.h"
#include "model/fileent.h"
#include "model/filelist.h"
#include "platform/dirlist.h"
#include "support/scratchdir.h"
#include "ui/displayfont.h"
#include "ui/globals.h"
#include "ui/keylayer.h"
#include "ui/messages.h"
#include "ui/nametext.h"
#include "ui/syscolours.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <memory>
#include <string>
#include <string_view>

namespace corvane::testing {

// A test with the program's settings object, whose files go to a scratch folder.
class BrowseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerMessages();
        installKeyLayer();
        globals = std::make_unique<Tglobals>(settings.path().string());
    }
    void TearDown() override { globals.reset(); }

    ScratchDir settings;
    std::unique_ptr<Tglobals> globals;
};

// Files made in memory, owned by the root of a drive that is never read; `view` is a
// borrowing list of them, as a disk window's file list.
class MemoryFiles {
public:
    MemoryFiles() : disk(2, "/nonexistent-corvane-drive")
    {
        disk.pDir = new TdirEntry(nullptr, "\\", 0, &disk);
        disk.pDir->pFiles = new TfileList(10, true);
    }

    TfileEntry* add(std::string_view name, std::uint64_t size = 0, bool tagged = false,
                    std::uint32_t attributes = 0x20, FileTime writeTime = 0)
    {
        DirectoryRecord record;
        record.name = name;
        record.size = size;
        record.attributes = attributes;
        record.writeTime = writeTime;
        TfileList& owner = *disk.pDir->pFiles;
        auto* entry = TfileEntry::create(disk.pDir, record, owner.count());
        entry->tagged = tagged;
        owner.lock(eSLT_WRITE);
        owner.add(entry);
        owner.unlock(eSLT_WRITE);
        view.lock(eSLT_WRITE);
        view.add(entry);
        view.unlock(eSLT_WRITE);
        return entry;
    }

    // Adds count files named file0000.txt, file0001.txt ...
    void addNumbered(int count)
    {
        for (int index = 0; index < count; ++index) {
            char name[32];
            std::snprintf(name, sizeof name, "file%04d.txt", index);
            add(name, static_cast<std::uint64_t>(index));
        }
    }

    Tdisk disk;
    TfileList view{10, false};
};

// What a window shows now: the window system's copy of its top-level window, cut to the
// widget. Unlike QWidget::grab, which paints the widget afresh, this shows what the
// window's own painting (scrolling included) left on the screen.
inline QImage onScreen(QWidget& widget)
{
    QWidget* top = widget.window();
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(top->winId());
    const QPoint origin = widget.mapTo(top, QPoint(0, 0));
    return shot.toImage()
        .copy(QRect(origin, widget.size()))
        .convertToFormat(QImage::Format_RGB32);
}

// A fresh painting of the whole widget.
inline QImage painted(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// One line of display text drawn the way the windows draw it: text at the left edge of a
// line-high strip of the given width, with an optional tag mark at a character column.
inline QImage textLine(const std::string& text, int width, const QColor& ink,
                       const QColor& background, const QPixmap* mark = nullptr,
                       int markColumn = 0)
{
    QPixmap strip(width, displayLineHeight());
    strip.fill(background);
    QPainter painter(&strip);
    painter.setFont(displayFont());
    painter.setPen(ink);
    painter.drawText(0, displayAscent(), nameText(text));
    if (mark != nullptr)
        painter.drawPixmap(markColumn * displayCharWidth(), 0, *mark);
    painter.end();
    return strip.toImage().convertToFormat(QImage::Format_RGB32);
}

// Whether every pixel of a rectangle of the image has one colour.
inline bool allOneColour(const QImage& image, const QRect& area, const QColor& colour)
{
    const QRgb wanted = colour.rgb();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixel(x, y) != wanted)
                return false;
        }
    }
    return true;
}

}  // namespace corvane::testing
