#pragma once

#include "platform/Rect.h"

#include <vector>

namespace tavol {

// Where things go in the thumbnail strip, in the strip's client pixels (left, top, right,
// bottom; right and bottom outside), and how its bands scroll it. Pure functions; the strip
// window calls them on every paint, click and timer tick.
class ThumbLayout {
public:
    static constexpr int kMargin = 10;     // around and between cells
    static constexpr int kBandWidth = 20;  // each scroll band at the strip's ends
    static constexpr int kBandClickStep = 100;
    static constexpr int kHoverStep = 5;
    // The thinnest side a thumbnail is drawn with: the selected frame's 2 pixels on both sides
    // and 2 pixels of picture inside them.
    static constexpr int kMinDrawnSide = 6;

    // Cell i of a client rectangle (l, t, r, b) scrolled by `scroll` pixels: a square of side
    // s = (b - t) - 2 * margin whose left edge is i * (s + margin) + scroll + margin + band and
    // whose top edge is the margin. A 124-pixel-high strip gives 104-pixel cells 114 apart, the
    // first starting 30 pixels from the left.
    static IntRect cellRect(int index, const IntRect& client, int scroll);
    // Whether a cell is drawn: its right edge past 0 and its left edge before the client's right.
    static bool cellShows(const IntRect& cell, const IntRect& client);
    // The cells drawn at this scroll offset, first to last; last < first when none is.
    static void shownCells(int count, const IntRect& client, int scroll, int& first, int& last);

    // Where a cell's picture goes and where its file name goes: the name takes a line of
    // labelHeight pixels at the bottom of the cell, the picture the square above it. A cell too
    // small for both (less than twice the line) shows no name: the picture takes it whole.
    static IntRect pictureBox(const IntRect& cell, int labelHeight);
    static IntRect labelBox(const IntRect& cell, int labelHeight);

    // The scroll offsets the row may take: from the one that puts the last cell's right edge
    // kMargin inside the right band (never more than 0) to 0, the first cell kMargin right of
    // the left band. No band, click, key or wheel scrolls past the first or the last picture.
    static int minScroll(int count, const IntRect& client);
    static int clampScroll(int scroll, int count, const IntRect& client);
    // The offset that brings cell index wholly between the bands, changing scroll as little as it
    // can (kept when the cell shows whole already), within the offsets above.
    static int scrollToShow(int index, int count, const IntRect& client, int scroll);
    // How many cells show whole between the bands: what Page Up and Page Down move by (at least 1).
    static int cellsPerPage(const IntRect& client);

    // A picture of iw x ih pixels fitted into a cell, proportions kept. When the height limits
    // (ch / ih < cw / iw) the rectangle keeps the cell's top and bottom and is centred across,
    // dw = trunc(iw * ch / ih + 0.5) wide; otherwise (also when the scales are equal) it keeps
    // the cell's left and right and is centred down, dh = trunc(ih * cw / iw + 0.5) high. The
    // centring offset is (cell size - drawn size) / 2 truncated toward zero. The drawn size is
    // never below kMinDrawnSide (nor above the cell): in 104-pixel cells a picture longer than
    // about 19:1 would otherwise leave its frame with nothing inside, a cell that cannot be clicked or dragged.
    // A picture without pixels fills the cell.
    static IntRect fitInCell(const IntRect& cell, int iw, int ih);

    // The scroll bands: 20-pixel strips at the client's left and right ends, full height.
    static IntRect leftBand(const IntRect& client);
    static IntRect rightBand(const IntRect& client);

    // A band's gradient as columns to fill, right to left: with W the band's width and step
    // c = max(W / 128, 1), running sums R, G, B grow by 134c, 89c, 38c per column while the
    // remaining width d >= c; the column at band left + d, c pixels wide, takes
    // (215 - R / W, 229 - G / W, 245 - B / W), each kept to its low 8 bits. A 20-pixel band
    // runs from RGB(209,225,244) at its right edge to RGB(81,140,207) at its left.
    struct Column {
        int left = 0;
        int width = 0;
        COLORREF colour = 0;
    };
    static std::vector<Column> bandGradient(const IntRect& band);

    // What one timer tick adds to the scroll offset while the pointer rests on a band, for a
    // strip of `count` cells: over the left band -5 while the last cell's right edge lies past
    // client right - 30, over the right band +5 while the first cell's left edge lies before 30.
    // The cells are placed from the offset itself, so the stop holds however often the strip
    // repaints; the strip clamps the sum (clampScroll), so it never overshoots.
    static int hoverScrollStep(int count, const IntRect& client, int scroll, bool overLeftBand, bool overRightBand);
};

} // namespace tavol
