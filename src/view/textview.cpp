/*
 * Drives the text view between key presses, the file's lines and the painter. A key action first
 * changes the top line, the horizontal position or a display option, then scans for hits up to the
 * end of the page, updates the bars and last shows the file's problems. Painting comes later and
 * loads just the rows that need it, building their cells and drawing hits over them. The order
 * matters: long scans and counts can open a progress window, which must happen outside a paint.
 * Lines are numbered from 0 here and from 1 where the user sees them.
 */
#include "view/textview.h"

#include "model/fileent.h"
#include "ui/dialogs.h"
#include "ui/displayfont.h"
#include "ui/globals.h"
#include "ui/hourglass.h"
#include "ui/nametext.h"
#include "ui/progress.h"
#include "ui/syscolours.h"
#include "view/gotolinedialog.h"
#include "view/hitscan.h"
#include "view/search.h"
#include "view/searchdialog.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace corvane {

namespace {

constexpr int kBorder = 1;  // the window's border, in pixels
constexpr const char* kKeyCaption = "TtextViewWindow::EvChar";

// The bar takes neither focus nor mouse, so it cannot scroll the view. Its range and value are set
// by syncScrollBars, and paintPage widens the horizontal range.
QScrollBar* displayOnlyBar(Qt::Orientation orientation, QWidget* parent)
{
    auto* bar = new QScrollBar(orientation, parent);
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    bar->setRange(0, 0);
    return bar;
}

QString lineNumberText(std::int64_t line)
{
    char text[32];
    std::snprintf(text, sizeof text, "%8lld:", static_cast<long long>(line));
    return QString::fromLatin1(text);
}

}  // namespace

