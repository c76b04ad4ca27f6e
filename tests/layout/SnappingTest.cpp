// Snapping while a picture is dragged or resized: the nearest line within the tolerance, and
// nothing beyond it.
#include "layout/Layouts.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace tavol {
namespace {

using namespace layout;

// A paper of 30 x 20 cm with a margin of 1 cm: lines across at 0, 1, 15, 29 and 30, down at 0,
// 1, 10, 19 and 20. Two other pictures add lines across at 12.2, 14.7 and 17.2 and at 22.45,
// 23.225 and 24, down at 12, 14, 16 and at 2, 3, 4.
constexpr double kW = 30, kH = 20, kMarginCm = 1, kTolerance = 0.3;
const std::vector<PageRect> kOthers{{12, 16, 12.2, 17.2}, {2, 4, 22.45, 24}};

struct SnapCase {
    const char* name;
    PageRect moving;
    PageRect expected;
    std::optional<double> guideX, guideY;
};

void PrintTo(const SnapCase& c, std::ostream* os)
{
    *os << c.name;
}

void expectRect(const PageRect& actual, const PageRect& expected)
{
    EXPECT_NEAR(actual.top, expected.top, 1e-12);
    EXPECT_NEAR(actual.bottom, expected.bottom, 1e-12);
    EXPECT_NEAR(actual.left, expected.left, 1e-12);
    EXPECT_NEAR(actual.right, expected.right, 1e-12);
}

class SnapMove : public ::testing::TestWithParam<SnapCase> {};

TEST_P(SnapMove, TheNearestLineWithinTheToleranceOnEachAxis)
{
    const SnapCase& c = GetParam();
    const Snap s = snapMove(c.moving, kOthers, kW, kH, kMarginCm, kTolerance);
    expectRect(s.rect, c.expected);
    EXPECT_EQ(s.guideX, c.guideX);
    EXPECT_EQ(s.guideY, c.guideY);
}

// A picture of about 4 x 2 cm lying at 6.3 to 8.3 down, near no line there, unless said.
INSTANTIATE_TEST_SUITE_P(
    Table, SnapMove,
    ::testing::ValuesIn(std::vector<SnapCase>{
        {"left edge 0.29 right of a right edge", {6.3, 8.3, 17.49, 21.49}, {6.3, 8.3, 17.2, 21.2}, 17.2, {}},
        {"left edge 0.31 right of a right edge", {6.3, 8.3, 17.51, 21.51}, {6.3, 8.3, 17.51, 21.51}, {}, {}},
        {"left edge 0.29 left of a right edge", {6.3, 8.3, 16.91, 20.91}, {6.3, 8.3, 17.2, 21.2}, 17.2, {}},
        {"the nearer of two lines wins", {6.3, 8.3, 17.35, 22.35}, {6.3, 8.3, 17.45, 22.45}, 22.45, {}},
        {"left edge onto the margin", {6.3, 8.3, 1.2, 5.2}, {6.3, 8.3, 1, 5}, 1, {}},
        {"centre onto the paper's centre", {8.85, 10.95, 2.5, 6.5}, {8.95, 11.05, 2.5, 6.5}, {}, 10},
        {"right edge onto the paper's edge", {6.3, 8.3, 25.75, 29.75}, {6.3, 8.3, 26, 30}, 30, {}},
        {"both ways at once", {11.9, 14.4, 17.4, 21.4}, {12, 14.5, 17.2, 21.2}, 17.2, 12},
        {"near nothing", {6.3, 8.3, 6, 10}, {6.3, 8.3, 6, 10}, {}, {}},
    }));

TEST(SnapMove, NoToleranceNoSnapping)
{
    const PageRect near{6.3, 8.3, 17.25, 21.25};
    const Snap s = snapMove(near, kOthers, kW, kH, kMarginCm, 0);
    EXPECT_EQ(s.rect, near);
    EXPECT_FALSE(s.guideX || s.guideY);
}

struct ResizeCase {
    const char* name;
    PageRect resized;
    int handle;
    double ratio;
    PageRect expected;
    std::optional<double> guideX, guideY;
};

void PrintTo(const ResizeCase& c, std::ostream* os)
{
    *os << c.name;
}

class SnapResize : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(SnapResize, OnlyTheEdgesTheHandleDrags)
{
    const ResizeCase& c = GetParam();
    const Snap s = snapResize(c.resized, c.handle, c.ratio, kOthers, kW, kH, kMarginCm, kTolerance);
    expectRect(s.rect, c.expected);
    EXPECT_EQ(s.guideX, c.guideX);
    EXPECT_EQ(s.guideY, c.guideY);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SnapResize,
    ::testing::ValuesIn(std::vector<ResizeCase>{
        // Both vertical edges lie near a line; the handle says which one moves.
        {"right edge", {6.3, 8.3, 12.25, 17.1}, 5, 0, {6.3, 8.3, 12.25, 17.2}, 17.2, {}},
        {"left edge", {6.3, 8.3, 12.25, 17.1}, 7, 0, {6.3, 8.3, 12.2, 17.1}, 12.2, {}},
        {"top edge", {9.9, 11.2, 2, 6}, 4, 0, {10, 11.2, 2, 6}, {}, 10},
        {"bottom edge, the top near a line too", {9.9, 11.2, 2, 6}, 6, 0, {9.9, 11.2, 2, 6}, {}, {}},
        {"a corner keeps the proportions", {6, 8, 13.15, 17.15}, 2, 2, {6, 8.025, 13.15, 17.2}, 17.2, {}},
        {"a corner without proportions snaps both edges", {6, 9.9, 13.15, 17.15}, 2, 0, {6, 10, 13.15, 17.2}, 17.2, 10},
        {"the top-left corner, its nearer edge", {12.05, 14.05, 8, 12}, 0, 2, {12, 14.05, 7.9, 12}, {}, 12},
        // Snapping the right edge would take the bottom below the paper: the bottom snaps instead.
        {"a corner whose other edge would leave the paper", {15.5, 19.95, 10, 17}, 2, 7 / 4.45,
         {15.5, 20, 10, 10 + 4.5 * 7 / 4.45}, {}, 20},
        {"never below the least side", {6.3, 8.3, 17, 17.45}, 5, 0, {6.3, 8.3, 17, 17.45}, {}, {}},
        {"a handle out of range", {6.3, 8.3, 12.25, 17.1}, 8, 0, {6.3, 8.3, 12.25, 17.1}, {}, {}},
    }));

} // namespace
} // namespace tavol
