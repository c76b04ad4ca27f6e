/*
 * Tests the pure arithmetic of output sizes and print placement, with table-driven cases. It turns
 * paper centimetres and a resolution, width or height into pixels, within stated limits. It
 * converts pixels to dots per metre, derives the dialog fields, and centres a picture inside a
 * margin of a printable area. It fits a page upright or turned, whichever is larger, and places a
 * page at true size, with the message given when it does not fit. Empty, zero, negative, NaN and
 * infinite inputs are checked to give no result.
 */
#include "output/OutputGeometry.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>

namespace tavol {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// How the size is asked for: by resolution, by width or by height in pixels.
enum class By { Resolution, Width, Height };

struct SizeCase {
    const char* name;
    double paperWidth, paperHeight;
    By by;
    double value;
    bool allowed;
    int width, height;
};

void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.name;
}

// A4 landscape at 200 dpi gives 29.7 / 2.54 × 200 = 2338.6, rounded to 2339, and 21 / 2.54 × 200 =
// 1653.5, rounded to 1654. By width 1000 the height is 1000 × 21 / 29.7 = 707.07, giving 707. At
// 0.01 dpi the width is 0.117 pixels, which rounds to none and is refused, while 2900 dpi makes a
// 33909-pixel side.
const SizeCase kSizeCases[] = {
    {"A4 landscape at 200 dpi", 29.7, 21.0, By::Resolution, 200, true, 2339, 1654},
    {"A4 portrait at 300 dpi", 21.0, 29.7, By::Resolution, 300, true, 2480, 3508},
    {"A4 portrait at 200 dpi", 21.0, 29.7, By::Resolution, 200, true, 1654, 2339},
    {"A3 portrait at 600 dpi", 29.7, 42.0, By::Resolution, 600, true, 7016, 9921},
    {"fractional resolution", 29.7, 21.0, By::Resolution, 72.5, true, 848, 599},
    {"width 1000 gives the paper's proportions", 29.7, 21.0, By::Width, 1000, true, 1000, 707},
    {"height 500 gives the paper's proportions", 29.7, 21.0, By::Height, 500, true, 707, 500},
    {"tiny resolution still gives one pixel", 2.54, 2.54, By::Resolution, 1, true, 1, 1},
    {"resolution zero", 29.7, 21.0, By::Resolution, 0, false, 0, 0},
    {"negative resolution", 29.7, 21.0, By::Resolution, -200, false, 0, 0},
    {"resolution not a number", 29.7, 21.0, By::Resolution, kNaN, false, 0, 0},
    {"infinite resolution", 29.7, 21.0, By::Resolution, kInf, false, 0, 0},
    {"resolution rounding to no pixel", 29.7, 21.0, By::Resolution, 0.01, false, 0, 0},
    {"side longer than the limit", 29.7, 21.0, By::Resolution, 2900, false, 0, 0},
    {"area larger than the limit", 100, 100, By::Resolution, 600, false, 0, 0},
    {"width zero", 29.7, 21.0, By::Width, 0, false, 0, 0},
    {"negative height", 29.7, 21.0, By::Height, -10, false, 0, 0},
    {"width beyond the limit", 29.7, 21.0, By::Width, 1e12, false, 0, 0},
    {"paper of no width", 0, 21.0, By::Width, 1000, false, 0, 0},
    {"paper of no height", 29.7, 0, By::Resolution, 200, false, 0, 0},
};

class OutputSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(OutputSizeTest, FollowsThePaperAndTheRounding)
{
    const SizeCase& c = GetParam();
    // The way the size is asked for picks one of the three functions. Each returns no value when
    // no allowed size results.
    const std::optional<OutputSize> size = c.by == By::Width    ? outputSizeForWidth(c.paperWidth, c.paperHeight, c.value)
                                           : c.by == By::Height ? outputSizeForHeight(c.paperWidth, c.paperHeight, c.value)
                                                                : outputSizeForResolution(c.paperWidth, c.paperHeight, c.value);
    // Whether a value came back is asserted first, so a refused case never dereferences an empty
    // optional.
    ASSERT_EQ(size.has_value(), c.allowed);
    if (c.allowed) {
        EXPECT_EQ(*size, (OutputSize{c.width, c.height}));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputSizeTest, ::testing::ValuesIn(kSizeCases));

TEST(OutputSize, PrintingRoundsBothSidesTheSameWay)
{
    // Printing rounds like image output: 21 cm at 200 dpi is 1653.5 pixels, giving 1654, on either
    // side of the paper.
    EXPECT_EQ(printSizeForResolution(21.0, 29.7, 200), (OutputSize{1654, 2339}));
    EXPECT_EQ(printSizeForResolution(29.7, 21.0, 200), (OutputSize{2339, 1654}));
    EXPECT_FALSE(printSizeForResolution(21.0, 29.7, 0).has_value());
    EXPECT_FALSE(printSizeForResolution(21.0, 29.7, kNaN).has_value());
}

TEST(OutputSize, LimitsAreStated)
{
    // A3 at 600 dpi, 7016 × 9921, is about 69.6 million pixels and allowed. kMaxOutputSide + 1
    // fails on one side alone, however short the other.
    EXPECT_TRUE(outputSizeAllowed(7016, 9921));
    EXPECT_TRUE(outputSizeAllowed(kMaxOutputSide, 8192));
    EXPECT_FALSE(outputSizeAllowed(kMaxOutputSide + 1, 1));
    EXPECT_FALSE(outputSizeAllowed(20000, 20000)); // 400 megapixels
    EXPECT_FALSE(outputSizeAllowed(0, 10));
    // A zero side is refused, and so is a side that is not a whole number.
    EXPECT_FALSE(outputSizeAllowed(10.5, 10));
}

TEST(OutputSize, DotsPerMetreMakeThePicturePrintAtThePaperSize)
{
    // 2480 pixels across 21 cm: 11810 dots per metre, read back as 300 dpi.
    EXPECT_EQ(dotsPerMetre(2480, 21.0), 11810u);
    // 2339 pixels over 0.297 m is 7875.4, rounded to 7875. A zero pixel count or a zero paper size
    // gives 0.
    EXPECT_EQ(dotsPerMetre(2339, 29.7), 7875u);
    EXPECT_EQ(dotsPerMetre(0, 21.0), 0u);
    EXPECT_EQ(dotsPerMetre(100, 0), 0u);
}

TEST(GenerationFields, FollowTheDialogRules)
{
    // The fields are compared exactly, so the resolution derived from a width or height is a whole
    // number. 1000 pixels over 29.7 cm is 85.52 dpi, shown as 86, and 500 over 21 cm is 60.48,
    // shown as 60.
    auto same = [](const GenerationFields& f, double r, double w, double h) {
        return f.resolution == r && f.width == w && f.height == h;
    };
    EXPECT_TRUE(same(fieldsFromResolution(29.7, 21, 200), 200, 2339, 1654));
    EXPECT_TRUE(same(fieldsFromResolution(21, 29.7, 200), 200, 1654, 2339));
    EXPECT_TRUE(same(fieldsFromResolution(21, 29.7, 300), 300, 2480, 3508));
    EXPECT_TRUE(same(fieldsFromWidth(29.7, 21, 1000), 86, 1000, 707));
    EXPECT_TRUE(same(fieldsFromHeight(29.7, 21, 500), 60, 707, 500));
}

struct PlacementCase {
    const char* name;
    int HR, VR, w, h;
    PrintPlacement expected;
};

void PrintTo(const PlacementCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each picture is centred inside a margin of a twentieth of the area's shorter side: 240 of 4800,
// 200 of 4000, 50 of 1000. In the first case the inner width is 4800 − 480 = 4320, and the band
// above and below is (6800 − 6110) / 2 = 345. In the second the picture is 4326 wide, so it starts
// at 237, three pixels into the 240 margin on each side.
const PlacementCase kPlacementCases[] = {
    {"portrait on a taller area: full width, bands above and below", 4800, 6800, 1654, 2339, {240, 345, 4320, 6110}},
    {"portrait on a wider area: full height, pad -3 reaches into the margin", 4800, 6600, 1654, 2339,
     {237, 240, 4326, 6120}},
    {"landscape on a portrait area: equal bands", 4800, 6600, 2339, 1654, {240, 1773, 4320, 3054}},
    {"landscape area wider than the picture: full height", 6800, 4000, 3000, 2000, {700, 200, 5400, 3600}},
    {"landscape area narrower than the picture: full width", 6800, 4800, 3000, 2000, {240, 293, 6320, 4214}},
    {"same proportions as the inner area", 2000, 1000, 1900, 900, {50, 50, 1900, 900}},
};

class PrintPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PrintPlacementTest, FitsTheInnerArea)
{
    const PlacementCase& c = GetParam();
    const auto placed = placeOnPrintableArea(c.HR, c.VR, c.w, c.h);
    // Every case here has a positive area and picture, so a placement must come back.
    ASSERT_TRUE(placed.has_value());
    EXPECT_EQ(placed->x, c.expected.x);
    EXPECT_EQ(placed->y, c.expected.y);
    EXPECT_EQ(placed->width, c.expected.width);
    EXPECT_EQ(placed->height, c.expected.height);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintPlacementTest, ::testing::ValuesIn(kPlacementCases));

TEST(PrintPlacement, NothingForAnEmptyAreaOrPicture)
{
    // A zero or negative side of either the area or the picture gives no placement.
    EXPECT_FALSE(placeOnPrintableArea(0, 6800, 100, 100).has_value());
    EXPECT_FALSE(placeOnPrintableArea(4800, 6800, 0, 100).has_value());
    EXPECT_FALSE(placeOnPrintableArea(4800, -1, 100, 100).has_value());
}

struct FitCase {
    const char* name;
    int HR, VR;
    double pageWidth, pageHeight; // cm
    FittedPage expected;
};

void PrintTo(const FitCase& c, std::ostream* os)
{
    *os << c.name;
}

// A page fits both upright and turned at the smaller of its across and down pixels per centimetre,
// and the larger of the two results is kept. The existing case comments trace the numbers.
const FitCase kFitCases[] = {
    // s = min(4800 / 21, 6600 / 29.7) = 222.2: 4666.7 -> 4667 across, centred by integer halves.
    {"A4 upright on upright paper", 4800, 6600, 21, 29.7, {{66, 0, 4667, 6600}, false}},
    // Upright 320 a centimetre (4800 x 3200), turned 440 (4400 x 6600): turned.
    {"landscape photo on upright paper", 4800, 6600, 15, 10, {{200, 0, 4400, 6600}, true}},
    {"upright photo on landscape paper", 6600, 4800, 10, 15, {{0, 200, 6600, 4400}, true}},
    {"landscape page on landscape paper", 6600, 4800, 29.7, 21, {{0, 66, 6600, 4667}, false}},
    // A square page fits the same either way: never turned on a tie.
    {"square page", 4800, 6600, 10, 10, {{0, 900, 4800, 4800}, false}},
    // Long and narrow: upright 100 a centimetre (5000 x 500), turned 33.3 (167 x 1000).
    {"panorama on a wide area", 5000, 1000, 50, 5, {{0, 250, 5000, 500}, false}},
    {"panorama on a tall area", 1000, 5000, 50, 5, {{250, 0, 500, 5000}, true}},
};

class FitPage : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitPage, KeepsProportionsAndTurnsWhenThatIsLarger)
{
    const FitCase& c = GetParam();
    const auto fitted = fitPageOnPrintableArea(c.HR, c.VR, c.pageWidth, c.pageHeight);
    ASSERT_TRUE(fitted.has_value());
    EXPECT_EQ(*fitted, c.expected);
    // Inside the area, in the page's proportions (turned ones swapped) to within a pixel.
    const PrintPlacement& p = fitted->place;
    // These bounds are checked apart from the table, so a wrong expected value cannot hide a
    // placement that leaves the area.
    EXPECT_GE(p.x, 0);
    EXPECT_GE(p.y, 0);
    EXPECT_LE(p.x + p.width, c.HR);
    EXPECT_LE(p.y + p.height, c.VR);
    const double across = fitted->turned ? c.pageHeight : c.pageWidth;
    const double down = fitted->turned ? c.pageWidth : c.pageHeight;
    // Cross-multiplying avoids dividing by a side. The tolerance max(across, down) is how much one
    // pixel of rounding in the width or the height moves either product.
    EXPECT_NEAR(p.width * down, p.height * across, std::max(across, down));
}

