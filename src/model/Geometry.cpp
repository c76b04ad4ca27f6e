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

namespace {

// Shifts [low, high] back within [0, extent], the low end first: one longer than extent ends at it.
void keptWithin(double& low, double& high, double extent)
{
    if (low < 0) {
        high -= low;
        low = 0;
    }
    if (high > extent) {
        const double excess = high - extent;
        low -= excess;
        high = extent;
    }
}

} // namespace

PageRect keptOnPaper(const PageRect& rect, double paperWidth, double paperHeight)
{
    PageRect p = rect;
    keptWithin(p.left, p.right, paperWidth);
    keptWithin(p.top, p.bottom, paperHeight);
    return p;
}

std::vector<PageRect> movedTogether(const std::vector<PageRect>& rects, double dx, double dy, double paperWidth,
                                    double paperHeight)
{
    auto shifted = [](const PageRect& r, double x, double y) {
        return PageRect{r.top + y, r.bottom + y, r.left + x, r.right + x};
    };
    if (rects.size() == 1)
        return {keptOnPaper(shifted(rects.front(), dx, dy), paperWidth, paperHeight)};
    if (rects.empty())
        return {};
    PageRect box = rects.front();
    for (const PageRect& r : rects) {
        box.left = std::min(box.left, r.left);
        box.right = std::max(box.right, r.right);
        box.top = std::min(box.top, r.top);
        box.bottom = std::max(box.bottom, r.bottom);
    }
    // Each takes the shift that keeps the box on the paper, so that none is pressed against an
    // edge on its own.
    const PageRect moved = shifted(box, dx, dy), kept = keptOnPaper(moved, paperWidth, paperHeight);
    std::vector<PageRect> out;
    for (const PageRect& r : rects)
        out.push_back(shifted(shifted(r, dx, dy), kept.left - moved.left, kept.top - moved.top));
    return out;
}

PointD RotatePoint(double angle, const PointD& p, const PointD& c)
{
    const double a = std::fmod(angle, 360.0) * 3.1415926535 / 180;
    const double dx = p.x - c.x, dy = p.y - c.y;
    return {c.x + std::cos(a) * dx + std::sin(a) * dy, c.y + std::cos(a) * dy - std::sin(a) * dx};
}

double RotateDragAngle(double angleAtPress, const IntPoint& s, const IntPoint& c, const IntPoint& p)
{
    const double ux = double(s.x) - c.x, uy = double(s.y) - c.y;
    const double vx = double(p.x) - c.x, vy = double(p.y) - c.y;
    if ((ux == 0 && uy == 0) || (vx == 0 && vy == 0))
        return angleAtPress;
    // y grows downward, so a counter-clockwise sweep on the surface has a negative cross product
    // in these coordinates.
    const double cross = ux * vy - uy * vx, dot = ux * vx + uy * vy;
    return angleAtPress - std::atan2(cross, dot) * 180 / M_PI;
}

PageRect ResizedRect(const PageRect& rect, int handle, double pdx, double pdy, double ratio, double paperWidth,
                     double paperHeight)
{
    if (handle < 0 || handle > 7)
        return rect;
    // How far each edge may still come towards the opposite one.
    const double width = rect.right - rect.left, height = rect.bottom - rect.top;
    const double roomW = std::max(0.0, width - std::min(kMinimumSide, width));
    const double roomH = std::max(0.0, height - std::min(kMinimumSide, height));
    // For a corner, pdy moves the horizontal edge and ratio x pdy the vertical one.
    const double cornerRoom = ratio > 0 ? std::min(roomH, roomW / ratio) : roomH;
    PageRect p = rect;
    switch (handle) {
    case 0: pdy = std::min(pdy, cornerRoom); p.left += ratio * pdy; p.top += pdy; break;
    case 1: pdy = std::min(pdy, cornerRoom); p.right -= ratio * pdy; p.top += pdy; break;
    case 2: pdy = std::max(pdy, -cornerRoom); p.right += ratio * pdy; p.bottom += pdy; break;
    case 3: pdy = std::max(pdy, -cornerRoom); p.left -= ratio * pdy; p.bottom += pdy; break;
    case 4: p.top += std::min(pdy, roomH); break;
    case 5: p.right += std::max(pdx, -roomW); break;
    case 6: p.bottom += std::max(pdy, -roomH); break;
    case 7: p.left += std::min(pdx, roomW); break;
    }
    // Clamped, not shifted: a corner drag stopped by an edge loses the aspect ratio.
    p.left = std::max(p.left, 0.0);
    p.right = std::min(p.right, paperWidth);
    p.top = std::max(p.top, 0.0);
    p.bottom = std::min(p.bottom, paperHeight);
    return p;
}

PaperFit fitPaper(double oldWidth, double oldHeight, double newWidth, double newHeight)
{
    const auto positive = [](double v) { return std::isfinite(v) && v > 0; };
    if (!positive(oldWidth) || !positive(oldHeight) || !positive(newWidth) || !positive(newHeight))
        return {};
    const double s = std::min(newWidth / oldWidth, newHeight / oldHeight);
    return {s, (newWidth - s * oldWidth) / 2, (newHeight - s * oldHeight) / 2};
}

PageRect fittedRect(const PageRect& r, const PaperFit& fit)
{
    const double s = fit.scale;
    return {fit.dy + s * r.top, fit.dy + s * r.bottom, fit.dx + s * r.left, fit.dx + s * r.right};
}

} // namespace tavol
