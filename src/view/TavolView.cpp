#include "view/TavolView.h"

#include "crop/MemDC.h"
#include "layout/Layouts.h"
#include "model/DrawableImage.h"
#include "model/DrawableObject.h"
#include "model/DrawableText.h"
#include "model/PrintResolution.h"
#include "model/TavolDoc.h"
#include "output/OutputRendering.h"
#include "platform/FileNameImage.h"
#include "platform/FileUri.h"
#include "platform/MessageService.h"
#include "platform/ProofConversion.h"
#include "platform/Surface.h"
#include "platform/TextPainter.h"
#include "view/PageScrollBar.h"
#include "view/ResolutionMarks.h"
#include "view/ScrollBitmap.h"
#include "view/TextEditor.h"
#include "view/ViewCommands.h"
#include "view/ViewHost.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintDevice>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace tavol {

namespace {

PageDrag::Keys keysOf(Qt::KeyboardModifiers modifiers)
{
    return {bool(modifiers & Qt::ControlModifier), bool(modifiers & Qt::AltModifier)};
}

constexpr COLORREF kSurroundings = RGB(128, 128, 128);
constexpr COLORREF kShadow = RGB(100, 100, 100);
constexpr COLORREF kBorder = RGB(0, 0, 0);

} // namespace

CTavolView::CTavolView(CTavolDoc* document, QWidget* parent)
    : QAbstractScrollArea(parent), m_document(document), m_drag(*document)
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
    m_text_editor = new TextEditor(*viewport());
    connect(m_text_editor, &TextEditor::finished, this, [this](bool hadFocus) {
        invalidateCache();
        if (hadFocus)
            setFocus(Qt::OtherFocusReason);
    });
}

CTavolView::~CTavolView()
{
    // A window of the composition closing while its words are being typed keeps them.
    finishTextEditing();
}

bool CTavolView::finishTextEditing()
{
    return m_text_editor && m_text_editor->finish();
}

bool CTavolView::editText(int index)
{
    if (!m_document || index < 0 || index >= m_document->page().getObjectCount() ||
        m_document->page().objectAt(index)->GetType() != "text")
        return false;
    auto& text = static_cast<CDrawableText&>(*m_document->page().objectAt(index));
    preparePageMapping(*m_document, text, m_page_rect);
    // The box unturned about its centre, in the viewport's pixels.
    const IntRect r = PageToScreen(m_page_rect, m_page_region, text.m_position);
    const IntPoint scroll = scrollPosition();
    QRect box(QPoint(std::min(r.left, r.right), std::min(r.top, r.bottom)),
              QPoint(std::max(r.left, r.right) - 1, std::max(r.top, r.bottom) - 1));
    box.translate(-scroll.x, -scroll.y);
    if (text.m_quarter_turns % 2 != 0) {
        const QPoint centre = box.center();
        box = QRect(0, 0, box.height(), box.width());
        box.moveCenter(centre);
    }
    const double paper = m_page_region.right - m_page_region.left;
    const double pixelsPerPoint = paper > 0 ? m_page_rect.width() / paper / TextPainter::kPointsPerCm : 1;
    m_text_editor->open(*m_document, text, box, pixelsPerPoint);
    return true;
}

void CTavolView::setHost(ViewHost* host)
{
    m_host = host;
    if (m_host)
        m_host->showThumbnailPane();
}

QWidget* CTavolView::dialogParent()
{
    QWidget* parent = m_host ? m_host->dialogParent() : nullptr;
    return parent ? parent : this;
}

bool CTavolView::OnCmdMsg(int id)
{
    // Every command the window routes comes here first: saving, printing, undoing, closing and
    // the rest see the words typed so far.
    finishTextEditing();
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
    m_shown_page = &m_document->page();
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
    setSelection(index < 0 ? std::vector<int>{} : std::vector<int>{index});
}

void CTavolView::setSelection(const std::vector<int>& indices)
{
    m_drag.setSelection(indices);
    invalidateCache();
}

bool CTavolView::snapping() const
{
    return m_host ? m_host->snapping() : m_snapping;
}

