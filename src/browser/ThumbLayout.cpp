/*
 * Geometry of the thumbnail strip as pure functions of the client rectangle and a scroll offset.
 * Cells are squares as tall as the client less two margins, laid left to right after the left band
 * at a pitch of side plus one margin, shifted by scroll, which clampScroll keeps between minScroll
 * and 0. shownCells, scrollToShow and hoverScrollStep all derive from cellRect, so a change to its
 * formula must be matched in shownCells' arithmetic.
 */
#include "browser/ThumbLayout.h"

#include <algorithm>

namespace tavol {

IntRect ThumbLayout::cellRect(int index, const IntRect& client, int scroll)
{
    const int side = client.height() - 2 * kMargin;
    // With scroll 0, cell 0 starts one margin after the left band; each further cell adds side +
    // kMargin.
    const int left = index * (side + kMargin) + scroll + kMargin + kBandWidth;
    return {left, kMargin, left + side, kMargin + side};
}

bool ThumbLayout::cellShows(const IntRect& cell, const IntRect& client)
{
    return cell.right > 0 && cell.left < client.right;
}

void ThumbLayout::shownCells(int count, const IntRect& client, int scroll, int& first, int& last)
{
    first = 0;
    last = -1;
    if (count <= 0)
        return;
    const int side = client.height() - 2 * kMargin;
    const int pitch = side + kMargin;
    if (pitch <= 0)
        return;
    // Cell i spans [i * pitch + origin, i * pitch + origin + side): drawn while its right edge is
    // past 0 (i > (-origin - side) / pitch) and its left edge before the client's right
    // (i < (right - origin) / pitch).
    const auto floorDiv = [](long long a, long long b) { return a / b - (a % b != 0 && a < 0); };
    const long long origin = (long long)scroll + kMargin + kBandWidth;
    const long long lo = floorDiv(-origin - side, pitch) + 1;
    // Negating the floor of the negation gives the ceiling, so hi is the last i with i * pitch <
    // right - origin.
    const long long hi = -floorDiv(-((long long)client.right - origin), pitch) - 1; // ceil - 1
    first = int(std::clamp<long long>(lo, 0, count));
    last = int(std::clamp<long long>(hi, -1, count - 1));
    // No cell in view, or count exceeded: the empty range 0..-1.
    if (last < first) {
        first = 0;
        last = -1;
    }
}

IntRect ThumbLayout::pictureBox(const IntRect& cell, int labelHeight)
{
    // A label is taken only from a cell at least twice its height; otherwise the picture keeps the
    // whole cell and labelBox is an empty strip at the bottom edge.
    if (labelHeight <= 0 || cell.height() < 2 * labelHeight)
        return cell;
    return {cell.left, cell.top, cell.right, cell.bottom - labelHeight};
}

IntRect ThumbLayout::labelBox(const IntRect& cell, int labelHeight)
{
    if (labelHeight <= 0 || cell.height() < 2 * labelHeight)
        return {cell.left, cell.bottom, cell.right, cell.bottom};
    return {cell.left, cell.bottom - labelHeight, cell.right, cell.bottom};
}

int ThumbLayout::minScroll(int count, const IntRect& client)
{
    if (count <= 0)
        return 0;
    const int lastRight = cellRect(count - 1, client, 0).right;
    // Scroll that puts the last cell's right edge at the right limit; 0 when all cells fit.
    return std::min(0, client.right - kBandWidth - kMargin - lastRight);
}

int ThumbLayout::clampScroll(int scroll, int count, const IntRect& client)
{
    return std::clamp(scroll, minScroll(count, client), 0);
}

int ThumbLayout::scrollToShow(int index, int count, const IntRect& client, int scroll)
{
    if (index < 0 || index >= count)
        return clampScroll(scroll, count, client);
    const IntRect cell = cellRect(index, client, scroll);
    const int leftLimit = client.left + kBandWidth + kMargin, rightLimit = client.right - kBandWidth - kMargin;
    if (cell.left < leftLimit)
        scroll += leftLimit - cell.left;
    else if (cell.right > rightLimit)
        scroll -= std::min(cell.right - rightLimit, cell.left - leftLimit);
    return clampScroll(scroll, count, client);
}

int ThumbLayout::cellsPerPage(const IntRect& client)
{
    const int side = client.height() - 2 * kMargin;
    const int room = client.width() - 2 * kBandWidth - kMargin;
    if (side <= 0)
        return 1;
    // Whole cells that fit between the bands, never fewer than one, also when the client has no
    // height.
    return std::max(1, room / (side + kMargin));
}

IntRect ThumbLayout::fitInCell(const IntRect& cell, int iw, int ih)
{
    if (iw <= 0 || ih <= 0)
        return cell;
    const int cw = cell.width(), ch = cell.height();
    const double scaleAcross = double(cw) / iw, scaleDown = double(ch) / ih;
    // The smaller scale wins: a 200x50 image in a 100x100 cell takes scaleAcross 0.5, giving
    // height 25 centred at top + 37.
    if (scaleDown < scaleAcross) {
        // Clamped to at least kMinDrawnSide, or the cell's side if smaller, so a thin picture
        // stays visible.
        const int dw = std::clamp(int(iw * scaleDown + 0.5), std::min(kMinDrawnSide, cw), std::max(cw, 0));
        const int left = cell.left + (cw - dw) / 2;
        return {left, cell.top, left + dw, cell.bottom};
    }
    const int dh = std::clamp(int(ih * scaleAcross + 0.5), std::min(kMinDrawnSide, ch), std::max(ch, 0));
    const int top = cell.top + (ch - dh) / 2;
    return {cell.left, top, cell.right, top + dh};
}

IntRect ThumbLayout::leftBand(const IntRect& client)
{
    return {client.left, client.top, client.left + kBandWidth, client.bottom};
}

IntRect ThumbLayout::rightBand(const IntRect& client)
{
    return {client.right - kBandWidth, client.top, client.right, client.bottom};
}

std::vector<ThumbLayout::Column> ThumbLayout::bandGradient(const IntRect& band)
{
    std::vector<Column> columns;
    const int width = band.width();
    if (width <= 0)
        return columns;
    // About 128 columns at most; in each, the accumulated sums grow, so the colour darkens from
    // the band's right edge to its left.
    const int step = std::max(width / 128, 1);
    long long r = 0, g = 0, b = 0;
    for (int remaining = width; remaining >= step;) {
        r += 134LL * step;
        g += 89LL * step;
        b += 38LL * step;
        remaining -= step;
        // Columns are emitted from the right: remaining is the offset of this column's left edge.
        columns.push_back({band.left + remaining, step,
                           RGB(int(215 - r / width), int(229 - g / width), int(245 - b / width))});
    }
    return columns;
}

int ThumbLayout::hoverScrollStep(int count, const IntRect& client, int scroll, bool overLeftBand, bool overRightBand)
{
    if (count <= 0)
        return 0;
    int step = 0;
    // Over the left band with cells still beyond the right limit, the step is negative; over the
    // right band with cells before the left limit, positive; both together cancel.
    if (overLeftBand && cellRect(count - 1, client, scroll).right > client.right - kBandWidth - kMargin)
        step -= kHoverStep;
    if (overRightBand && cellRect(0, client, scroll).left < kBandWidth + kMargin)
        step += kHoverStep;
    return step;
}

} // namespace tavol
