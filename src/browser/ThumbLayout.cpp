#include "browser/ThumbLayout.h"

#include <algorithm>

namespace tavol {

IntRect ThumbLayout::cellRect(int index, const IntRect& client, int scroll)
{
    const int side = client.height() - 2 * kMargin;
    const int left = index * (side + kMargin) + scroll + kMargin + kBandWidth;
    return {left, kMargin, left + side, kMargin + side};
}

bool ThumbLayout::cellShows(const IntRect& cell, const IntRect& client)
{
    return cell.right > 0 && cell.left < client.right;
}

IntRect ThumbLayout::fitInCell(const IntRect& cell, int iw, int ih)
{
    if (iw <= 0 || ih <= 0)
        return cell;
    const int cw = cell.width(), ch = cell.height();
    const double scaleAcross = double(cw) / iw, scaleDown = double(ch) / ih;
    if (scaleDown < scaleAcross) {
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
    const int step = std::max(width / 128, 1);
    long long r = 0, g = 0, b = 0;
    for (int remaining = width; remaining >= step;) {
        r += 134LL * step;
        g += 89LL * step;
        b += 38LL * step;
        remaining -= step;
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
    if (overLeftBand && cellRect(count - 1, client, scroll).right > client.right - kBandWidth - kMargin)
        step -= kHoverStep;
    if (overRightBand && cellRect(0, client, scroll).left < kBandWidth + kMargin)
        step += kHoverStep;
    return step;
}

} // namespace tavol