INSTANTIATE_TEST_SUITE_P(Cases, FitPage, ::testing::ValuesIn(kFitCases));

TEST(FitPage, NothingForAnEmptyAreaOrPage)
{
    // A zero or negative area side, or a page side that is zero, not a number or infinite, gives
    // no fit.
    EXPECT_FALSE(fitPageOnPrintableArea(0, 6600, 21, 29.7).has_value());
    EXPECT_FALSE(fitPageOnPrintableArea(4800, -1, 21, 29.7).has_value());
    EXPECT_FALSE(fitPageOnPrintableArea(4800, 6600, 0, 29.7).has_value());
    EXPECT_FALSE(fitPageOnPrintableArea(4800, 6600, 21, kNaN).has_value());
    EXPECT_FALSE(fitPageOnPrintableArea(4800, 6600, kInf, 29.7).has_value());
}

struct TrueSizeCase {
    const char* name;
    PrintableArea area;
    double pageWidth, pageHeight; // cm
    bool fits;
    PrintPlacement place;   // when it fits, or the part the printable area shows when on the sheet
    const char* problem;    // what the user is told when it does not
    bool onSheet = false;
    TrueSizePlacement::Part shown{};
};

void PrintTo(const TrueSizeCase& c, std::ostream* os)
{
    *os << c.name;
}