// WA_OpaquePaintEvent tells Qt not to clear the background, so paintPage must fill what it is
// asked to paint, including the corner between the bars. Setting the feedback makes the file's
// counts call started, goOn and finished here.
TtextViewWindow::TtextViewWindow(QWidget* parent)
    : Twindow(parent), navigator(TsearchScanner::instance(), eSU_BYTES)
{
    setObjectName(QStringLiteral("TtextViewWindow"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    vBar = displayOnlyBar(Qt::Vertical, this);
    hBar = displayOnlyBar(Qt::Horizontal, this);
    file.setFeedback(this);
}

TtextViewWindow::~TtextViewWindow() = default;

// ---- the view's part in the viewer

void TtextViewWindow::activate(bool severalDirectories, TfileEntry* entry,
                               std::int64_t carriedPosition)
{
    beginAction();
    navigator.reset();
    // The same entry again keeps the open file, its line index and the display settings; just the
    // position may move. A carried position is a byte offset, so it must be turned into a line
    // first.
    if (entry != nullptr && entry == pEntry) {
        if (carriedPosition >= 0 && file.isOpen()) {
            const std::int64_t line = file.lineOfOffset(carriedPosition);
            if (line >= 0)
                setTop(line, false);
            prepareHits();
            syncScrollBars();
        }
        reportProblems();
        return;
    }

    file.close();
    pEntry = entry;
    listFlag = severalDirectories;
    top = 0;
    hPos = 0;
    // -1 means the widest line is not measured yet. The next paint replaces it with 0 or more, and
    // until then Left and Right do nothing.
    hMax = -1;
    // After a failed open the entry stays set while the file is closed, which is why the handlers
    // test both pEntry and isOpen.
    if (entry != nullptr && !file.open(entry->hostPath())) {
        messageBox(this, QStringLiteral("Unable to open '") + nameText(entry->fullPath()) +
                             QStringLiteral("'."),
                   QStringLiteral("TtextViewWindow::activate"), eMI_STOP);
    }
    rangeWithCount = false;
    prepareHits();
    syncScrollBars();
    update();
}

void TtextViewWindow::deactivate()
{
    file.close();
    pEntry = nullptr;
    navigator.reset();
    top = 0;
    update();
}

std::int64_t TtextViewWindow::carriedPosition()
{
    if (pEntry == nullptr || !file.isOpen())
        return -1;
    beginAction();
    const std::int64_t offset = file.offsetOfLine(top);
    reportProblems();
    return offset;
}

// ---- geometry and scroll bars

QRect TtextViewWindow::textArea() const
{
    // QRect's right and bottom are inclusive. In a window 200 pixels wide with bars of 16, the
    // area covers 1 to 182, the bar 183 to 198 and the border 199.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, vBar);
    return rect().adjusted(kBorder, kBorder, -kBorder - bar, -kBorder - bar);
}

void TtextViewWindow::layoutBars()
{
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, vBar);
    const QRect area = textArea();
    vBar->setGeometry(area.right() + 1, kBorder, bar, std::max(0, area.height()));
    hBar->setGeometry(kBorder, area.bottom() + 1, std::max(0, area.width()), bar);
}

TtextViewWindow::TscrollRange TtextViewWindow::verticalRange(std::int64_t size,
                                                             std::int64_t lineCount,
                                                             int pageHeight)
{
    TscrollRange range;
    // An uncounted file is measured in bytes. A counted one runs to its last line, since that line
    // may stand at the top, and a file that fits the page gets an empty range.
    if (lineCount < 0)
        range.maximum = size;
    else if (lineCount > pageHeight)
        range.maximum = lineCount - 1;
    // Halving the maximum while doubling the scale keeps one step worth `scale` units: 100000
    // bytes become 25000 steps of 4 bytes.
    while (range.maximum > kScrollSteps) {
        range.maximum /= 2;
        range.scale *= 2;
    }
    return range;
}

void TtextViewWindow::syncScrollBars()
{
    const bool counted = file.lineCount() >= 0;
    const TscrollRange range = verticalRange(file.size(), file.lineCount(), pageLines);
    vScale = range.scale;
    rangeWithCount = counted;
    vBar->setRange(0, int(range.maximum));
    vBar->setPageStep(std::max(1, pageLines));
    // The position must be in the same unit as the range: a line number when counted, otherwise
    // the byte offset of the top line. An offset that cannot be read (-1) counts as 0.
    std::int64_t position = top;
    if (!counted)
        position = pEntry != nullptr && file.isOpen() ? std::max<std::int64_t>(0, file.offsetOfLine(top)) : 0;
    // A counted file that fits the page has maximum 0 although top may be above 0, so the value is
    // held to the maximum.
    vBar->setValue(int(std::min(position / vScale, range.maximum)));
    hBar->setRange(0, int(std::max<std::int64_t>(0, std::min<std::int64_t>(hMax, kScrollSteps))));
    hBar->setValue(int(std::min<std::int64_t>(hPos, kScrollSteps)));
}

void TtextViewWindow::resizeEvent(QResizeEvent* event)
{
    layoutBars();
    const QRect area = textArea();
    // Both divisions round down, so these are whole lines and columns; a partly visible row below
    // them is painted but not counted. They must be set before syncScrollBars, which uses
    // pageLines.
    pageLines = std::max(0, area.height()) / displayLineHeight();
    pageColumns = std::max(0, area.width()) / displayCharWidth();
    // The overflow depends on the page width, so it is measured afresh by the next paint.
    hMax = -1;
    syncScrollBars();
    update();
    Twindow::resizeEvent(event);
}

// The column, relative to the text area, where a line's column 0 stands. With line numbers on,
// hPos 0 gives 9, hPos 9 gives 0 and hPos 20 gives -11, left of the area.
int TtextViewWindow::textX() const
{
    return int((lineNumbers ? kNumberColumns : 0) - hPos);
}

// ---- moving

std::int64_t TtextViewWindow::clampTop(std::int64_t line)
{
    line = std::max<std::int64_t>(0, line);
    // Find out whether the line exists, so that the view never stops past the last line.
    if (file.isOpen() && line > top)
        file.countLines(line);
    const std::int64_t count = file.lineCount();
    if (count > 0 && line >= count)
        line = count - 1;
    return line;
}

void TtextViewWindow::setTop(std::int64_t newTop, bool smooth)
{
    newTop = clampTop(newTop);
    if (newTop == top)
        return;
    // Taken before top is overwritten. For a move of one line Qt shifts the pixels and asks for a
    // paint of the uncovered strip; moving down shifts them up, hence the minus sign.
    const std::int64_t delta = newTop - top;
    top = newTop;
    if (smooth && (delta == 1 || delta == -1))
        scroll(0, int(-delta) * displayLineHeight(), textArea());
    else
        update();
}

void TtextViewWindow::scrollHorizontally(bool right, bool toEdge)
{
    // Nothing is wider than the page, or no paint has measured it yet.
    if (hMax <= 0)
        return;
    std::int64_t position = hPos;
    if (toEdge)
        position = right ? hMax : 0;
    else
        position += right ? kHorizontalStep : -kHorizontalStep;
    // With hMax 20, Right goes 0, 9, 18, 20, and Left goes back 20, 11, 2, 0.
    position = std::clamp<std::int64_t>(position, 0, hMax);
    if (position == hPos)
        return;
    hPos = position;
    update();
}

// ---- keys

void TtextViewWindow::EvKeyDown(const TkeyMsg& msg)
{
    if (pEntry == nullptr || !file.isOpen()) {
        Twindow::EvKeyDown(msg);
        return;
    }
    beginAction();
    switch (msg.key) {
    case eVK_PRIOR:
        setTop(top - (pageLines - 1), false);
        break;
    case eVK_NEXT:
        setTop(top + (pageLines - 1), false);
        break;
    case eVK_END:
        if (file.countLines(-1))
            setTop(std::max<std::int64_t>(0, file.lineCount() - pageLines), false);
        break;
    case eVK_HOME:
        setTop(0, false);
        break;
    case eVK_UP:
        setTop(top - 1, true);
        break;
    case eVK_DOWN:
        setTop(top + 1, true);
        break;
    case eVK_LEFT:
    case eVK_RIGHT:
        scrollHorizontally(msg.key == eVK_RIGHT, msg.ctrl);
        break;
    default:
        // Keys not handled here leave before the scan and the bar update, as nothing has changed.
        Twindow::EvKeyDown(msg);
        return;
    }
    // The scan comes after the move, because it depends on the new top, and before the repaint.
    // Problems are reported last, so that those from the move, the scan and the bars come out
    // together.
    prepareHits();
    syncScrollBars();
    reportProblems();
}

void TtextViewWindow::EvChar(const TkeyMsg& msg)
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
    case 'G':
    case 'g':
        gotoLine();
        break;
    case 'L':
    case 'l':
        lineNumbers = !lineNumbers;
        // Line numbers take nine columns from the text, so the horizontal range has to be measured
        // again.
        hMax = -1;
        update();
        break;
    case 'M':
    case 'm':
        mask = !mask;
        update();
        break;
    case eVK_TAB:
        tabStop = tabStop == 4 ? 8 : 4;
        // A tab size changes how wide lines with tabs are, so the old widest line no longer holds.
        hMax = -1;
        update();
        break;
    default:
        Twindow::EvChar(msg);
        return;
    }
    prepareHits();
    syncScrollBars();
    reportProblems();
}

