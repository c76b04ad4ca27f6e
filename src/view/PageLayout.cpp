/*
 * Computes the page view's geometry. layoutPage fits the paper into the client and scales it by
 * the zoom, and scrollBarsFor picks the bars for the resulting area. boundedZoom searches for the
 * zoom whose layout keeps each side within kMaxScrollSide.
 */
#include "view/PageLayout.h"

#include "model/Geometry.h"

#include <algorithm>
#include <cmath>

namespace tavol {

std::optional<PageLayout> layoutPage(const IntRect& client, double W, double H, double zoom)
{
    if (client.width() == 0)
        return std::nullopt;
    const IntRect r = client.deflated(15);
    const int dx = r.width(), dy = r.height();
    IntRect box;
    // The client is wider for its height than the paper, so the width is kept and the height
    // padded. An odd leftover of 27 gives pads of 13 and a box one pixel taller than ph.
    if (double(dx) / dy < W / H) {
        const int ph = int(std::trunc(H * dx / W));
        const int pad = (dy - ph) / 2;
        box = {r.left, r.top + pad, r.right, r.bottom - pad};
    } else {
        const int pw = int(std::trunc(W * dy / H));
        const int pad = (dx - pw) / 2;
        box = {r.left + pad, r.top, r.right - pad, r.bottom};
    }
    const int L = box.left, T = box.top, bw = box.width(), bh = box.height();
    PageLayout layout;
    // At zoom 2 with the box at (15, 28), 770 x 544: scrollRect (0, 0, 1570, 1144), pageRect (15,
    // 28, 1555, 1116).
    layout.scrollRect = {0, 0, int(roundHalfUp(2.0 * L + bw * zoom)), int(roundHalfUp(2.0 * T + bh * zoom))};
    layout.pageRect = {L, T, L + int(roundHalfUp(bw * zoom)), T + int(roundHalfUp(bh * zoom))};
    return layout;
}

ScrollBars scrollBarsFor(int totalWidth, int totalHeight, int clientWidth, int clientHeight, int barWidth,
                         int barHeight)
{
    ScrollBars bars;
    bars.horizontal = totalWidth > clientWidth;
    bars.vertical = totalHeight > clientHeight;
    // For a total of 810 x 590 in an 800 x 600 client with 17-pixel bars, the horizontal bar
    // leaves 583 rows, so the vertical one is needed too.
    if (bars.horizontal && !bars.vertical)
        bars.vertical = totalHeight > clientHeight - barHeight;
    if (bars.vertical && !bars.horizontal)
        bars.horizontal = totalWidth > clientWidth - barWidth;
    bars.shownWidth = std::max(0, clientWidth - (bars.vertical ? barWidth : 0));
    bars.shownHeight = std::max(0, clientHeight - (bars.horizontal ? barHeight : 0));
    return bars;
}

namespace {

bool scrollAreaFits(const IntRect& client, double W, double H, double zoom)
{
    const std::optional<PageLayout> layout = layoutPage(client, W, H, zoom);
    if (!layout)
        return true;
    return layout->scrollRect.width() <= kMaxScrollSide && layout->scrollRect.height() <= kMaxScrollSide;
}

} // namespace

double boundedZoom(const IntRect& client, double W, double H, double zoom)
{
    // A zoom that is not a number, or not above zero, is no zoom the user asked for.
    if (!(zoom >= kMinZoom))
        zoom = kMinZoom;
    // Far beyond any scroll area; keeps the arithmetic below in range.
    if (zoom > 1e6)
        zoom = 1e6;
    if (scrollAreaFits(client, W, H, zoom))
        return zoom;
    // The scroll area grows with the zoom: bisect for the largest zoom that still fits.
    double low = 0, high = zoom;
    // low only ever takes zooms that fit and high ones that do not; 60 halvings narrow them to
    // zoom / 2^60, and low may end below kMinZoom.
    for (int i = 0; i < 60; ++i) {
        const double middle = (low + high) / 2;
        (scrollAreaFits(client, W, H, middle) ? low : high) = middle;
    }
    return low;
}

} // namespace tavol
