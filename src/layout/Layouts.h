#pragma once

#include "model/Geometry.h"
#include "platform/Rect.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavol {

class CTavolDoc;

// Automatic arrangements of pictures on the paper: pure functions, pictures' proportions and the
// paper in, rectangles (and central crops) out. The Arrange menu and `tavol-cli new --layout`
// only call them and apply what they give (applyArrangement).
//
// Every arrangement keeps these rules: every picture lies inside the paper less the margin; no two
// pictures overlap (gaps at least the gap given, within 0.01 cm); proportions are kept exactly
// unless cropping was asked for, and a crop is always central and in the picture's true pixels;
// quarter turns are kept (photo size alone may add one, said in turned); the stacking order is
// unchanged. An arrangement that cannot place the pictures (too many for the paper at a readable
// size: smaller than 1 cm) says so in message and places nothing.
namespace layout {

// One picture as an arrangement sees it: what it shows now, after its quarter turns.
struct Item {
    int trueWidth = 0, trueHeight = 0; // the whole picture, in true pixels after quarter turns
    bool cropped = false;              // showing crop (true pixels, after quarter turns)
    IntRect crop;
    // Its proportions as it shows now: the crop's while cropped, else the picture's. A picture
    // with no size known (a missing picture's placeholder) gives its rectangle's proportions.
    double aspect = 1; // width / height
};

// Where one picture goes.
struct Placement {
    bool placed = false; // false: left where it is (photo size: no room)
    PageRect rect;
    // Set when the arrangement crops: the new crop, central, in true pixels after the quarter
    // turns (after the added turn when turned). Unset: the crop stays as it was.
    std::optional<IntRect> crop;
    bool turned = false; // photo size: one quarter turn added (counter-clockwise, as Rotate 90°)
};

struct Result {
    bool ok = false;
    std::string message; // why nothing was placed, or what was left out (photo size)
    std::vector<Placement> placements; // one per item, in the items' order
};

struct GridOptions {
    int rows = 0, cols = 0; // 0: chosen from the count and the paper's proportions
    double margin = 1, gap = 0.5;
    bool fill = false; // fill each cell, cropping the picture's centre
};
Result grid(const std::vector<Item>& items, double paperWidth, double paperHeight, const GridOptions& options);

struct PhotoSizeOptions {
    double width = 10, height = 15; // the print size in cm, either way round
    double margin = 1, gap = 0.5;
};
Result photoSize(const std::vector<Item>& items, double paperWidth, double paperHeight,
                 const PhotoSizeOptions& options);

struct CollageOptions {
    double margin = 1, gap = 0.5;
    uint32_t seed = 0; // another seed, another variant ("Shuffle"); the same seed, the same page
};
Result collage(const std::vector<Item>& items, double paperWidth, double paperHeight, const CollageOptions& options);

// Align and distribute, for several rectangles: each moved, never resized.
enum class Align { Left, Right, Top, Bottom, CentreHorizontally, CentreVertically };
std::vector<PageRect> align(const std::vector<PageRect>& rects, Align how);
// Even gaps between neighbours, the outermost two staying where they are (fewer than three:
// unchanged).
std::vector<PageRect> distribute(const std::vector<PageRect>& rects, bool horizontally);

// Snapping while a picture is dragged or resized. Candidate lines: the paper's edges, its margin
// lines and centre lines, and the other rectangles' edges and centres. The moving rectangle's
// left, right and horizontal centre snap to the nearest vertical candidate within tolerance (cm),
// its top, bottom and vertical centre to the nearest horizontal one; a resize (handle 0 to 7,
// the page view's numbering) snaps only the edges that handle moves, keeping the proportions
// when a corner is dragged (ratio > 0: width / height to keep).
struct Snap {
    PageRect rect;
    std::optional<double> guideX, guideY; // the lines snapped to, for the guides drawn
};
Snap snapMove(const PageRect& moving, const std::vector<PageRect>& others, double paperWidth, double paperHeight,
              double margin, double tolerance);
Snap snapResize(const PageRect& resized, int handle, double ratio, const std::vector<PageRect>& others,
                double paperWidth, double paperHeight, double margin, double tolerance);

} // namespace layout

// The items of these pictures of the document (indices), in that order.
std::vector<layout::Item> layoutItems(const CTavolDoc& doc, const std::vector<int>& indices);
// Gives the pictures (indices, in the items' order) what the result placed: rectangles, crops,
// added quarter turns. The caller wraps it in one undo step. False when result is not ok.
bool applyArrangement(CTavolDoc& doc, const std::vector<int>& indices, const layout::Result& result);

} // namespace tavol