// ---- search

void TtextViewWindow::search()
{
    if (!askForViewSearch(this, kSearchText, kKeyCaption))
        return;
    ThourGlass wait;
    navigator.reset();
    update();  // the old highlights go
    // The next hit after the top line.
    const std::int64_t base = file.offsetOfLine(top + 1);
    // Without a line below the top one, the end of the file is the base; no hit begins there, so
    // the answer is a message instead of a move.
    goToHitFrom(base >= 0 ? base : file.size());
}

void TtextViewWindow::goToHitFrom(std::int64_t base)
{
    // The condition holds as soon as the hits found include one at or after base. firstWhere gives
    // the size when there is none: with hits at 10 and 50 and base 40 it gives 1, below the size
    // of 2. A false result leaves the view where it is, without a message.
    const bool found = scanHitsUntil(this, navigator, *pEntry, file.size(), [base](const TsearchContext& context) {
        return context.firstWhere([base](const TsearchHit& hit) { return hit.offset >= base; }) <
               context.size();
    });
    if (found)
        answer(navigator.next(*pEntry, base));
}

void TtextViewWindow::nextHit()
{
    const std::int64_t last = top + pageLines - 1;
    // If the page already reaches past the last line, no hit can lie below it. When a problem
    // caused the failure, reportProblems speaks for it and the last-hit message is left out.
    if (!file.countLines(last)) {
        if (!file.hasProblems())
            answer(TsearchStepResult{eSS_LAST_HIT, {}});
        return;
    }
    // Hits after the last visible line: at or beyond the start of the line below it.
    std::int64_t base = file.offsetOfLine(last + 1);
    // The last visible line is also the file's last, so the base moves to the end of the file,
    // past the hits on this page.
    if (base < 0) {
        if (file.hasProblems())
            return;
        base = file.size();
    }
    goToHitFrom(base);
}