void CTavolView::setSnapping(bool on)
{
    if (m_host)
        m_host->setSnapping(on);
    else
        m_snapping = on;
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
    finishTextEditing(); // the editor lies where the box was before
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

void CTavolView::pagesChanged()
{
    if (!m_document)
        return;
    finishTextEditing();
    // The selection names indices of the page shown; on another page they name other pictures.
    if (&m_document->page() != m_shown_page) {
        m_shown_page = &m_document->page();
        m_drag.setSelection({});
    }
    followPaperSize();
    invalidateCache();
    if (m_host)
        m_host->pagesChanged(this);
}

void CTavolView::releaseCache()
{
    m_page_cache = QImage();
    m_cache_dirty = true;
    m_proofed_cache = QImage();
    m_proof_dirty = true;
}

void CTavolView::scrollContentsBy(int, int)
{
    finishTextEditing();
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
    // The proof moves with the cache; the strips painted below are proofed as they are painted.
    if (m_proof && !m_proof_dirty)
        scrollBitmap(m_proofed_cache, int(deviceDx), int(deviceDy));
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
    if (!m_document)
        return nullptr;
    syncDrag();
    return m_drag.selectedForEditing();
}

void CTavolView::syncDrag()
{
    m_drag.setPage(m_page_rect, m_page_region);
    m_drag.setHandles(m_handle_rects);
    m_drag.setRotateMode(m_rotate_mode);
    m_drag.setSnapping(snapping());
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
    m_proof_dirty = true; // proofed whole once painted, not strip by strip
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
    painter.end();
    if (m_proof && !m_proof_dirty)
        proofCacheArea(area);
}

QRect CTavolView::cachePixels(const IntRect& area) const
{
    const qreal ratio = m_page_cache.devicePixelRatio();
    const int left = int(std::floor((area.left - m_cache_origin.x) * ratio));
    const int top = int(std::floor((area.top - m_cache_origin.y) * ratio));
    const int right = int(std::ceil((area.right - m_cache_origin.x) * ratio));
    const int bottom = int(std::ceil((area.bottom - m_cache_origin.y) * ratio));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & m_page_cache.rect();
}

void CTavolView::proofCacheArea(const IntRect& area)
{
    const QRect part = cachePixels(area);
    if (part.isEmpty() || m_proofed_cache.size() != m_page_cache.size())
        return;
    // Copied row by row from the page as drawn, then proofed where it lies.
    const qsizetype from = m_page_cache.bytesPerLine(), to = m_proofed_cache.bytesPerLine();
    const uchar* source = m_page_cache.constBits();
    uchar* target = m_proofed_cache.bits();
    for (int y = part.top(); y <= part.bottom(); ++y)
        std::memcpy(target + y * to + part.left() * 4, source + y * from + part.left() * 4, size_t(part.width()) * 4);
    m_proof->apply(m_proofed_cache, part & paperPixels());
}

QRect CTavolView::paperPixels() const
{
    // The paper only: the grey around it, its shadow and its border are the window's, not the print's.
    return cachePixels(m_page_rect.deflated(1));
}

const QImage& CTavolView::shownCache()
{
    if (!m_proof)
        return m_page_cache;
    if (m_proof_dirty) {
        if (m_proofed_cache.size() != m_page_cache.size() || m_proofed_cache.format() != m_page_cache.format())
            m_proofed_cache = QImage(m_page_cache.size(), m_page_cache.format());
        if (m_proofed_cache.isNull())
            return m_page_cache; // no memory for the proof: the page as drawn, and the proof tried again
        m_proofed_cache.setDevicePixelRatio(m_page_cache.devicePixelRatio());
        m_proof_dirty = false;
        proofCacheArea({m_cache_origin.x, m_cache_origin.y, m_cache_origin.x + cacheSize().width(),
                        m_cache_origin.y + cacheSize().height()});
    }
    return m_proofed_cache;
}

ProofSettings CTavolView::proofSettings() const
{
    return m_host ? m_host->proofSettings() : m_proof_settings;
}

bool CTavolView::makeProof(bool gamutWarning)
{
    const ProofSettings settings = proofSettings();
    if (settings.output.printerProfile.empty()) {
        m_document->messages().showMessage("Choose a printer profile in the print options first.");
        return false;
    }
    ProofConversion::Setup setup;
    setup.intent = settings.output.intent == RenderingIntent::Perceptual ? ProofConversion::Intent::Perceptual
                                                                          : ProofConversion::Intent::RelativeColorimetric;
    setup.blackPointCompensation = settings.output.blackPointCompensation;
    setup.simulatePaper = settings.simulatePaper;
    setup.gamutWarning = gamutWarning;
    std::string problem;
    std::shared_ptr<const ProofConversion> proof =
        ProofConversion::fromFile(settings.output.printerProfile, setup, problem);
    if (!proof) {
        m_document->messages().showMessage("The printer profile " + settings.output.printerProfile +
                                           " cannot be used for a proof: " + problem + ".");
        return false;
    }
    m_proof = std::move(proof);
    m_proof_dirty = true;
    return true;
}

bool CTavolView::setProofColours(bool on)
{
    if (!m_document || on == proofColours())
        return proofColours();
    if (on) {
        makeProof(m_gamut_warning);
    } else {
        // The cache as drawn is still there: nothing to draw again.
        m_proof.reset();
        m_proofed_cache = QImage();
        m_proof_dirty = true;
    }
    invalidate();
    return proofColours();
}

bool CTavolView::setGamutWarning(bool on)
{
    if (!m_document || on == m_gamut_warning)
        return m_gamut_warning;
    if (m_proof && !makeProof(on)) {
        // The settings no longer give a proof: it goes, as it would be refused when turned on.
        setProofColours(false);
        return m_gamut_warning;
    }
    m_gamut_warning = on;
    invalidate();
    return m_gamut_warning;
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
    overlay.skipped = selectedObject();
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
        dc.BitBlt(m_cache_origin.x, m_cache_origin.y, size.width(), size.height(), shownCache(), 0, 0);
    } else {
        // No memory for the cache: paint the same picture straight onto the target, slower but
        // complete, and try the cache again at the next paint.
        dc.FillSolidRect(shownArea(), kSurroundings);
        paintPageWithoutSelection(dc);
        m_cache_dirty = true;
    }

    m_handle_rects.clear();
    if (CDrawableObject* selected = selectedForEditing()) {
        // Its caption's words as output fills them, also after a step changed the caption.
        fillCaptionWords(*m_document, *selected);
        if (m_proof && !m_proof_dirty)
            drawProofed(dc, *selected);
        else
            selected->Draw(dc);
        m_handle_rects = paintHandles(dc, *selected, m_rotate_mode);
    }
    drawSelectionMarks(dc);
    requestSharperCopies();
}

