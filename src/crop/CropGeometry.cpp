/*
 * Maps between a picture's pixels and the rectangle the crop window draws it in. fitPicture
 * centres the picture within an area without distorting it, clampToPicture keeps a point on the
 * drawn picture, and cropRectangle turns a dragged rectangle into pixel coordinates inside the
 * picture.
 */
#include "crop/CropGeometry.h"

#include <algorithm>
#include <cmath>

namespace tavol {

namespace {

int roundHalf(double v)
{
    // Halves round up for positive values, while a negative value rounds toward zero: -0.7 gives
    // trunc(-0.2), which is 0.
    return int(std::trunc(v + 0.5));
}

} // namespace

IntRect fitPicture(int pw, int ph, const IntRect& area)
{
    if (pw <= 0 || ph <= 0 || area.isEmpty())
        return {};
    const double w = area.width(), h = area.height();
    IntRect fitted = area;
    // A picture wider than the area fills its width and is centred vertically. For example, 400 by
    // 200 in a 200 by 200 area scales by 0.5, giving m = 50, which trims 50 from the top and the
    // bottom.
    if (double(pw) / ph > w / h) {
        const double scale = w / pw;
        const int m = int(std::trunc((h - ph * scale) * 0.5 + 0.5));
        fitted.top += m;
        fitted.bottom -= m;
    } else {
        const double scale = h / ph;
        const int m = int(std::trunc((w - pw * scale) * 0.5 + 0.5));
        fitted.left += m;
        fitted.right -= m;
    }
    return fitted;
}

IntPoint clampToPicture(const IntPoint& p, const IntRect& r)
{
    // max keeps the clamp's bounds in order when the rectangle is inverted.
    return {std::clamp(p.x, r.left, std::max(r.left, r.right)), std::clamp(p.y, r.top, std::max(r.top, r.bottom))};
}

IntRect cropRectangle(const IntPoint& a, const IntPoint& b, const IntRect& r, int pw, int ph)
{
    // A picture drawn nowhere has no pixels under the pointer (and would divide by zero).
    if (r.isEmpty() || pw <= 0 || ph <= 0)
        return {};
    const int x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    const int y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    // These are pixels per drawn unit: a 1000-pixel picture drawn 250 wide gives sx = 4.
    const double sx = double(pw) / r.width(), sy = double(ph) / r.height();
    IntRect crop;
    crop.left = roundHalf((x0 - r.left) * sx);
    crop.top = roundHalf((y0 - r.top) * sy);
    crop.right = crop.left + roundHalf((x1 - x0) * sx);
    crop.bottom = crop.top + roundHalf((y1 - y0) * sy);
    if (crop.left < 0)
        crop.left = 0;
    if (crop.right >= pw)
        crop.right = pw - 1;
    if (crop.top < 0)
        crop.top = 0;
    if (crop.bottom >= ph)
        crop.bottom = ph - 1;
    return crop;
}

} // namespace tavol
