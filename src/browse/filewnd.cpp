/*
 * Shows a file list as rows of text with a current line, and turns keys into moves, tagging and
 * commands of the disk window. Both key handlers end in runKey, except that a letter or digit jump
 * goes to jumpTo; the moves meet in select, which scrolls, marks the changed rows for repainting
 * and notes the new place. Positions on screen are list indexes relative to topIndex. The page
 * size comes from resizeEvent, and until that has run pageLines is 0, which the code that uses it
 * has to bear.
 */
#include "browse/filewnd.h"

#include "browse/diskwnd.h"
#include "browse/infownd.h"
#include "model/listlock.h"
#include "model/dirent.h"
#include "model/disk.h"
#include "model/fileent.h"
#include "model/filelist.h"
#include "platform/changestamp.h"
#include "ui/displayfont.h"
#include "ui/globals.h"
#include "ui/messages.h"
#include "ui/nametext.h"
#include "ui/syscolours.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace corvane {

namespace {

constexpr int kBorder = 1;  // the window's border, in pixels

std::int32_t fileDisplayLevel()
{
    return pGlobals != nullptr ? pGlobals->fileDisplay : 2;
}

TinfoWindow* statisticsWindow()
{
    return pGlobals != nullptr ? pGlobals->infoWindow : nullptr;
}


}  // namespace

TfileWindow::TfileWindow(QWidget* parent, TfileList* fileList)
    : Twindow(parent), list(fileList), diskWindow(dynamic_cast<TdiskWindow*>(parent))
{
    setObjectName(QStringLiteral("TfileWindow"));
    setAttribute(Qt::WA_OpaquePaintEvent);  // painting covers every pixel
    setFocusPolicy(Qt::NoFocus);            // the disk window hands the keyboard over
    scrollBar = new QScrollBar(Qt::Vertical, this);
    // The bar only shows the position; the window does not react to it.
    scrollBar->setFocusPolicy(Qt::NoFocus);
    scrollBar->setAttribute(Qt::WA_TransparentForMouseEvents);
    scrollBar->setRange(0, 0);
}

const char* TfileWindow::noticeText(std::int32_t shown)
{
    switch (shown) {
    case eFN_NOT_LOGGED: return " Directory Not Logged";
    case eFN_EMPTY: return " Directory Empty";
    case eFN_NO_MATCH: return " No Files Match";
    default: return "";
    }
}

// Adds up the widths of the columns that lineText puts before the name: 1 at level 0, 1 + 18 = 19
// at level 1, 19 + 18 = 37 at level 2. The sum fits only while the size, attribute and date texts
// are 12, 4 and 17 characters wide, so a change to lineText needs the same change here.
int TfileWindow::tagColumn(std::int32_t fileDisplay)
{
    int column = 1;
    if (fileDisplay >= 1)
        column += 12 + 1 + 4 + 1;
    if (fileDisplay >= 2)
        column += 17 + 1;
    return column;
}

std::string TfileWindow::lineText(TfileEntry& entry, std::int32_t fileDisplay)
{
    std::string text = " ";
    if (fileDisplay >= 1)
        text += entry.sizeText() + " " + entry.attributeText() + " ";
    if (fileDisplay >= 2)
        text += entry.dateText() + " ";
    // This blank is the tag column; paintRow draws the mark over it, so tagging does not shift the
    // name.
    text += " ";
    text += entry.name();
    return text;
}

void TfileWindow::setNotice(std::int32_t shown, bool moves)
{
    notice = shown;
    reportMoves = moves;
    eraseAll = true;
    // An emptied list has no place to keep, while in a list with files the current and top lines
    // stay where they were.
    if (count() == 0)
        topIndex = currentIndex = 0;
    updateScrollRange();
    update();
    noteMove();
}

int TfileWindow::count() const { return list != nullptr ? lockedCount(*list) : 0; }

// At least 1, so that before the first resize select scrolls a line to the top of the window and
// not one line past it.
int TfileWindow::wholeLines() const { return std::max(1, pageLines); }

TfileEntry* TfileWindow::currentFile() const
{
    return list != nullptr ? lockedEntry(*list, currentIndex) : nullptr;
}

void TfileWindow::select(int index)
{
    const int total = count();
    if (total == 0) {
        currentIndex = topIndex = 0;
        noteMove();
        return;
    }
    // Callers may pass an index beyond either end, such as currentIndex - 1 on the first line; the
    // clamp turns it into a stop at that end.
    index = std::clamp(index, 0, total - 1);
    const int previous = currentIndex;
    currentIndex = index;
    if (index < topIndex)
        scrollTo(index);
    else if (index >= topIndex + wholeLines())
        scrollTo(index - (wholeLines() - 1));
    // Also when the index stays: the list may hold another file there now.
    noteMove();
    if (index == previous)
        return;
    // After the scroll, so that the rows are marked where they now are.
    invalidateLine(previous);
    invalidateLine(index);
    if (reportMoves)
        sendFileWndSelChange(parentWidget());
}

