#pragma once

// TbinaryViewWindow: the viewer's binary view. It shows a file as a hex dump, 16 bytes to
// a row (TbinaryRow): the row's address, the bytes in hex in four groups of four and the
// same bytes as characters, with the hits of the current search highlighted. Each paint
// reads the rows it draws straight from the file, and nothing else; the view never
// writes to the file.
//
// Keys: Up and Down scroll by one row (the window's contents move and only the uncovered
// row is painted), Page Up and Page Down by a page less one row, Home and End to the
// first row and the last page. "S" searches, Space and Backspace go to the next and the
// previous hit, "A" switches the address column between hex and decimal and "G" goes to
// an address. The viewer takes B, T, F, N and P before the view sees them.
//
// Addresses are 64-bit: a file past 4 GiB gets an address column as wide as its highest
// row address needs. The vertical scroll bar only shows where the view is, scaled down to
// at most 32000 steps for any size.
//
// A failed read is never reported from inside a paint: the paint stops at the row it
// could not read and the message follows right after, once per user action.

#include "platform/regularfile.h"
#include "ui/window.h"
#include "view/fileview.h"
#include "view/searchnav.h"

#include <cstdint>
#include <string>

class QPainter;
class QScrollBar;

namespace corvane {

class TbinaryRow;

class TbinaryViewWindow : public Twindow, public TfileView {
    Q_OBJECT
public:
    static constexpr std::uint32_t kHelpContext = 170;
    static constexpr std::int32_t kHintMode = 9;
    static constexpr std::int64_t kRowBytes = 16;
    static constexpr std::int64_t kScrollSteps = 32000;

    explicit TbinaryViewWindow(QWidget* parent);
    ~TbinaryViewWindow() override;

    // The view's part in the viewer.
    QWidget* viewWidget() override { return this; }
    void activate(bool severalDirectories, TfileEntry* entry, std::int64_t carriedPosition) override;
    void deactivate() override;
    // The top address.
    std::int64_t carriedPosition() override { return pEntry != nullptr && file.isOpen() ? top : -1; }
    std::int32_t hintMode() const override { return kHintMode; }

    // State others read.
    TfileEntry* entry() const { return pEntry; }
    bool isOpen() const { return file.isOpen(); }
    std::int64_t fileSize() const { return size; }
    std::int64_t lastRowStart() const { return lastRow; }
    std::int64_t topAddress() const { return top; }
    int pageHeight() const { return pageRows; }
    bool hexAddresses() const { return hexFormat; }
    bool multiDirectoryColours() const { return listFlag; }
    std::int64_t verticalScale() const { return vScale; }
    QScrollBar* verticalBar() const { return vBar; }
    // The width of the address column for the file shown, in the format shown.
    int addressDigits() const;
    // The dump area, inside the border and left of the scroll bar.
    QRect dumpArea() const;
    // Rows drawn since the view was made, to show how much a move repaints.
    std::int64_t paintedRows() const { return rowsPainted; }

    // The start of the last 16-byte row of a file of `size` bytes.
    static std::int64_t lastRowStartOf(std::int64_t size);
    // The vertical range and scale for that last row start and a page of `pageHeight` rows.
    struct TscrollRange {
        std::int64_t maximum = 0;
        std::int64_t scale = 1;
    };
    static TscrollRange verticalRange(std::int64_t lastRowStart, int pageHeight);

    void EvKeyDown(const TkeyMsg& msg) override;
    void EvChar(const TkeyMsg& msg) override;
    void EvGetHelpContext(std::uint32_t& context) override { context = kHelpContext; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::int64_t rowOf(std::int64_t offset) const;
    void setTop(std::int64_t newTop, bool smooth);
    void syncScrollBar();

    void search();
    void goToHitFrom(std::int64_t base);
    void nextHit();
    void previousHit();
    void answer(const TsearchStepResult& result);
    void gotoAddress();
    void prepareHits();

    void paintRows(QPainter& painter, const QRect& dirty);
    void drawCells(QPainter& painter, const QString& row, int firstColumn, int endColumn, int y);
    void highlightHits(QPainter& painter, const TbinaryRow& layout, const QString& row,
                       std::int64_t address, std::int64_t count, int y, std::size_t& hit);

    void beginAction() { problemShown = false; }
    void reportProblem();

    TfileEntry* pEntry = nullptr;
    RegularFileReader file;
    std::int64_t size = 0;
    int pageRows = 0;
    std::int64_t lastRow = 0;
    std::int64_t top = 0;
    std::int64_t vScale = 1;
    bool listFlag = false;
    bool hexFormat = true;
    TsearchNavigator navigator;

    QScrollBar* vBar = nullptr;
    std::string problem;          // the read that failed in the last paint
    bool problemShown = false;    // this action's message has been shown
    bool reportPending = false;
    std::int64_t rowsPainted = 0;
};

}  // namespace corvane
