#include "browser/ThumbWnd.h"

#include "browser/ImageLoadingThread.h"
#include "browser/ThumbLayout.h"
#include "browser/ThumbnailCache.h"
#include "crop/MemDC.h"
#include "platform/FileNameImage.h"
#include "platform/FileUri.h"
#include "platform/FilePath.h"
#include "platform/Surface.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QDrag>
#include <QFile>
#include <QFileSystemWatcher>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QTimerEvent>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace tavol {

namespace {

constexpr int kScrollPeriodMs = 10;
// Changes in the folder shown are gathered this long before it is listed again: a copy of a
// hundred photos lists it a few times, not a hundred.
constexpr int kRefreshDelayMs = 300;
constexpr COLORREF kShadow = RGB(140, 140, 140);
constexpr COLORREF kFrame = RGB(100, 100, 100);
constexpr COLORREF kSelectedFrame = RGB(50, 50, 50);
constexpr COLORREF kPlaceholder = RGB(255, 255, 255);
constexpr COLORREF kBandBase = RGB(50, 50, 50);
constexpr COLORREF kLabel = RGB(0, 0, 0);

QString nameOf(const std::string& path)
{
    return FilePath::display(FilePath::fileNameOf(path));
}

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
    setFocusPolicy(Qt::StrongFocus);

    m_watcher = new QFileSystemWatcher(this);
    m_refresh_timer = new QTimer(this);
    m_refresh_timer->setSingleShot(true);
    m_refresh_timer->setInterval(kRefreshDelayMs);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        if (!m_refresh_timer->isActive())
            m_refresh_timer->start();
    });
    connect(m_refresh_timer, &QTimer::timeout, this, &CThumbWnd::refresh);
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

int CThumbWnd::labelHeight() const
{
    return fontMetrics().height() + 2;
}

void CThumbWnd::ShowFolder(const std::string& folder)
{
    if (folder.empty())
        return;
    m_scroll_timer.stop();
    m_refresh_timer->stop();
    dropRun(); // the previous folder's thumbnails go with its run
    if (!m_watcher->directories().isEmpty())
        m_watcher->removePaths(m_watcher->directories());

    m_folder = folder;
    m_scroll = 0;
    m_wheel_rest = 0;
    m_selected = -1;
    m_drag_armed = false;
    m_watcher->addPath(QFile::decodeName(QByteArray::fromStdString(folder)));
    startRun(FolderListing::listFolder(folder), nullptr, {});
    m_scroll_timer.start(kScrollPeriodMs, this);
    update();
}

void CThumbWnd::refresh()
{
    if (m_folder.empty())
        return;
    m_refresh_timer->stop();
    std::vector<FolderListing::Entry> entries = FolderListing::listFolder(m_folder);
    // A folder renamed or deleted and made again is watched anew.
    const QString watched = QFile::decodeName(QByteArray::fromStdString(m_folder));
    if (!m_watcher->directories().contains(watched))
        m_watcher->addPath(watched);
    if (entries == m_entries)
        return;
    const std::string selected = m_selected >= 0 && m_selected < pictureCount() ? fullPath(m_selected) : std::string();
    std::shared_ptr<ThumbnailRun> previous = m_run;
    const std::vector<FolderListing::Entry> previousEntries = std::move(m_entries);
    if (previous)
        previous->cancel();
    m_run.reset();
    m_selected = -1;
    startRun(std::move(entries), previous, previousEntries);
    for (int i = 0; i < pictureCount() && !selected.empty(); ++i)
        if (fullPath(i) == selected)
            m_selected = i;
    m_scroll = ThumbLayout::clampScroll(m_scroll, pictureCount(), {0, 0, width(), height()});
    update();
}

void CThumbWnd::startRun(std::vector<FolderListing::Entry> entries, const std::shared_ptr<ThumbnailRun>& previous,
                         const std::vector<FolderListing::Entry>& previousEntries)
{
    m_entries = std::move(entries);
    std::vector<std::string> paths;
    paths.reserve(m_entries.size());
    m_names.clear();
    m_names.reserve(m_entries.size());
    for (const FolderListing::Entry& entry : m_entries) {
        paths.push_back(entry.path);
        m_names.push_back(nameOf(entry.path));
    }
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
    m_run = std::make_shared<ThumbnailRun>(std::move(paths), m_reader, std::move(onReady), m_cache);

    if (previous) {
        // The previous run is cancelled: its ready thumbnails are this thread's to hand over.
        std::unordered_map<std::string, size_t> before;
        for (size_t i = 0; i < previousEntries.size() && i < size_t(previous->pictureCount()); ++i)
            before.emplace(previousEntries[i].path, i);
        for (size_t i = 0; i < m_entries.size(); ++i) {
            const auto found = before.find(m_entries[i].path);
            if (found == before.end() || !(previousEntries[found->second] == m_entries[i]))
                continue;
            fipImage thumbnail;
            int w = 0, h = 0, side = 0;
            if (previous->take(int(found->second), thumbnail, w, h, side))
                m_run->adopt(int(i), thumbnail, w, h, side);
        }
    }
    // The view is told before the worker starts, so its first picture is one in view.
    m_client_rect = {0, 0, width(), height()};
    int first = 0, last = -1;
    ThumbLayout::shownCells(pictureCount(), m_client_rect, m_scroll, first, last);
    m_run->setDrawnSide(drawnSide());
    m_run->setView({first, last});
    if (count > 0)
        CImageLoadingThread::Start(m_run);
}

