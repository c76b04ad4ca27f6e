#include "view/TavolView.h"

#include "crop/MemDC.h"
#include "layout/Layouts.h"
#include "model/DrawableImage.h"
#include "model/DrawableObject.h"
#include "model/TavolDoc.h"
#include "output/OutputRendering.h"
#include "platform/FileNameImage.h"
#include "platform/FileUri.h"
#include "platform/MessageService.h"
#include "platform/Surface.h"
#include "view/PageScrollBar.h"
#include "view/ScrollBitmap.h"
#include "view/ViewCommands.h"
#include "view/ViewHost.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintDevice>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace tavol {

namespace {

constexpr COLORREF kSurroundings = RGB(128, 128, 128);
constexpr COLORREF kShadow = RGB(100, 100, 100);
constexpr COLORREF kBorder = RGB(0, 0, 0);
// The margin whose lines a drag snaps to, as the arrangements' default margin.
constexpr double kSnapMargin = 1.0;

} // namespace

CTavolView::CTavolView(CTavolDoc* document, QWidget* parent) : QAbstractScrollArea(parent), m_document(document)
{
    setFrameShape(QFrame::NoFrame);
    // The view paints every pixel itself through an off-screen bitmap: nothing is ever erased.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The context menu opens on the right button press itself; no second one on its release.
    setContextMenuPolicy(Qt::PreventContextMenu);
    viewport()->setContextMenuPolicy(Qt::PreventContextMenu);
    setHorizontalScrollBar(new PageScrollBar(Qt::Horizontal));
    setVerticalScrollBar(new PageScrollBar(Qt::Vertical));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

CTavolView::~CTavolView() = default;

void CTavolView::setHost(ViewHost* host)
{
    m_host = host;
    if (m_host)
        m_host->showThumbnailPane();
}

bool CTavolView::OnCmdMsg(int id)
{
    const ViewCommand* command = ViewCommands::find(id);
    return command && ViewCommands::execute(*this, *command);
}

bool CTavolView::OnUpdateCmdUI(int id, CmdUI& ui)
{
    const ViewCommand* command = ViewCommands::find(id);
    return command && ViewCommands::update(*this, *command, ui);
}

void CTavolView::OnInitialUpdate()
{
    if (!m_document)
        return;
    m_zoom = 1.0;
    m_client_rect = clientArea();
    Layout();
    m_cache_dirty = true;
    invalidate();
}

IntPoint CTavolView::scrollPosition() const
{
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

IntRect CTavolView::clientArea() const
{
    // Without the scroll bars: whether they show follows from the layout, not the other way.
    const QSize size = maximumViewportSize();
    return {0, 0, size.width(), size.height()};
}

IntRect CTavolView::shownArea() const
{
    const IntPoint scroll = scrollPosition();
    return {scroll.x, scroll.y, scroll.x + viewport()->width(), scroll.y + viewport()->height()};
}

IntPoint CTavolView::logicalPoint(const QPointF& client) const
{
    const IntPoint scroll = scrollPosition();
    return {int(std::floor(client.x())) + scroll.x, int(std::floor(client.y())) + scroll.y};
}

void CTavolView::invalidate()
{
    viewport()->update();
}

void CTavolView::invalidateCache()
{
    m_cache_dirty = true;
    invalidate();
}

void CTavolView::setSelectedObject(int index)
{
    m_selected_object = index;
    m_also_selected.clear();
    invalidateCache();
}

std::vector<int> CTavolView::selection() const
{
    std::vector<int> out;
    const int count = m_document ? m_document->page().getObjectCount() : 0;
    auto add = [&](int index) {
        if (index >= 0 && index < count && std::find(out.begin(), out.end(), index) == out.end())
            out.push_back(index);
    };
    if (m_selected_object < 0 || m_selected_object >= count)
        return out; // the others go with the one that has handles
    add(m_selected_object);
    for (int index : m_also_selected)
        add(index);
    return out;
}

void CTavolView::setSelection(const std::vector<int>& indices)
{
    m_selected_object = indices.empty() ? -1 : indices.front();
    m_also_selected.assign(indices.empty() ? indices.end() : indices.begin() + 1, indices.end());
    invalidateCache();
}

namespace {
bool g_snapping = true; // user-interface thread only
} // namespace

bool CTavolView::snapping()
{
    return g_snapping;
}

void CTavolView::setSnapping(bool on)
{
    g_snapping = on;
}

double CTavolView::snapTolerance() const
{
    const double w = std::max(1, m_page_rect.width());
    return 6.0 * (m_page_region.right - m_page_region.left) / w;
}

std::vector<PageRect> CTavolView::snapTargets() const
{
    std::vector<PageRect> out;
    const std::vector<int> selected = selection();
    for (int i = 0; i < m_document->page().getObjectCount(); ++i)
        if (std::find(selected.begin(), selected.end(), i) == selected.end())
            out.push_back(m_document->page().objectAt(i)->m_position);
    return out;
}

IntRect CTavolView::bandRect() const
{
    return {std::min(m_press_point.x, m_band_end.x), std::min(m_press_point.y, m_band_end.y),
            std::max(m_press_point.x, m_band_end.x), std::max(m_press_point.y, m_band_end.y)};
}

std::vector<int> CTavolView::touchedByBand() const
{
    const IntRect band = bandRect();
    std::vector<int> out;
    // Top of the stack first, as clicks find them.
    for (int index : m_document->page().getZOrder()) {
        IntRect r = PageToScreen(m_page_rect, m_page_region, m_document->page().objectAt(index)->m_position);
        r = {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
        if (r.left <= band.right && band.left <= r.right && r.top <= band.bottom && band.top <= r.bottom)
            out.push_back(index);
    }
    return out;
}

void CTavolView::setRotateMode(bool on)
{
    m_rotate_mode = on;
    invalidate();
}

void CTavolView::Layout()
{
    if (!m_document)
        return;
    const double W = m_document->getPaperWidth(), H = m_document->getPaperHeight();
    m_zoom = boundedZoom(m_client_rect, W, H, m_zoom);
    const std::optional<PageLayout> layout = layoutPage(m_client_rect, W, H, m_zoom);
    if (!layout)
        return;
    m_scroll_rect = layout->scrollRect;
    m_page_rect = layout->pageRect;
    m_page_region = {0, H, 0, W};
    m_laid_out_width = W;
    m_laid_out_height = H;

    // Scroll sizes: one logical unit per pixel; a page is a tenth of the total, a line a tenth
    // of a page. The bars are decided on the client area without them, which the layout above
    // was fitted to as well (a zoom just above 1 would otherwise show a bar, shrink the
    // window, fit a smaller page, hide the bar, and so on without end).
    const QSize total(std::max(0, m_scroll_rect.width()), std::max(0, m_scroll_rect.height()));
    auto* h = static_cast<PageScrollBar*>(horizontalScrollBar());
    auto* v = static_cast<PageScrollBar*>(verticalScrollBar());
    const ScrollBars bars = scrollBarsFor(total.width(), total.height(), m_client_rect.width(),
                                          m_client_rect.height(), v->sizeHint().width(), h->sizeHint().height());
    h->setShownExtent(bars.shownWidth);
    v->setShownExtent(bars.shownHeight);
    h->setRange(0, std::max(0, total.width() - bars.shownWidth));
    v->setRange(0, std::max(0, total.height() - bars.shownHeight));
    h->setPageStep(std::max(1, total.width() / 10));
    v->setPageStep(std::max(1, total.height() / 10));
    h->setSingleStep(std::max(1, total.width() / 100));
    v->setSingleStep(std::max(1, total.height() / 100));
}

void CTavolView::OnSize()
{
    if (!m_document)
        return;
    m_client_rect = clientArea();
    if (m_client_rect.width() == 0)
        return;
    Layout();
    m_cache_dirty = true;
}

void CTavolView::resizeEvent(QResizeEvent* event)
{
    if (!m_document)
        return;
    QAbstractScrollArea::resizeEvent(event);
    OnSize();
}

void CTavolView::showEvent(QShowEvent* event)
{
    // Another window on the same composition may have changed it while this one was hidden (a
    // tab in the background); views do not tell each other, so paint the cache anew.
    m_cache_dirty = true;
    QAbstractScrollArea::showEvent(event);
}

void CTavolView::hideEvent(QHideEvent* event)
{
    releaseCache();
    QAbstractScrollArea::hideEvent(event);
}

void CTavolView::releaseCache()
{
    m_page_cache = QImage();
    m_cache_dirty = true;
}

void CTavolView::scrollContentsBy(int, int)
{
    const IntPoint now = scrollPosition();
    if (!m_cache_dirty && !m_page_cache.isNull() && cacheFitsWindow() && now != m_cache_origin)
        scrollCache(now);
    invalidate();
}

void CTavolView::scrollCache(const IntPoint& origin)
{
    // How far what the cache shows moves on the window.
    const int dx = m_cache_origin.x - origin.x, dy = m_cache_origin.y - origin.y;
    const QSize size = cacheSize();
    const int w = size.width(), h = size.height();
    // The pixels move by the scroll times the density; a move that falls between device pixels
    // (a fractional ratio) cannot be kept.
    const qreal ratio = m_page_cache.devicePixelRatio();
    const qreal deviceDx = dx * ratio, deviceDy = dy * ratio;
    if (std::abs(dx) >= w || std::abs(dy) >= h || deviceDx != std::round(deviceDx) || deviceDy != std::round(deviceDy)) {
        m_cache_dirty = true; // nothing left to keep
        return;
    }
    scrollBitmap(m_page_cache, int(deviceDx), int(deviceDy));
    m_cache_origin = origin;
    // Only the strips the move uncovered are painted, in scroll-area pixels.
    if (dx > 0)
        paintCacheArea({origin.x, origin.y, origin.x + dx, origin.y + h});
    else if (dx < 0)
        paintCacheArea({origin.x + w + dx, origin.y, origin.x + w, origin.y + h});
    if (dy > 0)
        paintCacheArea({origin.x, origin.y, origin.x + w, origin.y + dy});
    else if (dy < 0)
        paintCacheArea({origin.x, origin.y + h + dy, origin.x + w, origin.y + h});
}

void CTavolView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const IntPoint scroll = scrollPosition();
    painter.translate(-scroll.x, -scroll.y);
    // Covers the area being repainted, in scroll-area pixels.
    contrib::CMemDC dc(painter);
    OnDraw(dc);
}

CDrawableObject* CTavolView::selectedForEditing()
{
    if (!m_document || m_selected_object < 0 || m_selected_object >= m_document->page().getObjectCount())
        return nullptr;
    CDrawableObject* object = m_document->page().objectAt(m_selected_object);
    preparePageMapping(*m_document, *object, m_page_rect);
    // Its rectangle as this view shows it, whoever drew it last (a rotate drag turns about it).
    object->UpdateScreenRect();
    return object;
}

void CTavolView::paintCache()
{
    // The cache holds what the window shows, not the whole scroll area: its size follows the
    // window, whatever the zoom.
    const QSize size = viewport()->size();
    if (!cacheFitsWindow())
        m_page_cache = Surface::CreateCompatibleBitmap(size.width(), size.height(), viewport()->devicePixelRatioF());
    if (m_page_cache.isNull())
        return;
    m_cache_origin = scrollPosition();
    paintCacheArea(shownArea());
    m_cache_dirty = false;
}

QSize CTavolView::cacheSize() const
{
    // The bitmap's device size is the logical one times the ratio, rounded up.
    const qreal ratio = m_page_cache.devicePixelRatio();
    return {int(std::floor(m_page_cache.width() / ratio + 1e-6)), int(std::floor(m_page_cache.height() / ratio + 1e-6))};
}

bool CTavolView::cacheFitsWindow() const
{
    return cacheSize() == viewport()->size() && m_page_cache.devicePixelRatio() == viewport()->devicePixelRatioF();
}

void CTavolView::paintCacheArea(const IntRect& area)
{
    Surface cache(m_page_cache);
    QPainter& painter = cache.painter();
    painter.translate(-m_cache_origin.x, -m_cache_origin.y);
    painter.setClipRect(QRect(area.left, area.top, area.width(), area.height()));
    // Beyond the scroll area (a page zoomed out below the window) is grey as well.
    cache.FillSolidRect(area, kSurroundings);
    paintPageWithoutSelection(cache);
}

void CTavolView::paintPageWithoutSelection(Surface& surface)
{
    surface.FillSolidRect(m_page_rect.offset(4, 4), kShadow);
    surface.FillSolidRect(m_page_rect, kBorder);
    surface.FillSolidRect(m_page_rect.deflated(1), m_document->getBackgroundColor());
    m_print_frame = false;
    RenderOverlay overlay;
    overlay.rotateMode = m_rotate_mode;
    overlay.printFrame = m_print_frame;
    overlay.skipped = m_selected_object;
    renderComposition(*m_document, surface, m_page_rect, overlay);
}

void CTavolView::OnDraw(Surface& dc)
{
    if (!m_document)
        return;
    const QPaintDevice* device = dc.painter().device();
    if (device && device->devType() == QInternal::Printer)
        return;
    m_page_region = {0, m_document->getPaperHeight(), 0, m_document->getPaperWidth()};
    if (m_cache_dirty || !cacheFitsWindow() || m_cache_origin != scrollPosition())
        paintCache();

    if (!m_page_cache.isNull()) {
        // The cache covers the whole window: nothing under it needs painting first.
        const QSize size = cacheSize();
        dc.BitBlt(m_cache_origin.x, m_cache_origin.y, size.width(), size.height(), m_page_cache, 0, 0);
    } else {
        // No memory for the cache: paint the same picture straight onto the target, slower but
        // complete, and try the cache again at the next paint.
        dc.FillSolidRect(shownArea(), kSurroundings);
        paintPageWithoutSelection(dc);
        m_cache_dirty = true;
    }

    m_handle_rects.clear();
    if (CDrawableObject* selected = selectedForEditing()) {
        selected->Draw(dc);
        m_handle_rects = paintHandles(dc, *selected, m_rotate_mode);
    }
    drawSelectionMarks(dc);
    requestSharperCopies();
}

void CTavolView::drawSelectionMarks(Surface& surface)
{
    QPainter& painter = surface.painter();
    painter.save();
    // The others of a selection of several: a dashed outline, no handles.
    QPen outline(QColor(0, 90, 200));
    outline.setStyle(Qt::DashLine);
    outline.setWidth(0);
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    const std::vector<int> selected = selection();
    for (size_t k = 1; k < selected.size(); ++k) {
        const IntRect r = PageToScreen(m_page_rect, m_page_region, m_document->page().objectAt(selected[k])->m_position);
        painter.drawRect(QRect(QPoint(std::min(r.left, r.right), std::min(r.top, r.bottom)),
                               QPoint(std::max(r.left, r.right) - 1, std::max(r.top, r.bottom) - 1)));
    }
    // The lines a drag snapped to, across the page.
    QPen guide(QColor(230, 0, 160));
    guide.setWidth(0);
    painter.setPen(guide);
    if (m_guide_x) {
        const int x = PageToScreen(m_page_rect, m_page_region, PageRect{0, 0, *m_guide_x, *m_guide_x}).left;
        painter.drawLine(x, m_page_rect.top, x, m_page_rect.bottom);
    }
    if (m_guide_y) {
        const int y = PageToScreen(m_page_rect, m_page_region, PageRect{*m_guide_y, *m_guide_y, 0, 0}).top;
        painter.drawLine(m_page_rect.left, y, m_page_rect.right, y);
    }
    if (m_banding && m_band_end != m_press_point) {
        painter.setPen(outline);
        painter.setBrush(QColor(0, 90, 200, 40));
        const IntRect band = bandRect();
        painter.drawRect(QRect(QPoint(band.left, band.top), QPoint(band.right, band.bottom)));
    }
    painter.restore();
}

void CTavolView::requestSharperCopies()
{
    if (QGuiApplication::mouseButtons() & Qt::LeftButton)
        return;
    const IntRect shown = shownArea();
    const double ratio = viewport()->devicePixelRatioF();
    for (int i = 0; i < m_document->page().getObjectCount(); ++i) {
        CDrawableObject& object = *m_document->page().objectAt(i);
        if (object.m_page_rect != m_page_rect)
            continue; // drawn last by another view or by output: not this view's size
        const IntRect& r = object.m_screen_rect;
        const IntRect box{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                          std::max(r.top, r.bottom)};
        if (box.right <= shown.left || box.left >= shown.right || box.bottom <= shown.top || box.top >= shown.bottom)
            continue;
        m_document->requestSharperCopy(i, box.width() * ratio, box.height() * ratio);
    }
}

void CTavolView::followPaperSize()
{
    if (!m_document ||
        (m_document->getPaperWidth() == m_laid_out_width && m_document->getPaperHeight() == m_laid_out_height))
        return;
    Layout();
    invalidateCache();
}

void CTavolView::picturesArrived()
{
    followPaperSize();
    invalidateCache();
    if (!m_host || !m_document)
        return;
    const int loading = m_document->picturesLoading(), total = m_document->picturesToLoad();
    m_host->showProgress(loading > 0 ? QStringLiteral("Loading pictures %1 of %2").arg(total - loading).arg(total)
                                     : QString());
}

// ---- pointer and keys -------------------------------------------------------------------------

bool CTavolView::bringToFront(int index)
{
    std::vector<int> order = m_document->page().getZOrder();
    const auto at = std::find(order.begin(), order.end(), index);
    if (order.size() <= 1 || at == order.end() || at == order.begin())
        return false;
    std::rotate(order.begin(), at, at + 1);
    m_document->page().setZOrder(order);
    return true;
}

void CTavolView::OnLButtonDown(const IntPoint& p)
{
    m_cache_dirty = true;
    // Whatever the press and its drag do is one step of the history, pushed on release.
    m_document->beginChange();
    m_let_go_on_release = false;
    m_drag_moved = false;
    m_press_point = p;
    m_band_end = p;
    m_guide_x.reset();
    m_guide_y.reset();
    const bool adding = m_press_modifiers & Qt::ControlModifier;
    if (m_selected_object != -1 && !adding) {
        m_grabbed_handle = -1;
        for (size_t i = 0; i < m_handle_rects.size(); ++i)
            if (m_handle_rects[i].contains(p.x, p.y))
                m_grabbed_handle = int(i);
        if (m_grabbed_handle != -1) {
            viewport()->setCursor(Qt::SizeAllCursor);
            if (m_rotate_mode) {
                m_rotating = true;
                if (const CDrawableObject* object = selectedForEditing()) {
                    m_rotate_start_angle = object->m_angle;
                    m_rotate_start_rotated = object->m_rotated;
                }
            } else {
                m_resizing = true;
                m_drag_start.clear();
                if (const CDrawableObject* object = selectedForEditing())
                    m_drag_start.emplace_back(m_selected_object, object->m_position);
            }
            invalidate();
            return;
        }
    }

    // Each picture's region as this view draws it. The regions the pictures keep are those of
    // whichever view or output drew them last; with a second window on the same composition
    // they would hit where that other window shows the picture.
    std::vector<int> hit;
    for (int i = 0; i < m_document->page().getObjectCount(); ++i) {
        const IntRect shown = PageToScreen(m_page_rect, m_page_region, m_document->page().objectAt(i)->m_position);
        if (Region::CreateRectRgn(shown).PtInRegion(p.x, p.y))
            hit.push_back(i);
    }
    int topmost = -1;
    for (int index : m_document->page().getZOrder())
        if (std::find(hit.begin(), hit.end(), index) != hit.end()) {
            topmost = index;
            break;
        }
    std::vector<int> selected = selection();
    if (topmost == -1) {
        // A press beside the pictures starts a rubber band; without Ctrl it lets the selection go.
        if (!adding)
            setSelection({});
        m_banding = true;
        invalidate();
        return;
    }
    if (adding) {
        // Ctrl+click adds the picture to the selection or takes it out; nothing moves.
        const auto at = std::find(selected.begin(), selected.end(), topmost);
        if (at != selected.end())
            selected.erase(at);
        else
            selected.insert(selected.begin(), topmost);
        setSelection(selected);
        return;
    }
    const bool wasSelected = std::find(selected.begin(), selected.end(), topmost) != selected.end();
    if (wasSelected && selected.size() == 1) {
        // A drag moves the selected picture; a click that moves nothing lets it go.
        m_let_go_on_release = true;
    } else if (wasSelected) {
        // A drag of one of several selected pictures moves them all; it takes the handles.
        selected.erase(std::find(selected.begin(), selected.end(), topmost));
        selected.insert(selected.begin(), topmost);
        setSelection(selected);
    } else {
        setSelection({topmost});
        // The stacking order is part of the composition: a click that raises a picture changes it.
        bringToFront(topmost);
    }
    m_moving = true;
    m_move_point = p;
    m_drag_start.clear();
    for (int index : selection())
        m_drag_start.emplace_back(index, m_document->page().objectAt(index)->m_position);
    invalidate();
}

void CTavolView::OnMouseMove(const IntPoint& p)
{
    if (m_banding) {
        if (p != m_band_end) {
            m_band_end = p;
            invalidate();
        }
        return;
    }
    if (m_selected_object == -1)
        return;
    CDrawableObject* object = m_moving || m_resizing || m_rotating ? selectedForEditing() : nullptr;
    const PageRect position = object ? object->m_position : PageRect{};
    const double angle = object ? object->m_angle : 0;
    const bool rotated = object && object->m_rotated;
    // Snapping while the setting is on and Alt is not held.
    const bool snap = snapping() && !((m_move_modifiers | m_press_modifiers) & Qt::AltModifier);
    // As the pictures measure a pixel of the page (its width and height in pixels, both edges).
    const double perPixelX = (m_page_region.right - m_page_region.left) / std::max(1, m_page_rect.width() + 1);
    const double perPixelY = (m_page_region.bottom - m_page_region.top) / std::max(1, m_page_rect.height() + 1);
    if (m_moving && p != m_move_point && object && !m_drag_start.empty()) {
        // From where the pictures stood at the press, so that snapping never drifts from the pointer.
        double dx = (p.x - m_press_point.x) * perPixelX, dy = (p.y - m_press_point.y) * perPixelY;
        const PageRect& start = m_drag_start.front().second;
        m_guide_x.reset();
        m_guide_y.reset();
        if (snap) {
            const PageRect proposed{start.top + dy, start.bottom + dy, start.left + dx, start.right + dx};
            const layout::Snap snapped = layout::snapMove(proposed, snapTargets(), m_document->getPaperWidth(),
                                                          m_document->getPaperHeight(), kSnapMargin, snapTolerance());
            dx += snapped.rect.left - proposed.left;
            dy += snapped.rect.top - proposed.top;
            m_guide_x = snapped.guideX;
            m_guide_y = snapped.guideY;
        }
        for (const auto& [index, from] : m_drag_start) {
            if (index >= m_document->page().getObjectCount())
                continue;
            CDrawableObject* moved = m_document->page().objectAt(index);
            moved->m_position = from;
            moved->MoveBy(dx, dy); // each stays on the paper
        }
        m_move_point = p;
        m_let_go_on_release = false;
        if (m_drag_start.size() > 1)
            m_cache_dirty = true; // the others are in the cache
        invalidate();
    }
    if (m_resizing) {
        if (object && !m_drag_start.empty()) {
            object->m_position = m_drag_start.front().second;
            object->ResizeWithScreenCoordinate(m_grabbed_handle, double(p.x - m_press_point.x),
                                               double(p.y - m_press_point.y));
            m_guide_x.reset();
            m_guide_y.reset();
            if (snap && object->GetType() == "image") {
                double w = 0, h = 0;
                static_cast<const CDrawableImage*>(object)->shownTrueSize(w, h);
                const bool corner = m_grabbed_handle < 4; // 0 to 3 the corners, 4 to 7 the edges
                const layout::Snap snapped =
                    layout::snapResize(object->m_position, m_grabbed_handle, corner && h > 0 ? w / h : 0,
                                       snapTargets(), m_document->getPaperWidth(), m_document->getPaperHeight(),
                                       kSnapMargin, snapTolerance());
                object->m_position = snapped.rect;
                m_guide_x = snapped.guideX;
                m_guide_y = snapped.guideY;
            }
            object->UpdateScreenRect();
        }
        invalidate();
    }
    if (m_rotating) {
        if (object) {
            const IntRect& r = object->m_screen_rect;
            object->m_angle =
                RotateDragAngle(m_rotate_start_angle, m_press_point, {(r.left + r.right) / 2, (r.top + r.bottom) / 2}, p);
            // Brought back to where it started, the picture is as it was.
            object->m_rotated = m_rotate_start_rotated || object->m_angle != m_rotate_start_angle;
        }
        invalidate();
    }
    // A drag that changed the picture is work to keep; a click that moved nothing is not.
    if (object && (!(object->m_position == position) || object->m_angle != angle || object->m_rotated != rotated))
        m_drag_moved = true;
}

void CTavolView::OnLButtonUp(const IntPoint& p)
{
    if (m_banding) {
        m_band_end = p;
        m_banding = false;
        std::vector<int> chosen = (m_press_modifiers & Qt::ControlModifier) ? selection() : std::vector<int>{};
        for (int index : touchedByBand())
            if (std::find(chosen.begin(), chosen.end(), index) == chosen.end())
                chosen.push_back(index);
        setSelection(chosen);
        m_document->commitChange(QString()); // a band changes nothing
        return;
    }
    if (m_selected_object != -1)
        OnMouseMove(p);
    const bool several = m_moving && m_drag_start.size() > 1;
    const QString step = !m_drag_moved ? QStringLiteral("Raise picture")
                         : m_resizing  ? QStringLiteral("Resize picture")
                         : m_rotating  ? QStringLiteral("Turn picture")
                         : several     ? QStringLiteral("Move pictures")
                                       : QStringLiteral("Move picture");
    m_moving = m_resizing = m_rotating = false;
    m_drag_start.clear();
    m_guide_x.reset();
    m_guide_y.reset();
    if (m_let_go_on_release) {
        m_selected_object = -1;
        m_also_selected.clear();
        m_cache_dirty = true;
    }
    invalidate();
    m_let_go_on_release = false;
    m_document->commitChange(step); // nothing when the press changed nothing
}

void CTavolView::nudge(int key, bool far)
{
    CDrawableObject* object = selectedForEditing();
    if (!object)
        return;
    const double step = far ? 1.0 : 0.1; // a centimetre, or a millimetre
    const double dx = key == Qt::Key_Left ? -step : key == Qt::Key_Right ? step : 0;
    const double dy = key == Qt::Key_Up ? -step : key == Qt::Key_Down ? step : 0;
    m_document->beginChange();
    for (int index : selection())
        m_document->page().objectAt(index)->MoveBy(dx, dy); // every selected picture moves
    // A run of presses on one picture is one step: they merge while they name the same picture.
    m_document->commitChange(QStringLiteral("Move picture"), kNudgeStep);
    m_cache_dirty = true;
    invalidate();
}

void CTavolView::OnMouseWheel(int delta, const QPointF& at)
{
    // The point of the page under the pointer, as a share of the page's width and height.
    const IntPoint scroll = scrollPosition();
    const double w = std::max(1, m_page_rect.width()), h = std::max(1, m_page_rect.height());
    const double shareX = (at.x() + scroll.x - m_page_rect.left) / w, shareY = (at.y() + scroll.y - m_page_rect.top) / h;
    // 12 % a notch, multiplied in and divided out: a notch in and a notch out give back the zoom.
    const double factor = std::pow(1.12, std::abs(delta) / 120.0);
    m_zoom = delta > 0 ? m_zoom * factor : m_zoom / factor;
    m_client_rect = clientArea();
    Layout();
    m_cache_dirty = true;
    // That point stays under the pointer, as far as the scroll area lets it.
    horizontalScrollBar()->setValue(int(std::lround(m_page_rect.left + shareX * m_page_rect.width() - at.x())));
    verticalScrollBar()->setValue(int(std::lround(m_page_rect.top + shareY * m_page_rect.height() - at.y())));
    invalidate();
}

void CTavolView::OnTab()
{
    if (m_selected_object == -1 || m_document->page().getObjectCount() == 0)
        return;
    m_selected_object = (m_selected_object + 1) % m_document->page().getObjectCount();
    // Raising the picture changes the saved stacking order, as a click that raises one does.
    m_document->beginChange();
    bringToFront(m_selected_object);
    m_document->commitChange(QStringLiteral("Raise picture"));
    m_cache_dirty = true;
    invalidate();
}

void CTavolView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_document)
        return;
    if (event->button() == Qt::RightButton)
        OnRButtonDown(event->globalPosition().toPoint());
    if (event->button() != Qt::LeftButton)
        return;
    m_press_modifiers = event->modifiers();
    m_move_modifiers = event->modifiers();
    OnLButtonDown(logicalPoint(event->position()));
}

