#include "platform/Surface.h"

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

void Surface::FillSolidRect(const IntRect& r, COLORREF colour)
{
    const int l = std::min(r.left, r.right), t = std::min(r.top, r.bottom);
    m_painter->fillRect(QRect(l, t, std::abs(r.width()), std::abs(r.height())), toQColor(colour));
}

void Surface::BitBlt(int x, int y, int w, int h, const QImage& source, int sx, int sy)
{
    const QPainter::CompositionMode mode = m_painter->compositionMode();
    m_painter->setCompositionMode(QPainter::CompositionMode_Source);
    m_painter->drawImage(QPoint(x, y), source, QRect(sx, sy, w, h));
    m_painter->setCompositionMode(mode);
}

void Surface::DrawPicture(const fipImage& picture, const IntRect& dest)
{
    DrawBottomUp(pictureView(picture), dest);
}

void Surface::DrawBottomUp(const QImage& view, const IntRect& d)
{
    if (view.isNull())
        return;
    if (m_filtered) {
        const int w = std::abs(d.width()), h = std::abs(d.height());
        if (w == 0 || h == 0)
            return;
        const QImage scaled = view.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Same placement as below with the scale already done: +-1 keeps every pixel whole.
        const QTransform map(d.width() < 0 ? -1 : 1, 0, 0, d.height() < 0 ? 1 : -1, d.left, d.bottom);
        m_painter->save();
        m_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        m_painter->setTransform(map, true);
        m_painter->drawImage(QPointF(0, 0), scaled);
        m_painter->restore();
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
    QImage view = pictureView(picture);
    if (view.isNull())
        return;
    if (m_filtered) {
        // Scale to the parallelogram's side lengths first; the turn then samples near 1:1.
        const int sideU = int(std::lround(std::hypot(p[1].x - p[0].x, p[1].y - p[0].y)));
        const int sideV = int(std::lround(std::hypot(p[2].x - p[0].x, p[2].y - p[0].y)));
        if (sideU == 0 || sideV == 0)
            return;
        view = view.scaled(sideU, sideV, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const double w = view.width(), h = view.height();
    // Picture point (u, v), v downward, lands at p0 + (p1 - p0) u / w + (p2 - p0) v / h.
    // The view's row y holds v = h - y, which gives this map from view coordinates.
    const QTransform map((p[1].x - p[0].x) / w, (p[1].y - p[0].y) / w,
                         -(p[2].x - p[0].x) / h, -(p[2].y - p[0].y) / h, p[2].x, p[2].y);
    m_painter->save();
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, m_filtered);
    m_painter->setTransform(map, true);
    m_painter->drawImage(QPointF(0, 0), view);
    m_painter->restore();
}

void Surface::CreatePen(int width, COLORREF colour)
{
    m_pen = QPen(toQColor(colour), std::max(1, width), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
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
