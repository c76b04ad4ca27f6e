#include "layout/Layouts.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavol::layout {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// What float sums may miss a line by and still count as on it.
constexpr double kSlack = 1e-9;

// The nearest line within tolerance of any of the edges considered so far, and the shift that
// brings that edge onto it.
struct Nearest {
    explicit Nearest(double within) : tolerance(within) {}

    double tolerance = 0;
    // Shifts allowed: those that keep the rectangle on the paper when it was on it.
    double lowest = -kInfinity, highest = kInfinity;
    double distance = kInfinity;
    double shift = 0;
    std::optional<double> line;

    void consider(double edge, double candidate)
    {
        const double d = candidate - edge;
        const double a = std::abs(d);
        if (a <= tolerance && a < distance && d >= lowest - kSlack && d <= highest + kSlack) {
            distance = a;
            shift = d;
            line = candidate;
        }
    }
    // Every candidate line of one axis against these edges: the paper's edges, its margin lines
    // and its centre line, then the other rectangles' edges and centres.
    template <typename Edges>
    void search(const Edges& edges, double paperSide, double margin, const std::vector<PageRect>& others,
                bool vertical)
    {
        for (const double edge : edges) {
            consider(edge, 0);
            consider(edge, paperSide);
            consider(edge, paperSide / 2);
            if (margin > 0 && margin < paperSide / 2) {
                consider(edge, margin);
                consider(edge, paperSide - margin);
            }
        }
        for (const PageRect& r : others) {
            const double low = vertical ? r.left : r.top, high = vertical ? r.right : r.bottom;
            const double middle = (low + high) / 2;
            for (const double edge : edges) {
                consider(edge, low);
                consider(edge, high);
                consider(edge, middle);
            }
        }
    }
};

// The shifts along one axis that keep [low, high] on [0, side] when it lies there.
void keepOnPaper(Nearest& n, double low, double high, double side)
{
    if (low >= -kSlack)
        n.lowest = -low;
    if (high <= side + kSlack)
        n.highest = side - high;
}

} // namespace

Snap snapMove(const PageRect& moving, const std::vector<PageRect>& others, double paperWidth, double paperHeight,
              double margin, double tolerance)
{
    Snap snap{moving, {}, {}};
    if (!(tolerance > 0))
        return snap;
    Nearest x(tolerance), y(tolerance);
    keepOnPaper(x, moving.left, moving.right, paperWidth);
    keepOnPaper(y, moving.top, moving.bottom, paperHeight);
    const double xs[] = {moving.left, moving.right, (moving.left + moving.right) / 2};
    const double ys[] = {moving.top, moving.bottom, (moving.top + moving.bottom) / 2};
    x.search(xs, paperWidth, margin, others, true);
    y.search(ys, paperHeight, margin, others, false);
    if (x.line) {
        snap.rect.left += x.shift;
        snap.rect.right += x.shift;
        snap.guideX = x.line;
    }
    if (y.line) {
        snap.rect.top += y.shift;
        snap.rect.bottom += y.shift;
        snap.guideY = y.line;
    }
    return snap;
}

