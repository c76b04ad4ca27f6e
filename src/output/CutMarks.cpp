/*
 * Computes cut marks in paper centimetres and paints them. The document overload gathers each
 * image object's rectangle, replacing a turned one by the bounding box of its rotated corners and
 * marking it uncuttable. The rectangle overload places two marks at each corner of every cuttable
 * box and clips each mark against all boxes and the paper through remaining. draw maps the
 * resulting lines onto a page rectangle as filled black bars.
 */
#include "output/CutMarks.h"

#include "model/DrawableImage.h"
#include "model/TavolDoc.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tavol {

namespace {

struct Box {
    double left, top, right, bottom;
};

Box boxOf(const PageRect& r)
{
    // Normalises the edges so that left <= right and top <= bottom, whatever order the rectangle
    // holds them in.
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
            std::max(r.top, r.bottom)};
}

// What remains of [from, to] once every interval of cuts is taken out, pieces shorter than
// CutMarks::kShortest dropped.
std::vector<std::pair<double, double>> remaining(double from, double to, std::vector<std::pair<double, double>> cuts)
{
    // Sorting by start lets one sweep advance at; because at only grows, overlapping cuts merge.
    std::sort(cuts.begin(), cuts.end());
    std::vector<std::pair<double, double>> out;
    double at = from;
    for (const auto& [a, b] : cuts) {
        if (b <= at || a >= to)
            continue;
        // Example: from 0 to 1 with the cut (0.3, 0.5) keeps (0, 0.3) and then (0.5, 1); a piece
        // of 0.04 would be dropped as shorter than kShortest.
        if (a - at >= CutMarks::kShortest)
            out.emplace_back(at, a);
        at = std::max(at, b);
    }
    if (to - at >= CutMarks::kShortest)
        out.emplace_back(at, to);
    return out;
}

} // namespace

std::vector<CutMarks::Line> CutMarks::of(const std::vector<PageRect>& rects, const std::vector<bool>& cuttable,
                                         double paperWidth, double paperHeight)
{
    std::vector<Box> boxes;
    for (const PageRect& r : rects)
        boxes.push_back(boxOf(r));
    const double half = kThickness / 2;
    std::vector<Line> out;
    // One mark along the line y (across) or x (down), from `from` to `to`, less what lies on a
    // picture or off the paper.
    const auto add = [&](bool across, double at, double from, double to) {
        // A line lying off the paper gets no mark at all.
        if (at < 0 || at > (across ? paperHeight : paperWidth))
            return;
        std::vector<std::pair<double, double>> cuts;
        for (const Box& b : boxes) {
            const double lo = across ? b.top : b.left, hi = across ? b.bottom : b.right;
            // A box blocks the line when the mark's thickness overlaps it; the blocked span is
            // widened by half a thickness so the mark stops clear of the picture.
            if (at + half > lo && at - half < hi)
                cuts.emplace_back(across ? b.left - half : b.top - half, across ? b.right + half : b.bottom + half);
        }
        const double end = across ? paperWidth : paperHeight;
        // The mark's span is first clipped to the paper, then the blocked spans are taken out.
        for (const auto& [a, b] : remaining(std::max(from, 0.0), std::min(to, end), cuts))
            out.push_back(across ? Line{a, at, b, at} : Line{at, a, at, b});
    };
    for (size_t i = 0; i < boxes.size(); ++i) {
        // An empty cuttable marks every box; a shorter, non-empty one leaves the boxes beyond its
        // end unmarked.
        if (!cuttable.empty() && (i >= cuttable.size() || !cuttable[i]))
            continue;
        const Box& b = boxes[i];
        // Example: a picture whose left edge is at 5 gets marks along its top and bottom lines
        // from 4.5 to 4.9.
        const double near = kGap, far = kGap + kLength;
        for (const double y : {b.top, b.bottom}) {
            add(true, y, b.left - far, b.left - near);
            add(true, y, b.right + near, b.right + far);
        }
        for (const double x : {b.left, b.right}) {
            add(false, x, b.top - far, b.top - near);
            add(false, x, b.bottom + near, b.bottom + far);
        }
    }
    return out;
}

std::vector<CutMarks::Line> CutMarks::of(const CTavolDoc& doc)
{
    std::vector<PageRect> rects;
    std::vector<bool> cuttable;
    const Page& page = doc.page();
    for (int i = 0; i < page.getObjectCount(); ++i) {
        const CDrawableObject& object = *page.objectAt(i);
        if (object.GetType() != "image")
            continue;
        const PageRect& r = object.m_position;
        // An angle that is a whole multiple of 360 counts as upright.
        const bool turned = object.m_rotated && std::fmod(object.m_angle, 360) != 0;
        if (!turned) {
            rects.push_back(r);
            cuttable.push_back(true);
            continue;
        }
        // Turned by an angle: what it covers, about the centre of its rectangle.
        const PointD centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        // Starts inverted so that the first rotated corner sets every side.
        Box cover{1e300, 1e300, -1e300, -1e300};
        for (const PointD corner : {PointD{r.left, r.top}, PointD{r.right, r.top}, PointD{r.left, r.bottom},
                                    PointD{r.right, r.bottom}}) {
            const PointD p = RotatePoint(object.m_angle, corner, centre);
            cover = {std::min(cover.left, p.x), std::min(cover.top, p.y), std::max(cover.right, p.x),
                     std::max(cover.bottom, p.y)};
        }
        rects.push_back({cover.top, cover.bottom, cover.left, cover.right});
        cuttable.push_back(false);
    }
    return of(rects, cuttable, doc.getPaperWidth(), doc.getPaperHeight());
}

void CutMarks::draw(QPainter& painter, const std::vector<Line>& lines, const QRectF& page, double paperWidth,
                    double paperHeight)
{
    // A paper without positive size draws nothing, which also keeps the scale division below from
    // dividing by zero.
    if (lines.empty() || paperWidth <= 0 || paperHeight <= 0)
        return;
    const double sx = page.width() / paperWidth, sy = page.height() / paperHeight;
    // Never thinner than a pixel of the page, where a page of pixels has no finer line.
    const double thickX = std::max(kThickness * sx, 1.0), thickY = std::max(kThickness * sy, 1.0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const Line& l : lines) {
        const double x0 = page.left() + l.x0 * sx, y0 = page.top() + l.y0 * sy;
        const double x1 = page.left() + l.x1 * sx, y1 = page.top() + l.y1 * sy;
        // A line with equal y ends becomes a horizontal bar centred on y; any other becomes a
        // vertical bar centred on x.
        const QRectF mark = l.y0 == l.y1 ? QRectF(x0, y0 - thickY / 2, x1 - x0, thickY)
                                         : QRectF(x0 - thickX / 2, y0, thickX, y1 - y0);
        painter.fillRect(mark, QColor(0, 0, 0));
    }
    painter.restore();
}

} // namespace tavol