void CTavolView::drawProofed(Surface& dc, CDrawableObject& object)
{
    constexpr int kMargin = 2; // pixels an edge's smoothing may reach past it
    const QRect pixels = cachePixels(drawnReach(object, kMargin));
    if (pixels.isEmpty()) {
        object.Draw(dc); // off the window: nothing of it shows, its handles still follow it
        return;
    }
    QImage patch = m_page_cache.copy(pixels);
    if (patch.isNull()) {
        object.Draw(dc);
        return;
    }
    const qreal ratio = m_page_cache.devicePixelRatio();
    patch.setDevicePixelRatio(ratio);
    const QPointF at(m_cache_origin.x + pixels.left() / ratio, m_cache_origin.y + pixels.top() / ratio);
    {
        Surface surface(patch);
        surface.painter().translate(-at);
        object.Draw(surface);
    }
    m_proof->apply(patch, paperPixels().translated(-pixels.topLeft()));
    dc.painter().drawImage(at, patch);
}

void CTavolView::drawSelectionMarks(Surface& surface)
{
    QPainter& painter = surface.painter();
    painter.save();
    drawEmptyTextFrames(painter);
    drawSoftMarks(painter, m_document->page(), m_page_rect, m_page_region, lowResolutionPpi());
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
    if (const std::optional<double>& guideX = m_drag.guideX()) {
        const int x = PageToScreen(m_page_rect, m_page_region, PageRect{0, 0, *guideX, *guideX}).left;
        painter.drawLine(x, m_page_rect.top, x, m_page_rect.bottom);
    }
    if (const std::optional<double>& guideY = m_drag.guideY()) {
        const int y = PageToScreen(m_page_rect, m_page_region, PageRect{*guideY, *guideY, 0, 0}).top;
        painter.drawLine(m_page_rect.left, y, m_page_rect.right, y);
    }
    const IntRect band = m_drag.bandRect();
    if (m_drag.banding() && (band.width() > 0 || band.height() > 0)) {
        painter.setPen(outline);
        painter.setBrush(QColor(0, 90, 200, 40));
        painter.drawRect(QRect(QPoint(band.left, band.top), QPoint(band.right, band.bottom)));
    }
    painter.restore();
}

