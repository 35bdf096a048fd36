/*
 * Shows a file as rows of hex digits and characters, with scrolling, search and a jump to an
 * address. activate() opens the file and sets size, lastRow and top, on which the rest relies; top
 * is the file offset of the first row shown, held between 0 and lastRow. The key handlers move it
 * through setTop(), then call prepareHits() and syncScrollBar(), so that hits are looked for
 * before the paint and the bar follows. Painting reads the rows from the file each time and lays
 * the highlights over them; a read error is stored and reported after the paint.
 */
#include "view/binaryview.h"

#include "model/fileent.h"
#include "ui/dialogs.h"
#include "ui/displayfont.h"
#include "ui/globals.h"
#include "ui/hourglass.h"
#include "ui/nametext.h"
#include "ui/syscolours.h"
#include "view/binaryrow.h"
#include "view/gotoaddressdialog.h"
#include "view/hitscan.h"
#include "view/search.h"
#include "view/searchdialog.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdio>

namespace corvane {

namespace {

constexpr int kBorder = 1;  // the window's border, in pixels
constexpr const char* kKeyCaption = "TtextViewWindow::EvChar";

}  // namespace

TbinaryViewWindow::TbinaryViewWindow(QWidget* parent)
    : Twindow(parent), navigator(TsearchScanner::instance(), eSU_BYTES)
{
    setObjectName(QStringLiteral("TbinaryViewWindow"));
    setFocusPolicy(Qt::StrongFocus);
    // With this attribute Qt does not clear the background, so paintEvent() has to fill the border
    // and the text area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    vBar = new QScrollBar(Qt::Vertical, this);
    vBar->setFocusPolicy(Qt::NoFocus);
    // The bar only shows the position: mouse input passes through it to the window.
    vBar->setAttribute(Qt::WA_TransparentForMouseEvents);
    vBar->setRange(0, 0);
}

TbinaryViewWindow::~TbinaryViewWindow() = default;

// ---- the view's part in the viewer

void TbinaryViewWindow::activate(bool severalDirectories, TfileEntry* entry,
                                 std::int64_t carriedPosition)
{
    beginAction();
    navigator.reset();
    // The entry already shown keeps its open file and its row; a negative carriedPosition means
    // that no position is handed over.
    if (entry != nullptr && entry == pEntry) {
        if (carriedPosition >= 0 && file.isOpen())
            setTop(rowOf(carriedPosition), false);
        prepareHits();
        syncScrollBar();
        return;
    }

    file.close();
    pEntry = entry;
    listFlag = severalDirectories;
    // Cleared before the file is opened, so that after a failure the view has no rows and a paint
    // behind the message box finds consistent values.
    size = 0;
    lastRow = 0;
    top = 0;
    if (entry != nullptr && !file.open(entry->hostPath())) {
        messageBox(this, QStringLiteral("Unable to open '") + nameText(entry->fullPath()) +
                             QStringLiteral("'."),
                   QStringLiteral("TbinaryViewWindow::activate"), eMI_STOP);
    }
    if (file.isOpen()) {
        size = file.size();
        lastRow = lastRowStartOf(size);
        // lastRow must be set by now, since rowOf() clamps to it.
        top = carriedPosition >= 0 ? rowOf(carriedPosition) : 0;
    }
    prepareHits();
    syncScrollBar();
    update();
}

void TbinaryViewWindow::deactivate()
{
    file.close();
    pEntry = nullptr;
    navigator.reset();
    size = 0;
    lastRow = 0;
    top = 0;
    update();
}

// ---- geometry and the scroll bar

std::int64_t TbinaryViewWindow::lastRowStartOf(std::int64_t fileSize)
{
    // With rows of 16 bytes, a size of 33 gives 32. A size of 32 also gives 32 at first, a row
    // with nothing in it, and so steps back to 16. An empty file would end at -16 and is raised to
    // 0.
    std::int64_t start = fileSize / kRowBytes * kRowBytes;
    if (start == fileSize)
        start -= kRowBytes;
    return std::max<std::int64_t>(0, start);
}

std::int64_t TbinaryViewWindow::rowOf(std::int64_t offset) const
{
    return std::clamp<std::int64_t>(offset / kRowBytes * kRowBytes, 0, lastRow);
}

int TbinaryViewWindow::addressDigits() const
{
    return TbinaryRow::addressDigitsFor(lastRow, hexFormat);
}

QRect TbinaryViewWindow::dumpArea() const
{
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, vBar);
    return rect().adjusted(kBorder, kBorder, -kBorder - bar, -kBorder);
}

