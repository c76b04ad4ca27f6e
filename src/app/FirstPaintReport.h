#pragma once

// A switch for the tests that start the desktop program as a child process under a real window
// system (a Wayland compositor): once the window system has had the active page view painted with
// every picture of its composition in, the program says so on stdout and ends. Only the
// environment variable kSwitch turns it on; it changes nothing of what the program does before.

#include <QObject>
#include <chrono>

class QEvent;

namespace tavol {

class CMainFrame;

// Prints one line "first paint: PLATFORM WIDTHxHEIGHT colours=N" (the platform plugin's name, the
// page view's size in pixels and how many distinct colours its painted pixels hold) and ends the
// event loop with 0 after the first paint of the active view that the window system asked for
// once its pictures had arrived; ends it with 1, saying so on stderr, when there was none within
// limit. Made once the program is up, before its event loop runs. User-interface thread only.
class FirstPaintReport : public QObject {
public:
    static constexpr const char* kSwitch = "TAVOL_TEST_FIRST_PAINT";

    FirstPaintReport(CMainFrame& frame, std::chrono::milliseconds limit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchActiveView();
    void report();

    CMainFrame& m_frame;
    QObject* m_viewport = nullptr;
    bool m_reported = false;
};

} // namespace tavol