void CTavolView::drawEmptyTextFrames(QPainter& painter)
{
    QPen frame(QColor(140, 140, 140));
    frame.setStyle(Qt::DashLine);
    frame.setWidth(0);
    painter.setPen(frame);
    painter.setBrush(Qt::NoBrush);
    const Page& page = m_document->page();
    for (int i = 0; i < page.getObjectCount(); ++i) {
        const CDrawableObject& object = *page.objectAt(i);
        if (i == selectedObject() || object.GetType() != "text" ||
            !QString::fromStdString(static_cast<const CDrawableText&>(object).m_text).trimmed().isEmpty())
            continue;
        const IntRect r = PageToScreen(m_page_rect, m_page_region, object.m_position);
        const QRectF box(QPointF(std::min(r.left, r.right), std::min(r.top, r.bottom)),
                         QPointF(std::max(r.left, r.right) - 1, std::max(r.top, r.bottom) - 1));
        painter.save();
        if (object.m_rotated && object.m_angle != 0 && std::isfinite(object.m_angle)) {
            // Turned as the box's words are, about the centre of its rectangle.
            painter.translate(box.center());
            painter.rotate(-std::fmod(object.m_angle, 360.0));
            painter.translate(-box.center());
        }
        painter.drawRect(box);
        painter.restore();
    }
}

int CTavolView::lowResolutionPpi() const
{
    return m_host ? m_host->lowResolutionPpi() : kDefaultLowResolutionPpi;
}

QString CTavolView::toolTipAt(const QPoint& clientPosition)
{
    if (!m_document)
        return {};
    syncDrag();
    const int index = m_drag.objectAt(logicalPoint(clientPosition));
    const auto* image = index >= 0 ? dynamic_cast<const CDrawableImage*>(m_document->page().objectAt(index)) : nullptr;
    return image ? pictureToolTip(*image) : QString();
}

bool CTavolView::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QAbstractScrollArea::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const QString text = toolTipAt(help->pos());
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), text, viewport());
    return true;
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

void CTavolView::nudge(int key, bool far)
{
    syncDrag();
    const int x = key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : 0;
    const int y = key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : 0;
    if (!m_drag.nudge(x, y, far))
        return;
    m_cache_dirty = true;
    invalidate();
}

void CTavolView::OnMouseWheel(int delta, const QPointF& at)
{
    finishTextEditing();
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
    if (selectedObject() == -1 || m_document->page().getObjectCount() == 0)
        return;
    const int next = (selectedObject() + 1) % m_document->page().getObjectCount();
    m_drag.setSelection({next});
    // Raising the picture changes the saved stacking order, as a click that raises one does.
    m_document->beginChange();
    m_drag.bringToFront(next);
    m_document->commitChange(QStringLiteral("Raise picture"));
    m_cache_dirty = true;
    invalidate();
}

void CTavolView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_document)
        return;
    // A press anywhere on the page ends editing in place, keeping the words.
    finishTextEditing();
    if (event->button() == Qt::RightButton)
        OnRButtonDown(event->globalPosition().toPoint());
    if (event->button() != Qt::LeftButton)
        return;
    syncDrag();
    m_drag.press(logicalPoint(event->position()), keysOf(event->modifiers()));
    // Every press may change the selection, which the cache leaves out.
    m_cache_dirty = true;
    if (m_drag.handleDragged())
        viewport()->setCursor(Qt::SizeAllCursor);
    invalidate();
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
    if (!(event->buttons() & Qt::LeftButton) && !m_drag.dragging() && viewport()->testAttribute(Qt::WA_SetCursor))
        viewport()->unsetCursor();
    if (!m_drag.dragging() && !m_drag.banding())
        return; // a pointer passing over the page changes nothing
    if (m_page_at && m_drag.dragging() && !m_drag.handleDragged()) {
        // Over another page's thumbnail the pointer says that letting go moves the pictures there.
        const int target = m_page_at(event->globalPosition().toPoint());
        if (target >= 0 && target != m_document->currentPage())
            viewport()->setCursor(Qt::DragMoveCursor);
        else if (viewport()->testAttribute(Qt::WA_SetCursor))
            viewport()->unsetCursor();
    }
    syncDrag();
    if (m_drag.move(logicalPoint(event->position()), keysOf(event->modifiers())))
        m_cache_dirty = true;
    invalidate();
}

