/*
 * Checks how many pixels of a picture fall on each inch of paper. printResolution is tested first
 * from bare pixel counts and a page rectangle, then from a CDrawableImage whose turns, crop,
 * placeholder state and free angle are set case by case. lowResolutionThreshold's clamping and
 * softPictures' listing of a page's pictures below a threshold follow. Each figure holds pixels
 * per inch across and down, plus a whole-number ppi that the cases show to be the lower of the two
 * rounded half up. The table cases all go through expectFigure, which allows a relative slack on
 * the two fractional figures but none on the rounded one.
 */
#include "model/PrintResolution.h"

#include "model/DrawableImage.h"
#include "model/DrawableText.h"
#include "model/Page.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <ostream>

namespace tavol {
namespace {

// Centimetres per inch. Page rectangles are in centimetres, so an extent divided by this is in
// inches; for example 20.32 cm is 8 inches.
constexpr double kInch = 2.54;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A rectangle at (1, 1) cm of widthInches x heightInches.
PageRect inches(double widthInches, double heightInches)
{
    // The first pair bounds the rectangle vertically and the second horizontally, as the
    // zero-width case below shows with an equal second pair; inches(10, 8) gives {1, 21.32, 1,
    // 26.4}.
    return {1, 1 + heightInches * kInch, 1, 1 + widthInches * kInch};
}

// Both figures to a millionth of themselves, the rounded one exactly; or neither.
void expectFigure(const std::optional<PrintResolution>& r, const std::optional<PrintResolution>& expected)
{
    // A figure on one side only fails here and stops the check, so the dereferences below run only
    // when both hold a value.
    ASSERT_EQ(r.has_value(), expected.has_value());
    if (!r)
        return;
    // The slack scales with the expected figure, so 3e6 across may be off by 3 and 0.254 by about
    // 2.5e-7.
    EXPECT_NEAR(r->across, expected->across, 1e-6 * expected->across);
    EXPECT_NEAR(r->down, expected->down, 1e-6 * expected->down);
    // The rounded ppi must match exactly, which is what the half-up and just-below-half cases
    // depend on.
    EXPECT_EQ(r->ppi, expected->ppi);
}

// ---- the figure from pixels and a rectangle ---------------------------------------------------

struct FigureCase {
    const char* name;
    // Fractional and NaN counts are fed in to reach the rounding and rejection paths.
    double across, down;
    PageRect rect;
    // nullopt where no figure can be given: a zero extent of pixels or rectangle, or a NaN or
    // infinite input.
    std::optional<PrintResolution> expected;
};

// Makes gtest print only the case's name in failure messages, instead of the bytes of the struct.
void PrintTo(const FigureCase& c, std::ostream* os)
{
    *os << c.name;
}

class Figure : public ::testing::TestWithParam<FigureCase> {};

TEST_P(Figure, PixelsPerInchOfPaperAcrossAndDown)
{
    const FigureCase& c = GetParam();
    expectFigure(printResolution(c.across, c.down, c.rect), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Figure,
    ::testing::ValuesIn(std::vector<FigureCase>{
        {"lower of the two", 3000, 2000, inches(10, 8), PrintResolution{300, 250, 250}},
        {"down lower than across", 1200, 2400, inches(4, 4), PrintResolution{300, 600, 300}},
        {"half rounds up", 1495, 10000, inches(10, 1), PrintResolution{149.5, 10000, 150}},
        {"just below half rounds down", 1494.9, 10000, inches(10, 1), PrintResolution{149.49, 10000, 149}},
        {"rectangle given right to left", 3000, 2000, PageRect{21.32, 1, 26.4, 1}, PrintResolution{300, 250, 250}},
        {"tiny rectangle", 3000, 2000, inches(0.001, 0.001), PrintResolution{3e6, 2e6, 2000000}},
        {"too small to tell", 3000, 2000, PageRect{0, 1e-300, 0, 1e-300},
         PrintResolution{3000 * kInch * 1e300, 2000 * kInch * 1e300, kMostPpi}},
        {"huge rectangle", 3000, 2000, PageRect{0, 1000, 0, 1000}, PrintResolution{7.62, 5.08, 5}},
        {"less than a pixel an inch", 100, 100, PageRect{0, 1000, 0, 1000}, PrintResolution{0.254, 0.254, 0}},
        {"no width", 3000, 2000, PageRect{1, 5, 3, 3}, std::nullopt},
        {"no height", 3000, 2000, PageRect{2, 2, 1, 5}, std::nullopt},
        {"no pixels", 0, 2000, inches(1, 1), std::nullopt},
        {"pixels not a number", kNaN, 2000, inches(1, 1), std::nullopt},
        {"rectangle not a number", 3000, 2000, PageRect{0, kNaN, 0, 10}, std::nullopt},
        {"endless rectangle", 3000, 2000, PageRect{0, 10, 0, kInfinity}, std::nullopt},
    }));

// ---- the figure of a picture object -----------------------------------------------------------

struct ObjectCase {
    const char* name;
    int storedWidth, storedHeight; // 0 x 0: no size known
    int turnsBeforeCrop = 0;       // quarter turns of the picture alone, before any crop
    std::optional<IntRect> crop = std::nullopt; // in the picture's frame after those turns
    int turnsAfterCrop = 0;        // quarter turns of the picture alone (the crop turns with it)
    bool rotate90 = false;         // a quarter turn of the object: picture and rectangle
    double angle = 0;              // a free turn
    bool missing = false;          // a placeholder; storedWidth x storedHeight is its record's size
    // Ten by eight inches unless a case says otherwise, so the whole 3000 x 2000 picture comes to
    // 300 by 250.
    PageRect rect = inches(10, 8);
    std::optional<PrintResolution> expected;
};

void PrintTo(const ObjectCase& c, std::ostream* os)
{
    *os << c.name;
}

class ObjectFigure : public ::testing::TestWithParam<ObjectCase> {};

TEST_P(ObjectFigure, TruePixelsOfWhatItShowsOverItsRectangle)
{
    const ObjectCase& c = GetParam();
    CDrawableImage image;
    // The paper size is set, though every expected figure follows from the rectangle alone.
    image.m_paper_width = 29.7;
    image.m_paper_height = 21;
    image.m_file_name = "/photos/IMG_3.JPG";
    // A placeholder has no pixels to turn or crop, so its turns go in as one count with
    // setMissing, its size as the former size, and its crop straight into the fields.
    if (c.missing) {
        image.setMissing(c.turnsBeforeCrop + c.turnsAfterCrop, "There is no such file.");
        image.setFormerSize(c.storedWidth, c.storedHeight);
        if (c.crop) {
            image.m_cropped = true;
            image.m_crop_rect = *c.crop;
        }
    } else {
        // A stored size of 0 leaves the size unknown, which the "size not known yet" case expects
        // to give no figure.
        if (c.storedWidth > 0)
            image.setStoredSize(c.storedWidth, c.storedHeight);
        // Turns before the crop put the crop in the turned frame; turns after it carry the crop
        // round with the picture. Only the picture turns here, not the rectangle.
        image.ApplyQuarterTurns(c.turnsBeforeCrop);
        if (c.crop)
            image.SetCrop(c.crop->left, c.crop->top, c.crop->right, c.crop->bottom);
        image.ApplyQuarterTurns(c.turnsAfterCrop);
    }
    image.m_position = c.rect;
    // Rotate90 comes after the position is set, so it turns the rectangle too: "object turned a
    // quarter" puts the 2000 x 3000 turned picture on an 8 x 10 inch rectangle, giving 250 across
    // and 300 down.
    if (c.rotate90)
        image.Rotate90();
    // A free angle only marks the object rotated; the cases expect it to leave the figure as it
    // is.
    image.m_rotated = c.angle != 0;
    image.m_angle = c.angle;

    expectFigure(printResolution(image), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ObjectFigure,
    ::testing::ValuesIn(std::vector<ObjectCase>{
        {.name = "whole picture", .storedWidth = 3000, .storedHeight = 2000, .expected = PrintResolution{300, 250, 250}},
        {.name = "crop", .storedWidth = 3000, .storedHeight = 2000, .crop = IntRect{100, 100, 700, 500},
         .rect = inches(6, 4), .expected = PrintResolution{100, 100, 100}},
        {.name = "crop corners in any order", .storedWidth = 3000, .storedHeight = 2000,
         .crop = IntRect{700, 500, 100, 100}, .rect = inches(6, 4), .expected = PrintResolution{100, 100, 100}},
        // Drawing shows the whole picture then, and so does the figure.
        {.name = "crop beyond the picture", .storedWidth = 3000, .storedHeight = 2000,
         .crop = IntRect{100, 100, 4000, 500}, .rect = inches(6, 4), .expected = PrintResolution{500, 500, 500}},
        {.name = "empty crop", .storedWidth = 3000, .storedHeight = 2000, .crop = IntRect{100, 100, 100, 500},
         .rect = inches(6, 4), .expected = PrintResolution{500, 500, 500}},
        // The picture turned inside a rectangle that was not: its sides swap under the rectangle.
        {.name = "quarter turn swaps the sides", .storedWidth = 3000, .storedHeight = 2000, .turnsBeforeCrop = 1,
         .expected = PrintResolution{200, 375, 200}},
        {.name = "three quarter turns", .storedWidth = 3000, .storedHeight = 2000, .turnsBeforeCrop = 3,
         .expected = PrintResolution{200, 375, 200}},
        {.name = "half turn", .storedWidth = 3000, .storedHeight = 2000, .turnsBeforeCrop = 2,
         .expected = PrintResolution{300, 250, 250}},
        {.name = "crop turned with the picture", .storedWidth = 3000, .storedHeight = 2000,
         .crop = IntRect{100, 100, 700, 500}, .turnsAfterCrop = 1, .rect = inches(6, 4),
         .expected = PrintResolution{400.0 / 6, 150, 67}},
        {.name = "crop made on the turned picture", .storedWidth = 3000, .storedHeight = 2000, .turnsBeforeCrop = 1,
         .crop = IntRect{0, 0, 2000, 1000}, .rect = inches(10, 5), .expected = PrintResolution{200, 200, 200}},
        // The object turned by a quarter: picture and rectangle together, the same print turned.
        {.name = "object turned a quarter", .storedWidth = 3000, .storedHeight = 2000, .rotate90 = true,
         .expected = PrintResolution{250, 300, 250}},
        {.name = "free turn changes nothing", .storedWidth = 3000, .storedHeight = 2000, .angle = 37,
         .expected = PrintResolution{300, 250, 250}},
        {.name = "free turn of a crop", .storedWidth = 3000, .storedHeight = 2000, .crop = IntRect{100, 100, 700, 500},
         .angle = -123.5, .rect = inches(6, 4), .expected = PrintResolution{100, 100, 100}},
        {.name = "tiny rectangle", .storedWidth = 3000, .storedHeight = 2000, .rect = inches(0.01, 0.01),
         .expected = PrintResolution{300000, 200000, 200000}},
        {.name = "huge rectangle", .storedWidth = 3000, .storedHeight = 2000, .rect = inches(1000, 1000),
         .expected = PrintResolution{3, 2, 2}},
        {.name = "size not known yet", .storedWidth = 0, .storedHeight = 0, .expected = std::nullopt},
        {.name = "missing, size from its record", .storedWidth = 3000, .storedHeight = 2000,
         .crop = IntRect{100, 100, 700, 500}, .missing = true, .rect = inches(6, 4),
         .expected = PrintResolution{100, 100, 100}},
        // The record's size is as stored; the crop is in the turned picture's frame.
        {.name = "missing and turned", .storedWidth = 3000, .storedHeight = 2000, .turnsBeforeCrop = 1,
         .crop = IntRect{100, 100, 2500, 500}, .missing = true, .rect = inches(6, 4),
         .expected = PrintResolution{2000.0 / 6, 750, 333}},
        {.name = "missing, size not recorded", .storedWidth = 0, .storedHeight = 0, .missing = true,
         .expected = std::nullopt},
    }));

// ---- the threshold and the soft pictures of a page --------------------------------------------

TEST(LowResolutionThreshold, SettingsOutOfRangeAreBroughtWithinAndNoneTurnsItOff)
{
    // 0 and anything below it turn the check off. A positive setting outside the band is raised to
    // kLeastLowResolutionPpi or lowered to kMostLowResolutionPpi, and a setting exactly at the
    // upper bound is kept.
    EXPECT_EQ(lowResolutionThreshold(150), 150);
    EXPECT_EQ(lowResolutionThreshold(0), 0);
    EXPECT_EQ(lowResolutionThreshold(-5), 0);
    EXPECT_EQ(lowResolutionThreshold(1), kLeastLowResolutionPpi);
    // 1LL << 40 is beyond a 32-bit int and still comes back as the upper bound.
    EXPECT_EQ(lowResolutionThreshold(1LL << 40), kMostLowResolutionPpi);
    EXPECT_EQ(lowResolutionThreshold(kMostLowResolutionPpi), kMostLowResolutionPpi);
}

// A picture of width x height true pixels named name on a rectangle of widthInches x heightInches.
std::unique_ptr<CDrawableObject> picture(const char* name, int width, int height, double widthInches,
                                         double heightInches)
{
    // The path only supplies the name that is reported; the size comes from setStoredSize.
    auto image = std::make_unique<CDrawableImage>();
    image->m_file_name = name;
    image->setStoredSize(width, height);
    image->m_position = inches(widthInches, heightInches);
    return image;
}

TEST(SoftPictures, EachPictureBelowTheThresholdOnceWithItsNameAndFigure)
{
    Page page;
    std::vector<std::unique_ptr<CDrawableObject>> objects;
    // 3000 / 10 = 300 across and 2000 / 8 = 250 down, so 250.
    objects.push_back(picture("/home/me/photos/IMG_1.JPG", 3000, 2000, 10, 8)); // 250
    // 960 / 10 = 96 across and 1920 / 10 = 192 down, so 96.
    objects.push_back(picture("/home/me/photos/IMG_3.JPG", 960, 1920, 10, 10)); // 96
    objects.push_back(std::make_unique<CDrawableText>());
    objects.push_back(picture("IMG_4.png", 1500, 1500, 10, 10));  // 150: not below
    objects.push_back(picture("trip/IMG_5.png", 1490, 1500, 10, 10)); // 149
    auto unknown = std::make_unique<CDrawableImage>(); // no size known: no figure, no warning
    unknown->m_file_name = "later.jpg";
    unknown->m_position = inches(10, 10);
    objects.push_back(std::move(unknown));
    // The objects are adopted with the stacking order 0 to 5, and a soft picture's index is its
    // place in this vector.
    page.adopt(std::move(objects), {0, 1, 2, 3, 4, 5});

    // Only figures strictly below 150 are listed, in object order: 96 and 149, but not 150. The
    // text object and the picture of unknown size give no entry.
    const std::vector<SoftPicture> soft = softPictures(page, 150);
    ASSERT_EQ(soft.size(), 2u);
    EXPECT_EQ(soft[0].index, 1);
    // Only the last part of the path is shown, whether the path is absolute, relative or bare.
    EXPECT_EQ(soft[0].name, "IMG_3.JPG");
    EXPECT_EQ(soft[0].ppi, 96);
    EXPECT_EQ(softPictureLine(soft[0]), "IMG_3.JPG prints at 96 ppi and may look soft.");
    EXPECT_EQ(soft[1].index, 4);
    EXPECT_EQ(softPictureLine(soft[1]), "IMG_5.png prints at 149 ppi and may look soft.");

    // The threshold decides: raised, the sharp ones join; lowered, none is left.
    EXPECT_EQ(softPictures(page, 300).size(), 4u);
    // At 300 all four sized pictures are below (250, 96, 150, 149). At 96 none is strictly below,
    // and 0 turns the check off.
    EXPECT_TRUE(softPictures(page, 96).empty());
    EXPECT_TRUE(softPictures(page, 0).empty());
}

} // namespace
} // namespace tavol