TbinaryViewWindow::TscrollRange TbinaryViewWindow::verticalRange(std::int64_t lastRowStart,
                                                                 int pageHeight)
{
    TscrollRange range;
    const std::int64_t rows = lastRowStart / kRowBytes;
    // rows is the number of the last row, counted from 0: a page of 30 rows holds a file whose
    // last row is number 29, and the default range is returned.
    if (pageHeight > rows)
        return range;
    range.maximum = rows;
    // Halves the range until it fits, doubling the scale in step: 100001 rows become 50000 with a
    // scale of 2, then 25000 with 4 if that is still too many.
    while (range.maximum > kScrollSteps) {
        range.maximum /= 2;
        range.scale *= 2;
    }
    return range;
}

void TbinaryViewWindow::syncScrollBar()
{
    const TscrollRange range = verticalRange(lastRow, pageRows);
    vScale = range.scale;
    vBar->setRange(0, int(range.maximum));
    vBar->setPageStep(std::max(1, pageRows));
    // One division by the scale rounds down to the same number as the repeated halving, so the
    // last row lands exactly on the maximum of a scaled range.
    vBar->setValue(int(std::min(top / kRowBytes / vScale, range.maximum)));
}

void TbinaryViewWindow::resizeEvent(QResizeEvent* event)
{
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, vBar);
    const QRect area = dumpArea();
    vBar->setGeometry(area.right() + 1, kBorder, bar, std::max(0, area.height()));
    // Counts whole rows only; a row cut off at the bottom is still painted, as row number
    // pageRows.
    pageRows = std::max(0, area.height()) / displayLineHeight();
    syncScrollBar();
    update();
    Twindow::resizeEvent(event);
}

// ---- moving

void TbinaryViewWindow::setTop(std::int64_t newTop, bool smooth)
{
    newTop = std::clamp<std::int64_t>(newTop, 0, lastRow);
    if (newTop == top)
        return;
    const std::int64_t delta = newTop - top;
    top = newTop;
    // One row down moves the pixels up by a line height, and Qt then asks for a repaint of just
    // the strip laid bare. Any other distance repaints the whole window.
    if (smooth && (delta == kRowBytes || delta == -kRowBytes))
        scroll(0, int(-delta / kRowBytes) * displayLineHeight(), dumpArea());
    else
        update();
}

// ---- keys

void TbinaryViewWindow::EvKeyDown(const TkeyMsg& msg)
{
    if (pEntry == nullptr || !file.isOpen()) {
        Twindow::EvKeyDown(msg);
        return;
    }
    beginAction();
    // One row of the old page stays in sight: with 30 rows of 16 bytes the step is 464 bytes. A
    // page of one row or none gives a step of 0.
    const std::int64_t page = kRowBytes * std::max(0, pageRows - 1);
    switch (msg.key) {
    case eVK_PRIOR:
        setTop(top - page, false);
        break;
    case eVK_NEXT:
        setTop(top + page, false);
        break;
    case eVK_END:
        setTop(lastRow - page, false);
        break;
    case eVK_HOME:
        setTop(0, false);
        break;
    case eVK_UP:
        setTop(top - kRowBytes, true);
        break;
    case eVK_DOWN:
        setTop(top + kRowBytes, true);
        break;
    default:
        Twindow::EvKeyDown(msg);
        return;
    }
    prepareHits();
    syncScrollBar();
}

void TbinaryViewWindow::EvChar(const TkeyMsg& msg)
{
    if (pEntry == nullptr || !file.isOpen() || msg.ctrl) {
        Twindow::EvChar(msg);
        return;
    }
    beginAction();
    switch (msg.key) {
    case 'S':
    case 's':
        search();
        break;
    case ' ':
        nextHit();
        break;
    case eVK_BACK:
        previousHit();
        break;
    case 'A':
    case 'a':
        // top is a byte offset and stays as it is; the width of the address column is worked out
        // anew in the next paint.
        hexFormat = !hexFormat;
        update();
        break;
    case 'G':
    case 'g':
        gotoAddress();
        break;
    default:
        Twindow::EvChar(msg);
        return;
    }
    prepareHits();
    syncScrollBar();
}

// ---- search

void TbinaryViewWindow::search()
{
    if (!askForViewSearch(this, kSearchBinary, kKeyCaption))
        return;
    ThourGlass wait;
    navigator.reset();
    update();  // the old highlights go
    goToHitFrom(top);
}

void TbinaryViewWindow::goToHitFrom(std::int64_t base)
{
    // The condition holds as soon as one hit starts at or after base, since firstWhere() gives
    // size() when there is none. A false result leaves the page where it is, with no message.
    const bool found = scanHitsUntil(this, navigator, *pEntry, size, [base](const TsearchContext& context) {
        return context.firstWhere([base](const TsearchHit& hit) { return hit.offset >= base; }) <
               context.size();
    });
    if (found)
        answer(navigator.next(*pEntry, base));
}