void TfileWindow::scrollTo(int top)
{
    // With 25 files and 10 lines the last possible top is 15. A list shorter than the page gives
    // 0, so it cannot be scrolled.
    top = std::clamp(top, 0, std::max(0, count() - pageLines));
    if (top == topIndex)
        return;
    const int delta = top - topIndex;
    topIndex = top;
    scrollBar->setValue(topIndex);
    // Moving the pixels is worth it for a single step only; a larger jump repaints the whole
    // client area. The sign is reversed because a higher top line moves the contents up.
    if (delta == 1 || delta == -1)
        scroll(0, -delta * displayLineHeight(), clientArea());  // repaints the uncovered row
    else
        update(clientArea());
    noteMove();
}

void TfileWindow::redrawLine(int index) { invalidateLine(index); }

void TfileWindow::noteMove()
{
    if (diskWindow != nullptr)
        diskWindow->noteFilePlace();
}

void TfileWindow::updateScrollRange()
{
    scrollBar->setRange(0, std::max(0, count() - pageLines));
    scrollBar->setPageStep(std::max(1, pageLines));
    scrollBar->setValue(topIndex);
}

bool TfileWindow::anyTagged() const
{
    if (list == nullptr)
        return false;
    for (TfileListIter it(*list); it; ++it) {
        if (it.current()->tagged)
            return true;
    }
    return false;
}

void TfileWindow::noteMarksChange(const TfileEntry* entry)
{
    Tdisk* disk = entry != nullptr && entry->pDir != nullptr ? entry->pDir->disk() : nullptr;
    if (disk == nullptr)
        return;
    // The disk window is told directly when the file lies on its own disk. For a file of another
    // disk, or without a disk window, the stamp is set on the disk here.
    if (diskWindow != nullptr && diskWindow->disk == disk) {
        diskWindow->markMarksRepaired();
        return;
    }
    disk->marksStamp = nextChangeStamp();
}

int TfileWindow::scrollBarWidth() const
{
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scrollBar);
}

QRect TfileWindow::clientArea() const
{
    return rect().adjusted(kBorder, kBorder, -kBorder - scrollBarWidth(), -kBorder);
}

QRect TfileWindow::rowRect(int row) const
{
    const QRect client = clientArea();
    const int lineHeight = displayLineHeight();
    return QRect(client.left(), client.top() + row * lineHeight, client.width(), lineHeight);
}

void TfileWindow::invalidateLine(int index)
{
    const int row = index - topIndex;
    // Row pageLines is let through on purpose: it is the partly visible line below the last whole
    // one. A client height of 105 with lines of 20 has whole rows 0 to 4, and row 5 shows its top
    // 5 pixels. The intersection below cuts off the rest.
    if (row < 0 || row > pageLines)
        return;
    const QRect area = rowRect(row) & clientArea();
    if (area.isEmpty())
        return;
    update(area);
}

void TfileWindow::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QColor window = systemColour(eSC_WINDOW);
    const QColor border = systemColour(eSC_WINDOWTEXT);
    painter.fillRect(0, 0, width(), kBorder, border);
    painter.fillRect(0, height() - kBorder, width(), kBorder, border);
    painter.fillRect(0, 0, kBorder, height(), border);
    painter.fillRect(width() - kBorder, 0, kBorder, height(), border);

    const QRect client = clientArea();
    // Qt does not clear the background of an opaque widget, so after a resize or a new notice the
    // old pixels have to be covered here.
    if (eraseAll) {
        painter.fillRect(client, window);
        eraseAll = false;
    }
    if (notice != eFN_FILES) {
        painter.fillRect(client, window);
        painter.setFont(displayFont());
        painter.setPen(systemColour(eSC_WINDOWTEXT));
        painter.drawText(client.left(), client.top() + displayAscent(),
                         QString::fromLatin1(noticeText(notice)));
        return;
    }

    const int lineHeight = displayLineHeight();
    const QRect dirty = event->rect() & client;
    if (dirty.isEmpty())
        return;
    // Only rows touched by the dirty area are drawn. With lines of 20 pixels, a dirty area from 45
    // to 79 below the client top covers rows 45 / 20 = 2 to 79 / 20 = 3.
    const int firstRow = (dirty.top() - client.top()) / lineHeight;
    const int lastRow = std::min(pageLines, (dirty.bottom() - client.top()) / lineHeight);
    int row = firstRow;
    for (; row <= lastRow; ++row) {
        // The lock is taken anew for each row, so the list may change between two rows; a missing
        // entry is treated as the end of the list.
        TfileEntry* entry = list != nullptr ? lockedEntry(*list, topIndex + row) : nullptr;
        if (entry == nullptr)
            break;
        paintRow(painter, row, *entry);
    }
    if (row <= lastRow) {
        // The list ended: the rest of the client area is background.
        const int top = rowRect(row).top();
        // QRect::bottom is the last pixel inside, hence the + 1: with bottom 100 and top 41 the
        // height is 60, covering 41 to 100.
        painter.fillRect(QRect(client.left(), top, client.width(), client.bottom() - top + 1),
                         window);
    }
}

