/*
 * Computes how a picture touching the paper's edge is enlarged and cut so that it prints past the
 * sheet, and the bleed's size in pixels. extend normalises the rectangle, finds which sides lie
 * within kTouch of an edge, grows the clip on those sides, and scales the picture by the larger
 * axis ratio, anchored or centred per axis.
 */
#include "output/Bleed.h"

#include <algorithm>
#include <cmath>

namespace tavol {

std::optional<Bleed::Extended> Bleed::extend(const PageRect& rect, double paperWidth, double paperHeight, double bleed)
{
    const double left = std::min(rect.left, rect.right), right = std::max(rect.left, rect.right);
    const double top = std::min(rect.top, rect.bottom), bottom = std::max(rect.top, rect.bottom);
    // Inverted corners are accepted after normalising, but an empty rectangle, zero bleed or NaN
    // gives nothing.
    if (!(bleed > 0) || !(right > left) || !(bottom > top))
        return std::nullopt;
    const bool atLeft = left <= kTouch, atRight = right >= paperWidth - kTouch;
    const bool atTop = top <= kTouch, atBottom = bottom >= paperHeight - kTouch;
    if (!atLeft && !atRight && !atTop && !atBottom)
        return std::nullopt;
    Extended out;
    out.clip = {atTop ? -bleed : top, atBottom ? paperHeight + bleed : bottom, atLeft ? -bleed : left,
                atRight ? paperWidth + bleed : right};
    const double w = right - left, h = bottom - top;
    // Example: 0..5 by 0..15 on 10 by 15 paper with a bleed of 0.2. The clip runs from -0.2 to 5
    // and from -0.2 to 15.2, so the scale is max(5.2/5, 15.4/15) = 1.04. x runs from -0.2 to 5,
    // and y is centred from -0.3 to 15.3.
    const double scale = std::max((out.clip.right - out.clip.left) / w, (out.clip.bottom - out.clip.top) / h);
    // Along one axis: anchored at the side that stays, or centred on the clip.
    const auto span = [scale](double from, double to, double clipFrom, double clipTo, bool atFrom, bool atTo) {
        const double length = (to - from) * scale;
        if (atFrom && !atTo)
            return std::pair{clipTo - length, clipTo};
        if (atTo && !atFrom)
            return std::pair{clipFrom, clipFrom + length};
        const double centre = (clipFrom + clipTo) / 2;
        return std::pair{centre - length / 2, centre + length / 2};
    };
    const auto [x0, x1] = span(left, right, out.clip.left, out.clip.right, atLeft, atRight);
    const auto [y0, y1] = span(top, bottom, out.clip.top, out.clip.bottom, atTop, atBottom);
    out.drawn = {y0, y1, x0, x1};
    return out;
}

int Bleed::pixels(int pagePixels, double paperCm, double bleed)
{
    if (!(paperCm > 0) || !(bleed > 0) || pagePixels <= 0)
        return 0;
    // Example: a bleed of 0.2 cm on 10 cm of paper across 1000 pixels gives 20 pixels.
    return int(std::lround(bleed / paperCm * pagePixels));
}

} // namespace tavol