void CTavolView::OnRButtonDown(const QPoint& globalPosition)
{
    // The selection stays as it is: the menu's commands act on it.
    if (m_host)
        m_host->showContextMenu(kContextMenuName, globalPosition, this);
}

void CTavolView::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_document)
        return;
    // The sizing pointer of a handle drag stays while the button is held. Given back only when
    // set: each unset tells the window system again, and this runs at every pointer move.
    if (!(event->buttons() & Qt::LeftButton) && !(m_moving || m_resizing || m_rotating) &&
        viewport()->testAttribute(Qt::WA_SetCursor))
        viewport()->unsetCursor();
    m_move_modifiers = event->modifiers();
    OnMouseMove(logicalPoint(event->position()));
}

void CTavolView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_document || event->button() != Qt::LeftButton)
        return;
    OnLButtonUp(logicalPoint(event->position()));
}

void CTavolView::wheelEvent(QWheelEvent* event)
{
    event->accept();
    if (!m_document)
        return;
    // Qt turns the wheel sideways while Alt is held; it is still the one wheel.
    const QPoint delta = event->angleDelta();
    const int zoomDelta = delta.y() == 0 && (event->modifiers() & Qt::AltModifier) ? delta.x() : delta.y();
    if (zoomDelta == 0) {
        // A sideways wheel (or a touchpad's sideways stroke) zooms nothing: it only scrolls across,
        // with no layout or cache to redo.
        if (delta.x() != 0)
            QAbstractScrollArea::wheelEvent(event);
        return;
    }
    OnMouseWheel(zoomDelta, event->position());
}

