#include "browser/ThumbLayout.h"

#include <gtest/gtest.h>
#include <ostream>

namespace tavol {

void PrintTo(const IntRect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

const IntRect kStrip{0, 0, 800, 124};

TEST(ThumbLayout, AStrip124PixelsHighHas104PixelCells114ApartFrom30)
{
    EXPECT_EQ(ThumbLayout::cellRect(0, kStrip, 0), (IntRect{30, 10, 134, 114}));
    EXPECT_EQ(ThumbLayout::cellRect(1, kStrip, 0), (IntRect{144, 10, 248, 114}));
    EXPECT_EQ(ThumbLayout::cellRect(3, kStrip, -500), (IntRect{-128, 10, -24, 114}));
    // A taller strip enlarges every cell; the offset stays.
    EXPECT_EQ(ThumbLayout::cellRect(1, {0, 0, 800, 200}, 7), (IntRect{227, 10, 407, 190}));
}

TEST(ThumbLayout, ACellShowsWhenItReachesIntoTheStrip)
{
    EXPECT_TRUE(ThumbLayout::cellShows({-103, 10, 1, 114}, kStrip));
    EXPECT_FALSE(ThumbLayout::cellShows({-104, 10, 0, 114}, kStrip));
    EXPECT_TRUE(ThumbLayout::cellShows({799, 10, 903, 114}, kStrip));
    EXPECT_FALSE(ThumbLayout::cellShows({800, 10, 904, 114}, kStrip));
}

struct FitCase {
    const char* what;
    IntRect cell;
    int w, h;
    IntRect fitted;
};

void PrintTo(const FitCase& c, std::ostream* os)
{
    *os << c.what;
}

class FitInCell : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitInCell, KeepsProportionsAndCentres)
{
    EXPECT_EQ(ThumbLayout::fitInCell(GetParam().cell, GetParam().w, GetParam().h), GetParam().fitted);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, FitInCell,
    ::testing::ValuesIn(std::vector<FitCase>{
        {"wide: centred down", {30, 10, 134, 114}, 400, 300, {30, 23, 134, 101}},
        {"narrow: centred across", {30, 10, 134, 114}, 300, 400, {43, 10, 121, 114}},
        {"square in a square cell fills it", {30, 10, 134, 114}, 400, 400, {30, 10, 134, 114}},
        {"odd remainder truncates", {0, 0, 105, 105}, 400, 267, {0, 17, 105, 87}},
        // A picture thinner than about 19:1 keeps 6 pixels across its thin side, centred, so its
        // inside is never empty, even within the 2-pixel frame of a selected thumbnail.
        {"10:1 is drawn as it is", {30, 10, 134, 114}, 1000, 100, {30, 57, 134, 67}},
        {"17:1 is drawn as it is", {30, 10, 134, 114}, 1700, 100, {30, 59, 134, 65}},
        {"thin 42:1: kept 6 high", {30, 10, 134, 114}, 4200, 100, {30, 59, 134, 65}},
        {"a one-pixel row: kept 6 high", {0, 0, 104, 104}, 400, 1, {0, 49, 104, 55}},
        {"a 65535 x 1 row: kept 6 high", {0, 0, 104, 104}, 65535, 1, {0, 49, 104, 55}},
        {"a one-pixel column: kept 6 wide", {0, 0, 104, 104}, 1, 400, {49, 0, 55, 104}},
        {"thin 50:1 upright: kept 6 wide", {30, 10, 134, 114}, 100, 5000, {79, 10, 85, 114}},
        {"a cell thinner than the least side: the cell", {0, 0, 4, 4}, 400, 1, {0, 0, 4, 4}},
        {"no pixels: the cell", {30, 10, 134, 114}, 0, 0, {30, 10, 134, 114}},
    }));

TEST(ThumbLayout, BandsSitAtBothEndsWithTheirDarkSideLeft)
{
    EXPECT_EQ(ThumbLayout::leftBand(kStrip), (IntRect{0, 0, 20, 124}));
    EXPECT_EQ(ThumbLayout::rightBand(kStrip), (IntRect{780, 0, 800, 124}));

    const auto columns = ThumbLayout::bandGradient({780, 0, 800, 124});
    ASSERT_EQ(columns.size(), 20u);
    EXPECT_EQ(columns.front().left, 799);
    EXPECT_EQ(columns.front().width, 1);
    EXPECT_EQ(columns.front().colour, RGB(209, 225, 244));
    EXPECT_EQ(columns.back().left, 780);
    EXPECT_EQ(columns.back().colour, RGB(81, 140, 207));

    // A band wider than 128 pixels paints columns of W / 128 pixels.
    const auto wide = ThumbLayout::bandGradient({0, 0, 300, 10});
    ASSERT_EQ(wide.size(), 150u);
    EXPECT_EQ(wide.front().left, 298);
    EXPECT_EQ(wide.front().width, 2);
    EXPECT_EQ(wide.back().left, 0);
}

// Ticks of the scroll timer while the pointer rests on one band, as the strip runs them.
int hoverUntilStill(int count, int scroll, bool left, bool right, int& ticks)
{
    ticks = 0;
    while (int step = ThumbLayout::hoverScrollStep(count, kStrip, scroll, left, right)) {
        scroll += step;
        if (++ticks > 10000)
            break;
    }
    return scroll;
}

TEST(ThumbLayout, HoveringABandScrollsUntilTheRowsEndIsInView)
{
    int ticks = 0;
    // Five clicks on the left band put the row 500 pixels left; the right band brings the first
    // cell back to 30 pixels from the edge and stops there.
    const int back = hoverUntilStill(12, -5 * ThumbLayout::kBandClickStep, false, true, ticks);
    EXPECT_EQ(back, 0);
    EXPECT_EQ(ticks, 100);
    EXPECT_EQ(ThumbLayout::cellRect(0, kStrip, back).left, 30);

    // The left band moves the row left until the last cell ends within 30 pixels of the right
    // edge, overshooting by at most 4 pixels.
    const int along = hoverUntilStill(12, 0, true, false, ticks);
    const int lastRight = ThumbLayout::cellRect(11, kStrip, along).right;
    EXPECT_LE(lastRight, 770);
    EXPECT_GT(lastRight, 770 - ThumbLayout::kHoverStep);

    // Nothing to scroll: no pictures, a row that fits, or no band under the pointer.
    EXPECT_EQ(ThumbLayout::hoverScrollStep(0, kStrip, -300, false, true), 0);
    EXPECT_EQ(ThumbLayout::hoverScrollStep(3, kStrip, 0, true, false), 0);
    EXPECT_EQ(ThumbLayout::hoverScrollStep(12, kStrip, -300, false, false), 0);
}

TEST(ThumbLayout, TheNameTakesALineAtTheBottomOfTheCellUnlessTheCellIsTooSmall)
{
    EXPECT_EQ(ThumbLayout::pictureBox({30, 10, 134, 114}, 16), (IntRect{30, 10, 134, 98}));
    EXPECT_EQ(ThumbLayout::labelBox({30, 10, 134, 114}, 16), (IntRect{30, 98, 134, 114}));
    EXPECT_EQ(ThumbLayout::pictureBox({0, 0, 20, 20}, 16), (IntRect{0, 0, 20, 20}));
    EXPECT_EQ(ThumbLayout::labelBox({0, 0, 20, 20}, 16).height(), 0);
}

struct ShownCase {
    int count;
    IntRect client;
    int scroll;
    int first, last;
};

void PrintTo(const ShownCase& c, std::ostream* os)
{
    *os << c.count << " cells, scroll " << c.scroll;
}

class ShownCells : public ::testing::TestWithParam<ShownCase> {};

// The cells a paint draws are exactly those cellShows accepts.
TEST_P(ShownCells, AreThoseThatReachIntoTheStrip)
{
    const ShownCase& c = GetParam();
    int first = 0, last = -1;
    ThumbLayout::shownCells(c.count, c.client, c.scroll, first, last);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
    for (int i = 0; i < c.count; ++i)
        EXPECT_EQ(ThumbLayout::cellShows(ThumbLayout::cellRect(i, c.client, c.scroll), c.client),
                  i >= first && i <= last)
            << i;
}

INSTANTIATE_TEST_SUITE_P(Offsets, ShownCells,
                         ::testing::ValuesIn(std::vector<ShownCase>{
                             {20, kStrip, 0, 0, 6},
                             {3, kStrip, 0, 0, 2},
                             {20, kStrip, -500, 4, 11},
                             {20, kStrip, -133, 0, 7},  // cell 0 ends at x = 1
                             {20, kStrip, -134, 1, 7},  // ... and at 0: gone
                             {20, kStrip, -1000, 8, 15},
                             {20, kStrip, -5000, 0, -1}, // far past the row: none
                             {0, kStrip, 0, 0, -1},
                             {20, {0, 0, 800, 200}, 7, 0, 4},
                         }));

TEST(ThumbLayout, ScrollingStopsAtTheFirstAndTheLastPicture)
{
    // 12 cells end at 30 + 12 x 114 - 10 = 1388: the last may come to 770, 618 pixels left.
    EXPECT_EQ(ThumbLayout::minScroll(12, kStrip), -618);
    EXPECT_EQ(ThumbLayout::minScroll(6, kStrip), 0); // the row fits: no scrolling at all
    EXPECT_EQ(ThumbLayout::minScroll(0, kStrip), 0);
    EXPECT_EQ(ThumbLayout::clampScroll(-700, 12, kStrip), -618);
    EXPECT_EQ(ThumbLayout::clampScroll(100, 12, kStrip), 0);
    EXPECT_EQ(ThumbLayout::clampScroll(-300, 12, kStrip), -300);
    EXPECT_EQ(ThumbLayout::clampScroll(-300, 6, kStrip), 0);

    // A cell brought into view moves the row as little as it can.
    EXPECT_EQ(ThumbLayout::scrollToShow(3, 12, kStrip, 0), 0);     // already whole
    EXPECT_EQ(ThumbLayout::scrollToShow(7, 12, kStrip, 0), -162);  // its right edge to 770
    EXPECT_EQ(ThumbLayout::scrollToShow(11, 12, kStrip, 0), -618);
    EXPECT_EQ(ThumbLayout::scrollToShow(2, 12, kStrip, -500), -228); // its left edge to 30
    EXPECT_EQ(ThumbLayout::scrollToShow(0, 12, kStrip, -500), 0);
    EXPECT_EQ(ThumbLayout::cellsPerPage(kStrip), 6);
    EXPECT_EQ(ThumbLayout::cellsPerPage({0, 0, 100, 124}), 1);
}

} // namespace
} // namespace tavol
