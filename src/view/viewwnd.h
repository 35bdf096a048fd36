#pragma once

// TviewWindow: the viewer. It takes the place of the disk windows while the user looks at
// files: under a title strip ("File Name:" and the current file's path) it holds the three
// views, text, binary and graphic, in the same area, exactly one of them visible. It shows
// one file at a time out of a TviewFileList, switches between the views and steps to the
// next or previous file. Leaving it (Esc, "Q") is the client window's business.
//
// Keys, taken before the view sees them (upper or lower case): "B" binary view, "T" text
// view, "F" graphic view, "N" next file, "P" previous file. Switching views carries the
// place in the file over: the view left tells where it stands (TfileView::carriedPosition)
// and the view shown opens there. A view slot that holds no view yet does nothing.
//
// The list's entries are borrowed from the logged tree. Before a view paints, takes a key
// or gets the keyboard, the viewer checks that the disks of the list have not changed
// their entries since the list was collected; when one has, the entries may be gone: the
// views let go of them, the list is emptied and listWithdrawn() asks the owner to go back
// to the disk windows.

#include "ui/window.h"

#include <array>
#include <cstdint>

namespace corvane {

class TbinaryViewWindow;
class TfileView;
class TtextViewWindow;
class Ttitle;
class TviewFileList;

class TviewWindow : public Twindow {
    Q_OBJECT
public:
    enum Tmode : std::int32_t { eVM_NONE = 0, eVM_TEXT = 1, eVM_BINARY = 2, eVM_GRAPHIC = 3 };

    // The title strip, the text and binary views, in Text mode without a list: nothing
    // is shown. The graphic view's slot is filled with setView.
    explicit TviewWindow(QWidget* parent);
    ~TviewWindow() override;

    // Closes the list shown, takes `list` and shows its first file in the text view.
    void showList(TviewFileList* list);
    // Shows the file at the current index in the view of the current mode, with the
    // keyboard, opening it where the carried position says.
    void showCurrentFile();
    // Back to Text mode; every view closes its file and forgets its entry.
    void closeList();
    // Shows the current file in the view of mode m; nothing when m is the mode shown or
    // its slot holds no view.
    void switchTo(std::int32_t m);
    void nextFile();
    void previousFile();

    // The view in the slot of mode m (eVM_TEXT to eVM_GRAPHIC), null for an empty slot.
    TfileView* view(std::int32_t m) const;
    // Puts a view into the slot of mode m; its window becomes a child of the viewer.
    void setView(std::int32_t m, TfileView* view);
    TtextViewWindow* textView() const { return text; }
    TbinaryViewWindow* binaryView() const { return binary; }
    Ttitle* titleStrip() const { return title; }
    TviewFileList* list() const { return viewList; }
    int currentIndex() const { return current; }

    bool PreProcessMsg(const TkeyMsg& msg) override;

    // Members, in the order of the viewer's description.
    std::int32_t mode = eVM_NONE;

signals:
    // The view that has the keyboard wants the hint window to show this mode.
    void hintModeChosen(std::int32_t hintMode);
    // The list's entries may be gone: the viewer let go of them and shows nothing.
    void listWithdrawn();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TfileView* shownView() const { return view(mode); }
    bool entriesValid();
    void layoutChildren();

    Ttitle* title = nullptr;
    TtextViewWindow* text = nullptr;
    TbinaryViewWindow* binary = nullptr;
    std::array<TfileView*, 3> views{};  // text, binary, graphic
    TviewFileList* viewList = nullptr;
    int current = 0;
    bool listFlag = false;
    std::int64_t carried = -1;
};

}  // namespace corvane
