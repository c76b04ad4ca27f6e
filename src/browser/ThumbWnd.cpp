#include "browser/ThumbWnd.h"

#include "browser/FolderListing.h"
#include "browser/ImageLoadingThread.h"
#include "browser/ThumbLayout.h"
#include "crop/MemDC.h"
#include "platform/FileNameImage.h"
#include "platform/Surface.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>

namespace tavol {

namespace {

constexpr int kScrollPeriodMs = 10;
constexpr COLORREF kShadow = RGB(140, 140, 140);
constexpr COLORREF kFrame = RGB(100, 100, 100);
constexpr COLORREF kSelectedFrame = RGB(50, 50, 50);
constexpr COLORREF kPlaceholder = RGB(255, 255, 255);
constexpr COLORREF kBandBase = RGB(50, 50, 50);

} // namespace

CThumbWnd::CThumbWnd(QWidget* parent)
    : QWidget(parent), m_border_colour(RGB(150, 150, 150)), m_background_colour(RGB(200, 200, 200))
{
    setObjectName(QStringLiteral("10000"));
    // Every pixel is painted through an off-screen bitmap; nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

CThumbWnd::~CThumbWnd()
{
    // The worker owns its share of the run and ends on its own; a repaint it has already
    // queued finds the run cancelled and leaves the strip alone.
    m_scroll_timer.stop();
    dropRun();
}

void CThumbWnd::dropRun()
{
    if (m_run)
        m_run->cancel();
    m_run.reset();
}

QSize CThumbWnd::sizeHint() const
{
    // The pane's first size, 372 x 76 dialog units (about 558 x 124 pixels), less 5 pixels of
    // the pane on each side.
    return {548, 114};
}

void CThumbWnd::ShowFolder(const std::string& folder)
{
    if (folder.empty())
        return;
    m_scroll_timer.stop();
    dropRun();

    m_folder = folder;
    m_scroll = 0;
    std::vector<std::string> paths = FolderListing::listPictures(folder);
    const size_t count = paths.size();
    m_cells.assign(count, IntRect{});
    m_hits.assign(count, IntRect{});

    // Called on the worker's thread: it only queues a repaint on the application object, which
    // outlives every worker (the program waits for them before it goes). There, on this thread,
    // a run still uncancelled means the strip that started it still shows it and is alive: the
    // strip cancels its run before it lets go of it or is destroyed.
    auto onReady = [strip = this](const std::shared_ptr<ThumbnailRun>& run, int) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [strip, wanted = std::weak_ptr<ThumbnailRun>(run)] {
                const std::shared_ptr<ThumbnailRun> run = wanted.lock();
                if (run && !run->cancelled())
                    strip->update();
            },
            Qt::QueuedConnection);
    };
    m_run = std::make_shared<ThumbnailRun>(std::move(paths), m_reader, std::move(onReady));
    if (count > 0)
        CImageLoadingThread::Start(m_run);
    else
        CImageLoadingThread::Run(m_run); // nothing to read: finished at once
    m_scroll_timer.start(kScrollPeriodMs, this);
    m_selected = -1;
    m_drag_armed = false;
    update();
}

void CThumbWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    contrib::CMemDC dc(painter);
    OnPaint(dc);
}

void CThumbWnd::OnPaint(Surface& dc)
{
    m_client_rect = {0, 0, width(), height()};
    dc.FillSolidRect(m_client_rect, m_border_colour);
    dc.FillSolidRect(m_client_rect.deflated(1), m_background_colour);

    for (int i = 0; i < pictureCount(); ++i)
        m_cells[size_t(i)] = ThumbLayout::cellRect(i, m_client_rect, m_scroll);
    m_layout_done = true;

    // Only what this paint draws can be hit until the next one.
    for (int i = 0; i < pictureCount(); ++i) {
        m_hits[size_t(i)] = {};
        if (ThumbLayout::cellShows(m_cells[size_t(i)], m_client_rect))
            drawCell(dc, i);
    }

    // The bands go last, over any thumbnail beneath them.
    drawBand(dc, ThumbLayout::leftBand(m_client_rect));
    drawBand(dc, ThumbLayout::rightBand(m_client_rect));
}