void TfileWindow::paintRow(QPainter& painter, int row, TfileEntry& entry)
{
    const QRect client = clientArea();
    const int lineHeight = displayLineHeight();
    // The strip is kept from row to row and made again only when the size changes. The width is at
    // least 1 because a pixmap without width is null and cannot be painted on.
    if (strip.width() != client.width() || strip.height() != lineHeight)
        strip = QPixmap(std::max(1, client.width()), lineHeight);

    // The current line stands out only while the window has the keyboard, which is why both focus
    // events redraw it.
    const bool highlighted = topIndex + row == currentIndex && hasFocus();
    QColor text = reportMoves && pGlobals != nullptr ? pGlobals->groupColour
                                                     : systemColour(eSC_WINDOWTEXT);
    QColor background = systemColour(eSC_WINDOW);
    // The mark is a picture, so it does not follow the pen colour; each mix of group list and
    // highlight needs its own.
    Tglobals::TtagMark mark = reportMoves ? Tglobals::eTM_GROUP : Tglobals::eTM_NORMAL;
    if (highlighted) {
        text = systemColour(eSC_HIGHLIGHTTEXT);
        background = systemColour(eSC_HIGHLIGHT);
        mark = reportMoves ? Tglobals::eTM_GROUP_HIGHLIGHT : Tglobals::eTM_HIGHLIGHT;
    }

    const std::int32_t level = fileDisplayLevel();
    strip.fill(background);
    {
        QPainter line(&strip);
        line.setFont(displayFont());
        line.setPen(text);
        // The text goes first and the mark on top of it. At level 2 with characters 8 pixels wide
        // the mark lands at 37 * 8 = 296.
        line.drawText(0, displayAscent(), nameText(lineText(entry, level)));
        if (entry.tagged && pGlobals != nullptr)
            line.drawPixmap(tagColumn(level) * displayCharWidth(), 0, pGlobals->tagMarks[mark]);
    }
    painter.drawPixmap(client.left(), client.top() + row * lineHeight, strip);
    ++rowsPainted;
}

void TfileWindow::resizeEvent(QResizeEvent* event)
{
    const int barWidth = scrollBarWidth();
    scrollBar->setGeometry(width() - kBorder - barWidth, kBorder, barWidth,
                           std::max(0, height() - 2 * kBorder));
    const QRect client = clientArea();
    // Rounded down to whole lines: a height of 105 with lines of 20 gives 5. A very small window
    // makes the client height negative, which counts as 0. The scroll range depends on this value
    // and is therefore updated after it.
    pageLines = std::max(0, client.height()) / displayLineHeight();
    pageColumns = std::max(0, client.width()) / displayCharWidth();
    eraseAll = true;
    updateScrollRange();
    Twindow::resizeEvent(event);
}

void TfileWindow::focusInEvent(QFocusEvent* event)
{
    Twindow::focusInEvent(event);
    redrawLine(currentIndex);
}

void TfileWindow::focusOutEvent(QFocusEvent* event)
{
    Twindow::focusOutEvent(event);
    redrawLine(currentIndex);
}

