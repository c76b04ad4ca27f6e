#include "layout/Layouts.h"

#include <algorithm>
#include <numeric>

namespace tavol::layout {

// Pictures align on the outermost of their edges (the leftmost left, ...), and centre on the middle
// of the rectangle that holds them all: where they stand together stays where it was.
std::vector<PageRect> align(const std::vector<PageRect>& rects, Align how)
{
    if (rects.empty())
        return rects;
    double left = rects[0].left, right = rects[0].right, top = rects[0].top, bottom = rects[0].bottom;
    for (const PageRect& r : rects) {
        left = std::min(left, r.left);
        right = std::max(right, r.right);
        top = std::min(top, r.top);
        bottom = std::max(bottom, r.bottom);
    }
    std::vector<PageRect> out = rects;
    for (PageRect& r : out) {
        double dx = 0, dy = 0;
        switch (how) {
        case Align::Left: dx = left - r.left; break;
        case Align::Right: dx = right - r.right; break;
        case Align::Top: dy = top - r.top; break;
        case Align::Bottom: dy = bottom - r.bottom; break;
        // Horizontally: every centre on one vertical line, the middle of the whole across.
        case Align::CentreHorizontally: dx = (left + right) / 2 - (r.left + r.right) / 2; break;
        // Vertically: every centre on one horizontal line, the middle of the whole down.
        case Align::CentreVertically: dy = (top + bottom) / 2 - (r.top + r.bottom) / 2; break;
        }
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
    return out;
}

std::vector<PageRect> distribute(const std::vector<PageRect>& rects, bool horizontally)
{
    if (rects.size() < 3)
        return rects;
    const auto start = [horizontally](const PageRect& r) { return horizontally ? r.left : r.top; };
    const auto end = [horizontally](const PageRect& r) { return horizontally ? r.right : r.bottom; };
    // In order of their centres along the line; the first and the last stay.
    std::vector<size_t> order(rects.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return start(rects[a]) + end(rects[a]) < start(rects[b]) + end(rects[b]);
    });
    const PageRect& first = rects[order.front()];
    const PageRect& last = rects[order.back()];
    double sizes = 0;
    for (const PageRect& r : rects)
        sizes += end(r) - start(r);
    const double gap = (end(last) - start(first) - sizes) / double(rects.size() - 1);

    std::vector<PageRect> out = rects;
    double at = end(first) + gap;
    for (size_t k = 1; k + 1 < order.size(); ++k) {
        PageRect& r = out[order[k]];
        const double shift = at - start(r);
        if (horizontally)
            r.left += shift, r.right += shift;
        else
            r.top += shift, r.bottom += shift;
        at = (horizontally ? r.right : r.bottom) + gap;
    }
    return out;
}

} // namespace tavol::layout
