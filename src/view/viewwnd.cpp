/*
 * Runs the viewer's control flow: a list comes in through showList(), and each change of file or
 * mode ends in showCurrentFile(), which makes the view of the current mode visible, focuses it and
 * hands it the entry. These steps share the list, the index, the mode and the carried position.
 * Key handling, painting and focus changes first go through entriesValid(), which drops the list
 * when a disk has changed, so that a stale entry is not read.
 */
#include "view/viewwnd.h"

#include "model/fileent.h"
#include "model/listlock.h"
#include "ui/nametext.h"
#include "ui/syscolours.h"
#include "ui/title.h"
#include "view/binaryview.h"
#include "view/fileview.h"
#include "view/textview.h"
#include "view/viewfilelist.h"

#include <QEvent>
#include <QPainter>

namespace corvane {

TviewWindow::TviewWindow(QWidget* parent) : Twindow(parent)
{
    setObjectName(QStringLiteral("TviewWindow"));
    setFocusPolicy(Qt::StrongFocus);
    title = new Ttitle(this);
    title->setLabel(QStringLiteral("File Name:"));
    text = new TtextViewWindow(this);
    setView(eVM_TEXT, text);
    binary = new TbinaryViewWindow(this);
    setView(eVM_BINARY, binary);
    layoutChildren();
    // Set last: while mode is still eVM_NONE, setView() finds no match and hides both views, and
    // they stay hidden until a file is shown.
    mode = eVM_TEXT;
}

TviewWindow::~TviewWindow() = default;

TfileView* TviewWindow::view(std::int32_t m) const
{
    return m >= eVM_TEXT && m <= eVM_GRAPHIC ? views[std::size_t(m - 1)] : nullptr;
}

void TviewWindow::setView(std::int32_t m, TfileView* newView)
{
    if (m < eVM_TEXT || m > eVM_GRAPHIC || newView == nullptr)
        return;
    views[std::size_t(m - 1)] = newView;
    QWidget* window = newView->viewWidget();
    window->setParent(this);
    window->installEventFilter(this);
    window->setVisible(m == mode);
    layoutChildren();
}

// ---- the list

void TviewWindow::showList(TviewFileList* newList)
{
    // The views let go of the old entries before the new list replaces them; this also puts the
    // mode back to text.
    closeList();
    viewList = newList;
    current = 0;
    listFlag = newList != nullptr && newList->severalDirectories;
    showCurrentFile();
}

void TviewWindow::showCurrentFile()
{
    if (!entriesValid())
        return;
    TfileEntry* entry = viewList != nullptr ? lockedEntry(*viewList, current) : nullptr;
    if (entry == nullptr)
        return;
    title->setText(nameText(entry->fullPath()));
    // The view shown takes the keyboard before the others hide, so that it never passes
    // to the viewer on the way.
    TfileView* shown = shownView();
    shown->viewWidget()->show();
    shown->viewWidget()->setFocus(Qt::OtherFocusReason);
    for (TfileView* slot : views) {
        if (slot != nullptr && slot != shown)
            slot->viewWidget()->hide();
    }
    emit hintModeChosen(shown->hintMode());
    shown->activate(listFlag, entry, carried);
    // The carried position serves one activation; without this reset a later focus change would
    // pass the old place again.
    carried = -1;
}

void TviewWindow::closeList()
{
    mode = eVM_TEXT;
    for (TfileView* slot : views) {
        if (slot != nullptr)
            slot->deactivate();
    }
    viewList = nullptr;
    current = 0;
    listFlag = false;
    carried = -1;
    title->setText(QString());
}

bool TviewWindow::entriesValid()
{
    if (viewList == nullptr || viewList->entriesValid())
        return true;
    // closeList() clears viewList, so the pointer is kept here to empty the list after the views
    // have let go of its entries.
    TviewFileList* gone = viewList;
    closeList();
    gone->empty();
    emit listWithdrawn();
    return false;
}

// ---- switching

void TviewWindow::switchTo(std::int32_t m)
{
    TfileView* target = view(m);
    if (m == mode || target == nullptr || viewList == nullptr)
        return;
    // Asked before mode changes, because shownView() looks the view up by mode.
    carried = shownView()->carriedPosition();
    mode = m;
    showCurrentFile();
}

void TviewWindow::nextFile()
{
    // With three files the last index is 2, and 2 + 1 >= 3 stops here.
    if (viewList == nullptr || current + 1 >= lockedCount(*viewList))
        return;
    ++current;
    carried = -1;
    showCurrentFile();
}

void TviewWindow::previousFile()
{
    if (current - 1 < 0)
        return;
    --current;
    carried = -1;
    showCurrentFile();
}

bool TviewWindow::PreProcessMsg(const TkeyMsg& msg)
{
    // When the list is withdrawn the key counts as handled, so no view acts on it.
    if (!entriesValid())
        return true;
    if (msg.kind != eKM_CHAR || msg.ctrl)
        return false;
    switch (msg.key) {
    case 'B':
    case 'b':
        switchTo(eVM_BINARY);
        return true;
    case 'T':
    case 't':
        switchTo(eVM_TEXT);
        return true;
    case 'F':
    case 'f':
        switchTo(eVM_GRAPHIC);
        return true;
    case 'N':
    case 'n':
        nextFile();
        return true;
    case 'P':
    case 'p':
        previousFile();
        return true;
    default:
        return false;
    }
}

// ---- events

bool TviewWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Paint && event->type() != QEvent::FocusIn)
        return false;
    // A view whose entries went has been deactivated and paints nothing.
    if (!entriesValid() || event->type() != QEvent::FocusIn)
        return false;
    if (TfileView* shown = shownView(); shown != nullptr && shown->viewWidget() == watched)
        emit hintModeChosen(shown->hintMode());
    // False passes the event on, so the view still paints or takes the focus.
    return false;
}

void TviewWindow::focusInEvent(QFocusEvent* event)
{
    Twindow::focusInEvent(event);
    // The viewer itself never keeps the keyboard: the current file's view takes it.
    showCurrentFile();
}

void TviewWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), systemColour(eSC_APPWORKSPACE));
}

void TviewWindow::resizeEvent(QResizeEvent* event)
{
    Twindow::resizeEvent(event);
    layoutChildren();
}

void TviewWindow::layoutChildren()
{
    const int titleHeight = title->sizeHint().height();
    title->setGeometry(0, 0, width(), titleHeight);
    // A window lower than the title strip gives the views height 0 instead of a negative one.
    const QRect below(0, titleHeight, width(), std::max(0, height() - titleHeight));
    // Hidden views are sized too, so switching needs no new layout.
    for (TfileView* slot : views) {
        if (slot != nullptr)
            slot->viewWidget()->setGeometry(below);
    }
}

}  // namespace corvane
