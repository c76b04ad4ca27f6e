#pragma once

#include "platform/Rect.h"

#include <QImage>
#include <QPainter>
#include <QPen>
#include <memory>
#include <string>

class fipImage;
class QPaintDevice;

namespace tavol {

class ColourConversion;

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
    // Only what falls on the surface is scaled, and a picture is never scaled up before it is
    // drawn (the drawing itself enlarges it, with bilinear sampling): what a picture costs here
    // is bounded by the picture and the surface, whatever the size of its rectangle.
    void setFilteredPictures(bool filtered) { m_filtered = filtered; }
    bool filteredPictures() const { return m_filtered; }

    // A printer handed the page as it is drawn (not as one picture converted afterwards) gets its
    // flat colours in its own profile: fills, lines and words are drawn converted by colours.
    // Pictures are not: each one's copy is converted once where it is made. None by default.
    void setInk(std::shared_ptr<const ColourConversion> colours) { m_ink = std::move(colours); }
    // A flat colour as this surface draws it.
    COLORREF ink(COLORREF colour) const;
    bool isActive() const { return m_painter && m_painter->isActive(); }

    // A drawing that could not be done (the memory for a scaled picture could not be had, a
    // picture that could not be read) leaves the surface failed with the reason; the first
    // reason is kept. A failed surface draws on, but what it holds must not be taken as done.
    void fail(const std::string& reason);
    bool failed() const { return m_failed; }
    const std::string& failure() const { return m_failure; }

    // An off-screen bitmap of exactly w x h pixels; contents undefined until filled.
    // A null image when it cannot be allocated.
    static QImage CreateCompatibleBitmap(int w, int h);
    // The same for a screen whose device pixel ratio is ratio: w x h logical pixels held at
    // ratio times the density (the size rounded up), with the ratio set on the image, so that a
    // painter on it draws in logical pixels and the image goes back 1:1 onto a device of that
    // ratio. At ratio 1 exactly the bitmap above.
    static QImage CreateCompatibleBitmap(int w, int h, qreal ratio);

    void FillSolidRect(const IntRect& rect, COLORREF colour);
    // Exact pixel copy of (sx, sy, w, h) of the source to (x, y). The source rectangle is in the
    // source's logical pixels: an image with a device pixel ratio gives all its pixels in it.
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
    // The filtered drawing of a picture (a bottom-up view) onto the parallelogram p0, p1, p2.
    // exactWhenWhole: an axis-aligned target whose whole picture is shown at no more than its
    // size is placed pixel for pixel, without sampling.
    void drawFiltered(const QImage& view, const QPointF& p0, const QPointF& p1, const QPointF& p2,
                      bool exactWhenWhole);
    // The part of the surface that can show anything, in the painter's coordinates.
    QRectF visibleArea() const;

    std::unique_ptr<QPainter> m_owned;
    QPainter* m_painter = nullptr;
    QPen m_pen;
    IntPoint m_current;
    bool m_filtered = false;
    std::shared_ptr<const ColourConversion> m_ink;
    bool m_failed = false;
    std::string m_failure;
};

QColor toQColor(COLORREF colour);

} // namespace tavol
