#pragma once

#include "platform/Rect.h"

#include <QImage>
#include <QPainter>
#include <QPen>
#include <memory>

class fipImage;
class QPaintDevice;

namespace tavol {

// A drawing surface: the small set of operations the program draws with, on a QPainter.
// The same code therefore draws on an off-screen QImage, a widget or a printer. Coordinates
// are integer device pixels (logical pixels of the painter), colours 0x00BBGGRR, rectangles
// left, top, right, bottom with right and bottom outside.
//
// Pictures are drawn without smoothing (the colour-on-colour stretch mode): each target pixel
// takes the nearest source pixel, so drawing cost follows the target size, not the picture's.
//
// Not thread-safe; one surface belongs to the thread that paints with it.
class Surface {
public:
    // Paints on the device for the lifetime of this object.
    explicit Surface(QPaintDevice& device);
    // Paints with a painter that somebody else owns (a widget's paint event, a printer job).
    explicit Surface(QPainter& painter);
    ~Surface();

    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    QPainter& painter() { return *m_painter; }

    // Output pictures and printing at a resolution resample pictures with an averaging filter, so
    // fine detail of a large photo does not alias: each picture is first scaled smoothly to its
    // exact target size, then placed pixel for pixel (or turned with bilinear sampling). The
    // target rectangles and parallelograms are the same as without the filter. Off by default:
    // on screen, speed comes first.
    void setFilteredPictures(bool filtered) { m_filtered = filtered; }
    bool filteredPictures() const { return m_filtered; }
    bool isActive() const { return m_painter && m_painter->isActive(); }

    // An off-screen bitmap of exactly w x h pixels; contents undefined until filled.
    // A null image when it cannot be allocated.
    static QImage CreateCompatibleBitmap(int w, int h);

    void FillSolidRect(const IntRect& rect, COLORREF colour);
    // Exact pixel copy of (sx, sy, w, h) of the source to (x, y).
    void BitBlt(int x, int y, int w, int h, const QImage& source, int sx, int sy);
    // The whole picture scaled into the rectangle, aspect not kept (fipWinImage::draw).
    void DrawPicture(const fipImage& picture, const IntRect& dest);
    // The same for a picture already viewed bottom-up (see pictureView()).
    void DrawBottomUp(const QImage& bottomUpView, const IntRect& dest);
    // The whole image (top-down rows) stretched into the rectangle (StretchDIBits).
    void StretchImage(const QImage& image, const IntRect& dest);
    // The whole picture mapped onto the parallelogram whose upper-left, upper-right and
    // lower-left corners are points[0], points[1], points[2] (PlgBlt, no mask).
    void PlgBlt(const IntPoint points[3], const fipImage& picture);

    // Solid pen used by Ellipse, Rectangle and LineTo; the brush is always null.
    void CreatePen(int width, COLORREF colour);
    void Ellipse(const IntRect& bounds);
    void Rectangle(const IntRect& bounds);
    void MoveTo(int x, int y);
    // Like GDI, the end point itself is not painted.
    void LineTo(int x, int y);

private:
    std::unique_ptr<QPainter> m_owned;
    QPainter* m_painter = nullptr;
    QPen m_pen;
    IntPoint m_current;
    bool m_filtered = false;
};

QColor toQColor(COLORREF colour);

} // namespace tavol
