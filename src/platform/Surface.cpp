#include "platform/Surface.h"

#include "platform/ColourConversion.h"
#include "platform/PictureView.h"

#include <FreeImagePlus.h>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tavol {

QColor toQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

Surface::Surface(QPaintDevice& device)
    : m_owned(std::make_unique<QPainter>(&device)), m_painter(m_owned.get())
{
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    m_painter->setRenderHint(QPainter::Antialiasing, false);
}

Surface::Surface(QPainter& painter) : m_painter(&painter) {}

Surface::~Surface() = default;

QImage Surface::CreateCompatibleBitmap(int w, int h)
{
    if (w <= 0 || h <= 0)
        return {};
    QImage image(w, h, QImage::Format_RGB32);
    return image; // null when Qt could not allocate it
}

QImage Surface::CreateCompatibleBitmap(int w, int h, qreal ratio)
{
    if (!(ratio > 0) || ratio == 1)
        return CreateCompatibleBitmap(w, h);
    if (w <= 0 || h <= 0)
        return {};
    QImage image = CreateCompatibleBitmap(int(std::ceil(w * ratio)), int(std::ceil(h * ratio)));
    if (!image.isNull())
        image.setDevicePixelRatio(ratio);
    return image;
}

COLORREF Surface::ink(COLORREF colour) const
{
    return m_ink ? m_ink->applyTo(colour) : colour;
}

void Surface::FillSolidRect(const IntRect& r, COLORREF colour)
{
    const int l = std::min(r.left, r.right), t = std::min(r.top, r.bottom);
    m_painter->fillRect(QRect(l, t, std::abs(r.width()), std::abs(r.height())), toQColor(ink(colour)));
}

void Surface::BitBlt(int x, int y, int w, int h, const QImage& source, int sx, int sy)
{
    const QPainter::CompositionMode mode = m_painter->compositionMode();
    m_painter->setCompositionMode(QPainter::CompositionMode_Source);
    const qreal ratio = source.devicePixelRatio();
    const QRect part = ratio == 1 ? QRect(sx, sy, w, h)
                                  : QRectF(sx * ratio, sy * ratio, w * ratio, h * ratio).toAlignedRect();
    m_painter->drawImage(QPoint(x, y), source, part);
    m_painter->setCompositionMode(mode);
}

void Surface::DrawPicture(const fipImage& picture, const IntRect& dest)
{
    // A picture kept as decoded (24 bits) is read as it is: the filtered drawing converts only
    // the part the surface shows, and the painter the pixels it samples.
    DrawBottomUp(pictureViewAsStored(picture), dest);
}

void Surface::fail(const std::string& reason)
{
    if (!m_failed)
        m_failure = reason;
    m_failed = true;
}

QRectF Surface::visibleArea() const
{
    const QPaintDevice* device = m_painter->device();
    QRectF area(0, 0, device ? device->width() : 0, device ? device->height() : 0);
    bool invertible = false;
    const QTransform toLogical = m_painter->combinedTransform().inverted(&invertible);
    if (!invertible)
        return {};
    area = toLogical.mapRect(area);
    if (m_painter->hasClipping())
        area = area.intersected(m_painter->clipBoundingRect());
    return area;
}

void Surface::drawFiltered(const QImage& view, const QPointF& p0, const QPointF& p1, const QPointF& p2,
                           bool exactWhenWhole)
{
    const double w = view.width(), h = view.height();
    const QPointF a = p1 - p0, b = p2 - p0; // the picture's width and height on the surface
    const double sideU = std::round(std::hypot(a.x(), a.y())), sideV = std::round(std::hypot(b.x(), b.y()));
    if (sideU == 0 || sideV == 0)
        return;

    // Picture point (u, v), v downward, lands at p0 + a u / w + b v / h: the picture part that
    // the visible area shows is the bounding box of that area mapped back, plus two pixels for the
    // filter's reach.
    const QTransform toSurface(a.x() / w, a.y() / w, b.x() / h, b.y() / h, p0.x(), p0.y());
    bool invertible = false;
    const QTransform toPicture = toSurface.inverted(&invertible);
    if (!invertible)
        return;
    const QRectF visible = visibleArea();
    const QRectF shown = toPicture.mapRect(visible).adjusted(-2, -2, 2, 2).intersected(QRectF(0, 0, w, h));
    if (shown.isEmpty())
        return;
    const int u0 = int(std::floor(shown.left())), v0 = int(std::floor(shown.top()));
    const int u1 = int(std::ceil(shown.right())), v1 = int(std::ceil(shown.bottom()));
    const bool whole = u0 == 0 && v0 == 0 && u1 == int(w) && v1 == int(h);
    const double su = u1 - u0, sv = v1 - v0;

    // The rows v0..v1 of the picture are the view's rows h - v1 .. h - v0, still bottom-up; no copy.
    const uchar* first = view.constScanLine(int(h) - v1) + qsizetype(u0) * (view.depth() / 8);
    QImage part = whole ? view : QImage(first, int(su), int(sv), view.bytesPerLine(), view.format());
    // Qt's averaging scale and the drawing below take 32-bit pixels; a picture kept as decoded is
    // converted here, the part only.
    if (part.depth() == 24) {
        part = part.convertToFormat(QImage::Format_RGB32);
        if (part.isNull()) {
            fail("There is not enough memory to draw a picture.");
            return;
        }
    }
    // Scaled to its size on the surface while that stays within a few times what the surface
    // shows; beyond, only averaged down, never enlarged: the drawing enlarges.
    double iw = std::max(1.0, std::round(sideU * su / w)), ih = std::max(1.0, std::round(sideV * sv / h));
    if (iw * ih > 4 * visible.width() * visible.height() + (1 << 20)) {
        iw = std::min(iw, su);
        ih = std::min(ih, sv);
    }
    const QImage scaled = part.scaled(int(iw), int(ih), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull()) {
        fail("There is not enough memory to draw a picture.");
        return;
    }
    // Scaled pixel (x, y), y counted from the part's bottom row, is picture point
    // (u0 + x su / iw, v1 - y sv / ih).
    const QTransform map(a.x() * su / (iw * w), a.y() * su / (iw * w), -b.x() * sv / (ih * h), -b.y() * sv / (ih * h),
                         p0.x() + a.x() * u0 / w + b.x() * v1 / h, p0.y() + a.y() * u0 / w + b.y() * v1 / h);
    const bool exact = exactWhenWhole && whole && iw == sideU && ih == sideV;
    m_painter->save();
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, !exact);
    m_painter->setTransform(map, true);
    m_painter->drawImage(QPointF(0, 0), scaled);
    m_painter->restore();
}

