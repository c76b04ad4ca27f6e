#include "layout/LayoutRules.h"
#include "layout/Layouts.h"
#include "model/NumberText.h"

#include <algorithm>
#include <cmath>

namespace tavol::layout {

namespace {

// The most room any picture's caption takes above and below its print: every row of prints keeps
// that much, so that the rows line up and every page holds as many.
struct CaptionRoom {
    double above = 0, below = 0;
};

CaptionRoom captionRoomOf(const std::vector<Item>& items)
{
    CaptionRoom room;
    for (const Item& item : items) {
        room.above = std::max(room.above, captionAbove(item));
        room.below = std::max(room.below, captionBelow(item));
    }
    return room;
}

// The prints of one orientation that fit in the room, as a block of rows x cols, each row a print
// and its captions' room.
struct Sheet {
    double width = 0, height = 0; // of one print
    long long rows = 0, cols = 0;
    long long capacity() const { return rows * cols; }
};

Sheet sheetOf(const Room& room, double width, double height, double captions, double gap)
{
    // A print that fits exactly must count, whatever the last bit of the sums says.
    auto count = [gap](double room, double side) {
        return (long long)std::floor((room + gap) / (side + gap) + 1e-9);
    };
    return {width, height, count(room.height, height + captions), count(room.width, width)};
}

// How much of a picture of proportions aspect a print of proportions cell keeps when cropped
// centrally to it: 1 for the same proportions.
double kept(double aspect, double cell)
{
    return std::min(aspect, cell) / std::max(aspect, cell);
}

// Whether the picture shows more of itself in the print after a quarter turn. A picture of no
// known size is never turned: there is nothing to turn.
bool turnsBetter(const Item& item, double cell)
{
    if (!hasPixels(item))
        return false;
    const double aspect = double(item.trueWidth) / item.trueHeight;
    return kept(1 / aspect, cell) > kept(aspect, cell) * (1 + 1e-12);
}

// The print both ways round in the room of the paper, or why no print can be placed there (a
// paper with no room, a print too small to read or too large for the room): refused not empty.
struct Sheets {
    Room room;
    CaptionRoom captions;
    Sheet asGiven, turned;
    std::string refused;
};

Sheets sheetsOn(double paperWidth, double paperHeight, const PhotoSizeOptions& options, const CaptionRoom& captions)
{
    Sheets s;
    s.captions = captions;
    if (!roomOnPaper(paperWidth, paperHeight, options.margin, options.gap, options.reserve, s.room, s.refused))
        return s;
    const double shorter = std::min(options.width, options.height), longer = std::max(options.width, options.height);
    if (!(std::isfinite(longer) && shorter >= kReadableSide)) {
        s.refused = "A print size must be at least 1 cm each way.";
        return s;
    }
    const double captionRoom = captions.above + captions.below;
    s.asGiven = sheetOf(s.room, options.width, options.height, captionRoom, options.gap);
    s.turned = sheetOf(s.room, options.height, options.width, captionRoom, options.gap);
    if (s.asGiven.capacity() == 0 && s.turned.capacity() == 0)
        s.refused = "A print of " + formatDouble(shorter) + " × " + formatDouble(longer) + " cm" +
                    (captionRoom > 0 ? " with its caption" : "") + " does not fit on this paper within the margin.";
    return s;
}

long long turnsNeeded(const std::vector<Item>& items, const Sheet& sheet)
{
    const size_t placed = size_t(std::min<long long>(sheet.capacity(), (long long)items.size()));
    long long turns = 0;
    for (size_t i = 0; i < placed; ++i)
        turns += turnsBetter(items[i], sheet.width / sheet.height) ? 1 : 0;
    return turns;
}

std::string leftOutMessage(size_t count)
{
    return count == 1 ? "1 picture did not fit on the paper and was left where it is."
                      : std::to_string(count) + " pictures did not fit on the paper and were left where they are.";
}

// The items on one page of prints of the sheets given (not refused).
Result placePrints(const std::vector<Item>& items, const PhotoSizeOptions& options, const Sheets& sheets)
{
    const Room& room = sheets.room;
    const CaptionRoom& captions = sheets.captions;
    const Sheet &asGiven = sheets.asGiven, &turned = sheets.turned;

    // The print either way round: the one that holds more, or of two that hold as many, the one
    // that needs fewer pictures turned.
    Sheet sheet = asGiven;
    if (turned.capacity() > asGiven.capacity() ||
        (turned.capacity() == asGiven.capacity() && turnsNeeded(items, turned) < turnsNeeded(items, asGiven)))
        sheet = turned;

    // The block of prints is centred in the room, so the paper's borders come out even.
    const double rowHeight = captions.above + sheet.height + captions.below;
    const double blockWidth = double(sheet.cols) * sheet.width + double(sheet.cols - 1) * options.gap;
    const double blockHeight = double(sheet.rows) * rowHeight + double(sheet.rows - 1) * options.gap;
    const double left0 = room.left + (room.width - blockWidth) / 2, top0 = room.top + (room.height - blockHeight) / 2;
    const double cellAspect = sheet.width / sheet.height;

    Result result;
    result.ok = true;
    result.placements.assign(items.size(), Placement{});
    const size_t placed = size_t(std::min<long long>(sheet.capacity(), (long long)items.size()));
    for (size_t i = 0; i < placed; ++i) {
        const Item& item = items[i];
        const double left = left0 + double((long long)i % sheet.cols) * (sheet.width + options.gap);
        const double top = top0 + double((long long)i / sheet.cols) * (rowHeight + options.gap) + captions.above;
        const PageRect cell{top, top + sheet.height, left, left + sheet.width};
        Placement& p = result.placements[i];
        p.placed = true;
        if (!hasPixels(item)) {
            p.rect = fitInCell(cell, aspectOf(item));
            continue;
        }
        p.rect = cell;
        p.turned = turnsBetter(item, cellAspect);
        p.crop = p.turned ? centralCrop(item.trueHeight, item.trueWidth, cellAspect)
                          : centralCrop(item.trueWidth, item.trueHeight, cellAspect);
    }
    if (placed < items.size())
        result.message = leftOutMessage(items.size() - placed);
    return result;
}

} // namespace

Result photoSize(const std::vector<Item>& items, double paperWidth, double paperHeight,
                 const PhotoSizeOptions& options)
{
    const Sheets sheets = sheetsOn(paperWidth, paperHeight, options, captionRoomOf(items));
    if (!sheets.refused.empty())
        return failure(items.size(), sheets.refused);
    return placePrints(items, options, sheets);
}

Result photoSizePages(const std::vector<Item>& items, double paperWidth, double paperHeight,
                      const PhotoSizeOptions& options)
{
    // What one page holds hangs on no picture but the largest caption of all, whose room every
    // page's rows keep so that the pages line up: the larger of the two ways round.
    const Sheets sheets = sheetsOn(paperWidth, paperHeight, options, captionRoomOf(items));
    if (!sheets.refused.empty())
        return failure(items.size(), sheets.refused);
    const long long capacity = std::max(sheets.asGiven.capacity(), sheets.turned.capacity());
    return onPages(items, filledRuns(items.size(), size_t(capacity)),
                   [&](const std::vector<Item>& run) { return placePrints(run, options, sheets); });
}

} // namespace tavol::layout
