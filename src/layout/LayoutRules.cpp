/*
 * Gives every arrangement its common pieces: the room left on the paper, a picture's area inside
 * its cell and how it is fitted or cropped there, the grid shapes or page sizes worth trying,
 * per-page runs of items, and failure results. All functions are pure. roomOnPaper validates the
 * paper, margin, gap and reserve and yields the Room that callers place cells in. onPages cuts the
 * items into the given runs, calls onePage once per run in order, and joins the placements in item
 * order with their page index.
 */
#include "layout/LayoutRules.h"

#include <algorithm>
#include <cmath>

namespace tavol::layout {

bool roomOnPaper(double paperWidth, double paperHeight, double margin, double gap, const Reserve& reserve, Room& room,
                 std::string& message)
{
    // Clearing room first means every false return leaves it empty.
    room = {};
    // The negated form also rejects NaN, since every comparison with NaN is false.
    if (!(std::isfinite(paperWidth) && std::isfinite(paperHeight) && paperWidth > 0 && paperHeight > 0)) {
        message = "The paper has no size to arrange pictures on.";
        return false;
    }
    if (!(std::isfinite(margin) && margin >= 0) || !(std::isfinite(gap) && gap >= 0)) {
        message = "The margin and the gap must be centimetres from 0 up.";
        return false;
    }
    if (!(std::isfinite(reserve.top) && reserve.top >= 0 && std::isfinite(reserve.bottom) && reserve.bottom >= 0)) {
        message = "The header and the footer must keep centimetres from 0 up.";
        return false;
    }
    // A header lies in the margin when the margin is wide enough for it.
    const double top = std::max(margin, reserve.top), bottom = std::max(margin, reserve.bottom);
    // Example: 21 x 29.7 paper, margin 1, header reserve 2.5, no footer: width 19, height 29.7 -
    // 2.5 - 1 = 26.2.
    const double width = paperWidth - 2 * margin, height = paperHeight - top - bottom;
    if (!(width >= kReadableSide && height >= kReadableSide)) {
        // The longer text is chosen only when a header or footer reserve is larger than the
        // margin.
        message = top > margin || bottom > margin ? "The margin, the header and the footer leave no room on the paper."
                                                  : "The margin leaves no room on the paper.";
        return false;
    }
    room = {margin, top, width, height};
    return true;
}

namespace {

double roomOrNone(double cm)
{
    // NaN, infinity, zero and negatives all become 0.
    return std::isfinite(cm) && cm > 0 ? cm : 0;
}

} // namespace

double captionAbove(const Item& item)
{
    return roomOrNone(item.captionAbove);
}

double captionBelow(const Item& item)
{
    return roomOrNone(item.captionBelow);
}

PageRect pictureArea(const PageRect& cell, const Item& item)
{
    return {cell.top + captionAbove(item), cell.bottom - captionBelow(item), cell.left, cell.right};
}

double aspectOf(const Item& item)
{
    return std::isfinite(item.aspect) && item.aspect > 0 ? item.aspect : 1.0;
}

bool hasPixels(const Item& item)
{
    return item.trueWidth > 0 && item.trueHeight > 0;
}

IntRect centralCrop(int width, int height, double aspect)
{
    int w = width, h = height;
    // Example: 4000 x 3000 to aspect 1: 1.333 > 1, so w = 3000, h stays 3000, left = 500, giving
    // {500, 0, 3500, 3000}. The clamp keeps each side between 1 and the picture's own.
    if (double(width) / height > aspect)
        w = int(std::clamp<long long>(std::llround(height * aspect), 1, width));
    else
        h = int(std::clamp<long long>(std::llround(width / aspect), 1, height));
    // Integer halving floors, so left or top gets the smaller half and the odd pixel is cut on the
    // right or bottom.
    const int left = (width - w) / 2, top = (height - h) / 2;
    return {left, top, left + w, top + h};
}

PageRect fitInCell(const PageRect& cell, double aspect)
{
    const double cw = cell.right - cell.left, ch = cell.bottom - cell.top;
    double w = cw, h = ch;
    // Example: a 4 x 2 cell at aspect 1: 2 > 1, so w = 2, h = 2, offset 1 from the left.
    if (cw / ch > aspect)
        w = ch * aspect;
    else
        h = cw / aspect;
    const double left = cell.left + (cw - w) / 2, top = cell.top + (ch - h) / 2;
    return {top, top + h, left, left + w};
}

void eachShare(long long count, const std::function<bool(long long parts, long long share)>& visit)
{
    long long last = 0;
    for (long long parts = 1; parts <= count; ++parts) {
        const long long share = (count + parts - 1) / parts;
        // Example: count 7 gives shares 7, 4, 3, 2, 2, 2, 1; parts 5 and 6 repeat 2 and are
        // skipped, so visit sees (1,7), (2,4), (3,3), (4,2), (7,1).
        if (share == last)
            continue;
        last = share;
        if (visit(parts, share))
            return;
    }
}

std::vector<size_t> filledRuns(size_t count, size_t perPage)
{
    std::vector<size_t> runs;
    // Example: 7 at 3 a page gives 3, 3, 1.
    for (size_t left = count; left > 0; left -= std::min(left, perPage))
        runs.push_back(std::min(left, perPage));
    // No items still make one page, so callers can read runs.front().
    if (runs.empty())
        runs.push_back(0);
    return runs;
}

std::vector<size_t> balancedRuns(size_t count, size_t perPage)
{
    // Example: 29 at 10: 3 pages of 9, and the remainder 2 adds one each to the first two: 10, 10,
    // 9.
    const size_t pages = std::max<size_t>(1, (count + perPage - 1) / perPage);
    std::vector<size_t> runs(pages, count / pages);
    for (size_t k = 0; k < count % pages; ++k)
        ++runs[k];
    return runs;
}

Result onPages(const std::vector<Item>& items, const std::vector<size_t>& runs,
               const std::function<Result(const std::vector<Item>&)>& onePage)
{
    Result result;
    result.ok = true;
    result.pages = int(runs.size());
    result.placements.reserve(items.size());
    size_t begin = 0;
    for (size_t page = 0; page < runs.size(); ++page) {
        const std::vector<Item> run(items.begin() + std::ptrdiff_t(begin),
                                    items.begin() + std::ptrdiff_t(begin + runs[page]));
        begin += runs[page];
        Result placed = onePage(run);
        // A failing page discards the placements of the pages before it.
        if (!placed.ok)
            return failure(items.size(), placed.message);
        for (Placement& p : placed.placements) {
            // Overwrites any page the one-page result set, numbering from the first run.
            p.page = int(page);
            result.placements.push_back(std::move(p));
        }
    }
    return result;
}

Result failure(size_t items, const std::string& message)
{
    Result result;
    result.message = message;
    result.placements.assign(items, Placement{});
    return result;
}

std::string unreadableMessage(size_t items)
{
    return std::to_string(items) + (items == 1 ? " picture does" : " pictures do") +
           " not fit on this paper at a readable size (at least 1 cm each way): use a larger paper, a smaller "
           "margin or gap, or fewer pictures.";
}

} // namespace tavol::layout