void TtextViewWindow::previousHit()
{
    // Hits before the top line are wanted. No scan is asked for here, because prepareHits works
    // towards the end of the page, which lies beyond this base.
    const std::int64_t base = file.offsetOfLine(top);
    if (base < 0)
        return;
    const TsearchStepResult result = navigator.previous(*pEntry, base);
    if (result.step != eSS_FOUND) {
        answer(result);
        return;
    }
    const std::int64_t line = lineOfHit(result.hit);
    if (line >= 0)
        setTop(std::max<std::int64_t>(0, line - pageLines + 1), false);
}

std::int64_t TtextViewWindow::lineOfHit(const TsearchHit& hit)
{
    return file.lineOfOffset(hit.offset);
}

void TtextViewWindow::answer(const TsearchStepResult& result)
{
    // Going forward puts the hit's line at the top, whereas previousHit places its own hit at the
    // bottom and comes here just for the other results.
    if (result.step == eSS_FOUND) {
        const std::int64_t line = lineOfHit(result.hit);
        if (line >= 0)
            setTop(line, false);
        return;
    }
    messageBox(this, QString::fromLatin1(result.message().data(), qsizetype(result.message().size())),
               QString::fromLatin1(kSearchResultsCaption.data()), eMI_INFORMATION);
}

// ---- goto line

void TtextViewWindow::gotoLine()
{
    // The dialog needs the total as its upper bound; an empty file, or a total still unknown,
    // opens no dialog.
    if (!file.countLines(-1) || file.lineCount() <= 0)
        return;
    TgotoLineDialog dialog(this, file.lineCount(), top + 1);
    if (execDialog(dialog) != QDialog::Accepted)
        return;
    // Back from the user's numbering, which starts at 1, to lines from 0, and not past the last
    // line.
    const std::int64_t line = std::min(dialog.line() - 1, file.lineCount() - 1);
    setTop(line, false);
}

// ---- long work

void TtextViewWindow::started()
{
    countedLines = 0;
    if (painting || pEntry == nullptr) {
        // Counts inside a paint reach only the page: no window may come up in a paint.
        hourGlass = std::make_unique<ThourGlass>();
        return;
    }
    countProgress = std::make_unique<Tprogress>(this, QStringLiteral("Count Lines"));
    countProgress->setText(0, QStringLiteral("Counting the lines of '") + nameText(pEntry->fullPath()) +
                                  QStringLiteral("'"));
    // The text is made from countedLines when it is asked for, so goOn has to store the new number
    // before it polls.
    countProgress->setText(1, [this] { return QStringLiteral("%1 lines").arg(countedLines); });
}

bool TtextViewWindow::goOn(std::int64_t done, std::int64_t total, std::int64_t lines)
{
    countedLines = lines;
    // Under an hourglass there is nothing to cancel with, so such a count runs on.
    if (!countProgress)
        return true;
    countProgress->setBytes(std::uint64_t(done), std::uint64_t(total));
    return countProgress->poll();
}

void TtextViewWindow::finished()
{
    // A count has one of the two at most; resetting the empty one does nothing.
    countProgress.reset();
    hourGlass.reset();
}

// Before the page is painted: the hits up to its end, when finding them takes long.
void TtextViewWindow::prepareHits()
{
    if (pEntry == nullptr || !file.isOpen())
        return;
    std::int64_t end = file.offsetOfLine(top + pageLines + 1);
    if (end < 0)
        end = file.size();
    scanHitsBefore(this, navigator, *pEntry, file.size(), end);
}

// ---- messages

void TtextViewWindow::beginAction()
{
    problemsShown = false;
}

void TtextViewWindow::reportProblems()
{
    // The problems are taken even when they are not shown. Left in the file, they would make each
    // following paint schedule another report.
    const std::vector<TtextFile::Tproblem> problems = file.takeProblems();
    if (problems.empty() || problemsShown)
        return;
    // Set before the first box opens, so that a repaint while it is up does not report the same
    // failure again.
    problemsShown = true;
    for (const TtextFile::Tproblem& problem : problems)
        messageBox(this, QString::fromStdString(problem.text),
                   QString::fromStdString(problem.caption), eMI_STOP);
}

