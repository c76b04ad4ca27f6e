// The calibration page's arithmetic: where its rulers go and what a measurement says of a printer.
#include "output/CalibrationPage.h"
#include "output/OutputOptions.h"

#include <gtest/gtest.h>
#include <cmath>
#include <optional>
#include <ostream>

namespace tavol {
namespace {

struct MeasureCase {
    double measured, ruler;
    std::optional<double> scale;
};

void PrintTo(const MeasureCase& c, std::ostream* os)
{
    *os << c.measured << " mm of " << c.ruler;
}

// For example, 151.5 mm of 150 gives 1.01, and 90 and 110 of 100 are kept at exactly a tenth off.
// 89.9 of 100 and 165.5 of 150 (about 1.103) are refused, as are a zero, NaN, infinite or negative
// measure and a zero ruler.
const MeasureCase kMeasures[] = {
    {97, 100, 0.97},       {100, 100, 1.0},      {151.5, 150, 1.01},  {90, 100, 0.9},
    {110, 100, 1.1},       {89.9, 100, {}},      {165.5, 150, {}},    {0, 100, {}},
    {NAN, 100, {}},        {INFINITY, 150, {}},  {100, 0, {}},        {-97, 100, {}},
};

class MeasureScale : public ::testing::TestWithParam<MeasureCase> {};

// The scale is the measured length over the ruler's, kept only within a tenth of 1 either way.
TEST_P(MeasureScale, IsTheMeasuredPartOfTheRulerWithinATenth)
{
    const MeasureCase& c = GetParam();
    const auto scale = CalibrationPage::scaleFromMeasure(c.measured, c.ruler);
    // Asserting here stops the test before an empty result would be dereferenced below.
    ASSERT_EQ(scale.has_value(), c.scale.has_value());
    if (c.scale) {
        EXPECT_NEAR(*scale, *c.scale, 1e-12);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MeasureScale, ::testing::ValuesIn(kMeasures));

// downBesideAcross tells whether the rulers down are expected to the right of the rulers across
// rather than below them.
struct LayoutCase {
    const char* name;
    double width, height; // the printable area, mm
    bool fits;
    bool downBesideAcross;
};

void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

const LayoutCase kLayouts[] = {
    {"A4 upright, margins of 5 mm", 200, 287, true, false},
    {"A4 turned", 287, 200, true, true},
    {"Letter upright", 206, 269, true, false},
    {"A5 upright", 138, 200, false, false},
    {"10 x 15 photo paper", 100, 150, false, false},
};

class RulerLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(RulerLayout, KeepsEveryRulerWholeOnThePrintableArea)
{
    const LayoutCase& c = GetParam();
    const auto rulers = CalibrationPage::layout(c.width, c.height);
    ASSERT_EQ(rulers.has_value(), c.fits);
    if (!rulers)
        return;
    ASSERT_EQ(rulers->size(), 4u);
    int across = 0, down = 0;
    // The sentinels let the first ruler of each kind set the minimum or maximum.
    double acrossBottom = 0, downTop = 1e9, acrossRight = 0, downLeft = 1e9;
    for (const CalibrationPage::Ruler& r : *rulers) {
        // Every ruler keeps at least 5 mm from the left edge and 20 mm from the top.
        EXPECT_GE(r.x, 5);
        EXPECT_GE(r.y, 20);
        // Ticks and numbers reach up to 20 mm beside a ruler down, 10 mm below one across.
        EXPECT_LE(r.x + (r.down ? 20 : r.length), c.width - 5);
        EXPECT_LE(r.y + (r.down ? r.length : 10), c.height - 5);
        (r.down ? down : across)++;
        if (r.down) {
            downTop = std::min(downTop, r.y);
            downLeft = std::min(downLeft, r.x);
        } else {
            acrossBottom = std::max(acrossBottom, r.y + 10);
            acrossRight = std::max(acrossRight, r.x + r.length);
        }
    }
    EXPECT_EQ(across, 2);
    EXPECT_EQ(down, 2);
    // The rulers down never cross those across.
    EXPECT_TRUE(c.downBesideAcross ? downLeft > acrossRight : downTop > acrossBottom);
    std::vector<double> lengths;
    for (const auto& r : *rulers)
        lengths.push_back(r.length);
    // Sorting lets layout return its rulers in any order: two of 100 mm and two of 150 mm.
    std::sort(lengths.begin(), lengths.end());
    EXPECT_EQ(lengths, (std::vector<double>{100, 100, 150, 150}));
}

INSTANTIATE_TEST_SUITE_P(Papers, RulerLayout, ::testing::ValuesIn(kLayouts));

} // namespace
} // namespace tavol
