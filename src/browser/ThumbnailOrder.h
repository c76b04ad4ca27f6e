#pragma once

#include <functional>

namespace tavol {

// In which order the thumbnail worker takes a listing's pictures, and which thumbnails are kept
// in memory: the cells in view come first, left to right, then the others outwards from them,
// one to the right, one to the left, and so on; scrolling hands the worker a new view and with it
// a new order. Only the cells near the view (the keep window) hold their thumbnails; the others
// are read back from the disk cache when they come near again.
// Pure functions; any thread.
class ThumbnailOrder {
public:
    // Cells first to last, both included; empty when last < first.
    struct Window {
        int first = 0;
        int last = -1;
        bool contains(int index) const { return index >= first && index <= last; }
        int length() const { return last >= first ? last - first + 1 : 0; }
        friend bool operator==(const Window&, const Window&) = default;
    };

    // The keep window stretches this many views of cells to each side of the view, and at least
    // kMinKeep cells; with thumbnails of `side` pixels it holds no more than kKeepBytes of them.
    static constexpr int kKeepViews = 4;
    static constexpr int kMinKeep = 16;
    static constexpr long long kKeepBytes = 64LL << 20;

    // The cells kept in memory around the view, within 0 .. count - 1. side: the thumbnails'
    // longer side in pixels (32 bits each), 0 for no limit by size.
    static Window keepWindow(Window view, int count, int side);

    // The first cell, in the order above, for which needs(index) is true; -1 when none is. An
    // empty view starts from cell 0.
    static int next(int count, Window view, const std::function<bool(int)>& needs);
};

} // namespace tavol
