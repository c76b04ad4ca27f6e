// Output's own pixel work: the Catmull-Rom resampling of each picture to its printed size, and the
// unsharp mask that sharpens it for paper afterwards.
#include "model/PictureDecoding.h"
#include "model/SeparableFilter.h"
#include "model/UnsharpMask.h"
#include "support/ResamplingChart.h"

#include <FreeImagePlus.h>
#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <ostream>
#include <vector>

namespace tavol {
namespace {

using namespace testing;

// A bitmap of w x h pixels of bits per pixel, pixel (x, y) (y from the bottom, as stored) the
// grey or colour that colour gives as B, G, R.
fipImage makePicture(int w, int h, int bits, const std::function<RGBQUAD(int x, int y)>& colour)
{
    fipImage picture(FIT_BITMAP, unsigned(w), unsigned(h), unsigned(bits));
    for (int y = 0; y < h; ++y) {
        BYTE* row = picture.getScanLine(unsigned(y));
        for (int x = 0; x < w; ++x) {
            const RGBQUAD q = colour(x, y);
            BYTE* p = row + x * bits / 8;
            p[FI_RGBA_BLUE] = q.rgbBlue;
            p[FI_RGBA_GREEN] = q.rgbGreen;
            p[FI_RGBA_RED] = q.rgbRed;
            if (bits == 32)
                p[FI_RGBA_ALPHA] = 0x80; // the output is opaque whatever the picture held
        }
    }
    return picture;
}

RGBQUAD rgb(int r, int g, int b)
{
    return RGBQUAD{BYTE(b), BYTE(g), BYTE(r), 0};
}

// Pixel (x, y) as stored, its alpha included.
RGBQUAD at(const fipImage& picture, int x, int y)
{
    const BYTE* p = picture.getScanLine(unsigned(y)) + x * int(picture.getBitsPerPixel()) / 8;
    return RGBQUAD{p[FI_RGBA_BLUE], p[FI_RGBA_GREEN], p[FI_RGBA_RED],
                   picture.getBitsPerPixel() == 32 ? p[FI_RGBA_ALPHA] : BYTE(0xFF)};
}

bool same(const RGBQUAD& a, const RGBQUAD& b)
{
    return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
}

struct ResampleCase {
    const char* name;
    int fromW, fromH, bits, toW, toH;
};

void PrintTo(const ResampleCase& c, std::ostream* os)
{
    *os << c.name;
}

const ResampleCase kResamples[] = {
    {"Reduced2_7Times24Bits", 540, 270, 24, 200, 100},
    {"Reduced1_6Times32Bits", 320, 160, 32, 200, 100},
    {"Enlarged1_5Times24Bits", 200, 100, 24, 300, 150},
    {"ReducedAcrossEnlargedDown", 400, 60, 24, 150, 90},
    // Too small for the bands of edge colour below.
    {"ReducedToOnePixel", 90, 70, 32, 1, 1},
    {"OnePixelEnlarged", 1, 1, 24, 7, 5},
    {"ThreePixelsWideEnlarged", 3, 40, 24, 11, 13},
};

// The cases with room for bands a fifth of the picture wide along its edges, wider than any
// filter reaches from the result's edge.
const std::vector<ResampleCase> kBanded(std::begin(kResamples), std::begin(kResamples) + 4);

class Resampling : public ::testing::TestWithParam<ResampleCase> {};
class ResamplingEdges : public ::testing::TestWithParam<ResampleCase> {};

// Exactly the size asked, 32 bits, opaque; a flat picture stays exactly flat: no ringing, no
// rounding drift, nothing from beyond its edges.
TEST_P(Resampling, FlatStaysFlatAtExactlyTheSizeAsked)
{
    const ResampleCase& c = GetParam();
    fipImage picture = makePicture(c.fromW, c.fromH, c.bits, [](int, int) { return rgb(37, 140, 222); });
    resampleTo(picture, c.toW, c.toH);
    ASSERT_EQ(int(picture.getWidth()), c.toW);
    ASSERT_EQ(int(picture.getHeight()), c.toH);
    ASSERT_EQ(picture.getBitsPerPixel(), 32u);
    for (int y = 0; y < c.toH; ++y)
        for (int x = 0; x < c.toW; ++x) {
            const RGBQUAD q = at(picture, x, y);
            ASSERT_TRUE(same(q, rgb(37, 140, 222)) && q.rgbReserved == 0xFF) << x << "," << y;
        }
}

// A band of its own colour along each edge of the picture is the colour of the result's edge
// pixels exactly: pixels beyond an edge are that edge's, never the far side's.
TEST_P(ResamplingEdges, EdgePixelsKeepTheirEdgesColour)
{
    const ResampleCase& c = GetParam();
    const int bandW = c.fromW / 5, bandH = c.fromH / 5;
    fipImage picture = makePicture(c.fromW, c.fromH, c.bits, [&](int x, int y) {
        if (x < bandW)
            return rgb(255, 0, 0);
        if (x >= c.fromW - bandW)
            return rgb(0, 0, 255);
        if (y < bandH)
            return rgb(0, 255, 0);
        if (y >= c.fromH - bandH)
            return rgb(255, 255, 0);
        return rgb(128, 128, 128);
    });
    resampleTo(picture, c.toW, c.toH);
    for (int y = 0; y < c.toH; ++y) {
        EXPECT_TRUE(same(at(picture, 0, y), rgb(255, 0, 0))) << "left, row " << y;
        EXPECT_TRUE(same(at(picture, c.toW - 1, y), rgb(0, 0, 255))) << "right, row " << y;
    }
    const int middle = c.toW / 2;
    EXPECT_TRUE(same(at(picture, middle, 0), rgb(0, 255, 0)));
    EXPECT_TRUE(same(at(picture, middle, c.toH - 1), rgb(255, 255, 0)));
}

INSTANTIATE_TEST_SUITE_P(Sizes, Resampling, ::testing::ValuesIn(kResamples),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Sizes, ResamplingEdges, ::testing::ValuesIn(kBanded),
                         [](const auto& info) { return std::string(info.param.name); });

// Only what the picture is: a picture of another kind than 8-bit colour is widened first, and a
// size of nothing leaves it as it was.
TEST(ResamplingPictures, GreyPicturesAreWidenedAndNoSizeChangesNothing)
{
    fipImage grey(FIT_BITMAP, 60, 40, 8);
    for (int i = 0; i < 256; ++i)
        grey.getPalette()[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    for (unsigned y = 0; y < 40; ++y)
        std::fill_n(grey.getScanLine(y), 60, BYTE(90));
    fipImage unchanged(grey);
    resampleTo(unchanged, 0, 20);
    EXPECT_EQ(unchanged.getBitsPerPixel(), 8u);
    resampleTo(grey, 30, 20);
    ASSERT_EQ(grey.getBitsPerPixel(), 32u);
    ASSERT_EQ(grey.getWidth(), 30u);
    EXPECT_TRUE(same(at(grey, 15, 10), rgb(90, 90, 90)));
}

struct ChartCase {
    const char* name;
    int size; // the zone plate of 600 pixels resampled to this
};

void PrintTo(const ChartCase& c, std::ostream* os)
{
    *os << c.name;
}

const ChartCase kCharts[] = {{"Reduced2_7Times", 222}, {"Reduced1_6Times", 375}, {"Enlarged1_5Times", 900}};

class ResamplingChart : public ::testing::TestWithParam<ChartCase> {};

// On a zone plate, the result is nearer the ideal resampling than the averaging output used
// before, both where detail is kept and overall (aliasing included): by a fifth at least.
TEST_P(ResamplingChart, IsNearerTheIdealThanAveraging)
{
    constexpr int kChart = 600;
    const fipImage chart = zonePlate(kChart);
    fipImage ours(chart);
    resampleTo(ours, GetParam().size, GetParam().size);
    const ChartError catmullRom = chartError(ours, kChart);
    const ChartError averaging = chartError(smoothScaled(chart, GetParam().size, GetParam().size), kChart);
    EXPECT_LT(catmullRom.passBand, 0.8 * averaging.passBand);
    EXPECT_LT(catmullRom.total, 0.8 * averaging.total);
    EXPECT_LE(catmullRom.stopBand, averaging.stopBand);
}

INSTANTIATE_TEST_SUITE_P(Charts, ResamplingChart, ::testing::ValuesIn(kCharts),
                         [](const auto& info) { return std::string(info.param.name); });

// Weights that sum to exactly one in fixed point, for every pixel of reductions, enlargements and
// blurs, each read within the source (one past it only with a weight of nothing).
TEST(FilterWeights, SumToOneAndStayOnTheSource)
{
    for (const FilterAxis& axis : {FilterAxis::catmullRom(1000, 37), FilterAxis::catmullRom(37, 1000),
                                   FilterAxis::catmullRom(5, 3), FilterAxis::catmullRom(1, 9),
                                   FilterAxis::gaussian(50, 0.3), FilterAxis::gaussian(50, 6.5),
                                   FilterAxis::gaussian(4, 3.0)}) {
        ASSERT_EQ(axis.taps() % 2, 0);
        for (int i = 0; i < axis.size(); ++i) {
            int sum = 0;
            for (int t = 0; t < axis.taps(); ++t) {
                sum += axis.weights(i)[t];
                if (axis.first(i) + t >= axis.sourceSize()) {
                    EXPECT_EQ(axis.weights(i)[t], 0) << i;
                }
            }
            EXPECT_EQ(sum, 1 << FilterAxis::kShift) << i;
            EXPECT_GE(axis.first(i), 0);
        }
    }
}

// A step from dark to light across a picture of w pixels, at its middle, 32 bits.
fipImage stepPicture(int w, int h = 8, int dark = 60, int light = 190)
{
    return makePicture(w, h, 32, [&](int x, int) {
        const int v = x < w / 2 ? dark : light;
        return rgb(v, v, v);
    });
}

// What sharpening did to a step: how far the light side rises above its level at most, and how
// many pixels from the step it rises above it by more than 2 levels.
struct StepEdge {
    int overshoot = 0;
    int haloPixels = 0;
};

StepEdge measureStep(const fipImage& picture, int light = 190)
{
    StepEdge e;
    const int w = int(picture.getWidth());
    for (int x = w / 2; x < w; ++x) {
        const int v = at(picture, x, 2).rgbGreen;
        e.overshoot = std::max(e.overshoot, v - light);
        if (v - light > 2)
            e.haloPixels = x - w / 2 + 1;
    }
    return e;
}

// More amount, more overshoot; more radius, a wider halo; the halo in pixels follows the pixels
// per millimetre, so it is the same on paper.
TEST(UnsharpMask, OvershootGrowsWithAmountAndItsWidthWithRadiusOnPaper)
{
    const auto sharpened = [](const UnsharpMask& mask, double pixelsPerMm) {
        fipImage step = stepPicture(200);
        sharpen(step, mask, pixelsPerMm);
        return measureStep(step);
    };
    const StepEdge low = sharpened({0.1, 0.5, 0}, 10), high = sharpened({0.1, 1.5, 0}, 10);
    const StepEdge wide = sharpened({0.3, 1.5, 0}, 10), fine = sharpened({0.3, 1.5, 0}, 40);
    EXPECT_GT(low.overshoot, 5);
    EXPECT_GT(high.overshoot, 2 * low.overshoot);
    EXPECT_GT(wide.haloPixels, high.haloPixels + 2);
    // Four times the pixels per millimetre: four times the halo's pixels, within a pixel or two.
    EXPECT_NEAR(fine.haloPixels, 4 * wide.haloPixels, 6);
    EXPECT_NEAR(fine.overshoot, wide.overshoot, 3);
}

// The light side and dark side move apart alike, lightness only: a grey step stays grey.
TEST(UnsharpMask, SharpensLightnessAloneAndBothSidesAlike)
{
    fipImage step = stepPicture(100);
    sharpen(step, {0.1, 1.0, 0}, 10);
    const RGBQUAD lightest = at(step, 50, 2), darkest = at(step, 49, 2);
    EXPECT_EQ(lightest.rgbRed, lightest.rgbGreen);
    EXPECT_EQ(lightest.rgbBlue, lightest.rgbGreen);
    EXPECT_NEAR(lightest.rgbGreen - 190, 60 - darkest.rgbGreen, 1);
    EXPECT_GT(lightest.rgbGreen, 190);
}

// Nothing changes for a mask that sharpens nothing, on a flat picture, or where the differences
// are no larger than the threshold (grain).
TEST(UnsharpMask, LeavesAloneWhatItShouldNot)
{
    const auto grain = [](int x, int y) {
        const int v = 120 + ((x * 7 + y * 13) % 3) - 1;
        return rgb(v, v, v);
    };
    const auto unchanged = [](fipImage picture, const UnsharpMask& mask) {
        const fipImage before(picture);
        sharpen(picture, mask, 12);
        for (unsigned y = 0; y < picture.getHeight(); ++y)
            if (std::memcmp(picture.getScanLine(y), before.getScanLine(y), picture.getLine()) != 0)
                return false;
        return true;
    };
    EXPECT_TRUE(unchanged(stepPicture(80), {}));
    EXPECT_TRUE(unchanged(stepPicture(80), {0.1, 0, 2}));
    EXPECT_TRUE(unchanged(makePicture(50, 50, 24, [](int, int) { return rgb(200, 30, 90); }), {0.2, 1.5, 0}));
    EXPECT_TRUE(unchanged(makePicture(50, 50, 24, grain), {0.1, 1.5, 2}));
    EXPECT_FALSE(unchanged(makePicture(50, 50, 24, grain), {0.1, 1.5, 0}));
}

} // namespace
} // namespace tavol
