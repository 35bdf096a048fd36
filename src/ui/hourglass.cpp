/*
 * Counts live instances program-wide, so that only the outermost one pushes and pops Qt's override
 * cursor.
 */
#include "ui/hourglass.h"

#include <QCursor>
#include <QGuiApplication>

namespace corvane {

namespace {
int nestingCount = 0;
bool cursorSet = false;  // whether the first instance could set the cursor
}  // namespace

ThourGlass::ThourGlass()
{
    if (nestingCount++ > 0)
        return;
    // Without a GUI application there is no cursor to set; the flag keeps the destructor from
    // restoring one.
    cursorSet = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (cursorSet)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

ThourGlass::~ThourGlass()
{
    if (--nestingCount > 0 || !cursorSet)
        return;
    cursorSet = false;
    QGuiApplication::restoreOverrideCursor();
}

int ThourGlass::nesting() { return nestingCount; }

}  // namespace corvane
