#include "crop/CropWnd.h"

#include "crop/CropGeometry.h"
#include "crop/MemDC.h"
#include "platform/Surface.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <cmath>

namespace tavol {

namespace {

// The edge is two pixels wide, like a sunken control's.
constexpr int kEdge = 2;
constexpr int kMargin = 5;

COLORREF colourOf(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}

} // namespace

CCropWnd::CCropWnd(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("1009"));
    // Every pixel is painted through the off-screen context: nothing to erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

void CCropWnd::setPicture(const fipImage& picture, int trueWidth, int trueHeight)
{
    m_image = picture; // a clone
    const bool given = trueWidth > 0 && trueHeight > 0;
    m_true_width = given ? trueWidth : int(m_image.getWidth());
    m_true_height = given ? trueHeight : int(m_image.getHeight());
    m_shown = QImage();
    m_picture_rect = {};
    m_dragging = m_done = false;
    m_start = m_current = {};
    m_crop_rect = {};
    update();
}

IntRect CCropWnd::pictureArea() const
{
    return IntRect{0, 0, width(), height()}.deflated(kEdge + kMargin);
}

void CCropWnd::fit()
{
    if (!hasPicture()) {
        m_picture_rect = {};
        m_shown = QImage();
        return;
    }
    m_picture_rect = fitPicture(m_true_width, m_true_height, pictureArea());
    const int w = m_picture_rect.width(), h = m_picture_rect.height();
    if (w <= 0 || h <= 0) {
        m_shown = QImage();
        return;
    }
    // Scaled the way it is drawn (each pixel takes the nearest picture pixel), once per size, at
    // the screen's pixel density: on a HiDPI screen each device pixel takes its own picture pixel.
    const qreal ratio = devicePixelRatioF();
    const QSize deviceSize(int(std::ceil(w * ratio)), int(std::ceil(h * ratio)));
    if (!m_shown.isNull() && m_shown.size() == deviceSize && m_shown.devicePixelRatio() == ratio)
        return;
    m_shown = Surface::CreateCompatibleBitmap(w, h, ratio);
    if (m_shown.isNull())
        return;
    Surface surface(m_shown);
    surface.DrawPicture(m_image, {0, 0, w, h});
}

void CCropWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    contrib::CMemDC dc(painter);
    const QPalette& colours = palette();
    const int w = width(), h = height();
    // Sunken edge: the outer line dark at the top and left, light at the bottom and right; the
    // inner line darker still at the top and left, lighter at the bottom and right.
    const COLORREF shadow = colourOf(colours.color(QPalette::Dark));
    const COLORREF highlight = colourOf(colours.color(QPalette::Light));
    const COLORREF darkShadow = colourOf(colours.color(QPalette::Shadow));
    const COLORREF light = colourOf(colours.color(QPalette::Midlight));
    dc.FillSolidRect({0, 0, w - 1, 1}, shadow);
    dc.FillSolidRect({0, 0, 1, h - 1}, shadow);
    dc.FillSolidRect({0, h - 1, w, h}, highlight);
    dc.FillSolidRect({w - 1, 0, w, h}, highlight);
    dc.FillSolidRect({1, 1, w - 2, 2}, darkShadow);
    dc.FillSolidRect({1, 1, 2, h - 2}, darkShadow);
    dc.FillSolidRect({1, h - 2, w - 1, h - 1}, light);
    dc.FillSolidRect({w - 2, 1, w - 1, h - 1}, light);

    dc.FillSolidRect(IntRect{0, 0, w, h}.deflated(kEdge), kAreaColour);
    fit();
    if (!m_shown.isNull())
        dc.BitBlt(m_picture_rect.left, m_picture_rect.top, m_picture_rect.width(), m_picture_rect.height(), m_shown, 0,
                  0);
    if (m_dragging || m_done) {
        dc.CreatePen(2, kOutlineColour);
        dc.MoveTo(m_start.x, m_start.y);
        dc.LineTo(m_current.x, m_start.y);
        dc.LineTo(m_current.x, m_current.y);
        dc.LineTo(m_start.x, m_current.y);
        dc.LineTo(m_start.x, m_start.y);
    }
}

void CCropWnd::updateCropRect()
{
    m_crop_rect = cropRectangle(m_start, m_current, m_picture_rect, m_true_width, m_true_height);
}

void CCropWnd::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (!hasPicture() || event->button() != Qt::LeftButton)
        return;
    const IntPoint p{int(event->position().x()), int(event->position().y())};
    m_done = false;
    if (m_dragging) {
        m_dragging = false; // its release was lost: the selection is abandoned
    } else {
        fit(); // the rectangle the user sees, also before the first paint at this size
        if (m_picture_rect.contains(p.x, p.y)) {
            m_dragging = true;
            m_start = m_current = p;
        }
    }
    update();
}

void CCropWnd::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!hasPicture() || !m_dragging)
        return;
    m_current = clampToPicture({int(event->position().x()), int(event->position().y())}, m_picture_rect);
    updateCropRect();
    update();
}

void CCropWnd::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (!hasPicture() || event->button() != Qt::LeftButton || !m_dragging)
        return;
    m_current = clampToPicture({int(event->position().x()), int(event->position().y())}, m_picture_rect);
    m_dragging = false;
    updateCropRect();
    // A click without movement, or a drag shorter than one picture pixel, selects nothing.
    m_done = m_crop_rect.width() > 0 && m_crop_rect.height() > 0;
    update();
}

} // namespace tavol
