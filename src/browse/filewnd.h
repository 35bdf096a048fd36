#pragma once

// TfileWindow: the list of files under a disk window's tree, or filling the disk window in
// file mode. One line per entry of the disk window's file list, a current line, a tag mark
// before each tagged name, and, when there is nothing to list, a one-line notice saying why.
//
// The window keeps no copy of the entries: every paint reads them from the list, each
// count and each entry under the list's read lock for that access only. Lines are drawn
// into a one-line off-screen strip and copied to the window in one piece; a move by one
// line scrolls the contents by one line and repaints only the rows that changed.
//
// Every key the window takes is in its key map (keyMap): the moves of the current line,
// its own commands that tag and untag files ("T" and "U" on the current file, stepping
// down; Ctrl-T and Ctrl-U on the whole list), and the operations of the command table
// (ui/commands.h) that act on the current file or the tagged files ("A", "O", "R", F6,
// Ctrl-A, Ctrl-S), which run with the disk window as their site. With an empty list the
// commands on the current file do nothing, and those on the tagged files say that no file
// is tagged.

#include "ui/commands.h"
#include "ui/window.h"

#include <QPixmap>
#include <QRect>

#include <cstdint>
#include <string>
#include <vector>

class QScrollBar;

namespace corvane {

class TdiskWindow;
class TfileEntry;
class TfileList;

class TfileWindow : public Twindow {
    Q_OBJECT
public:
    // What the window shows.
    enum Tnotice : std::int32_t {
        eFN_FILES = 0,       // the files of the list
        eFN_NOT_LOGGED = 1,  // " Directory Not Logged"
        eFN_EMPTY = 2,       // " Directory Empty"
        eFN_NO_MATCH = 3,    // " No Files Match"
    };

    TfileWindow(QWidget* parent, TfileList* list);

    // Shows the files (eFN_FILES) or a notice; with reportMoves the list spans several
    // directories: names are drawn in the group colour and every change of the current
    // line is reported to the parent with "FileWndSelChangeMsg". Repaints everything.
    void setNotice(std::int32_t notice, bool reportMoves);
    // Makes index (clamped to the list) the current line, scrolling it into view.
    void select(int index);
    // Makes top (clamped so that the last page stays full) the first line shown.
    void scrollTo(int top);
    // Repaints the line of that index when it is on screen.
    void redrawLine(int index);
    // The scroll bar's range: 0 to the larger of 0 and count - pageLines.
    void updateScrollRange();
    // Whether some entry of the list is tagged.
    bool anyTagged() const;
    // After a change of marks (a tag) to a file made through this window: the other
    // windows showing the entry's disk repaint (a list of tagged files only rebuilds),
    // while the disk window this one belongs to takes the new marks stamp.
    void noteMarksChange(const TfileEntry* entry);

    std::int32_t shownNotice() const { return notice; }
    bool reportsMoves() const { return reportMoves; }
    int currentLine() const { return currentIndex; }
    int topLine() const { return topIndex; }
    int linesPerPage() const { return pageLines; }
    int columnsPerPage() const { return pageColumns; }
    // The current file, null when the list is empty.
    TfileEntry* currentFile() const;

    // The text of a file's line in a display format (0 name only, 1 with size and
    // attributes, 2 also with date and time; anything above 2 draws like 2).
    static std::string lineText(TfileEntry& entry, std::int32_t fileDisplay);
    // The character column of the tag mark in a display format; the name starts one later.
    static int tagColumn(std::int32_t fileDisplay);
    static const char* noticeText(std::int32_t notice);

    // The client area in window coordinates: inside the border, left of the scroll bar.
    QRect clientArea() const;
    // Rows drawn since the window was made, to show how much a move repaints.
    std::int64_t paintedRows() const { return rowsPainted; }

    void EvKeyDown(const TkeyMsg& msg) override;
    void EvChar(const TkeyMsg& msg) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // What an operation of the command table acts on: the current file (it does not run
    // while the list is empty) or the tagged files (it runs and reports that none is).
    enum TkeyTarget : std::int32_t { eKT_CURRENT_FILE, eKT_TAGGED_FILES };
    // One key of the key map: a command of the window itself or an operation of the
    // command table.
    struct TkeyBinding {
        TkeyBinding(TkeyChord chord, void (*own)(TfileWindow&)) : chord(chord), own(own) {}
        TkeyBinding(TkeyChord chord, Tcommand command, TkeyTarget target)
            : chord(chord), command(command), target(target)
        {
        }
        TkeyChord chord;
        void (*own)(TfileWindow&) = nullptr;
        Tcommand command = eCMD_COUNT;
        TkeyTarget target = eKT_CURRENT_FILE;
    };
    static const std::vector<TkeyBinding>& keyMap();
    // Runs the binding of the key, if any; true when there was one.
    bool runKey(const TkeyMsg& msg);

    int count() const;
    int wholeLines() const;
    int scrollBarWidth() const;
    QRect rowRect(int row) const;
    void invalidateLine(int index);
    // The current line or the top line moved, or the list changed under them: the disk
    // window notes its place.
    void noteMove();
    void paintRow(QPainter& painter, int row, TfileEntry& entry);
    void jumpTo(char first);
    void tagAndStep(bool tag);
    void tagAll(bool tag);

    TfileList* list = nullptr;
    std::int32_t notice = eFN_NOT_LOGGED;
    bool reportMoves = false;
    bool eraseAll = true;
    std::int32_t pageLines = 0;
    std::int32_t pageColumns = 0;
    std::int32_t topIndex = 0;
    std::int32_t currentIndex = 0;
    TdiskWindow* diskWindow = nullptr;  // the parent, when it is a disk window

    QScrollBar* scrollBar = nullptr;
    QPixmap strip;  // one line as wide as the client area
    std::int64_t rowsPainted = 0;
};

}  // namespace corvane
