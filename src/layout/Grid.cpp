#include "layout/LayoutRules.h"
#include "layout/Layouts.h"

#include <algorithm>
#include <cmath>

namespace tavol::layout {

namespace {

struct Cells {
    long long rows = 0, cols = 0;
    double width = 0, height = 0;
};

Cells cellsIn(const Room& room, long long rows, long long cols, double gap)
{
    return {rows, cols, (room.width - double(cols - 1) * gap) / double(cols),
            (room.height - double(rows - 1) * gap) / double(rows)};
}

// How much of the cells the pictures would show, in cm², and whether every one of them would be
// readable.
struct Coverage {
    double area = 0;
    bool readable = false;
};

Coverage coverage(const std::vector<Item>& items, const Cells& cells, bool fill)
{
    Coverage c;
    if (!(cells.width >= kReadableSide && cells.height >= kReadableSide))
        return c;
    c.readable = true;
    for (const Item& item : items) {
        // What the caption leaves of the cell: too little of it is as unreadable as a small cell.
        const PageRect area = pictureArea({0, cells.height, 0, cells.width}, item);
        if (!(area.bottom - area.top >= kReadableSide - 1e-9)) {
            c.readable = false;
            continue;
        }
        const PageRect r = fill && hasPixels(item) ? area : fitInCell(area, aspectOf(item));
        const double w = r.right - r.left, h = r.bottom - r.top;
        c.area += w * h;
        c.readable = c.readable && std::min(w, h) >= kReadableSide - 1e-9;
    }
    return c;
}

// The rows x cols whose pictures, fitted to their cells, cover most of the paper (cropping or
// not, this is also the shape that crops least); of two alike, the one with fewer empty cells.
// Each row count is tried with the fewest columns that hold the pictures (more columns of the
// same rows only narrow the cells). rows = 0 when none is readable.
Cells chosenCells(const std::vector<Item>& items, const Room& room, double gap)
{
    const long long n = (long long)items.size();
    Cells best;
    double bestArea = -1;
    long long bestEmpty = 0;
    eachShare(n, [&](long long cols, long long rows) {
        const Cells cells = cellsIn(room, rows, cols, gap);
        const Coverage c = coverage(items, cells, false);
        if (!c.readable)
            return false;
        const long long empty = rows * cols - n;
        const double tolerance = 1e-9 * std::max(c.area, bestArea);
        if (c.area > bestArea + tolerance || (std::abs(c.area - bestArea) <= tolerance && empty < bestEmpty)) {
            best = cells;
            bestArea = c.area;
            bestEmpty = empty;
        }
        return false;
    });
    return best;
}

std::string counted(long long count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// "A grid of 2 rows and 2 columns has room for 4 pictures, not 7."
std::string gridTooSmall(long long rows, long long cols, long long pictures)
{
    return "A grid of " + counted(rows, "row", "rows") + " and " + counted(cols, "column", "columns") +
           " has room for " + counted(rows * cols, "picture", "pictures") + ", not " + std::to_string(pictures) + ".";
}

} // namespace

Result grid(const std::vector<Item>& items, double paperWidth, double paperHeight, const GridOptions& options)
{
    Room room;
    std::string message;
    if (!roomOnPaper(paperWidth, paperHeight, options.margin, options.gap, options.reserve, room, message))
        return failure(items.size(), message);
    const long long n = (long long)items.size();
    if (n == 0)
        return {true, {}, {}};

    Cells cells;
    if (options.rows > 0 || options.cols > 0) {
        long long rows = options.rows, cols = options.cols;
        if (rows > 0 && cols > 0) {
            if (rows * cols < n)
                return failure(items.size(), gridTooSmall(rows, cols, n));
        } else if (rows > 0) {
            cols = (n + rows - 1) / rows;
        } else {
            rows = (n + cols - 1) / cols;
        }
        cells = cellsIn(room, rows, cols, options.gap);
        if (!coverage(items, cells, options.fill).readable)
            return failure(items.size(), unreadableMessage(items.size()));
    } else {
        cells = chosenCells(items, room, options.gap);
        if (cells.rows == 0 || !coverage(items, cells, options.fill).readable)
            return failure(items.size(), unreadableMessage(items.size()));
    }

    Result result;
    result.ok = true;
    result.placements.reserve(items.size());
    for (long long i = 0; i < n; ++i) {
        const Item& item = items[size_t(i)];
        const double left = room.left + double(i % cells.cols) * (cells.width + options.gap);
        const double top = room.top + double(i / cells.cols) * (cells.height + options.gap);
        const PageRect area = pictureArea({top, top + cells.height, left, left + cells.width}, item);
        Placement p;
        p.placed = true;
        if (options.fill && hasPixels(item)) {
            p.rect = area;
            p.crop = centralCrop(item.trueWidth, item.trueHeight, (area.right - area.left) / (area.bottom - area.top));
        } else {
            p.rect = fitInCell(area, aspectOf(item));
        }
        result.placements.push_back(p);
    }
    return result;
}

Result gridPages(const std::vector<Item>& items, double paperWidth, double paperHeight, const GridOptions& options)
{
    Room room;
    std::string message;
    if (!roomOnPaper(paperWidth, paperHeight, options.margin, options.gap, options.reserve, room, message))
        return failure(items.size(), message);
    if (options.perPage < 0)
        return failure(items.size(), "A page must hold at least 1 picture.");
    const long long n = (long long)items.size();
    const long long given = (long long)options.rows * options.cols;
    long long perPage = options.perPage;
    if (perPage == 0 && given > 0)
        perPage = given;
    if (perPage == 0 && (options.rows > 0 || options.cols > 0))
        return grid(items, paperWidth, paperHeight, options);
    if (given > 0 && perPage > given)
        return failure(items.size(), gridTooSmall(options.rows, options.cols, perPage));

    // Every page in the shape of the first, so that a contact sheet's rows line up page to page.
    const auto onShape = [&](long long rows, long long cols, const std::vector<size_t>& runs) {
        GridOptions page = options;
        page.rows = int(rows);
        page.cols = int(cols);
        return onPages(items, runs, [&](const std::vector<Item>& run) {
            return grid(run, paperWidth, paperHeight, page);
        });
    };
    if (perPage > 0) {
        const std::vector<size_t> runs = filledRuns(items.size(), size_t(perPage));
        const long long first = (long long)runs.front();
        if (n == 0)
            return {true, {}, {}};
        long long rows = options.rows, cols = options.cols;
        if (rows > 0 && cols == 0) {
            cols = (first + rows - 1) / rows;
        } else if (cols > 0 && rows == 0) {
            rows = (first + cols - 1) / cols;
        } else if (rows == 0) {
            const Cells cells = chosenCells({items.begin(), items.begin() + first}, room, options.gap);
            if (cells.rows == 0)
                return failure(items.size(), unreadableMessage(size_t(first)));
            rows = cells.rows;
            cols = cells.cols;
        }
        return onShape(rows, cols, runs);
    }

    // Neither shape nor count given: the fewest pages whose grid keeps every picture readable.
    if (n == 0)
        return {true, {}, {}};
    Result result = failure(items.size(), unreadableMessage(items.size()));
    eachShare(n, [&](long long, long long size) {
        const Cells cells = chosenCells({items.begin(), items.begin() + size}, room, options.gap);
        if (cells.rows == 0)
            return false;
        Result flowed = onShape(cells.rows, cells.cols, filledRuns(items.size(), size_t(size)));
        if (flowed.ok)
            result = std::move(flowed);
        return result.ok;
    });
    return result;
}

} // namespace tavol::layout