void TtextViewWindow::reportProblemsAfterPaint()
{
    if (!file.hasProblems() || reportPending)
        return;
    // A message box opened inside a paint would paint into itself: show it right after.
    reportPending = true;
    // One timer serves the paints that come before it fires. With the view as its context, Qt
    // drops the call if the view is destroyed first. The flag is cleared before the boxes open, so
    // a later paint can schedule again.
    QTimer::singleShot(0, this, [this] {
        reportPending = false;
        reportProblems();
    });
}

// ---- painting

void TtextViewWindow::loadRows(int firstRow, int lastRow)
{
    rows.clear();
    for (int row = firstRow; row <= lastRow; ++row) {
        const std::int64_t line = top + row;
        // While the total is unknown, a failing loadLine ends the page instead.
        if (file.lineCount() >= 0 && line >= file.lineCount())
            break;
        if (!file.loadLine(line))
            break;
        Trow shown;
        shown.row = row;
        // These values describe the line loaded last, so they are taken before the next loadLine.
        // The end is where the next line starts and so includes the line-end bytes, which the
        // length leaves out.
        shown.start = file.lineStart();
        shown.end = file.nextLineStart();
        shown.length = file.line().size();
        shown.display.build(file.line(), tabStop, mask);
        rows.push_back(std::move(shown));
    }
}

void TtextViewWindow::paintEvent(QPaintEvent* event)
{
    // Tells started() to use an hourglass. It is cleared after paintPage returns, when its painter
    // is gone as well.
    painting = true;
    paintPage(event);
    painting = false;
    reportProblemsAfterPaint();
}

void TtextViewWindow::paintPage(QPaintEvent* event)
{
    QPainter painter(this);
    const QColor border = systemColour(eSC_WINDOWTEXT);
    painter.fillRect(0, 0, width(), kBorder, border);
    painter.fillRect(0, height() - kBorder, width(), kBorder, border);
    painter.fillRect(0, 0, kBorder, height(), border);
    painter.fillRect(width() - kBorder, 0, kBorder, height(), border);
    const QRect area = textArea();
    // The corner between the two scroll bars.
    painter.fillRect(QRect(area.right() + 1, area.bottom() + 1, width() - area.right() - 1 - kBorder,
                           height() - area.bottom() - 1 - kBorder),
                     systemColour(eSC_BTNFACE));

    const QRect dirty = event->rect() & area;
    if (dirty.isEmpty())
        return;
    painter.fillRect(dirty, systemColour(eSC_WINDOW));
    if (pEntry == nullptr || !file.isOpen())
        return;

    const int lineHeight = displayLineHeight();
    const int firstRow = (dirty.top() - area.top()) / lineHeight;
    const int lastRow = std::min(pageLines, (dirty.bottom() - area.top()) / lineHeight);
    loadRows(firstRow, lastRow);
    if (!rows.empty())
        scanHitsInPaint(navigator, *pEntry, rows.back().end);

    painter.setClipRect(dirty);
    painter.setFont(displayFont());
    // Shared by the rows: highlightHits moves it forward, so the hits are walked once per paint.
    // This relies on rows and hits both being in file order.
    std::size_t hit = 0;
    const TsearchContext* context = pEntry->pSearchContext;
    if (!rows.empty() && context != nullptr) {
        // The cursor of this search, from the first hit on these rows on; found by
        // binary search, so a page past the last of many hits walks none of them.
        const std::int64_t first = rows.front().start;
        navigator.placeAt(context, first);
        hit = context->firstWhere([first](const TsearchHit& found) { return found.offset >= first; });
    }
    std::int64_t widest = 0;
    for (const Trow& row : rows) {
        drawRow(painter, row, area);
        if (context != nullptr && navigator.hasCursor(context))
            highlightHits(painter, row, area, hit);
        widest = std::max<std::int64_t>(widest, row.display.width() + (lineNumbers ? kNumberColumns : 0));
    }
    rows.clear();

    // The horizontal range grows to the widest line painted since it was last reset.
    const std::int64_t overflow = widest - pageColumns;
    // A widest line of 130 columns in a page of 100 gives 30. A partial repaint with shorter lines
    // does not shrink the range, and a negative overflow after a reset becomes 0.
    if (overflow > hMax)
        hMax = overflow;
    else if (hMax < 0)
        hMax = 0;
    hBar->setRange(0, int(std::min<std::int64_t>(hMax, kScrollSteps)));
    // Loading the rows may have found the end of the file, so the vertical bar must change from
    // bytes to lines. That can read the file again and is put off until after the paint.
    if (rangeWithCount != (file.lineCount() >= 0))
        QTimer::singleShot(0, this, [this] { syncScrollBars(); });
}