void TbinaryViewWindow::nextHit()
{
    // Hits from the first byte below the page; none when the page shows the last row.
    const std::int64_t base = top + kRowBytes * pageRows;
    // With top at 0 and 30 rows of 16 bytes, base is 480: a last row at 464 is already on the page
    // and ends the search, while one at 480 is still searched.
    if (base > lastRow) {
        answer(TsearchStepResult{eSS_LAST_HIT, {}});
        return;
    }
    goToHitFrom(base);
}

void TbinaryViewWindow::previousHit()
{
    const TsearchStepResult result = navigator.previous(*pEntry, top);
    if (result.step != eSS_FOUND) {
        answer(result);
        return;
    }
    // Unlike in answer(), the hit's row does not simply become the top row: the new top is worked
    // out from the hit and the page height, and setTop() clamps it.
    setTop(TsearchNavigator::binaryTopEndingAt(result.hit, pageRows), false);
}

void TbinaryViewWindow::answer(const TsearchStepResult& result)
{
    if (result.step == eSS_FOUND) {
        setTop(rowOf(result.hit.offset), false);
        return;
    }
    messageBox(this, QString::fromLatin1(result.message().data(), qsizetype(result.message().size())),
               QString::fromLatin1(kSearchResultsCaption.data()), eMI_INFORMATION);
}

// Before the page is painted: the hits up to one row past its end, when finding them
// takes long.
void TbinaryViewWindow::prepareHits()
{
    if (pEntry == nullptr || !file.isOpen())
        return;
    // The extra row is the one cut off at the bottom. paintRows() scans up to the same bound; keep
    // the two equal, or part of the scan is left to the paint.
    scanHitsBefore(this, navigator, *pEntry, size, std::min(top + kRowBytes * (pageRows + 1), size));
}

// ---- goto address

void TbinaryViewWindow::gotoAddress()
{
    TgotoAddressDialog dialog(this, size, hexFormat, top);
    if (execDialog(dialog) != QDialog::Accepted)
        return;
    if (dialog.hexFormat() != hexFormat) {
        hexFormat = dialog.hexFormat();
        // Needed on its own, since setTop() repaints nothing when the row stays the same.
        update();
    }
    setTop(rowOf(dialog.address()), false);
}

// ---- painting

void TbinaryViewWindow::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QColor border = systemColour(eSC_WINDOWTEXT);
    painter.fillRect(0, 0, width(), kBorder, border);
    painter.fillRect(0, height() - kBorder, width(), kBorder, border);
    painter.fillRect(0, 0, kBorder, height(), border);
    painter.fillRect(width() - kBorder, 0, kBorder, height(), border);

    const QRect dirty = event->rect() & dumpArea();
    if (dirty.isEmpty())
        return;
    painter.fillRect(dirty, systemColour(eSC_WINDOW));
    if (pEntry == nullptr || !file.isOpen())
        return;
    // Rows are drawn in full width, so without the clip their text would be drawn a second time
    // over pixels that were not filled again.
    painter.setClipRect(dirty);
    painter.setFont(displayFont());
    paintRows(painter, dirty);

    if (!problem.empty() && !reportPending) {
        // A message box opened inside a paint would paint into itself: show it right after.
        reportPending = true;
        // reportPending allows one waiting timer at a time, and passing this as the context drops
        // the call if the window is destroyed first.
        QTimer::singleShot(0, this, [this] {
            reportPending = false;
            reportProblem();
        });
    }
}

