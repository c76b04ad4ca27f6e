#pragma once

#include "platform/Rect.h"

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

// Turns p about centre by angle degrees; with y downward a positive angle turns
// counter-clockwise on the surface. The angle counts modulo 360, so any finite angle turns by
// what it means, however large.
PointD RotatePoint(double angle, const PointD& p, const PointD& centre);

// What a rotate drag adds to the angle on each pointer move: twice the angle in radians swept
// from the start direction (centre -> start) to the current one (centre -> current),
// positive for a counter-clockwise sweep on the surface, 0 when either point lies on the centre.
double RotationStep(const IntPoint& start, const IntPoint& centre, const IntPoint& current);

// round(x) as the program uses it everywhere: the integer part of x + 0.5.
inline long long roundHalfUp(double x)
{
    return static_cast<long long>(x + 0.5);
}

} // namespace tavol
