#pragma once

// What the benchmarks of the whole desktop program share: the program opened on a composition in
// a process of its own (the benchmark started again as its child, so that its peak memory is its
// own), on a 1920 x 1080 off-screen screen, its peak memory read from /proc, `tavol-cli render` of a
// composition at a width timed alongside, and the printed lines of the ratios. It never measures
// anything itself; each benchmark says what it times.
#include "BenchPhotos.h"
#include "BenchTiming.h"

#include "app/MainFrame.h"
#include "app/TavolApp.h"
#include "platform/RecordingMessageService.h"

#include <FreeImage.h>
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <string>

namespace tavol::bench {

// A field of /proc/self/status in kB (VmHWM: the peak resident memory); -1 when absent.
inline long long statusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string wanted = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.rfind(wanted, 0) == 0)
            return std::stoll(line.substr(wanted.size()));
    return -1;
}

// The child's side: the desktop program with one composition open in a 1920 x 1050 main window,
// settings in a folder of its own, messages recorded. ok() is false when it did not open.
class DesktopChild {
public:
    DesktopChild(int& argc, char** argv, const std::string& composition) : m_application(argc, argv)
    {
        QApplication::setQuitOnLastWindowClosed(false);
        FreeImage_Initialise(FALSE);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.filePath("config"));
        m_ok = m_tavol.InitInstance({composition}) && m_tavol.mainFrame()->activeDocument();
        if (m_ok)
            m_tavol.mainFrame()->resize(1920, 1050);
    }
    ~DesktopChild()
    {
        m_tavol.ExitInstance();
        FreeImage_DeInitialise();
    }
    DesktopChild(const DesktopChild&) = delete;
    DesktopChild& operator=(const DesktopChild&) = delete;

    bool ok() const { return m_ok; }
    CMainFrame& frame() { return *m_tavol.mainFrame(); }
    const RecordingMessageService& messages() const { return m_messages; }

private:
    QApplication m_application;
    QTemporaryDir m_settings;
    RecordingMessageService m_messages;
    CTavolApp m_tavol{&m_messages};
    bool m_ok = false;
};

// The parent's side: the platform string of a 1920 x 1080 off-screen screen described in a file
// of the work folder named name.
inline QString benchScreen(const std::string& name)
{
    const std::string screen = workFolder() + "/" + name;
    QFile config(QString::fromStdString(screen));
    if (config.open(QIODevice::WriteOnly))
        config.write(R"({"screens":[{"name":"bench","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96,"dpr":1}]})");
    return QString::fromStdString("offscreen:configfile=" + screen);
}

// This program started again as a child on that screen with arguments; its standard output once
// it has ended. elapsedToFirstLine is the time from the start until it printed its first line.
inline QByteArray runChild(const QString& platform, const QStringList& arguments, double& elapsedToFirstLine,
                           bool fullOpen = false)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", platform);
    if (fullOpen)
        env.insert("TAVOL_BENCH_FULL_OPEN", "1");
    else
        env.remove("TAVOL_BENCH_FULL_OPEN");
    process.setProcessEnvironment(env);
    const Clock::time_point start = Clock::now();
    process.start(QCoreApplication::applicationFilePath(), arguments);
    QByteArray out;
    while (!out.contains('\n') && process.waitForReadyRead(600000))
        out += process.readAllStandardOutput();
    elapsedToFirstLine = msSince(start);
    process.waitForFinished(900000);
    return out + process.readAllStandardOutput();
}

// `tavol-cli render` of a composition at a width into the work folder, in ms; -1 when it failed.
// extra: further options (the page of a book).
inline double cliRenderAtWidth(const std::string& composition, int width, const std::string& outputName,
                               const QStringList& extra = {})
{
    QProcess process;
    const QString out = QString::fromStdString(workFolder() + "/" + outputName);
    const Clock::time_point start = Clock::now();
    process.start(QStringLiteral(TAVOL_CLI), QStringList{"render", QString::fromStdString(composition), "-o", out,
                                                         "--width", QString::number(width)} +
                                                 extra);
    process.waitForFinished(600000);
    const double ms = msSince(start);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 ? ms : -1;
}

// One line of the ratios: what, the value, the target and whether it is met.
inline void ratioLine(const char* what, double value, const char* target, bool met)
{
    std::printf("  %-62s %8.2f   target %-8s %s\n", what, value, target, met ? "met" : "NOT MET");
}

} // namespace tavol::bench
