#include "view/PageLayout.h"

#include <gtest/gtest.h>
#include <ostream>

namespace tavol {
namespace {

struct LayoutCase {
    const char* name;
    IntRect client;
    double paperWidth, paperHeight, zoom;
    IntRect page, scroll;
};

void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

class PageLayoutTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PageLayoutTable, FitsThePageWithAMarginAndGrowsItFromItsTopLeftCorner)
{
    const LayoutCase& c = GetParam();
    const std::optional<PageLayout> layout = layoutPage(c.client, c.paperWidth, c.paperHeight, c.zoom);
    ASSERT_TRUE(layout.has_value());
    EXPECT_EQ(layout->pageRect, c.page);
    EXPECT_EQ(layout->scrollRect, c.scroll);
}

const LayoutCase kLayoutCases[] = {
    // The window is relatively wider than the page: the height fills, the width is padded.
    {"A4LandscapeIn800x600", {0, 0, 800, 600}, 29.7, 21.0, 1.0, {15, 28, 785, 572}, {0, 0, 800, 600}},
    {"A4LandscapeZoom2", {0, 0, 800, 600}, 29.7, 21.0, 2.0, {15, 28, 1555, 1116}, {0, 0, 1570, 1144}},
    // dy = 570, pw = trunc(21 * 570 / 29.7) = 403, pad = (770 - 403) / 2 = 183.
    {"A4PortraitIn800x600", {0, 0, 800, 600}, 21.0, 29.7, 1.0, {198, 15, 602, 585}, {0, 0, 800, 600}},
    // Zoomed until the scroll area is taller than wide: the page still ends inside it, with the
    // margin below.
    {"A4PortraitZoom3", {0, 0, 800, 600}, 21.0, 29.7, 3.0, {198, 15, 1410, 1725}, {0, 0, 1608, 1740}},
    {"A4LandscapeZoomedOut", {0, 0, 800, 600}, 29.7, 21.0, 0.5, {15, 28, 400, 300}, {0, 0, 415, 328}},
};

INSTANTIATE_TEST_SUITE_P(Examples, PageLayoutTable, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct BarsCase {
    const char* name;
    int totalWidth, totalHeight;
    ScrollBars bars; // in an 800 x 600 client, bars 15 pixels thick
};

void PrintTo(const BarsCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScrollBarTable : public ::testing::TestWithParam<BarsCase> {};

TEST_P(ScrollBarTable, AreDecidedOnTheClientWithoutBars)
{
    EXPECT_EQ(scrollBarsFor(GetParam().totalWidth, GetParam().totalHeight, 800, 600, 15, 15), GetParam().bars);
}

const BarsCase kBarsCases[] = {
    {"FitsExactly", 800, 600, {false, false, 800, 600}},
    // Zoom 1.001: one pixel too large each way; both bars, never one that goes away again.
    {"OnePixelTooLarge", 801, 601, {true, true, 785, 585}},
    {"WiderOnly", 900, 500, {true, false, 800, 585}},
    // Wider, and the horizontal bar takes the last rows the page needed.
    {"WiderSoTheHorizontalBarHidesTheBottom", 900, 590, {true, true, 785, 585}},
    {"TallerSoTheVerticalBarHidesTheRight", 790, 700, {true, true, 785, 585}},
    {"TallerOnly", 700, 700, {false, true, 785, 600}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScrollBarTable, ::testing::ValuesIn(kBarsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PageLayout, NoLayoutForAClientOfWidthZero)
{
    EXPECT_FALSE(layoutPage({0, 0, 0, 600}, 29.7, 21.0, 1.0).has_value());
}

TEST(PageLayout, ZoomWithinBoundsIsKept)
{
    EXPECT_DOUBLE_EQ(boundedZoom({0, 0, 800, 600}, 29.7, 21.0, 1.0), 1.0);
    EXPECT_DOUBLE_EQ(boundedZoom({0, 0, 800, 600}, 29.7, 21.0, 4.0), 4.0);
}

TEST(PageLayout, ZoomNeverFallsBelowTheMinimumNorToZeroOrBelow)
{
    for (double zoom : {0.05, 0.0, -0.2, -3.0})
        EXPECT_DOUBLE_EQ(boundedZoom({0, 0, 800, 600}, 29.7, 21.0, zoom), kMinZoom) << zoom;
}

TEST(PageLayout, ZoomStopsWhereTheScrollAreaReachesItsSideLimit)
{
    const IntRect client{0, 0, 1600, 1000};
    for (double zoom : {5e3, 1e5, 1e9}) {
        const double bounded = boundedZoom(client, 29.7, 21.0, zoom);
        EXPECT_LT(bounded, zoom);
        const PageLayout layout = *layoutPage(client, 29.7, 21.0, bounded);
        EXPECT_LE(layout.scrollRect.width(), kMaxScrollSide);
        EXPECT_LE(layout.scrollRect.height(), kMaxScrollSide);
        // The bound is the largest such zoom, not an arbitrary small one.
        EXPECT_GT(layoutPage(client, 29.7, 21.0, bounded * 1.01)->scrollRect.width(), kMaxScrollSide);
    }
    // A tall narrow paper reaches the limit with its height.
    const double tall = boundedZoom({0, 0, 800, 600}, 1.0, 100.0, 1e6);
    EXPECT_LE(layoutPage({0, 0, 800, 600}, 1.0, 100.0, tall)->scrollRect.height(), kMaxScrollSide);
    EXPECT_GT(layoutPage({0, 0, 800, 600}, 1.0, 100.0, tall * 1.01)->scrollRect.height(), kMaxScrollSide);
}

TEST(PageLayout, ZoomReachesOnePicturePixelPerScreenPixelOfALargePhoto)
{
    // A 6000 x 4000 photo over a quarter of an A4 page's width in a small window: one photo
    // pixel per screen pixel needs the page 24000 pixels wide.
    const IntRect client{0, 0, 800, 600};
    const PageLayout fitted = *layoutPage(client, 29.7, 21.0, 1.0);
    const double needed = 24000.0 / fitted.pageRect.width();
    EXPECT_DOUBLE_EQ(boundedZoom(client, 29.7, 21.0, needed), needed);
    EXPECT_DOUBLE_EQ(boundedZoom(client, 29.7, 21.0, 100 * needed), 100 * needed);
}

} // namespace
} // namespace tavol