// Built once, on first use, and searched from the top, so the first matching chord wins. Page
// moves go one line less than a page to keep one line in view: with 10 lines, page down from 3
// leads to 12. On an empty list the End key passes -1, which select handles before it clamps.
const std::vector<TfileWindow::TkeyBinding>& TfileWindow::keyMap()
{
    using W = TfileWindow;
    // Lower-case letters and digits jump to the next file of that first character
    // (jumpTo); every other key not listed here is ignored. The operations on the current
    // file do not run while the list is empty; those on the tagged files do, and say that
    // nothing is tagged.
    static const std::vector<TkeyBinding> map = {
        {keyDown(eVK_UP), [](W& w) { w.select(w.currentIndex - 1); }},
        {keyDown(eVK_DOWN), [](W& w) { w.select(w.currentIndex + 1); }},
        {keyDown(eVK_PRIOR), [](W& w) { w.select(w.currentIndex - std::max(1, w.pageLines - 1)); }},
        {keyDown(eVK_NEXT), [](W& w) { w.select(w.currentIndex + std::max(1, w.pageLines - 1)); }},
        {keyDown(eVK_HOME), [](W& w) { w.select(0); }},
        {keyDown(eVK_END), [](W& w) { w.select(w.count() - 1); }},
        {keyDown(eVK_F6), eCMD_COMPARE_FILE, eKT_CURRENT_FILE},
        {typed('A'), eCMD_SET_ATTRIBUTES, eKT_CURRENT_FILE},
        {typed('O'), eCMD_OPEN_FILE, eKT_CURRENT_FILE},
        {typed('R'), eCMD_RENAME_FILE, eKT_CURRENT_FILE},
        {typed('T'), [](W& w) { w.tagAndStep(true); }},
        {typed('U'), [](W& w) { w.tagAndStep(false); }},
        {ctrlLetter('A'), eCMD_SET_TAGGED_ATTRIBUTES, eKT_TAGGED_FILES},
        {ctrlLetter('S'), eCMD_SEARCH_TAGGED, eKT_TAGGED_FILES},
        {ctrlLetter('T'), [](W& w) { w.tagAll(true); }},
        {ctrlLetter('U'), [](W& w) { w.tagAll(false); }},
    };
    return map;
}

bool TfileWindow::runKey(const TkeyMsg& msg)
{
    for (const TkeyBinding& binding : keyMap()) {
        if (!binding.chord.matches(msg))
            continue;
        // A binding holds either a function of its own or a command, and a null function marks the
        // command. The key counts as taken even when the command is held back.
        if (binding.own != nullptr)
            binding.own(*this);
        else if (diskWindow != nullptr && (binding.target != eKT_CURRENT_FILE || count() > 0))
            diskWindow->runCommand(binding.command);
        return true;
    }
    return false;
}

void TfileWindow::EvKeyDown(const TkeyMsg& msg) { runKey(msg); }

void TfileWindow::EvChar(const TkeyMsg& msg)
{
    // The order of the tests: a lower-case letter or a digit jumps; with Ctrl held, only
    // the control codes of the key map are commands (Ctrl-A, Ctrl-S, Ctrl-T, Ctrl-U);
    // without, only its capital letters ("A", "O", "R", "T", "U"). Every other character
    // is ignored: no binding matches it.
    const std::uint32_t key = msg.key;
    if ((key >= 'a' && key <= 'z') || (key >= '0' && key <= '9')) {
        jumpTo(static_cast<char>(key));
        return;
    }
    runKey(msg);
}

void TfileWindow::tagAndStep(bool tag)
{
    TfileEntry* file = currentFile();
    if (file == nullptr)
        return;
    // Compared before the tag is overwritten. A file that already has the wanted tag still steps
    // on, but neither the statistics nor the disk hears of a change.
    const bool changed = file->tagged != tag;
    file->tagged = tag;
    // select also repaints the line it leaves, which shows the new mark; on the last line nothing
    // moves, so that line is redrawn by itself.
    if (currentIndex + 1 < count())
        select(currentIndex + 1);
    else
        redrawLine(currentIndex);
    if (!changed)
        return;
    if (TinfoWindow* info = statisticsWindow())
        info->noteTagChange(*file);
    noteMarksChange(file);
}

void TfileWindow::tagAll(bool tag)
{
    if (list == nullptr || count() == 0)
        return;
    for (TfileListIter it(*list); it; ++it)
        it.current()->tagged = tag;
    update();
    if (TinfoWindow* info = statisticsWindow())
        info->tagsChanged();
    // Reported once, with the current file standing for the whole list: it is the disk of that
    // file that is marked as changed.
    noteMarksChange(currentFile());
}

void TfileWindow::jumpTo(char first)
{
    if (list == nullptr)
        return;
    int found = -1;
    {
        // One read lock spans both loops, so the indexes stay valid throughout the search. It ends
        // before select, which takes locks of its own and clamps the index if the list has shrunk
        // meanwhile.
        TlistLock read(*list, eSLT_READ);
        const auto startsWith = [&](int index) {
            const std::string_view name = (*list)[index]->name();
            // An exact comparison of the first character: 'r' finds a name starting with 'r' but
            // not one starting with 'R'.
            return !name.empty() && name.front() == first;
        };
        const int start = currentIndex + 1;
        for (int index = start; index < list->count() && found < 0; ++index) {
            if (startsWith(index))
                found = index;
        }
        // Wraps round to the top and may come back to the current line. With the current line at 3
        // and matches at 1 and 3, the first loop finds nothing from 4 on and this one stops at 1;
        // if 3 is the only match, the line stays.
        for (int index = 0; start > 0 && index < list->count() && found < 0; ++index) {
            if (startsWith(index))
                found = index;
        }
    }
    if (found >= 0)
        select(found);
}

}  // namespace corvane