int CThumbWnd::drawnSide() const
{
    const IntRect client{0, 0, width(), height()};
    const IntRect box = ThumbLayout::pictureBox(ThumbLayout::cellRect(0, client, 0), labelHeight());
    const int side = int(std::ceil(std::max(box.width(), box.height()) * devicePixelRatioF()));
    return std::clamp(side, 1, ThumbnailCache::kXXLarge);
}

void CThumbWnd::publishView()
{
    if (!m_run)
        return;
    int first = 0, last = -1;
    ThumbLayout::shownCells(pictureCount(), m_client_rect, m_scroll, first, last);
    const bool resized = m_run->setDrawnSide(drawnSide());
    const bool moved = m_run->setView({first, last});
    const bool released = m_run->releaseUnneeded() > 0;
    if (resized || moved || released)
        CImageLoadingThread::Start(m_run);
}

void CThumbWnd::setScrollOffset(int scroll)
{
    const int clamped = ThumbLayout::clampScroll(scroll, pictureCount(), {0, 0, width(), height()});
    if (clamped == m_scroll)
        return;
    m_scroll = clamped;
    update();
}

void CThumbWnd::setSelectedIndex(int index)
{
    if (index < -1 || index >= pictureCount())
        return;
    m_selected = index;
    if (index >= 0)
        setScrollOffset(ThumbLayout::scrollToShow(index, pictureCount(), {0, 0, width(), height()}, m_scroll));
    update();
}

IntRect CThumbWnd::labelRect(int index) const
{
    return ThumbLayout::labelBox(m_cells[size_t(index)], labelHeight());
}

void CThumbWnd::resizeEvent(QResizeEvent* event)
{
    // A taller pane makes every cell larger: the row may now end before the right band.
    m_scroll = ThumbLayout::clampScroll(m_scroll, pictureCount(), {0, 0, width(), height()});
    QWidget::resizeEvent(event);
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
    publishView();
}

void CThumbWnd::drawCell(Surface& dc, int index)
{
    const size_t i = size_t(index);
    const IntRect cell = m_cells[i];
    const int line = labelHeight();
    const IntRect box = ThumbLayout::pictureBox(cell, line);
    const bool selected = index == m_selected;
    const int frameWidth = selected ? 2 : 1;
    const COLORREF frame = selected ? kSelectedFrame : kFrame;
    if (isReady(index) && m_run->thumbnail(index).isValid()) {
        const fipImage& picture = m_run->thumbnail(index);
        // Fitted by the whole picture's proportions where known: the thumbnail's are rounded.
        const bool known = m_run->pictureWidth(index) > 0 && m_run->pictureHeight(index) > 0;
        const IntRect fitted =
            ThumbLayout::fitInCell(box, known ? m_run->pictureWidth(index) : int(picture.getWidth()),
                                   known ? m_run->pictureHeight(index) : int(picture.getHeight()));
        dc.FillSolidRect(fitted.offset(2, 2), kShadow);
        dc.FillSolidRect(fitted, frame);
        const IntRect inside = fitted.deflated(frameWidth);
        dc.DrawPicture(picture, inside);
        m_hits[i] = inside;
    } else {
        dc.FillSolidRect(box.offset(2, 2), kShadow);
        dc.FillSolidRect(box, frame);
        dc.FillSolidRect(box.deflated(frameWidth), kPlaceholder);
        m_hits[i] = box;
    }
    const IntRect label = ThumbLayout::labelBox(cell, line);
    if (label.height() > 0) {
        QPainter& painter = dc.painter();
        painter.save();
        QFont font = painter.font();
        font.setBold(selected);
        painter.setFont(font);
        painter.setPen(QColor(GetRValue(kLabel), GetGValue(kLabel), GetBValue(kLabel)));
        const QRect area(label.left, label.top + 2, label.width(), label.height() - 2);
        painter.drawText(area, Qt::AlignHCenter | Qt::AlignBottom,
                         QFontMetrics(font).elidedText(m_names[i], Qt::ElideMiddle, area.width()));
        painter.restore();
    }
}

void CThumbWnd::drawBand(Surface& dc, const IntRect& band)
{
    dc.FillSolidRect(band, kBandBase);
    for (const ThumbLayout::Column& column : ThumbLayout::bandGradient(band))
        dc.FillSolidRect({column.left, band.top, column.left + column.width, band.bottom}, column.colour);
}