void Surface::DrawBottomUp(const QImage& view, const IntRect& d)
{
    if (view.isNull())
        return;
    if (m_filtered) {
        if (d.width() == 0 || d.height() == 0)
            return;
        drawFiltered(view, QPointF(d.left, d.top), QPointF(d.right, d.top), QPointF(d.left, d.bottom), true);
        return;
    }
    // Row 0 of the view is the picture's bottom row: map it to the bottom edge.
    const QTransform map(double(d.width()) / view.width(), 0, 0, -double(d.height()) / view.height(),
                         d.left, d.bottom);
    m_painter->save();
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    m_painter->setTransform(map, true);
    m_painter->drawImage(QPointF(0, 0), view);
    m_painter->restore();
}

void Surface::StretchImage(const QImage& image, const IntRect& d)
{
    if (image.isNull())
        return;
    m_painter->save();
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    m_painter->drawImage(QRect(d.left, d.top, d.width(), d.height()), image);
    m_painter->restore();
}

void Surface::PlgBlt(const IntPoint p[3], const fipImage& picture)
{
    const QImage view = pictureViewAsStored(picture);
    if (view.isNull())
        return;
    if (m_filtered) {
        drawFiltered(view, QPointF(p[0].x, p[0].y), QPointF(p[1].x, p[1].y), QPointF(p[2].x, p[2].y), false);
        return;
    }
    const double w = view.width(), h = view.height();
    // Picture point (u, v), v downward, lands at p0 + (p1 - p0) u / w + (p2 - p0) v / h.
    // The view's row y holds v = h - y, which gives this map from view coordinates.
    const QTransform map((p[1].x - p[0].x) / w, (p[1].y - p[0].y) / w,
                         -(p[2].x - p[0].x) / h, -(p[2].y - p[0].y) / h, p[2].x, p[2].y);
    m_painter->save();
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    m_painter->setTransform(map, true);
    m_painter->drawImage(QPointF(0, 0), view);
    m_painter->restore();
}

void Surface::CreatePen(int width, COLORREF colour)
{
    m_pen = QPen(toQColor(ink(colour)), std::max(1, width), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}

void Surface::Ellipse(const IntRect& b)
{
    // Keep the stroke inside the bounding rectangle, as GDI does.
    const double half = m_pen.widthF() / 2;
    m_painter->save();
    m_painter->setPen(m_pen);
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawEllipse(QRectF(b.left + half, b.top + half, b.width() - 2 * half, b.height() - 2 * half));
    m_painter->restore();
}

void Surface::Rectangle(const IntRect& b)
{
    const double half = m_pen.widthF() / 2;
    m_painter->save();
    m_painter->setPen(m_pen);
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawRect(QRectF(b.left + half, b.top + half, b.width() - 2 * half, b.height() - 2 * half));
    m_painter->restore();
}

void Surface::MoveTo(int x, int y)
{
    m_current = {x, y};
}

void Surface::LineTo(int x, int y)
{
    const IntPoint from = m_current;
    m_current = {x, y};
    const int pw = std::max(1, m_pen.width());
    const QColor colour = m_pen.color();
    if (from.y == y) {
        // Horizontal: every pixel from the start up to, not including, the end.
        const int l = from.x <= x ? from.x : x + 1;
        m_painter->fillRect(QRect(l, y - (pw - 1) / 2, std::abs(x - from.x), pw), colour);
    } else if (from.x == x) {
        const int t = from.y <= y ? from.y : y + 1;
        m_painter->fillRect(QRect(x - (pw - 1) / 2, t, pw, std::abs(y - from.y)), colour);
    } else {
        m_painter->save();
        m_painter->setPen(m_pen);
        m_painter->drawLine(QPoint(from.x, from.y), QPoint(x, y));
        m_painter->restore();
    }
}

} // namespace tavol