namespace {

// Which edges a handle drags: -1 the left or top one, 1 the right or bottom one, 0 neither.
struct Dragged {
    int x = 0, y = 0;
};

Dragged draggedBy(int handle)
{
    switch (handle) {
    case 0: return {-1, -1};
    case 1: return {1, -1};
    case 2: return {1, 1};
    case 3: return {-1, 1};
    case 4: return {0, -1};
    case 5: return {1, 0};
    case 6: return {0, 1};
    case 7: return {-1, 0};
    default: return {};
    }
}

// The nearest line within tolerance to the dragged edge along one axis, such that the side
// keeps its least size (kMinimumSide, or what it had when smaller) and stays on the paper.
Nearest nearestForEdge(double low, double high, int dragged, double paperSide, double margin,
                       const std::vector<PageRect>& others, bool vertical, double tolerance)
{
    Nearest n(tolerance);
    const double least = std::min(kMinimumSide, high - low);
    if (dragged < 0) {
        n.lowest = low >= -kSlack ? -low : -kInfinity;
        n.highest = (high - least) - low;
    } else {
        n.lowest = (low + least) - high;
        n.highest = high <= paperSide + kSlack ? paperSide - high : kInfinity;
    }
    const double edge[] = {dragged < 0 ? low : high};
    n.search(edge, paperSide, margin, others, vertical);
    return n;
}

bool fitsPaper(const PageRect& r, const PageRect& before, double paperWidth, double paperHeight)
{
    const auto on = [](double low, double high, double beforeLow, double beforeHigh, double side) {
        return (low >= -kSlack || low >= beforeLow) && (high <= side + kSlack || high <= beforeHigh);
    };
    return on(r.left, r.right, before.left, before.right, paperWidth) &&
           on(r.top, r.bottom, before.top, before.bottom, paperHeight);
}

} // namespace

Snap snapResize(const PageRect& resized, int handle, double ratio, const std::vector<PageRect>& others,
                double paperWidth, double paperHeight, double margin, double tolerance)
{
    Snap snap{resized, {}, {}};
    const Dragged dragged = draggedBy(handle);
    if (!(tolerance > 0) || (dragged.x == 0 && dragged.y == 0))
        return snap;
    Nearest x(tolerance), y(tolerance);
    if (dragged.x != 0)
        x = nearestForEdge(resized.left, resized.right, dragged.x, paperWidth, margin, others, true, tolerance);
    if (dragged.y != 0)
        y = nearestForEdge(resized.top, resized.bottom, dragged.y, paperHeight, margin, others, false, tolerance);

    const bool corner = dragged.x != 0 && dragged.y != 0;
    if (!corner || !(ratio > 0)) {
        PageRect& r = snap.rect;
        if (x.line) {
            (dragged.x < 0 ? r.left : r.right) = *x.line;
            snap.guideX = x.line;
        }
        if (y.line) {
            (dragged.y < 0 ? r.top : r.bottom) = *y.line;
            snap.guideY = y.line;
        }
        return snap;
    }

    // A corner keeps the proportions: the edge nearer its line snaps and the other follows it,
    // the opposite corner staying where it is. When the one that follows would leave the paper or
    // fall below the least size, the other edge is tried.
    auto snappedX = [&](double line) {
        PageRect r = resized;
        (dragged.x < 0 ? r.left : r.right) = line;
        const double height = (r.right - r.left) / ratio;
        (dragged.y < 0 ? r.top : r.bottom) = dragged.y < 0 ? r.bottom - height : r.top + height;
        return r;
    };
    auto snappedY = [&](double line) {
        PageRect r = resized;
        (dragged.y < 0 ? r.top : r.bottom) = line;
        const double width = (r.bottom - r.top) * ratio;
        (dragged.x < 0 ? r.left : r.right) = dragged.x < 0 ? r.right - width : r.left + width;
        return r;
    };
    const double leastWidth = std::min(kMinimumSide, resized.right - resized.left);
    const double leastHeight = std::min(kMinimumSide, resized.bottom - resized.top);
    auto acceptable = [&](const PageRect& r) {
        return fitsPaper(r, resized, paperWidth, paperHeight) && r.right - r.left >= leastWidth - kSlack &&
               r.bottom - r.top >= leastHeight - kSlack;
    };
    const bool xFirst = x.line && (!y.line || x.distance <= y.distance);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool useX = (attempt == 0) == xFirst;
        if (useX && x.line) {
            const PageRect r = snappedX(*x.line);
            if (acceptable(r)) {
                snap.rect = r;
                snap.guideX = x.line;
                return snap;
            }
        } else if (!useX && y.line) {
            const PageRect r = snappedY(*y.line);
            if (acceptable(r)) {
                snap.rect = r;
                snap.guideY = y.line;
                return snap;
            }
        }
    }
    return snap;
}

} // namespace tavol::layout