void CTavolView::keyPressEvent(QKeyEvent* event)
{
    if (!m_document) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !command) {
        OnTab();
        event->accept();
        return;
    }
    if ((key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down) && !command &&
        m_selected_object != -1) {
        nudge(key, event->modifiers() & Qt::ShiftModifier);
        event->accept();
        return;
    }
    if (const ViewCommand* keyed = ViewCommands::forKey(key)) {
        ViewCommands::execute(*this, *keyed);
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

bool CTavolView::focusNextPrevChild(bool next)
{
    (void)next;
    return false;
}

void CTavolView::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
}

void CTavolView::dragMoveEvent(QDragMoveEvent* event)
{
    // Where the pointer is and which keys are held play no part. A drag of the strip's own kind
    // that offers a move gets the move it always got; files are taken as copies, whatever the
    // source offers besides: a file manager told "moved" would take the file away.
    const QMimeData* data = event->mimeData();
    const bool ownKind = offersFileNameImage(data);
    if (!ownKind && FileUri::pathsOf(data).empty()) {
        event->ignore();
        return;
    }
    const bool fromStripOnly = ownKind && !data->hasFormat(QString::fromLatin1(FileUri::kUriListMime));
    if (fromStripOnly && (event->possibleActions() & Qt::MoveAction))
        event->setDropAction(Qt::MoveAction);
    else if (event->possibleActions() & Qt::CopyAction)
        event->setDropAction(Qt::CopyAction);
    else {
        event->ignore();
        return;
    }
    event->accept();
}

