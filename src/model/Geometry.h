#pragma once

#include "platform/Rect.h"

#include <vector>

namespace tavol {

// A rectangle on the page in centimetres, held in the order top, bottom, left, right
// (also the order of the composition file).
struct PageRect {
    double top = 0;
    double bottom = 0;
    double left = 0;
    double right = 0;
    friend bool operator==(const PageRect&, const PageRect&) = default;
};

struct PointD {
    double x = 0;
    double y = 0;
};

// The largest surface coordinate the mapping hands out: results beyond it are held at it, so that
// a rectangle of any size stays one whose width, centre and handle squares are computed without
// overflowing int.
constexpr int kMaxSurfaceCoordinate = 1 << 29;

// Converts a surface coordinate computed in doubles, held within +-kMaxSurfaceCoordinate (NaN
// gives 0).
int saturatedCoordinate(double value);

// Maps a page-unit rectangle to surface pixels. pageRect (L, T, R, B) is where the page region
// (Y0, Y1, X0, X1) lies on the surface; the scale counts R - L + 1 pixels across the region,
// so a page rectangle of (0, 0, w - 1, h - 1) gives exactly w pixels across the paper width.
// left/top are rounded from the region's origin, width and height are rounded on their own:
//   left  = L + trunc(sx (x0 - X0) + 0.5),  right  = left + trunc(sx (x1 - x0) + 0.5)
//   top   = T + trunc(sy (y0 - Y0) + 0.5),  bottom = top  + trunc(sy (y1 - y0) + 0.5)
// Each edge saturates at +-kMaxSurfaceCoordinate on its own.
IntRect PageToScreen(const IntRect& pageRect, const PageRect& pageRegion, const PageRect& rect);

// rect shifted (never shrunk) back onto a paper of that size, the left and top edges first, then
// the right and bottom: a rectangle larger than the paper ends flush with its right or bottom edge.
PageRect keptOnPaper(const PageRect& rect, double paperWidth, double paperHeight);

// rects moved together by (dx, dy), the move first shortened so that the box around them all
// stays on the paper as keptOnPaper keeps one rectangle: they keep their places to one another,
// and a rectangle alone lands exactly where keptOnPaper puts it.
std::vector<PageRect> movedTogether(const std::vector<PageRect>& rects, double dx, double dy, double paperWidth,
                                    double paperHeight);

// Turns p about centre by angle degrees; with y downward a positive angle turns
// counter-clockwise on the surface. The angle counts modulo 360, so any finite angle turns by
// what it means, however large.
PointD RotatePoint(double angle, const PointD& p, const PointD& centre);

// The angle of a picture during a rotate drag: its angle at the press plus the angle, in
// degrees, that the pointer has swept around centre from start (where the drag began) to current,
// positive for a counter-clockwise sweep on the surface (y downward). The sweep is taken the
// short way round, within 180 degrees either way, and is 0 while either point lies on the centre. It depends on
// the three points only, so it is the same whether the pointer got there in one move or in many,
// and a pointer brought back to its start direction gives back the angle at the press.
double RotateDragAngle(double angleAtPress, const IntPoint& start, const IntPoint& centre, const IntPoint& current);

// The smallest width and height, in cm, that dragging a handle leaves a rectangle with: the
// dragged edge or corner stops there instead of passing the opposite one.
constexpr double kMinimumSide = 0.5;

// rect after dragging handle 0..7 (corners top-left, top-right, bottom-right, bottom-left, then
// the middles of the top, right, bottom and left edges) by (pdx, pdy) cm. Corners follow the
// vertical motion only and keep ratio (width / height): the corner's horizontal edge moves by
// pdy, its vertical edge by ratio x pdy. Edges move freely. A dragged edge or corner stops where
// the width or height would fall below kMinimumSide (or below what it already was, for a smaller
// rectangle); then every edge is clamped to the paper, not shifted, so a corner stopped by the
// paper's edge loses the ratio. Any other handle leaves rect as it is.
PageRect ResizedRect(const PageRect& rect, int handle, double pdx, double pdy, double ratio, double paperWidth,
                     double paperHeight);

// How what lies on a paper of oldWidth x oldHeight cm follows it onto a paper of newWidth x
// newHeight cm when the arrangement is kept: the old paper as a whole, with everything on it, is
// scaled by one factor, s = min(newWidth / oldWidth, newHeight / oldHeight), so it is as large as
// the new paper allows with its proportions kept, and centred on the new paper:
//   x' = dx + s x,  y' = dy + s y,  dx = (newWidth - s oldWidth) / 2,  dy = (newHeight - s oldHeight) / 2.
// What lay on the old paper lies on the new one. The same paper gives s = 1, dx = dy = 0, which
// leaves every rectangle exactly as it was. Example: 29.7 x 21 onto 21 x 29.7 gives
// s = 21 / 29.7, dx = 0, dy = (29.7 - 21 s) / 2 = 7.425. Identity for a paper that is not a
// positive size.
struct PaperFit {
    double scale = 1;
    double dx = 0;
    double dy = 0;
};
PaperFit fitPaper(double oldWidth, double oldHeight, double newWidth, double newHeight);
PageRect fittedRect(const PageRect& rect, const PaperFit& fit);

// round(x) as the program uses it everywhere: the integer part of x + 0.5.
inline long long roundHalfUp(double x)
{
    return static_cast<long long>(x + 0.5);
}

} // namespace tavol
