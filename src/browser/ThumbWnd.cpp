#include "browser/ThumbWnd.h"

#include "browser/FolderListing.h"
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
    // The worker writes into the slots: it ends before they go.
    m_scroll_timer.stop();
    m_worker.Stop();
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
    m_worker.Stop();

    m_folder = folder;
    m_scroll = 0;
    m_full_paths = FolderListing::listPictures(folder);
    const size_t count = m_full_paths.size();
    m_pictures = std::vector<fipImage>(count);
    m_cells.assign(count, IntRect{});
    m_hits.assign(count, IntRect{});
    m_ready.reset(count);

    if (count > 0)
        m_worker.Start(this);
    m_scroll_timer.start(kScrollPeriodMs, this);
    m_selected = -1;
    m_drag_armed = false;
    update();
}

void CThumbWnd::MarkReady(int index)
{
    m_ready.set(size_t(index));
    // A repaint request queued for this window's thread: the worker never waits for it, so the
    // user-interface thread may wait for the worker without a deadlock.
    QMetaObject::invokeMethod(this, qOverload<>(&QWidget::update), Qt::QueuedConnection);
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
    if (m_ready.test(i) && m_pictures[i].isValid()) {
        const IntRect fitted =
            ThumbLayout::fitInCell(cell, int(m_pictures[i].getWidth()), int(m_pictures[i].getHeight()));
        dc.FillSolidRect(fitted.offset(2, 2), kShadow);
        dc.FillSolidRect(fitted, frame);
        const IntRect inside = fitted.deflated(frameWidth);
        dc.DrawPicture(m_pictures[i], inside);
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
    drag->setMimeData(makeFileNameImageData(m_full_paths[size_t(m_selected)]));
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