void CTavolView::dropEvent(QDropEvent* event)
{
    // The source expects nothing back: the drop is reported as taking nothing.
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
    if (!m_document)
        return;
    Added added;
    if (const std::optional<std::string> path = fileNameImagePath(event->mimeData())) {
        // A picture of the strip takes its initial place, wherever it was dropped.
        added = addPictureFiles({*path}, std::nullopt, {});
    } else {
        const std::vector<std::string> paths = FileUri::pathsOf(event->mimeData());
        if (paths.empty())
            return;
        added = addPictureFiles(paths, event->position().toPoint(), {});
    }
    // Told once the drop has ended: the program the files came from waits for its end.
    if (!added.failures.empty())
        QMetaObject::invokeMethod(
            this, [messages = &m_document->messages(), text = added.failures] { messages->showMessage(text); },
            Qt::QueuedConnection);
}

int CTavolView::addPictures(const std::vector<std::string>& paths, std::optional<QPoint> at, const QString& step)
{
    if (!m_document)
        return 0;
    const Added added = addPictureFiles(paths, at, step);
    if (!added.failures.empty())
        m_document->messages().showMessage(added.failures);
    return added.count;
}

CTavolView::Added CTavolView::addPictureFiles(const std::vector<std::string>& paths, std::optional<QPoint> at,
                                              const QString& step)
{
    const int before = m_document->page().getObjectCount();
    std::string failures;
    m_document->beginChange();
    for (const std::string& path : paths) {
        std::string failure;
        if (!m_document->addImage(path, &failure)) {
            failures += (failures.empty() ? "" : "\n\n") + failure;
            continue;
        }
        // Placed from the page as this view shows it now.
        CDrawableObject& object = *m_document->page().objectAt(m_document->page().getObjectCount() - 1);
        const int placed = m_document->page().getObjectCount() - 1 - before;
        if (at) {
            preparePageMapping(*m_document, object, m_page_rect);
            object.UpdateScreenRect();
            const IntPoint point = logicalPoint(QPointF(*at));
            const IntRect& shown = object.m_screen_rect;
            object.MoveWithScreenCoordinate(point.x - (shown.left + shown.right) / 2,
                                            point.y - (shown.top + shown.bottom) / 2);
        }
        if (placed > 0)
            object.MoveBy(kCascade * placed, kCascade * placed);
    }
    const int added = m_document->page().getObjectCount() - before;
    m_document->commitChange(!step.isEmpty() ? step
                             : added > 1   ? QStringLiteral("Add pictures")
                                           : QStringLiteral("Add picture"));
    // A drop that added nothing still counts as a change of the composition.
    if (added == 0)
        m_document->setChanged();
    // The page cache leaves out the selected picture, so it is painted again without a selection.
    m_selected_object = -1;
    m_cache_dirty = true;
    invalidate();
    return {added, failures};
}

} // namespace tavol
