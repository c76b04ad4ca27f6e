#pragma once

// The thumbnail strip as the benchmarks of the browser set it up: folders named by their photos,
// a strip shown off-screen at a given size, and waiting for its worker a bounded while.
#include "BenchTiming.h"

#include "browser/ThumbWnd.h"

#include <QApplication>
#include <QDir>
#include <QThread>
#include <QWindow>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace tavol::bench {

inline std::string folderOf(const std::string& path)
{
    return path.substr(0, path.rfind('/'));
}

// A folder without pictures below the work folder.
inline std::string emptyFolder(const std::string& workFolder)
{
    const std::string empty = workFolder + "/browser-empty";
    QDir().mkpath(QString::fromStdString(empty));
    return empty;
}

// Polls the condition every millisecond (letting the event loop run in between when asked, for
// the worker's queued repaints), at most five minutes; false when it never held.
inline bool waitFor(const std::function<bool()>& condition, bool processEvents = false)
{
    const auto end = Clock::now() + std::chrono::minutes(5);
    while (!condition()) {
        if (Clock::now() > end)
            return false;
        if (processEvents)
            QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A strip of width x height shown off-screen, once its window is exposed.
inline std::unique_ptr<CThumbWnd> makeStrip(int width, int height)
{
    auto strip = std::make_unique<CThumbWnd>();
    strip->resize(width, height);
    strip->show();
    for (int i = 0; i < 500 && !(strip->windowHandle() && strip->windowHandle()->isExposed()); ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
    return strip;
}

} // namespace tavol::bench