void TbinaryViewWindow::paintRows(QPainter& painter, const QRect& dirty)
{
    const QRect area = dumpArea();
    const int lineHeight = displayLineHeight();
    const int firstRow = (dirty.top() - area.top()) / lineHeight;
    const int lastRowShown = std::min(pageRows, (dirty.bottom() - area.top()) / lineHeight);
    const std::int64_t first = top + kRowBytes * firstRow;

    scanHitsInPaint(navigator, *pEntry, std::min(top + kRowBytes * (pageRows + 1), size));
    const TsearchContext* context = pEntry->pSearchContext;
    std::size_t hit = 0;
    const bool withHits = context != nullptr && !context->empty();
    if (withHits) {
        // The first hit whose last byte is on these rows: hits do not overlap, so only the
        // one before the first hit starting here can reach into them.
        navigator.placeAt(context, first);
        hit = context->firstWhere([first](const TsearchHit& found) { return found.offset >= first; });
        if (hit > 0 && (*context)[hit - 1].offset + std::int64_t((*context)[hit - 1].length) > first)
            --hit;
    }
    const bool cursor = withHits && navigator.hasCursor(context);

    const TbinaryRow layout(addressDigits());
    const QColor text = listFlag && pGlobals != nullptr ? pGlobals->groupColour
                                                        : systemColour(eSC_WINDOWTEXT);
    std::array<unsigned char, kRowBytes> bytes{};
    for (int r = firstRow; r <= lastRowShown; ++r) {
        const std::int64_t address = top + kRowBytes * r;
        if (address >= size)
            break;
        const std::int64_t count = std::min(kRowBytes, size - address);
        if (!file.readAt(address, bytes.data(), std::size_t(count))) {
            char message[96];
            std::snprintf(message, sizeof message, "ERROR: Unable to read '%lld' bytes at '%llx'.",
                          static_cast<long long>(count), static_cast<unsigned long long>(address));
            problem = message;
            break;
        }
        const QString row = layout.format(address, bytes.data(), int(count), hexFormat);
        const int y = area.top() + r * lineHeight;
        painter.setPen(text);
        drawCells(painter, row, 0, layout.width(), y);
        // hit moves forward from row to row, so each paint walks the hits once; this needs the
        // rows in ascending order.
        if (cursor)
            highlightHits(painter, layout, row, address, count, y, hit);
        ++rowsPainted;
    }
}

// Draws the columns [firstColumn, endColumn) of a row: ASCII in runs, every other
// character on its own cell so that the grid holds whatever the font does with it.
void TbinaryViewWindow::drawCells(QPainter& painter, const QString& row, int firstColumn,
                                  int endColumn, int y)
{
    const int charWidth = displayCharWidth();
    const int x = dumpArea().left();
    const int baseline = y + displayAscent();
    int column = firstColumn;
    while (column < endColumn) {
        int end = column;
        while (end < endColumn && row[end].unicode() < 0x80)
            ++end;
        if (end > column) {
            painter.drawText(x + column * charWidth, baseline, row.mid(column, end - column));
            column = end;
            continue;
        }
        painter.drawText(x + column * charWidth, baseline, QString(row[column]));
        ++column;
    }
}

// Paints over the row just drawn, once in the hex part and once in the character part. With
// 16-byte rows and 8 address digits, a hit of 4 bytes at offset 46 covers bytes 14 and 15 of row
// 32 (columns 58-62 and 80-81), then bytes 0 and 1 of row 48 (columns 13-17 and 66-67).
void TbinaryViewWindow::highlightHits(QPainter& painter, const TbinaryRow& layout,
                                      const QString& row, std::int64_t address,
                                      std::int64_t count, int y, std::size_t& hit)
{
    const TsearchContext& context = *pEntry->pSearchContext;
    const int charWidth = displayCharWidth();
    const int lineHeight = displayLineHeight();
    const int x = dumpArea().left();
    for (; hit < context.size(); ++hit) {
        const TsearchHit found = context[hit];
        const std::int64_t end = found.offset + std::int64_t(found.length);
        if (found.offset >= address + count)
            return;  // on a later row
        if (end <= address || found.length == 0)
            continue;
        const bool beganEarlier = found.offset < address;
        const bool reachesEnd = end >= address + kRowBytes;
        const int s = beganEarlier ? 0 : int(found.offset - address);
        const int e = reachesEnd ? int(kRowBytes - 1) : int(end - 1 - address);
        const std::array<std::pair<int, int>, 2> pieces{{
            {layout.hexColumn(s), reachesEnd ? layout.hexEnd() : layout.hexColumn(e) + 2},
            {layout.charColumn(s), reachesEnd ? layout.width() : layout.charColumn(e) + 1},
        }};
        for (const auto& [from, to] : pieces) {
            painter.fillRect(QRect(x + from * charWidth, y, (to - from) * charWidth, lineHeight),
                             systemColour(eSC_HIGHLIGHT));
            painter.setPen(systemColour(eSC_HIGHLIGHTTEXT));
            drawCells(painter, row, from, to, y);
        }
        // hit is left unchanged, so the next row begins with this same hit. One that ends exactly
        // with the row does not return here, and the loop moves past it.
        if (end > address + kRowBytes)
            return;  // it goes on on the next row
    }
}

// ---- messages

void TbinaryViewWindow::reportProblem()
{
    const std::string text = std::move(problem);
    problem.clear();
    if (text.empty() || problemShown)
        return;
    // Set before the box opens, so that a repaint behind it that fails again does not bring up a
    // second one.
    problemShown = true;
    messageBox(this, QString::fromStdString(text), QStringLiteral("TbinaryViewWindow::Paint"), eMI_STOP);
}

}  // namespace corvane
