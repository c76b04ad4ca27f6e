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
//
// Words take room too: a picture's caption beside it (Item::captionAbove, captionBelow) lies in the
// picture's own cell, never over another picture, another caption or past the margin, and a page's
// header and footer (Reserve) keep the pictures and their captions off their lines. A caption over
// the picture's lower edge needs no room.
namespace layout {

// What a page's header and footer keep free at the paper's top and foot, in cm from the paper's
// edge (HeaderFooter::reserve()): the pictures and their captions begin below the larger of it and
// the margin, and end above the larger of the other and the margin.
struct Reserve {
    double top = 0, bottom = 0;
};

// One picture as an arrangement sees it: what it shows now, after its quarter turns.
struct Item {
    int trueWidth = 0, trueHeight = 0; // the whole picture, in true pixels after quarter turns
    bool cropped = false;              // showing crop (true pixels, after quarter turns)
    IntRect crop;
    // Its proportions as it shows now: the crop's while cropped, else the picture's. A picture
    // with no size known (a missing picture's placeholder) gives its rectangle's proportions.
    double aspect = 1; // width / height
    // The room the picture's caption takes above or below it, in cm: its box and the gap to the
    // picture (Caption::reserve()); 0 without a caption or for one over the picture.
    double captionAbove = 0, captionBelow = 0;
};

// Where one picture goes.
struct Placement {
    bool placed = false; // false: left where it is (photo size: no room)
    PageRect rect;
    // Set when the arrangement crops: the new crop, central, in true pixels after the quarter
    // turns (after the added turn when turned). Unset: the crop stays as it was.
    std::optional<IntRect> crop;
    bool turned = false; // photo size: one quarter turn added (counter-clockwise, as Rotate 90°)
    // The page it goes on, for an arrangement that flows over pages: 0 the page arranged on, 1 the
    // first page added after it, and so on. Always 0 for an arrangement of one page.
    int page = 0;
};

struct Result {
    bool ok = false;
    std::string message; // why nothing was placed, or what was left out (photo size)
    std::vector<Placement> placements; // one per item, in the items' order
    int pages = 1; // how many pages the placements use (the page arranged on and those added)
};

struct GridOptions {
    int rows = 0, cols = 0; // 0: chosen from the count and the paper's proportions
    double margin = 1, gap = 0.5;
    bool fill = false; // fill each cell, cropping the picture's centre
    int perPage = 0;   // gridPages: pictures on each page (0: rows x cols when both are given)
    Reserve reserve{};
};
Result grid(const std::vector<Item>& items, double paperWidth, double paperHeight, const GridOptions& options);

struct PhotoSizeOptions {
    double width = 10, height = 15; // the print size in cm, either way round
    double margin = 1, gap = 0.5;
    Reserve reserve{};
};
Result photoSize(const std::vector<Item>& items, double paperWidth, double paperHeight,
                 const PhotoSizeOptions& options);

struct CollageOptions {
    double margin = 1, gap = 0.5;
    uint32_t seed = 0; // another seed, another variant ("Shuffle"); the same seed, the same page
    Reserve reserve{};
};
Result collage(const std::vector<Item>& items, double paperWidth, double paperHeight, const CollageOptions& options);

// The same arrangements flowing over as many pages as the pictures need, every picture placed
// (Placement::page says where), each page kept by the rules above; the one-page functions say
// what a page holds. Every page but the last is full; the pages share one shape (a grid's rows
// and columns, a print's way round where it holds more).
//
// Grid: pages of perPage pictures when given, else of rows x cols when both are given; rows or
// columns given alone with no perPage make one page as grid() does. With neither, the fewest pages
// on which a grid keeps every picture readable, all pages in the shape grid() chooses for the
// first. The shape for perPage is the rows or columns given, completed, or else grid()'s choice
// for a full page.
Result gridPages(const std::vector<Item>& items, double paperWidth, double paperHeight, const GridOptions& options);
// Photo size: as many prints on each page as fit.
Result photoSizePages(const std::vector<Item>& items, double paperWidth, double paperHeight,
                      const PhotoSizeOptions& options);
// Collage: perPage pictures at most on each page, balanced over as few pages as that allows (29
// at 10 a page are 10, 10 and 9); perPage 0: the fewest pages, balanced alike, on which a collage
// keeps every picture readable. Each page is a collage of the same seed.
Result collagePages(const std::vector<Item>& items, double paperWidth, double paperHeight,
                    const CollageOptions& options, int perPage);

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

// The items of these pictures of the document (indices), in that order, with the room their
// captions take.
std::vector<layout::Item> layoutItems(const CTavolDoc& doc, const std::vector<int>& indices);
// What the document's header and footer keep free on every page.
layout::Reserve pageReserve(const CTavolDoc& doc);
// Gives the pictures (indices, in the items' order) what the result placed: rectangles, crops,
// added quarter turns. A result over several pages adds the pages it needs after the current one
// and moves there the pictures placed on them (in their index order, which stays their order there);
// the current page stays the one shown. The caller wraps it in one undo step. False when result is
// not ok.
bool applyArrangement(CTavolDoc& doc, const std::vector<int>& indices, const layout::Result& result);

} // namespace tavol
