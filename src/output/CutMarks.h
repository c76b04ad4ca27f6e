#pragma once

// Cut marks: short thin lines at the corners of each picture of a page, a little outside it, to
// cut photo-size prints along. It owns where they go and how they are drawn on a painter; it
// never draws on a picture (a mark's part that would lie on any picture is left out) nor beyond
// the paper, and it changes nothing of the composition.

#include "model/Geometry.h"

#include <QRectF>
#include <vector>

class QPainter;

namespace tavol {

class CTavolDoc;

// Stateless; the thread that draws the document.
class CutMarks {
public:
    // In centimetres on the page: a mark starts kGap from the picture's corner, runs kLength
    // outward along the line of its edge and is kThickness thick.
    static constexpr double kGap = 0.1;
    static constexpr double kLength = 0.4;
    static constexpr double kThickness = 0.025;
    // What is left of a mark shorter than this is dropped: too short to cut along.
    static constexpr double kShortest = 0.05;

    // One mark, the line from (x0, y0) to (x1, y1) in cm on the page, across (y0 == y1, x0 < x1)
    // or down (x0 == x1, y0 < y1).
    struct Line {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        friend bool operator==(const Line&, const Line&) = default;
    };

    // The marks of pictures lying at rects on a paper of paperWidth x paperHeight cm: two at each
    // corner of each upright rectangle (cuttable), one along each edge's line, the parts on any of
    // obstacles (grown by half a mark's thickness) or off the paper left out. cuttable[i] says
    // whether rects[i] gets marks (a picture turned by an angle cannot be cut along straight lines,
    // but is still an obstacle); empty: every one. Rectangles may hold their edges in any order.
    static std::vector<Line> of(const std::vector<PageRect>& rects, const std::vector<bool>& cuttable,
                                double paperWidth, double paperHeight);

    // The marks of the pictures of doc's page shown.
    static std::vector<Line> of(const CTavolDoc& doc);

    // Draws lines as thin black filled rectangles (vectors on a printer, at least a pixel wide on
    // a page of pixels) with the paper of paperWidth x paperHeight cm covering page on the painter.
    static void draw(QPainter& painter, const std::vector<Line>& lines, const QRectF& page, double paperWidth,
                     double paperHeight);
};

} // namespace tavol