int CThumbWnd::cellAt(const QPoint& p) const
{
    // The bands lie over the cells beneath them.
    if (ThumbLayout::leftBand(m_client_rect).contains(p.x(), p.y()) ||
        ThumbLayout::rightBand(m_client_rect).contains(p.x(), p.y()))
        return -1;
    for (int i = 0; i < pictureCount(); ++i) {
        if (m_hits[size_t(i)].contains(p.x(), p.y()))
            return i;
        // The name belongs to its picture, for cells that were drawn.
        if (!m_hits[size_t(i)].isEmpty() && labelRect(i).contains(p.x(), p.y()))
            return i;
    }
    return -1;
}

void CThumbWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_drag_armed = false;
    const QPoint p = event->position().toPoint();
    if (ThumbLayout::leftBand(m_client_rect).contains(p.x(), p.y()))
        setScrollOffset(m_scroll - ThumbLayout::kBandClickStep);
    else if (ThumbLayout::rightBand(m_client_rect).contains(p.x(), p.y()))
        setScrollOffset(m_scroll + ThumbLayout::kBandClickStep);

    const int previous = m_selected;
    m_selected = cellAt(p);
    if (m_selected >= 0) {
        m_drag_armed = true;
        m_press_point = p;
    }
    if (m_selected != previous)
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
    if (event->button() != Qt::LeftButton)
        return;
    const int index = cellAt(event->position().toPoint());
    if (index >= 0) {
        m_selected = index;
        update();
        activate(index);
    }
}

void CThumbWnd::activate(int index)
{
    if (index >= 0 && index < pictureCount())
        emit pictureActivated(fullPath(index));
}

void CThumbWnd::keyPressEvent(QKeyEvent* event)
{
    const int count = pictureCount();
    const IntRect client{0, 0, width(), height()};
    int target = m_selected;
    // Without a current cell, the first move starts from the first one in view.
    int firstShown = 0, lastShown = -1;
    ThumbLayout::shownCells(count, client, m_scroll, firstShown, lastShown);
    const int from = m_selected >= 0 ? m_selected : firstShown;
    const int page = ThumbLayout::cellsPerPage(client);
    switch (event->key()) {
    case Qt::Key_Left: target = m_selected >= 0 ? from - 1 : from; break;
    case Qt::Key_Right: target = m_selected >= 0 ? from + 1 : from; break;
    case Qt::Key_Home: target = 0; break;
    case Qt::Key_End: target = count - 1; break;
    case Qt::Key_PageUp: target = from - page; break;
    case Qt::Key_PageDown: target = from + page; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        activate(m_selected);
        event->accept();
        return;
    case Qt::Key_F5:
        refresh();
        event->accept();
        return;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
    if (count == 0)
        return;
    setSelectedIndex(std::clamp(target, 0, count - 1));
}

void CThumbWnd::wheelEvent(QWheelEvent* event)
{
    // A touchpad gives pixels; a wheel gives notches of 120, each one cell along.
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    double delta = 0;
    if (!pixels.isNull()) {
        delta = std::abs(pixels.x()) > std::abs(pixels.y()) ? pixels.x() : pixels.y();
    } else {
        const int notches = std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y();
        const int pitch = std::max(1, height() - ThumbLayout::kMargin);
        delta = notches * double(pitch) / 120.0;
    }
    delta += m_wheel_rest;
    const int whole = int(delta);
    m_wheel_rest = delta - whole;
    setScrollOffset(m_scroll + whole);
    event->accept();
}

bool CThumbWnd::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = cellAt(help->pos());
        if (index >= 0)
            QToolTip::showText(help->globalPos(), toolTipText(index), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

QString CThumbWnd::toolTipText(int index) const
{
    if (index < 0 || index >= pictureCount())
        return {};
    QStringList lines{m_names[size_t(index)]};
    if (isReady(index) && m_run->pictureWidth(index) > 0)
        lines << QStringLiteral("%1 \u00D7 %2 pixels").arg(m_run->pictureWidth(index)).arg(m_run->pictureHeight(index));
    const QDateTime modified = QDateTime::fromSecsSinceEpoch(m_entries[size_t(index)].modified);
    lines << QLocale().toString(modified, QLocale::ShortFormat);
    return lines.join(QLatin1Char('\n'));
}

void CThumbWnd::startDrag()
{
    // One drag per press: the drag loop takes the button's release.
    m_drag_armed = false;
    auto* drag = new QDrag(this);
    QMimeData* data = makeFileNameImageData(fullPath(m_selected));
    // Other programs take the file by its URI. Offered as a copy only: a file manager given a
    // move would take the photo out of its folder.
    data->setData(QString::fromLatin1(FileUri::kUriListMime),
                  FileUri::uriList({FilePath::absolute(fullPath(m_selected))}));
    drag->setMimeData(data);
    // The page view tells nothing back, and the strip does not change after a drop.
    drag->exec(Qt::CopyAction);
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
    if (step != 0)
        setScrollOffset(m_scroll + step);
    // Once the pointer has left the strip no move tells so: the bands ask where it is now.
    const QPoint p = mapFromGlobal(QCursor::pos());
    if (!ThumbLayout::leftBand(m_client_rect).contains(p.x(), p.y()))
        m_over_left_band = false;
    if (!ThumbLayout::rightBand(m_client_rect).contains(p.x(), p.y()))
        m_over_right_band = false;
}

} // namespace tavol
