#include "app/FirstPaintReport.h"

#include "app/MainFrame.h"
#include "model/TavolDoc.h"
#include "view/TavolView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <unordered_set>

namespace tavol {

FirstPaintReport::FirstPaintReport(CMainFrame& frame, std::chrono::milliseconds limit)
    : QObject(&frame), m_frame(frame)
{
    // Run from the event loop: reaching it is the first thing the report stands for.
    QTimer::singleShot(0, this, &FirstPaintReport::watchActiveView);
    QTimer::singleShot(limit, this, [this] {
        if (m_reported)
            return;
        std::fprintf(stderr, "first paint: none came\n");
        QCoreApplication::exit(1);
    });
}

void FirstPaintReport::watchActiveView()
{
    CTavolView* view = m_frame.activeView();
    if (!view) {
        std::fprintf(stderr, "first paint: no page view\n");
        QCoreApplication::exit(1);
        return;
    }
    m_viewport = view->viewport();
    m_viewport->installEventFilter(this);
    view->viewport()->update();
}

bool FirstPaintReport::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_viewport && event->type() == QEvent::Paint && !m_reported) {
        const CTavolDoc* document = m_frame.activeDocument();
        // A paint before the pictures are in shows the paper alone; the view paints again as they
        // arrive. Only a window the window system shows (exposed) counts. The report waits for
        // this paint to be over.
        const QWindow* window = m_frame.windowHandle();
        if (document && document->picturesLoading() == 0 && document->picturesDecoding() == 0 && window &&
            window->isExposed())
            QTimer::singleShot(0, this, &FirstPaintReport::report);
    }
    return QObject::eventFilter(watched, event);
}

void FirstPaintReport::report()
{
    CTavolView* view = m_frame.activeView();
    if (m_reported || !view)
        return;
    m_reported = true;
    const QImage painted = view->viewport()->grab().toImage();
    std::unordered_set<QRgb> colours;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
            colours.insert(painted.pixel(x, y));
    std::printf("first paint: %s %dx%d colours=%zu\n", QGuiApplication::platformName().toUtf8().constData(),
                painted.width(), painted.height(), colours.size());
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

} // namespace tavol
