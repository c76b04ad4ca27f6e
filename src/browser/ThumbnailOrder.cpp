/*
 * Decides, from the view and count alone, which cells stay in memory and which cell the worker
 * reads next.
 */
#include "browser/ThumbnailOrder.h"

#include <algorithm>

namespace tavol {

ThumbnailOrder::Window ThumbnailOrder::keepWindow(Window view, int count, int side)
{
    if (count <= 0)
        return {};
    view.first = std::clamp(view.first, 0, count - 1);
    // last may end at first - 1, which keeps an empty view empty.
    view.last = std::clamp(view.last, view.first - 1, count - 1);
    // Example: count 100, view {5, 24}, side 400: margin is max(16, 80) = 80; each is 640000
    // bytes, fits is 104 - 20 = 84, so margin becomes 42 and the window is {0, 66}.
    long long margin = std::max<long long>(kMinKeep, (long long)kKeepViews * view.length());
    if (side > 0) {
        const long long each = 4LL * side * side;
        const long long fits = kKeepBytes / each - view.length();
        margin = std::min(margin, std::max(0LL, fits / 2));
    }
    const int reach = int(std::min<long long>(margin, count));
    const int first = view.length() > 0 ? view.first : 0;
    const int last = view.length() > 0 ? view.last : -1;
    return {std::max(0, first - reach), std::min(count - 1, last + reach)};
}

int ThumbnailOrder::next(int count, Window view, const std::function<bool(int)>& needs)
{
    if (count <= 0)
        return -1;
    if (view.length() == 0)
        view = {0, -1};
    // first may equal count, so an empty view past the end searches leftwards from the last cell.
    view.first = std::clamp(view.first, 0, count);
    view.last = std::clamp(view.last, view.first - 1, count - 1);
    for (int i = view.first; i <= view.last; ++i)
        if (needs(i))
            return i;
    // Outwards, the right side first: rows are read forwards.
    const int right = view.last + 1, left = view.first - 1;
    // Example: view {5, 7} tries 5, 6 and 7, then 8, 4, 9, 3 and so on; once one side runs out,
    // the other continues alone.
    for (int d = 0; right + d < count || left - d >= 0; ++d) {
        if (right + d < count && needs(right + d))
            return right + d;
        if (left - d >= 0 && needs(left - d))
            return left - d;
    }
    return -1;
}

} // namespace tavol
