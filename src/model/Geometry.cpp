#include "model/Geometry.h"

#include <algorithm>
#include <cmath>

namespace tavol {

int saturatedCoordinate(double value)
{
    if (std::isnan(value))
        return 0;
    return int(std::clamp(value, -double(kMaxSurfaceCoordinate), double(kMaxSurfaceCoordinate)));
}

IntRect PageToScreen(const IntRect& pr, const PageRect& region, const PageRect& r)
{
    const double sx = (double(pr.right) - pr.left + 1) / (region.right - region.left);
    const double sy = (double(pr.bottom) - pr.top + 1) / (region.bottom - region.top);
    // In doubles, exact for every coordinate an int holds; each edge saturates on its own, so an
    // edge within reach stays where it is, whatever happens to the other one.
    const double left = pr.left + std::trunc(sx * (r.left - region.left) + 0.5);
    const double top = pr.top + std::trunc(sy * (r.top - region.top) + 0.5);
    IntRect out;
    out.left = saturatedCoordinate(left);
    out.top = saturatedCoordinate(top);
    out.right = saturatedCoordinate(left + std::trunc(sx * (r.right - r.left) + 0.5));
    out.bottom = saturatedCoordinate(top + std::trunc(sy * (r.bottom - r.top) + 0.5));
    return out;
}

PointD RotatePoint(double angle, const PointD& p, const PointD& c)
{
    const double a = std::fmod(angle, 360.0) * 3.1415926535 / 180;
    const double dx = p.x - c.x, dy = p.y - c.y;
    return {c.x + std::cos(a) * dx + std::sin(a) * dy, c.y + std::cos(a) * dy - std::sin(a) * dx};
}

double RotationStep(const IntPoint& s, const IntPoint& c, const IntPoint& p)
{
    const double ux = double(c.x) - s.x, uy = double(c.y) - s.y;
    const double vx = double(c.x) - p.x, vy = double(c.y) - p.y;
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    if (lu == 0 || lv == 0)
        return 0;
    const double k = std::clamp((ux * vx + uy * vy) / (lu * lv), -1.0, 1.0);
    double step = std::acos(k) * 360 / 180;
    if ((uy * vx - ux * vy) / (lu * lv) < 0)
        step = -step;
    return step;
}

} // namespace tavol