void TtextViewWindow::drawRow(QPainter& painter, const Trow& row, const QRect& area)
{
    const int charWidth = displayCharWidth();
    const int y = area.top() + row.row * displayLineHeight();
    const int baseline = y + displayAscent();
    const int x = area.left() + textX() * charWidth;
    const QColor text = listFlag && pGlobals != nullptr ? pGlobals->groupColour
                                                        : systemColour(eSC_WINDOWTEXT);
    painter.setPen(text);
    // At textX() 0 or less the number columns lie wholly left of the area. Partly scrolled numbers
    // are drawn and trimmed by the clip.
    if (lineNumbers && textX() > 0)
        painter.drawText(x - kNumberColumns * charWidth, baseline,
                         lineNumberText(top + row.row + 1));
    drawRuns(painter, row.display, x, baseline, area);
    ++rowsPainted;
}

// Draws the runs of a line whose column 0 lies at x, only as far as they show in area: a
// long line costs what its visible part costs.
void TtextViewWindow::drawRuns(QPainter& painter, const TdisplayLine& line, int x, int baseline,
                               const QRect& area)
{
    const int charWidth = displayCharWidth();
    // One extra column on either side allows for cells cut by the edges; the clip trims what
    // sticks out.
    const int firstColumn = std::max(0, (area.left() - x) / charWidth - 1);
    const int lastColumn = (area.right() - x) / charWidth + 1;
    for (const TdisplayLine::Trun& run : line.runs()) {
        const int end = run.column + run.columns;
        if (end <= firstColumn || run.column > lastColumn)
            continue;
        // Cutting a run by columns takes one character per column, which is done for ascii runs
        // alone; other runs are drawn whole.
        if (!run.ascii) {
            painter.drawText(x + run.column * charWidth, baseline, run.text);
            continue;
        }
        // A run of 100 columns from column 10, with columns 19 to 60 wanted, draws 42 characters
        // from its index 9.
        const int from = std::max(run.column, firstColumn);
        const int to = std::min(end, lastColumn + 1);
        painter.drawText(x + from * charWidth, baseline, run.text.mid(from - run.column, to - from));
    }
}

void TtextViewWindow::highlightHits(QPainter& painter, const Trow& row, const QRect& area,
                                    std::size_t& hit)
{
    const TsearchContext& context = *pEntry->pSearchContext;
    const int charWidth = displayCharWidth();
    const int lineHeight = displayLineHeight();
    const int y = area.top() + row.row * lineHeight;
    const int x = area.left() + textX() * charWidth;
    for (; hit < context.size(); ++hit) {
        const TsearchHit found = context[hit];
        // The index stays on this hit, so the next row starts with it.
        if (found.offset >= row.end)
            return;  // on a later line
        if (found.offset < row.start)
            continue;
        const std::size_t first = std::size_t(found.offset - row.start);
        // A hit may run into the line end or beyond, so its end is held to the line's text. On a
        // line of 6 bytes, a hit of 4 at byte 4 would end at 8; it is then highlighted to the full
        // width of the line.
        const std::size_t last = std::min<std::size_t>(first + std::size_t(found.length), row.length);
        const int from = row.display.columnOf(first);
        const int to = first + std::size_t(found.length) > row.length ? row.display.width()
                                                                        : row.display.endColumnOf(last);
        if (to <= from)
            continue;
        const QRect cells(x + from * charWidth, y, (to - from) * charWidth, lineHeight);
        painter.save();
        // Intersecting keeps the paint's own dirty clip in force. The text is then drawn again in
        // the highlight colour over just these cells, and restore brings back the clip and pen for
        // the next hit.
        painter.setClipRect(cells & area, Qt::IntersectClip);
        painter.fillRect(cells, systemColour(eSC_HIGHLIGHT));
        painter.setPen(systemColour(eSC_HIGHLIGHTTEXT));
        drawRuns(painter, row.display, x, y + displayAscent(), cells & area);
        painter.restore();
    }
}

}  // namespace corvane
