#pragma once

#include "layout/Layouts.h"

#include <functional>
#include <string>
#include <vector>

namespace tavol::layout {

// What every arrangement shares: the room it has on the paper, the smallest picture it calls
// readable, central crops and the texts it gives when it cannot place the pictures. Pure
// functions; any thread.

// Below this, in cm, a picture's shorter side is too small to be worth printing: an arrangement
// that would go below it places nothing instead.
constexpr double kReadableSide = 1.0;

// The paper less the margin, where the pictures go.
struct Room {
    double left = 0, top = 0, width = 0, height = 0;
};

// The room on a paper of width x height for this margin and gap, less what a header and footer
// keep free (reserve). Empty with a message when the numbers make no sense (negative, not finite)
// or the margin and the words leave nothing.
bool roomOnPaper(double paperWidth, double paperHeight, double margin, double gap, const Reserve& reserve, Room& room,
                 std::string& message);

// The room the item's caption takes above and below its picture, each a finite number from 0 up
// (what cannot be is none).
double captionAbove(const Item& item);
double captionBelow(const Item& item);

// The part of a picture's cell its picture may take: the cell less its caption's room above and
// below. The caption's box then lies between the picture and the cell's edge.
PageRect pictureArea(const PageRect& cell, const Item& item);

// The picture's proportions, width / height: its own when they are a positive finite number, else
// square (nothing known is better drawn square than not at all).
double aspectOf(const Item& item);

// Whether the picture's true size is known, so that it can be cropped and turned (a missing
// picture's placeholder is not).
bool hasPixels(const Item& item);

// The largest rectangle of proportions aspect (width / height) centred on a picture of width x
// height pixels: left, top, right, bottom with right and bottom outside, at least one pixel each
// way. What is cut off is split evenly, the odd pixel going right or down.
IntRect centralCrop(int width, int height, double aspect);

// rect of proportions aspect as large as fits in cell, centred in it.
PageRect fitInCell(const PageRect& cell, double aspect);

// Each distinct share of count things over k parts, ceil(count / k), for k from 1 up, largest
// first, with the least k that gives it: how many columns make each row count, or how many pages
// each page size. visit returns true to stop there. Nothing for a count below 1.
void eachShare(long long count, const std::function<bool(long long parts, long long share)>& visit);

// Runs of pictures, one per page, as sizes in order: filled, every page perPage but the last;
// balanced, as few pages as perPage allows, their sizes differing by one at most, the larger first.
// One empty run for no pictures; perPage must be at least 1.
std::vector<size_t> filledRuns(size_t count, size_t perPage);
std::vector<size_t> balancedRuns(size_t count, size_t perPage);

// The items cut in runs of these sizes (they sum to items.size()), each run arranged on a page of
// its own by onePage; the placements come back in the items' order with their pages. The first
// page that cannot be arranged fails the whole, with its message and nothing placed.
Result onPages(const std::vector<Item>& items, const std::vector<size_t>& runs,
               const std::function<Result(const std::vector<Item>&)>& onePage);

// A failed result with this message and one unplaced placement per item.
Result failure(size_t items, const std::string& message);

// "7 pictures do not fit on this paper at a readable size ...": the text of a layout whose
// pictures would be smaller than kReadableSide.
std::string unreadableMessage(size_t items);

} // namespace tavol::layout
