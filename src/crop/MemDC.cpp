#include "crop/MemDC.h"

#include <QPaintDevice>
#include <QPaintEngine>

namespace contrib {

using tavol::IntRect;

namespace {

bool isPrinting(const QPainter& target)
{
    const QPaintDevice* device = target.device();
    return device && device->devType() == QInternal::Printer;
}

IntRect toIntRect(const QRect& r)
{
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

} // namespace

IntRect CMemDC::clipBox(const QPainter& target)
{
    const QTransform toLogical = target.deviceTransform().inverted();
    if (target.hasClipping())
        return toIntRect(target.clipBoundingRect().toAlignedRect());
    if (QPaintEngine* engine = target.paintEngine(); engine && !engine->systemClip().isEmpty())
        return toIntRect(toLogical.mapRect(QRectF(engine->systemClip().boundingRect())).toAlignedRect());
    const QPaintDevice* device = target.device();
    if (!device)
        return {};
    return toIntRect(toLogical.mapRect(QRectF(0, 0, device->width(), device->height())).toAlignedRect());
}

detail::MemDCBuffer::MemDCBuffer(QPainter& target, const IntRect& rect) : m_off_screen(!isPrinting(target))
{
    if (!m_off_screen || rect.isEmpty())
        return;
    // Held at the target's pixel density, so a HiDPI window gets every device pixel drawn; the
    // painter on it is scaled by the ratio and still takes logical coordinates.
    const QPaintDevice* device = target.device();
    const qreal ratio = device ? device->devicePixelRatioF() : 1.0;
    m_bitmap = tavol::Surface::CreateCompatibleBitmap(rect.width(), rect.height(), ratio);
    if (m_bitmap.isNull())
        return; // no memory for the bitmap: draw straight to the target instead
    m_buffer_painter = std::make_unique<QPainter>(&m_bitmap);
    m_buffer_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    m_buffer_painter->setRenderHint(QPainter::Antialiasing, false);
    m_buffer_painter->translate(-rect.left, -rect.top);
}

CMemDC::CMemDC(QPainter& target) : CMemDC(target, clipBox(target)) {}

CMemDC::CMemDC(QPainter& target, const IntRect& rect)
    : MemDCBuffer(target, rect), Surface(drawingPainter(target)), m_target(target), m_rect(rect)
{
    if (!m_buffer_painter)
        m_off_screen = false;
    FillSolidRect(m_rect, tavol::RGB(m_target.background().color().red(), m_target.background().color().green(),
                                     m_target.background().color().blue()));
}

CMemDC::~CMemDC()
{
    if (!m_buffer_painter)
        return; // drawn straight to the target
    m_buffer_painter->end();
    const QPainter::CompositionMode mode = m_target.compositionMode();
    m_target.setCompositionMode(QPainter::CompositionMode_Source);
    // At the target's ratio the bitmap's logical size is the rectangle's: one bitmap pixel per
    // device pixel.
    m_target.drawImage(QPoint(m_rect.left, m_rect.top), m_bitmap);
    m_target.setCompositionMode(mode);
}

} // namespace contrib
