#pragma once

// TcorvaneWindow: the main screen inside the frame. It owns the two disk windows, the
// statistics window and the hint window, decides which are visible and where they lie,
// keeps track of the active disk window, and takes the keys that belong to no single
// window: splitting the screen (F8), switching panes (Tab) and disks ("," "." "<" ">"),
// the log dialog ("L"), quitting ("Q"), the file display level (Alt+F), the hint window
// (Alt+F1), the small frame (Ctrl+Alt+F10) and the hint banner (Ctrl pressed with Alt).
//
// Viewing ("V" the current file, Ctrl+V the tagged files of the file list) collects the
// files into viewList and shows the viewer in their place; Esc or "Q" closes it and goes
// back to the disk windows. While the viewer is shown, the keys that switch panes, disks,
// modes and the file display are inactive.
//
// Modes: 1 one disk window beside the statistics window; 2 two disk windows side by side;
// 4 the viewer.
//
// A disk window never shows a disk that is gone: when the not-ready prompt releases a
// disk that a disk window shows, that window moves to the next logged disk, or, when no
// other disk is logged, to the start-up drive, read afresh.

#include "ui/window.h"
#include "view/viewfilelist.h"

#include <QRect>

#include <cstdint>
#include <string>

namespace corvane {

class Tdisk;
class TdiskWindow;
class ThintWindow;
class TinfoWindow;
class TviewWindow;

// Where the children lie in a client area of width by height pixels. Every edge is an
// inclusive pixel position; windows whose outer border lies outside the client area have
// edges at -1 or beyond the last pixel.
struct TclientLayout {
    QRect hintWindow;
    QRect infoWindow;
    QRect diskWindow1;
    QRect diskWindow2;
    QRect viewWindow;

    static TclientLayout compute(int width, int height, std::int32_t mode, bool showHints,
                                 int hintHeight, int infoWidth);
};

class TcorvaneWindow : public Twindow {
    Q_OBJECT
public:
    static constexpr int kSystemBorder = 1;  // border width and height of the system
    static constexpr int kGap = 4;           // edge to edge: 3 background pixels show

    explicit TcorvaneWindow(QWidget* parent = nullptr);
    ~TcorvaneWindow() override;

    // Switches to mode 1, 2 or 4, or with 3 back to the last of 1 and 2, and lays out.
    void setMode(std::int32_t m);
    // The bottom edges from the ShowHints setting; shows or hides the hint window.
    void layoutHeights();
    // The disk window the keys act on: the right one when it is active in mode 2.
    TdiskWindow* currentDiskWindow() const;

    bool PreProcessMsg(const TkeyMsg& msg) override;
    void EvHelpRequested() override;

    // Members, in the order of the client window's description.
    std::int32_t mode = 0;
    std::int32_t browseMode = 1;
    TdiskWindow* activeDiskWindow = nullptr;
    TviewFileList viewList;
    TdiskWindow* diskWindow1 = nullptr;
    TdiskWindow* diskWindow2 = nullptr;
    TviewWindow* viewWindow = nullptr;
    std::string helpFile;
    std::int32_t secondActivated = 0;

    TinfoWindow* infoWindow() const { return info; }
    ThintWindow* hintWindow() const { return hints; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void SetupWindow();
    void applyLayout();
    void switchPane();
    // "V" and Ctrl+V: false when no disk window can give files (the tree has the keyboard).
    bool viewFiles(bool tagged);
    void leaveViewer();
    void showOtherDisk(bool next);
    void logDisk();
    void cycleFileDisplay();
    void toggleHints();
    void restoreSmallFrame();
    void diskReleased(Tdisk& released);
    void showStartupDiskWhereNoneIsShown();
    void markPassive(TdiskWindow& window);

    TinfoWindow* info = nullptr;
    ThintWindow* hints = nullptr;
};

}  // namespace corvane
