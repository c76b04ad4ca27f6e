#include "crop/CropGeometry.h"

#include <gtest/gtest.h>
#include <ostream>

namespace tavol {
namespace {

struct FitCase {
    const char* name;
    int pw, ph;
    IntRect area, fitted;
};

void PrintTo(const FitCase& c, std::ostream* os)
{
    *os << c.name;
}

class FitTable : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitTable, CentresThePictureWithRoundedMargins)
{
    EXPECT_EQ(fitPicture(GetParam().pw, GetParam().ph, GetParam().area), GetParam().fitted);
}

const FitCase kFits[] = {
    // 400 / 3000 x 4000 = 533.33: margins trunc(33.33 + 0.5) = 33, drawn 534 x 400.
    {"Photo4000x3000In600x400", 4000, 3000, {0, 0, 600, 400}, {33, 0, 567, 400}},
    {"SameInsideTheEdge", 4000, 3000, {7, 7, 607, 407}, {40, 7, 574, 407}},
    {"EqualProportionsFillTheArea", 600, 400, {0, 0, 600, 400}, {0, 0, 600, 400}},
    // Relatively wider: scaled to the width, 60 high, 170 off the top and the bottom.
    {"Panorama", 1000, 100, {0, 0, 600, 400}, {0, 170, 600, 230}},
    {"Tower", 100, 1000, {0, 0, 600, 400}, {280, 0, 320, 400}},
    {"NoPicture", 0, 0, {0, 0, 600, 400}, {}},
    {"NoArea", 4000, 3000, {10, 10, 10, 50}, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, FitTable, ::testing::ValuesIn(kFits),
                         [](const auto& info) { return std::string(info.param.name); });

// A 4000 x 3000 picture drawn at (33, 0, 567, 400): sx = 4000 / 534, sy = 7.5.
constexpr IntRect kDrawn{33, 0, 567, 400};

struct CropCase {
    const char* name;
    IntPoint start, current;
    IntRect crop;
};

void PrintTo(const CropCase& c, std::ostream* os)
{
    *os << c.name;
}

class CropTable : public ::testing::TestWithParam<CropCase> {};

TEST_P(CropTable, GivesThePictureRectangleInPicturePixels)
{
    EXPECT_EQ(cropRectangle(GetParam().start, GetParam().current, kDrawn, 4000, 3000), GetParam().crop);
}

const CropCase kCrops[] = {
    // Corner to corner, the far corner clamped onto the edges: the last column and row are left.
    {"WholePicture", {33, 0}, {567, 400}, {0, 0, 3999, 2999}},
    {"WholePictureBackwards", {567, 400}, {33, 0}, {0, 0, 3999, 2999}},
    // left = r(67 x 7.4906) = 502, top = 375, right = 502 + r(1498.1) = 2000, bottom = 375 + 1500.
    {"Inside", {100, 50}, {300, 250}, {502, 375, 2000, 1875}},
    {"InsideBackwards", {300, 250}, {100, 50}, {502, 375, 2000, 1875}},
    {"InsideUpwards", {100, 250}, {300, 50}, {502, 375, 2000, 1875}},
    {"ClickWithoutMovement", {200, 100}, {200, 100}, {1251, 750, 1251, 750}},
    // Less than one picture pixel across: no width.
    {"NoWidth", {200, 100}, {200, 300}, {1251, 750, 1251, 2250}},
};

INSTANTIATE_TEST_SUITE_P(Cases, CropTable, ::testing::ValuesIn(kCrops),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CropGeometry, APictureDrawnNowhereGivesNoRectangle)
{
    EXPECT_EQ(cropRectangle({0, 0}, {10, 10}, {5, 5, 5, 20}, 4000, 3000), IntRect{});
}

TEST(CropGeometry, PointsAreClampedOntoThePictureEdgesIncluded)
{
    EXPECT_EQ(clampToPicture({0, -5}, kDrawn), (IntPoint{33, 0}));
    EXPECT_EQ(clampToPicture({900, 900}, kDrawn), (IntPoint{567, 400}));
    EXPECT_EQ(clampToPicture({100, 100}, kDrawn), (IntPoint{100, 100}));
}

} // namespace
} // namespace tavol
