#include "ui/fatalreport.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    corvane::installFatalMessageBox();

    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("Corvane"));
    frame.show();
    return QApplication::exec();
}