// 254 dpi is a hundred device pixels a centimetre.
constexpr PrintableArea kA4At1200{9921, 14031, 200, 200, 9521, 13631, 1200, 1200};
// Its 2100 × 2970 pixels at 254 dpi make a 21 × 29.7 cm sheet, a hundred pixels a centimetre in
// both directions.
constexpr PrintableArea kHundredPerCm{2100, 2970, 50, 50, 2000, 2870, 254, 254};

// 10 cm at 1200 dpi is 4724.4 pixels, giving 4724, and 15 cm is 7086.6, giving 7087. Centring them
// leaves (9521 − 4724) / 2 = 2398.5, rounded to 2399, and (13631 − 7087) / 2 = 3272. 20.017 cm is
// 2001.7 pixels, 1.7 over and inside the 1.76 allowed, so it fits 2002 wide from −1. 20.018 cm is
// 1.8 over, refused, and told as 0.1 cm.
const TrueSizeCase kTrueSizeCases[] = {
    {"10 x 15 cm centred on A4", kA4At1200, 10, 15, true, {2399, 3272, 4724, 7087}, ""},
    {"the whole printable area", {2000, 1000, 0, 0, 2000, 1000, 254, 254}, 20, 10, true, {0, 0, 2000, 1000}, ""},
    {"uneven margins keep it on the printable area", {1000, 1000, 300, 0, 650, 1000, 254, 254}, 6, 4, true,
     {0, 300, 600, 400}, ""},
    // Half a point is 0.0176 cm: 1.76 device pixels at a hundred a centimetre.
    {"within half a point", {2000, 1000, 0, 0, 2000, 1000, 254, 254}, 20.017, 10, true, {-1, 0, 2002, 1000}, ""},
    {"over by more", {2000, 1000, 0, 0, 2000, 1000, 254, 254}, 20.018, 10, false, {},
     "The page is 0.1 cm wider than the printable area of the paper."},
    {"A4 on a PDF printer's A4", {9917, 14033, 0, 0, 9917, 14033, 1200, 1200}, 21, 29.7, true, {-2, 1, 9921, 14031},
     ""},
    {"wider and taller", kHundredPerCm, 22.3, 29.8, false, {},
     "The page is 2.3 cm wider and 1.1 cm taller than the printable area of the paper."},
    {"taller only", kHundredPerCm, 15, 30, false, {}, "The page is 1.3 cm taller than the printable area of the paper."},
    {"landscape page on portrait paper", kA4At1200, 29.7, 21, false, {},
     "The page is 9.5 cm wider than the printable area of the paper."},
    // The whole sheet with the printer's margins: 2100 x 2970 at (0, 0) of the sheet, the printable
    // area 50 in from every side shows the page from 50 to 2050 across, 50 to 2920 down.
    {"as large as the sheet", kHundredPerCm, 21, 29.7, false, {0, 0, 2000, 2870},
     "The page is 1.0 cm wider and 1.0 cm taller than the printable area of the paper.", true,
     {50.0 / 2100, 50.0 / 2970, 2050.0 / 2100, 2920.0 / 2970}},
    {"other resolutions across and down", {1000, 2000, 0, 0, 1000, 2000, 127, 254}, 20, 20, true, {0, 0, 1000, 2000},
     ""},
};