void CTavolView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_document || event->button() != Qt::LeftButton)
        return;
    syncDrag();
    // Let go over another page's thumbnail, the pictures move there.
    const int target = m_page_at && m_drag.dragging() ? m_page_at(event->globalPosition().toPoint()) : -1;
    if (target >= 0 && m_drag.releaseOntoPage(target)) {
        viewport()->unsetCursor();
        invalidateCache();
        return;
    }
    if (m_drag.release(logicalPoint(event->position())))
        m_cache_dirty = true;
    invalidate();
}

void CTavolView::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_document || event->button() != Qt::LeftButton || (event->modifiers() & Qt::ControlModifier))
        return;
    // What lies on top under the pointer, whatever the presses before it selected.
    syncDrag();
    const int index = m_drag.objectAt(logicalPoint(event->position()));
    if (index < 0 || m_document->page().objectAt(index)->GetType() != "text")
        return;
    if (selectedObject() != index)
        setSelectedObject(index);
    editText(index);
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
        selectedObject() != -1) {
        nudge(key, event->modifiers() & Qt::ShiftModifier);
        event->accept();
        return;
    }
    if (key == Qt::Key_Escape && !command && !selection().empty()) {
        // Escape lets the selection go, as a click on the empty paper does.
        setSelection({});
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
        added = addPictureFiles({*path}, std::nullopt, {}, false);
    } else {
        const std::vector<std::string> paths = FileUri::pathsOf(event->mimeData());
        if (paths.empty())
            return;
        added = addPictureFiles(paths, event->position().toPoint(), {}, false);
    }
    // Told once the drop has ended: the program the files came from waits for its end.
    if (!added.failures.empty())
        QMetaObject::invokeMethod(
            this, [messages = &m_document->messages(), text = added.failures] { messages->showMessage(text); },
            Qt::QueuedConnection);
}

void CTavolView::stepAsideFromOthers(CDrawableObject& object)
{
    // Pictures that take their initial place one at a time (Enter in the strip, Add pictures
    // again) would all land on the same spot: each goes on along the cascade until its corner is
    // free, or until the paper's edge stops it.
    auto taken = [&] {
        for (int i = 0; i < m_document->page().getObjectCount(); ++i) {
            const CDrawableObject* other = m_document->page().objectAt(i);
            if (other != &object && std::abs(other->m_position.left - object.m_position.left) < 1e-9 &&
                std::abs(other->m_position.top - object.m_position.top) < 1e-9)
                return true;
        }
        return false;
    };
    for (int tries = m_document->page().getObjectCount(); tries > 0 && taken(); --tries) {
        const PageRect before = object.m_position;
        object.MoveBy(kCascade, kCascade);
        if (object.m_position == before)
            break;
    }
}

int CTavolView::addPictures(const std::vector<std::string>& paths, std::optional<QPoint> at, const QString& step)
{
    if (!m_document)
        return 0;
    const Added added = addPictureFiles(paths, at, step, true);
    if (!added.failures.empty())
        m_document->messages().showMessage(added.failures);
    return added.count;
}

CTavolView::Added CTavolView::addPictureFiles(const std::vector<std::string>& paths, std::optional<QPoint> at,
                                              const QString& step, bool stepAside)
{
    const int before = m_document->page().getObjectCount();
    std::vector<std::string> failures;
    m_document->beginChange();
    for (const std::string& path : paths) {
        std::string failure;
        if (!m_document->addImage(path, &failure)) {
            failures.push_back(std::move(failure));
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
        if (stepAside && !at)
            stepAsideFromOthers(object);
    }
    const int added = m_document->page().getObjectCount() - before;
    m_document->commitChange(!step.isEmpty() ? step
                             : added > 1   ? QStringLiteral("Add pictures")
                                           : QStringLiteral("Add picture"));
    // A drop that added nothing still counts as a change of the composition.
    if (added == 0)
        m_document->setChanged();
    // The page cache leaves out the selected picture, so it is painted again without a selection.
    m_drag.setSelection({});
    m_cache_dirty = true;
    invalidate();
    // However many could not be read, one message of a readable length tells them.
    return {added, fewAndMore(failures, "\n\n")};
}

} // namespace tavol
