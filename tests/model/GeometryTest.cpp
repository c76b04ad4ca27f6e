/*
 * Tests the page geometry and number-text helpers against worked cases. They cover mapping a
 * centimetre page rectangle onto integer surface pixels with saturation at a limit, turning points
 * and drags into angles, resizing a rectangle by its handles with a minimum size and the paper's
 * bounds, writing and reading numbers as text, and fitting one paper onto another. PageRect values
 * are written top, bottom, left, right, and IntRect values left, top, right, bottom. Most groups
 * are parameterised tables whose cases carry a name.
 */
#include "model/Geometry.h"
#include "model/NumberText.h"

#include <cmath>
#include <gtest/gtest.h>

namespace tavol {
namespace {

TEST(PageToScreen, CountsBothEdgesAndRoundsWidthAndHeightOnTheirOwn)
{
    // An output of w x h pixels uses the page rectangle (0, 0, w - 1, h - 1).
    const PageRect paper{0, 21, 0, 29.7};
    // A page reaching pixel 2338 spans 2339 pixels because both edges count, so the whole 29.7 cm
    // sheet ends at 2339 and 1654.
    EXPECT_EQ(PageToScreen({0, 0, 2338, 1653}, paper, paper), (IntRect{0, 0, 2339, 1654}));
    // The page view's example page: (15, 28, 785, 572) shows the whole 29.7 x 21 sheet.
    const IntRect placed = PageToScreen({15, 28, 785, 572}, paper, {5.25, 15.75, 7.85, 21.85});
    // The view spans 785 - 15 + 1 = 771 pixels across and 572 - 28 + 1 = 545 down. Width and
    // height are rounded on their own: left = 15 + round(25.96 × 7.85) = 219, and right = 219 +
    // round(25.96 × 14) = 582. This keeps the size from changing as the rectangle moves.
    const double sx = 771 / 29.7, sy = 545 / 21.0;
    EXPECT_EQ(placed.left, 15 + int(sx * 7.85 + 0.5));
    EXPECT_EQ(placed.top, 28 + int(sy * 5.25 + 0.5));
    EXPECT_EQ(placed.right, placed.left + int(sx * 14 + 0.5));
    EXPECT_EQ(placed.bottom, placed.top + int(sy * 10.5 + 0.5));
}

TEST(PageToScreen, HugeRectanglesSaturateEdgeByEdge)
{
    const PageRect paper{0, 21, 0, 29.7};
    const IntRect page{0, 0, 2338, 1653};
    // Ten metres and more: the far edges stop at the limit, the near ones stay exact.
    const IntRect wide = PageToScreen(page, paper, {0, 1e8, 0, 1e8});
    EXPECT_EQ(wide, (IntRect{0, 0, kMaxSurfaceCoordinate, kMaxSurfaceCoordinate}));
    const IntRect both = PageToScreen(page, paper, {-1e300, 1e300, -1e300, 1e300});
    EXPECT_EQ(both, (IntRect{-kMaxSurfaceCoordinate, -kMaxSurfaceCoordinate, kMaxSurfaceCoordinate, kMaxSurfaceCoordinate}));
    // The width here is twice the limit, so the check also holds the limit to at most half of
    // int's range.
    EXPECT_GT(both.width(), 0); // no int overflow on the way
    // The top edge is 1 cm at 1654 / 21 pixels per cm, which rounds to 79. The left edge
    // saturates, yet the right edge at 2 cm stays near 2 × 2339 / 29.7 ≈ 157.5. It is not worked
    // out from the clamped left edge plus a width.
    const IntRect reaching = PageToScreen(page, paper, {1, 1e9, -1e9, 2});
    EXPECT_EQ(reaching.top, 79);
    EXPECT_EQ(reaching.left, -kMaxSurfaceCoordinate);
    EXPECT_NEAR(reaching.right, 2 * 2339 / 29.7, 2); // rounded in two parts, as the rule says
}

TEST(RotatePoint, AnglesCountModulo360)
{
    // The angle must be reduced modulo 360 before any trigonometry, or 1e308 would give
    // meaningless or non-finite results. A turn of 7230 must act like 30.
    for (const double angle : {1e308, -1e300, 7200.0 + 30}) {
        const PointD p = RotatePoint(angle, {10, 0}, {0, 0});
        const PointD q = RotatePoint(std::fmod(angle, 360.0), {10, 0}, {0, 0});
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << angle;
        EXPECT_DOUBLE_EQ(p.x, q.x);
        EXPECT_DOUBLE_EQ(p.y, q.y);
    }
}

TEST(RotatePoint, PositiveAnglesTurnCounterClockwiseOnTheSurface)
{
    // With y downward, a point right of the centre turned by 90 degrees ends above it.
    const PointD p = RotatePoint(90, {10, 0}, {0, 0});
    EXPECT_NEAR(p.x, 0, 1e-6);
    EXPECT_NEAR(p.y, -10, 1e-6);
    // Turning back by the negative angle restores the point, so negative angles turn clockwise.
    const PointD back = RotatePoint(-90, p, {0, 0});
    EXPECT_NEAR(back.x, 10, 1e-6);
    EXPECT_NEAR(back.y, 0, 1e-6);
}

// One drag: the angle the object had at the press, the press point, the pointer now, and the
// expected angle.
struct DragAngleCase {
    const char* name;
    double atPress;
    IntPoint start, current; // about the centre (0, 0)
    double angle;
};

// Google Test prints a parameter through PrintTo, so a failing case is reported by its name rather
// than its bytes.
void PrintTo(const DragAngleCase& c, std::ostream* os)
{
    *os << c.name;
}

class RotateDrag : public ::testing::TestWithParam<DragAngleCase> {};

TEST_P(RotateDrag, AddsTheDegreesSweptSinceThePress)
{
    const DragAngleCase& c = GetParam();
    // The centre is always (0, 0). If the press or the pointer sits on it, there is no direction
    // to measure, and the angle at the press must come back unchanged rather than NaN.
    const double angle = RotateDragAngle(c.atPress, c.start, {0, 0}, c.current);
    ASSERT_FALSE(std::isnan(angle));
    // Exactly opposite the press, +180 and -180 are both correct, so only the size is compared.
    // The sign is checked when the sweep is below 180.
    EXPECT_NEAR(std::abs(angle), std::abs(c.angle), 1e-9); // straight opposite is 180 either way
    if (std::abs(c.angle) < 180) {
        EXPECT_NEAR(angle, c.angle, 1e-9);
    }
}

// y grows downward: from the right to straight up is a counter-clockwise quarter on screen.
INSTANTIATE_TEST_SUITE_P(Cases, RotateDrag,
                         ::testing::ValuesIn(std::vector<DragAngleCase>{
                             {"a quarter counter-clockwise", 0, {10, 0}, {0, -10}, 90},
                             {"a quarter clockwise", 0, {10, 0}, {0, 10}, -90},
                             {"added to the angle at the press", 12, {10, 0}, {10, -10}, 57},
                             {"farther out in the start direction turns nothing", 30, {10, 0}, {40, 0}, 30},
                             {"back at the start gives the angle at the press", -7.5, {3, 4}, {3, 4}, -7.5},
                             {"the short way round", 0, {10, 0}, {10, 1}, -std::atan(0.1) * 180 / M_PI},
                             {"straight opposite", 0, {10, 0}, {-10, 0}, 180},
                             {"the pointer on the centre", 30, {10, 0}, {0, 0}, 30},
                             {"the press on the centre", 30, {0, 0}, {5, 5}, 30},
                         }));

// Handles 0 to 3 are the corners top-left, top-right, bottom-right and bottom-left. Handles 4 to 7
// are the top, right, bottom and left edges, and any other number is ignored. pdx and pdy are the
// motion, and ratio is the picture's width over height.
struct ResizeCase {
    const char* name;
    PageRect rect;
    int handle;
    double pdx, pdy, ratio;
    PageRect expected;
};

void PrintTo(const ResizeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ResizeHandles : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(ResizeHandles, MoveTheirEdgesAndStopAtTheMinimumOnTheFarSide)
{
    const ResizeCase& c = GetParam();
    // The last two arguments bound the result to a 29.7 × 21 paper.
    const PageRect r = ResizedRect(c.rect, c.handle, c.pdx, c.pdy, c.ratio, 29.7, 21);
    EXPECT_NEAR(r.top, c.expected.top, 1e-9);
    EXPECT_NEAR(r.bottom, c.expected.bottom, 1e-9);
    EXPECT_NEAR(r.left, c.expected.left, 1e-9);
    EXPECT_NEAR(r.right, c.expected.right, 1e-9);
}

// A 10 x 5 cm rectangle of a 2:1 picture (top, bottom, left, right); the minimum is 0.5 cm.
constexpr PageRect kWide{5, 10, 5, 15};

// Corner 2 with ratio 2 follows the vertical motion: the bottom moves 10 to 11, so the height is
// 6, the width 12 and the right edge 17. Dragged past the top, the bottom stops at top + 0.5,
// giving a height of 0.5 and a width of 1. Stopped at the paper's 21 and 29.7, a corner keeps
// neither the ratio nor the motion.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResizeHandles,
    ::testing::ValuesIn(std::vector<ResizeCase>{
        {"corner 2 follows the vertical motion and keeps the ratio", kWide, 2, 55, 1, 2, {5, 11, 5, 17}},
        {"corner 2 past corner 0 stops at the minimum height", kWide, 2, 0, -100, 2, {5, 5.5, 5, 6}},
        {"corner 0 past corner 2", kWide, 0, 0, 100, 2, {9.5, 10, 14, 15}},
        {"corner 1 past corner 3", kWide, 1, 0, 100, 2, {9.5, 10, 5, 6}},
        {"corner 3 past corner 1", kWide, 3, 0, -100, 2, {5, 5.5, 14, 15}},
        {"a narrow picture's corner stops at the minimum width", {0, 10, 0, 1}, 2, 0, -100, 0.1, {0, 5, 0, 0.5}},
        {"the left edge past the right one", kWide, 7, 150, 0, 2, {5, 10, 14.5, 15}},
        {"the right edge past the left one", kWide, 5, -150, 0, 2, {5, 10, 5, 5.5}},
        {"the top edge past the bottom one", kWide, 4, 0, 100, 2, {9.5, 10, 5, 15}},
        {"the bottom edge past the top one", kWide, 6, 0, -100, 2, {5, 5.5, 5, 15}},
        {"an edge is clamped to the paper, not shifted", kWide, 4, 0, -500, 2, {0, 10, 5, 15}},
        {"a corner stopped by the paper loses the ratio", kWide, 2, 0, 20, 2, {5, 21, 5, 29.7}},
        {"a rectangle below the minimum does not shrink", {5, 5.2, 5, 5.3}, 2, 0, -1, 1.5, {5, 5.2, 5, 5.3}},
        {"nor jump when it grows", {5, 5.2, 5, 5.3}, 5, 1, 0, 1.5, {5, 5.2, 5, 6.3}},
        {"another handle changes nothing", kWide, 8, 10, 10, 2, kWide},
    }));

struct Formatted {
    double value;
    const char* text;
};

void PrintTo(const Formatted& f, std::ostream* os)
{
    *os << f.text;
}

class FormatDouble : public ::testing::TestWithParam<Formatted> {};

TEST_P(FormatDouble, WritesCsGeneralFormWithThreeDigitExponents)
{
    // Numbers are written in the general form with six significant digits and at least three
    // exponent digits, as in 1.5e-005.
    EXPECT_EQ(formatDouble(GetParam().value), GetParam().text);
    // Read back, the text gives the value to its six significant digits.
    double back = -1;
    ASSERT_TRUE(parseLeadingDouble(GetParam().text, back));
    // Six significant digits leave a relative error below 5e-6: 12.3457 against 12.3456789 is off
    // by about 1.7e-6 relative.
    EXPECT_NEAR(back, GetParam().value, std::abs(GetParam().value) * 5e-6);
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatDouble,
                         ::testing::ValuesIn(std::vector<Formatted>{
                             {29.7, "29.7"},
                             {21.0, "21"},
                             {7.849999999999999, "7.85"},
                             {12.3456789, "12.3457"},
                             {0.000015, "1.5e-005"},
                             {0.0001, "0.0001"},
                             {123456, "123456"},
                             {1234567, "1.23457e+006"},
                             {1e100, "1e+100"},
                             {-2.5, "-2.5"},
                             {0, "0"},
                         }));

TEST(ParseLeadingNumber, ReadsFromTheStartAndIgnoresTheRest)
{
    double d = -1;
    // Leading spaces are skipped and anything after the number is ignored. Text with no number at
    // its start, including empty text, fails.
    EXPECT_TRUE(parseLeadingDouble("  7.85abc", d));
    EXPECT_DOUBLE_EQ(d, 7.85);
    EXPECT_TRUE(parseLeadingDouble("1.5e-5", d));
    EXPECT_DOUBLE_EQ(d, 1.5e-5);
    EXPECT_TRUE(parseLeadingDouble("+3", d));
    EXPECT_DOUBLE_EQ(d, 3);
    EXPECT_FALSE(parseLeadingDouble("abc", d));
    EXPECT_FALSE(parseLeadingDouble("", d));
    bool outOfRange = false;
    // An overflowing double still counts as read but raises the flag, while an overflowing integer
    // fails and raises it.
    EXPECT_TRUE(parseLeadingDouble("1e999", d, &outOfRange));
    EXPECT_TRUE(outOfRange);

    long long i = 0;
    EXPECT_TRUE(parseLeadingInteger(" -12;", i));
    EXPECT_EQ(i, -12);
    EXPECT_FALSE(parseLeadingInteger("x1", i));
    EXPECT_FALSE(parseLeadingInteger("99999999999999999999", i, nullptr, &outOfRange));
    EXPECT_TRUE(outOfRange);
}

struct PaperFitCase {
    const char* name;
    double oldW, oldH, newW, newH;
    PaperFit fit;
};

void PrintTo(const PaperFitCase& c, std::ostream* os)
{
    *os << c.name;
}

class PaperFitTable : public ::testing::TestWithParam<PaperFitCase> {};

TEST_P(PaperFitTable, TheOldPaperIsScaledByOneFactorToFitTheNewOneAndCentredOnIt)
{
    const PaperFitCase& c = GetParam();
    // fitPaper gives one scale and an offset that place the old paper, scaled, centred on the new
    // one.
    const PaperFit fit = fitPaper(c.oldW, c.oldH, c.newW, c.newH);
    EXPECT_NEAR(fit.scale, c.fit.scale, 1e-12);
    EXPECT_NEAR(fit.dx, c.fit.dx, 1e-12);
    EXPECT_NEAR(fit.dy, c.fit.dy, 1e-12);
    // The old paper's corners land inside the new paper, one pair of its edges on the new one's.
    const PageRect paper = fittedRect({0, c.oldH, 0, c.oldW}, fit);
    // With a paper of zero or negative size, the fit must be the identity, and the placement
    // checks make no sense.
    if (c.oldW > 0 && c.oldH > 0 && c.newW > 0 && c.newH > 0) {
        EXPECT_GE(paper.left, -1e-12);
        EXPECT_GE(paper.top, -1e-12);
        EXPECT_LE(paper.right, c.newW + 1e-12);
        EXPECT_LE(paper.bottom, c.newH + 1e-12);
        EXPECT_TRUE(std::abs(paper.right - paper.left - c.newW) < 1e-9 || std::abs(paper.bottom - paper.top - c.newH) < 1e-9);
        EXPECT_NEAR(paper.left + paper.right, c.newW, 1e-9); // centred across ...
        EXPECT_NEAR(paper.top + paper.bottom, c.newH, 1e-9); // ... and down
    }
}

// Going landscape to portrait, the old 29.7 cm width must fit in 21, so it scales by 21 / 29.7.
// The height then becomes about 14.85 cm and is centred down 29.7. Widening only to 40 keeps scale
// 1 and shifts by (40 - 29.7) / 2 = 5.15.
const double kTurned = 21.0 / 29.7;
INSTANTIATE_TEST_SUITE_P(Table, PaperFitTable,
                         ::testing::ValuesIn(std::vector<PaperFitCase>{
                             {"same paper", 29.7, 21, 29.7, 21, {1, 0, 0}},
                             {"landscape to portrait", 29.7, 21, 21, 29.7, {kTurned, 0, (29.7 - 21 * kTurned) / 2}},
                             {"portrait to landscape", 21, 29.7, 29.7, 21, {kTurned, (29.7 - 21 * kTurned) / 2, 0}},
                             {"A4 to A3", 29.7, 21, 42, 29.7, {42 / 29.7, 0, (29.7 - 21 * 42 / 29.7) / 2}},
                             {"wider only", 29.7, 21, 40, 21, {1, 5.15, 0}},
                             {"to a photo paper", 29.7, 21, 15, 10, {10 / 21.0, (15 - 29.7 * 10 / 21.0) / 2, 0}},
                             {"no old paper", 0, 21, 29.7, 21, {1, 0, 0}},
                             {"no new paper", 29.7, 21, 29.7, -1, {1, 0, 0}},
                         }));

TEST(PaperFit, TheSamePaperLeavesEveryRectangleExactlyAsItWas)
{
    // The last digit of 13.000000000000002 would be lost to any arithmetic, so the identity fit
    // must copy the values exactly.
    const PageRect rect{1.1, 7.3, 2.9, 13.000000000000002};
    const PageRect same = fittedRect(rect, fitPaper(29.7, 21, 29.7, 21));
    EXPECT_EQ(same, rect);
    // Turned and back, the page has been shrunk twice to fit, about the paper's middle.
    const PageRect back = fittedRect(fittedRect(rect, fitPaper(29.7, 21, 21, 29.7)), fitPaper(21, 29.7, 29.7, 21));
    // Each turn scales by 21 / 29.7 about the paper's centre (14.85, 10.5), so the round trip
    // scales by about 0.5. A top of 1.1 ends near 10.5 + 0.5 × (1.1 - 10.5) ≈ 5.8.
    const double s = (21 / 29.7) * (21 / 29.7);
    EXPECT_NEAR(back.top, 10.5 + s * (rect.top - 10.5), 1e-12);
    EXPECT_NEAR(back.right, 14.85 + s * (rect.right - 14.85), 1e-12);
}

} // namespace
} // namespace tavol
