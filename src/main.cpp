// The desktop program: one application object on a Qt event loop.
#include "app/TavolApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    int code = 1;
    {
        tavol::CTavolApp app;
        if (app.InitInstance(arguments)) {
            const int loop = QApplication::exec();
            code = app.ExitInstance();
            if (code == 0)
                code = loop;
        } else {
            app.ExitInstance();
        }
    }
    return code;
}
