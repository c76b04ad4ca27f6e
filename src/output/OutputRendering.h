#pragma once

#include "platform/Rect.h"

#include <functional>
#include <vector>

namespace tavol {

class CDrawableObject;
class CTavolDoc;
class Surface;

// What is drawn over the pictures: the selected picture's handles and the page frame. The
// page view, image generation, both ways of printing and the command line pass it explicitly;
// nothing is kept between calls.
struct RenderOverlay {
    int selected = -1;      // index of the selected picture, -1 for none
    bool rotateMode = false; // handles as corner circles instead of eight squares
    bool printFrame = false; // a 1-pixel black line around the page rectangle
    int skipped = -1;       // a picture left out (the page view's cache leaves out the selection)
    // The words that lie on top of everything they touch (see drawWordsApart) are left out, for a
    // printer to draw as text over the page printed as a picture.
    bool wordsApart = false;
    // Pictures that touch the paper's edge are drawn this many cm past it (Bleed::extend), over
    // the surface beyond pageRect; 0 for none.
    double bleed = 0;
};

// Draws the whole composition onto the surface with the page (0, paper height, 0, paper width)
// mapped onto pageRect: pictures bottom first, then the selected picture's handles over it, then
// the frame. Every picture's device geometry (screen rectangle, region, handles) is replaced by
// that of this surface. Returns the handle rectangles of the selected picture, empty without one.
// The pictures of a composition opened for one render are decoded batch by batch on the way, and
// each is drawn as soon as it is decoded and nothing below it that it may cover is still to come
// (pictures that cannot touch each other may be drawn in any order); one that cannot be had
// leaves the surface failed and ends the drawing.
// What the caller of output rendering does on the way, optional.
struct RenderSteps {
    // Called once before any picture is drawn (the caller paints the paper there): for a
    // composition opened for one render, while its first pictures are being decoded.
    std::function<void()> beforePictures;
};
std::vector<IntRect> renderComposition(CTavolDoc& doc, Surface& surface, const IntRect& pageRect,
                                       const RenderOverlay& overlay, const RenderSteps& steps = {});

// The words of the page that nothing above them in the stacking order touches — text boxes, the
// captions of pictures, the header and footer — drawn alone, with the page mapped onto pageRect as
// renderComposition maps it: what a page rendered with RenderOverlay::wordsApart left out. Drawn on
// a printer they stay text, sharp at any size and found by a PDF reader; words that lie under
// a picture stay in the picture of the page, where the picture hides what it hides.
void drawWordsApart(CTavolDoc& doc, Surface& surface, const IntRect& pageRect);

// Fills a picture's caption with the words the page shown gives its template (its file's data,
// the page's number): what drawing the picture shows. Nothing for a picture without a caption or
// another object. Whoever draws an object outside renderComposition calls it first.
void fillCaptionWords(const CTavolDoc& doc, CDrawableObject& object);

// Maps one object onto pageRect for the whole page of the document, ready to draw, move or resize.
void preparePageMapping(const CTavolDoc& doc, CDrawableObject& object, const IntRect& pageRect);

// The surface pixels drawing an object can touch under its page mapping, margin pixels more on
// every side: its extent, and while it is turned by an angle the circle about the centre of its
// rectangle that holds the extent turned.
IntRect drawnReach(CDrawableObject& object, int margin);

// Paints the handles of a drawn object and returns their rectangles, indexed like its handles:
// 12 x 12 filled black squares on all eight, or in rotate mode 16 x 16 circles with a 2-pixel
// black outline on the four corners (the other four rectangles empty). Sizes are device pixels.
std::vector<IntRect> paintHandles(Surface& surface, const CDrawableObject& object, bool rotateMode);

} // namespace tavol
