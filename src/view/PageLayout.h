#pragma once

#include "platform/Rect.h"

#include <optional>

namespace tavol {

// Where the page lies in the view's scroll area.
struct PageLayout {
    IntRect scrollRect; // (0, 0, total width, total height) of the scrollable area
    IntRect pageRect;   // the page in scroll-area pixels
    friend bool operator==(const PageLayout&, const PageLayout&) = default;
};

// Fits a paper of paperWidth x paperHeight centimetres into the client rectangle with a margin of
// 15 pixels, then enlarges it by zoom from its fitted top-left corner:
//   R = client shrunk by 15 on every side, dx x dy its size;
//   if dx / dy < W / H the fitted box is R with (dy - trunc(H dx / W)) / 2 taken off top and
//   bottom, else R with (dx - trunc(W dy / H)) / 2 taken off left and right (integer halves);
//   with the box at (L, T) of size bw x bh:
//   scrollRect = (0, 0, round(2L + bw zoom), round(2T + bh zoom)),
//   pageRect   = (L, T, L + round(bw zoom), T + round(bh zoom)).
// An 800 x 600 client with a 29.7 x 21 cm paper gives pageRect (15, 28, 785, 572) and
// scrollRect (0, 0, 800, 600) at zoom 1. No layout (nullopt) for a client of width 0.
std::optional<PageLayout> layoutPage(const IntRect& client, double paperWidth, double paperHeight, double zoom);

// Which scroll bars a scroll area of total pixels needs in a client area whose size without any
// bar is client, and how much of the area the window then shows. Decided on the size without
// bars, taking each bar's room (barWidth for the vertical one, barHeight for the horizontal
// one) only once the other bar is needed: the layout is fitted to that same size, so showing a
// bar never changes it and the decision settles at once.
struct ScrollBars {
    bool horizontal = false;
    bool vertical = false;
    int shownWidth = 0;  // the viewport with the bars shown
    int shownHeight = 0;
    friend bool operator==(const ScrollBars&, const ScrollBars&) = default;
};
ScrollBars scrollBarsFor(int totalWidth, int totalHeight, int clientWidth, int clientHeight, int barWidth,
                         int barHeight);

// The zoom bounds. The page cache holds only what the window shows, so the zoom is not bounded
// by memory; above, it stops where the scroll area reaches kMaxScrollSide pixels on a side,
// far enough for one picture pixel per screen pixel of a 24-megapixel photo on any sensible
// page, and well within the drawing engine's coordinate range. Below, the zoom stops at
// kMinZoom, where an A4 page in a large window is still a few dozen pixels wide.
constexpr double kMinZoom = 0.1;
constexpr int kMaxScrollSide = 1 << 22;

// zoom brought within the bounds above for this client and paper. Where even kMinZoom would
// exceed the side limit, the side limit wins.
double boundedZoom(const IntRect& client, double paperWidth, double paperHeight, double zoom);

} // namespace tavol
