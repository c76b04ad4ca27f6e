#pragma once

// The start every benchmark program of the desktop's widgets makes, held for its lifetime: Qt
// draws off-screen unless a platform is named, FreeImage is initialised (and closed last), and
// Google Benchmark runs the repetitions of all benchmarks interleaved (see FastestReporter.h).
#include "FastestReporter.h"

#include <FreeImage.h>
#include <QApplication>

namespace tavol::bench {

class DesktopBenchProgram {
public:
    DesktopBenchProgram(int& argc, char** argv) : m_app(argc, argv)
    {
        FreeImage_Initialise(FALSE);
        initialiseInterleaved(argc, argv);
    }
    ~DesktopBenchProgram() { FreeImage_DeInitialise(); }
    DesktopBenchProgram(const DesktopBenchProgram&) = delete;
    DesktopBenchProgram& operator=(const DesktopBenchProgram&) = delete;

private:
    // Set before the application reads it.
    struct OffscreenUnlessNamed {
        OffscreenUnlessNamed()
        {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    } m_platform;
    QApplication m_app;
};

} // namespace tavol::bench