class TrueSizePlacementTest : public ::testing::TestWithParam<TrueSizeCase> {};

TEST_P(TrueSizePlacementTest, ThePagesCentimetresAreThePapers)
{
    const TrueSizeCase& c = GetParam();
    // On the PDF printer's A4 the page is 9921 × 14031 pixels against 9917 × 14033. Four pixels
    // too wide is under the 8.3 that half a point makes at 1200 dpi, so it fits at x = −2, y = 1.
    const auto placed = placeTrueSize(c.area, c.pageWidth, c.pageHeight);
    ASSERT_TRUE(placed.has_value());
    EXPECT_EQ(placed->fits, c.fits);
    if (c.fits) {
        EXPECT_EQ(placed->place, c.place);
        EXPECT_EQ(placed->tooWide, 0);
        EXPECT_EQ(placed->tooTall, 0);
        EXPECT_EQ(trueSizeProblem(placed->tooWide, placed->tooTall), "");
    } else {
        // For a page that does not fit, only the message is checked here. Its place is checked
        // below, and only when the page lands on the sheet.
        EXPECT_EQ(trueSizeProblem(placed->tooWide, placed->tooTall), c.problem);
    }
    EXPECT_EQ(placed->onSheet, c.onSheet);
    // On the sheet, shown gives the part of the page the printable area covers, as fractions of
    // the page's width and height.
    if (c.onSheet) {
        EXPECT_EQ(placed->place, c.place);
        EXPECT_DOUBLE_EQ(placed->shown.left, c.shown.left);
        EXPECT_DOUBLE_EQ(placed->shown.top, c.shown.top);
        EXPECT_DOUBLE_EQ(placed->shown.right, c.shown.right);
        EXPECT_DOUBLE_EQ(placed->shown.bottom, c.shown.bottom);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TrueSizePlacementTest, ::testing::ValuesIn(kTrueSizeCases));

TEST(TrueSizePlacement, NothingWithoutAnAreaAResolutionOrAPage)
{
    // An empty area, a zero vertical resolution, or a page side that is NaN, negative or infinite
    // gives nothing.
    EXPECT_FALSE(placeTrueSize({}, 10, 15).has_value());
    PrintableArea noResolution = kHundredPerCm;
    noResolution.dpiY = 0;
    EXPECT_FALSE(placeTrueSize(noResolution, 10, 15).has_value());
    EXPECT_FALSE(placeTrueSize(kHundredPerCm, kNaN, 15).has_value());
    EXPECT_FALSE(placeTrueSize(kHundredPerCm, 10, -15).has_value());
    EXPECT_FALSE(placeTrueSize(kHundredPerCm, 10, kInf).has_value());
}

TEST(TrueSizePlacement, TheProblemIsToATenthNeverNoneAndNamesOnlyWhatDoesNotFit)
{
    // Amounts are told to a tenth: 2.25 becomes 2.3, 14.9003 becomes 14.9, and 2.96 becomes 3.0.
    // Anything above zero is at least 0.1, and zero or less on both sides gives an empty string.
    EXPECT_EQ(trueSizeProblem(2.25, 0), "The page is 2.3 cm wider than the printable area of the paper.");
    EXPECT_EQ(trueSizeProblem(0, 0.01), "The page is 0.1 cm taller than the printable area of the paper.");
    EXPECT_EQ(trueSizeProblem(12, 2.96), "The page is 12.0 cm wider and 3.0 cm taller than the printable "
                                         "area of the paper.");
    EXPECT_EQ(trueSizeProblem(14.9003, 0), "The page is 14.9 cm wider than the printable area of the paper.");
    EXPECT_EQ(trueSizeProblem(0, 0), "");
    EXPECT_EQ(trueSizeProblem(-1, 0), "");
}

} // namespace
} // namespace tavol
