// The desktop program: one application object on a Qt event loop.
#include "app/FirstPaintReport.h"
#include "app/MainFrame.h"
#include "app/TavolApp.h"
#include "browser/MyThread.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    // Taken as bytes, before Qt decodes them: a file name need not be valid UTF-8. Qt has taken
    // out the options it handles itself (-style, -platform, ...).
    const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    int code = 1;
    {
        tavol::CTavolApp app;
        if (app.InitInstance(arguments)) {
            // The tests' switch: say when the window system has the page painted, then end.
            if (!qEnvironmentVariableIsEmpty(tavol::FirstPaintReport::kSwitch))
                new tavol::FirstPaintReport(*app.mainFrame(), std::chrono::minutes(1));
            const int loop = QApplication::exec();
            code = app.ExitInstance();
            if (code == 0)
                code = loop;
        } else {
            app.ExitInstance();
        }
        // A thumbnail worker still decoding after the wait at the end uses the picture library
        // and the application object: the program leaves without destroying them under it. The
        // settings are written by now.
        if (tavol::CMyThread::running() > 0) {
            std::fflush(nullptr);
            std::_Exit(code);
        }
    }
    return code;
}
