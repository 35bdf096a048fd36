// A stand-in for a program Corvane starts: it shows one window titled by its first
// argument and runs until the window is closed or the process is ended. Qt names the
// process in each window's _NET_WM_PID, as most desktop programs do.

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    QLabel window(arguments.mid(2).join(QLatin1Char('\n')));
    window.setWindowTitle(arguments.value(1, QStringLiteral("Started")));
    window.resize(320, 120);
    window.show();
    return QApplication::exec();
}
