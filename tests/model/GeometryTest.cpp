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
    EXPECT_EQ(PageToScreen({0, 0, 2338, 1653}, paper, paper), (IntRect{0, 0, 2339, 1654}));
    // The page view's example page: (15, 28, 785, 572) shows the whole 29.7 x 21 sheet.
    const IntRect placed = PageToScreen({15, 28, 785, 572}, paper, {5.25, 15.75, 7.85, 21.85});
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
    EXPECT_GT(both.width(), 0); // no int overflow on the way
    const IntRect reaching = PageToScreen(page, paper, {1, 1e9, -1e9, 2});
    EXPECT_EQ(reaching.top, 79);
    EXPECT_EQ(reaching.left, -kMaxSurfaceCoordinate);
    EXPECT_NEAR(reaching.right, 2 * 2339 / 29.7, 2); // rounded in two parts, as the rule says
}

TEST(RotatePoint, AnglesCountModulo360)
{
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
    const PointD back = RotatePoint(-90, p, {0, 0});
    EXPECT_NEAR(back.x, 10, 1e-6);
    EXPECT_NEAR(back.y, 0, 1e-6);
}

TEST(RotationStep, TwiceTheSweptRadiansSignedByDirection)
{
    const IntPoint centre{0, 0};
    // From the right to straight up is a counter-clockwise quarter sweep on the surface.
    EXPECT_NEAR(RotationStep({10, 0}, centre, {0, -10}), M_PI, 1e-9);
    EXPECT_NEAR(RotationStep({10, 0}, centre, {0, 10}), -M_PI, 1e-9);
    EXPECT_DOUBLE_EQ(RotationStep({10, 0}, centre, {20, 0}), 0);
    // On the centre the step is 0, never a NaN.
    EXPECT_EQ(RotationStep({10, 0}, centre, centre), 0);
    EXPECT_EQ(RotationStep(centre, centre, {5, 5}), 0);
    EXPECT_FALSE(std::isnan(RotationStep({10, 0}, centre, {-10, 0})));
}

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
    EXPECT_EQ(formatDouble(GetParam().value), GetParam().text);
    // Read back, the text gives the value to its six significant digits.
    double back = -1;
    ASSERT_TRUE(parseLeadingDouble(GetParam().text, back));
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
    EXPECT_TRUE(parseLeadingDouble("  7.85abc", d));
    EXPECT_DOUBLE_EQ(d, 7.85);
    EXPECT_TRUE(parseLeadingDouble("1.5e-5", d));
    EXPECT_DOUBLE_EQ(d, 1.5e-5);
    EXPECT_TRUE(parseLeadingDouble("+3", d));
    EXPECT_DOUBLE_EQ(d, 3);
    EXPECT_FALSE(parseLeadingDouble("abc", d));
    EXPECT_FALSE(parseLeadingDouble("", d));
    bool outOfRange = false;
    EXPECT_TRUE(parseLeadingDouble("1e999", d, &outOfRange));
    EXPECT_TRUE(outOfRange);

    long long i = 0;
    EXPECT_TRUE(parseLeadingInteger(" -12;", i));
    EXPECT_EQ(i, -12);
    EXPECT_FALSE(parseLeadingInteger("x1", i));
    EXPECT_FALSE(parseLeadingInteger("99999999999999999999", i, nullptr, &outOfRange));
    EXPECT_TRUE(outOfRange);
}

} // namespace
} // namespace tavol
