#pragma once

// TtextViewWindow: the viewer's text view. It shows a file as lines of text, read from the
// file as they are shown (TtextFile), in the display font on the window colour, with the
// hits of the current search highlighted, optional line numbers, a tab size of 4 or 8 and
// a mask that clears the eighth bit of every character.
//
// Keys: Up and Down scroll by one line (the window's contents move and only the uncovered
// rows are painted), Page Up and Page Down by a page less one line, Home and End to the
// first line and the last page, Left and Right nine columns (with Ctrl to either edge).
// "S" searches, Space and Backspace go to the next and the previous hit, "G" goes to a
// line, "L" switches line numbers, "M" the mask and Tab the tab size. The viewer takes
// B, T, F, N and P before the view sees them.
//
// The scroll bars only show where the view is: the vertical one in lines once the file is
// counted, in bytes before, scaled down to at most 32000 steps for any file size.
//
// Counting the lines of a large file and scanning it for the search run with the progress
// window (it appears after half a second), and Esc or Cancel stops them: the view then
// stays where it was, and shows the hits found so far.
//
// Messages about the file (a failed read, a line too long for the line buffer) are never
// shown from inside a paint: a paint leaves them for right after it. Each user action
// shows its messages once, however often the window repaints after them, and the note
// about a long line comes at most once per opened file.

#include "ui/window.h"
#include "view/displayline.h"
#include "view/fileview.h"
#include "view/searchnav.h"
#include "view/textfile.h"

#include <cstdint>
#include <memory>
#include <vector>

class QPainter;
class QScrollBar;

namespace corvane {

class ThourGlass;
class Tprogress;
class TsearchContext;

class TtextViewWindow : public Twindow, public TfileView, private TcountFeedback {
    Q_OBJECT
public:
    static constexpr std::uint32_t kHelpContext = 160;
    static constexpr std::int32_t kHintMode = 8;
    static constexpr int kNumberColumns = 9;   // "%8ld:" before each line
    static constexpr int kHorizontalStep = 9;  // columns per Left or Right
    static constexpr std::int64_t kScrollSteps = 32000;

    explicit TtextViewWindow(QWidget* parent);
    ~TtextViewWindow() override;

    // The view's part in the viewer.
    QWidget* viewWidget() override { return this; }
    void activate(bool severalDirectories, TfileEntry* entry, std::int64_t carriedPosition) override;
    void deactivate() override;
    // The file offset where the top line begins.
    std::int64_t carriedPosition() override;
    std::int32_t hintMode() const override { return kHintMode; }

    // State others read.
    TfileEntry* entry() const { return pEntry; }
    const TtextFile& textFile() const { return file; }
    std::int64_t topLine() const { return top; }
    int pageHeight() const { return pageLines; }
    int pageWidth() const { return pageColumns; }
    std::int64_t horizontalPosition() const { return hPos; }
    std::int64_t horizontalMaximum() const { return hMax; }
    std::int64_t verticalScale() const { return vScale; }
    bool lineNumbersShown() const { return lineNumbers; }
    bool masked() const { return mask; }
    int tabSize() const { return tabStop; }
    bool multiDirectoryColours() const { return listFlag; }
    QScrollBar* verticalBar() const { return vBar; }
    QScrollBar* horizontalBar() const { return hBar; }
    // The text area, inside the border and left of and above the scroll bars.
    QRect textArea() const;
    // Rows drawn since the view was made, to show how much a move repaints.
    std::int64_t paintedRows() const { return rowsPainted; }

    // The vertical range and scale for a file of `size` bytes with `lineCount` lines (-1
    // while not counted) in a page of `pageHeight` lines.
    struct TscrollRange {
        std::int64_t maximum = 0;
        std::int64_t scale = 1;
    };
    static TscrollRange verticalRange(std::int64_t size, std::int64_t lineCount, int pageHeight);

    void EvKeyDown(const TkeyMsg& msg) override;
    void EvChar(const TkeyMsg& msg) override;
    void EvGetHelpContext(std::uint32_t& context) override { context = kHelpContext; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // One line on screen: its row, where it begins and ends in the file, and its cells.
    struct Trow {
        int row = 0;
        std::int64_t start = 0;
        std::int64_t end = 0;
        std::size_t length = 0;
        TdisplayLine display;
    };

    void started() override;
    bool goOn(std::int64_t done, std::int64_t total, std::int64_t lines) override;
    void finished() override;

    void setTop(std::int64_t newTop, bool smooth);
    std::int64_t clampTop(std::int64_t line);
    void scrollHorizontally(bool right, bool toEdge);
    void syncScrollBars();
    void layoutBars();
    int textX() const;

    void paintPage(QPaintEvent* event);
    void loadRows(int firstRow, int lastRow);
    void drawRow(QPainter& painter, const Trow& row, const QRect& area);
    void drawRuns(QPainter& painter, const TdisplayLine& line, int x, int baseline, const QRect& area);
    void highlightHits(QPainter& painter, const Trow& row, const QRect& area, std::size_t& hit);

    void prepareHits();
    void search();
    void goToHitFrom(std::int64_t base);
    void nextHit();
    void previousHit();
    void gotoLine();
    void answer(const TsearchStepResult& result);
    std::int64_t lineOfHit(const TsearchHit& hit);

    void beginAction();
    void reportProblems();
    void reportProblemsAfterPaint();

    TfileEntry* pEntry = nullptr;
    TtextFile file;
    int pageLines = 0;
    int pageColumns = 0;
    std::int64_t top = 0;
    bool lineNumbers = false;
    bool listFlag = false;
    int tabStop = 4;
    bool mask = false;
    TsearchNavigator navigator;
    std::int64_t vScale = 1;
    std::int64_t hMax = -1;
    std::int64_t hPos = 0;
    bool rangeWithCount = false;  // the vertical range was made with the line count known

    QScrollBar* vBar = nullptr;
    QScrollBar* hBar = nullptr;
    std::vector<Trow> rows;  // the rows of the paint in progress
    std::unique_ptr<ThourGlass> hourGlass;  // a count inside a paint
    std::unique_ptr<Tprogress> countProgress;
    std::int64_t countedLines = 0;
    bool painting = false;
    bool problemsShown = false;  // this action's messages have been shown
    bool reportPending = false;
    std::int64_t rowsPainted = 0;
};

}  // namespace corvane