void CThumbWnd::drawCell(Surface& dc, int index)
{
    const size_t i = size_t(index);
    const IntRect cell = m_cells[i];
    const bool selected = index == m_selected;
    const int frameWidth = selected ? 2 : 1;
    const COLORREF frame = selected ? kSelectedFrame : kFrame;
    if (isReady(index) && m_run->thumbnail(index).isValid()) {
        const fipImage& picture = m_run->thumbnail(index);
        const IntRect fitted = ThumbLayout::fitInCell(cell, int(picture.getWidth()), int(picture.getHeight()));
        dc.FillSolidRect(fitted.offset(2, 2), kShadow);
        dc.FillSolidRect(fitted, frame);
        const IntRect inside = fitted.deflated(frameWidth);
        dc.DrawPicture(picture, inside);
        m_hits[i] = inside;
    } else {
        dc.FillSolidRect(cell.offset(2, 2), kShadow);
        dc.FillSolidRect(cell, frame);
        dc.FillSolidRect(cell.deflated(frameWidth), kPlaceholder);
        m_hits[i] = cell;
    }
}

void CThumbWnd::drawBand(Surface& dc, const IntRect& band)
{
    dc.FillSolidRect(band, kBandBase);
    for (const ThumbLayout::Column& column : ThumbLayout::bandGradient(band))
        dc.FillSolidRect({column.left, band.top, column.left + column.width, band.bottom}, column.colour);
}

void CThumbWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_drag_armed = false;
    const QPoint p = event->position().toPoint();
    if (ThumbLayout::leftBand(m_client_rect).contains(p.x(), p.y())) {
        m_scroll -= ThumbLayout::kBandClickStep;
        update();
    } else if (ThumbLayout::rightBand(m_client_rect).contains(p.x(), p.y())) {
        m_scroll += ThumbLayout::kBandClickStep;
        update();
    }

    const int previous = m_selected;
    m_selected = -1;
    for (int i = 0; i < pictureCount(); ++i) {
        if (m_hits[size_t(i)].contains(p.x(), p.y())) {
            m_selected = i;
            m_drag_armed = true;
            m_press_point = p;
            update();
            break;
        }
    }
    if (m_selected == -1 && previous != -1)
        update();
    QWidget::mousePressEvent(event);
}

void CThumbWnd::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    m_over_left_band = ThumbLayout::leftBand(m_client_rect).contains(p.x(), p.y());
    m_over_right_band = ThumbLayout::rightBand(m_client_rect).contains(p.x(), p.y());
    if (m_drag_armed && m_selected >= 0 && m_selected < pictureCount() && (event->buttons() & Qt::LeftButton) &&
        (p - m_press_point).manhattanLength() >= QApplication::startDragDistance())
        startDrag();
    QWidget::mouseMoveEvent(event);
}

void CThumbWnd::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept(); // not handed to the press handler a second time
}

void CThumbWnd::startDrag()
{
    // One drag per press: the drag loop takes the button's release.
    m_drag_armed = false;
    auto* drag = new QDrag(this);
    drag->setMimeData(makeFileNameImageData(fullPath(m_selected)));
    // The page view tells nothing back, and the strip does not change after a drop.
    drag->exec(Qt::MoveAction);
}

void CThumbWnd::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_scroll_timer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    m_client_rect = {0, 0, width(), height()};
    if (!m_layout_done)
        return;
    const int step =
        ThumbLayout::hoverScrollStep(pictureCount(), m_client_rect, m_scroll, m_over_left_band, m_over_right_band);
    if (step != 0) {
        m_scroll += step;
        update();
    }
    // Once the pointer has left the strip no move tells so: the bands ask where it is now.
    const QPoint p = mapFromGlobal(QCursor::pos());
    if (!ThumbLayout::leftBand(m_client_rect).contains(p.x(), p.y()))
        m_over_left_band = false;
    if (!ThumbLayout::rightBand(m_client_rect).contains(p.x(), p.y()))
        m_over_right_band = false;
}

} // namespace tavol
