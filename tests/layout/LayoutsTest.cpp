// What each layout chooses: the grid's shape, the prints that fit on a sheet and which of them
// turn, the collage's variants and balance. The rules all of them keep are in LayoutRulesTest.
#include "layout/Layouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace tavol {

// Prints a crop as {left, top, right, bottom}, so a failed expectation on an IntRect shows its
// four edges.
void PrintTo(const IntRect& r, std::ostream* os)
{
    *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

using namespace layout;

// A picture of w x h true pixels showing the whole of itself.
Item photo(int w, int h)
{
    // Only the true size and the proportions are set; the item keeps its default crop fields.
    Item item;
    item.trueWidth = w;
    item.trueHeight = h;
    item.aspect = double(w) / h;
    return item;
}

// Gives count identical items, each showing the whole of a w x h picture.
std::vector<Item> photos(int count, int w, int h)
{
    return std::vector<Item>(size_t(count), photo(w, h));
}

// The distinct values, to a micrometre, of one edge of every placed rectangle.
size_t distinct(const Result& r, double PageRect::*edge)
{
    // Edges are in centimetres, so multiplying by 1e4 and rounding counts two edges within about a
    // micrometre as one. Floating-point noise then cannot split one row or column into two.
    std::set<long long> values;
    for (const Placement& p : r.placements)
        if (p.placed)
            values.insert(std::llround(p.rect.*edge * 1e4));
    return values.size();
}

// The tests below write the expected rectangle in braces so that {1, 7, 3.3, 12.3} means top 1,
// bottom 7, left 3.3 and right 12.3. This is a 9 x 6 cm picture.
void expectRect(const PageRect& actual, const PageRect& expected)
{
    EXPECT_NEAR(actual.top, expected.top, 1e-9);
    EXPECT_NEAR(actual.bottom, expected.bottom, 1e-9);
    EXPECT_NEAR(actual.left, expected.left, 1e-9);
    EXPECT_NEAR(actual.right, expected.right, 1e-9);
}

// --- grid ---

struct GridShape {
    const char* name;
    std::vector<Item> items;
    double paperWidth, paperHeight, margin, gap;
    int rows, cols; // given (0: chosen)
    size_t expectedRows, expectedCols;
};

void PrintTo(const GridShape& c, std::ostream* os)
{
    *os << c.name;
}

class GridShapes : public ::testing::TestWithParam<GridShape> {};

// Distinct top edges count the rows and distinct left edges count the columns. This works because
// filling makes every picture in a row start at the cell's own edge.
TEST_P(GridShapes, RowsAndColumnsAsChosenOrGiven)
{
    const GridShape& c = GetParam();
    // Filling its cells, each picture shows the cell itself.
    const Result r = grid(c.items, c.paperWidth, c.paperHeight, GridOptions{c.rows, c.cols, c.margin, c.gap, true});
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(distinct(r, &PageRect::top), c.expectedRows);
    EXPECT_EQ(distinct(r, &PageRect::left), c.expectedCols);
    // Row by row, in the pictures' order.
    for (size_t i = 1; i < r.placements.size(); ++i) {
        const PageRect &a = r.placements[i - 1].rect, &b = r.placements[i].rect;
        // The next picture is either in a lower row, or in the same row further right.
        EXPECT_TRUE(b.top > a.top + 1e-9 || (std::abs(b.top - a.top) < 1e-9 && b.left > a.left)) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, GridShapes,
    ::testing::ValuesIn(std::vector<GridShape>{
        // Squares on A4 across are largest three across (8.9 cm) rather than two across (6 cm).
        {"six squares on A4 landscape", photos(6, 1000, 1000), 29.7, 21, 1, 0.5, 0, 0, 2, 3},
        // Photos of 3:2 are 9 x 6 cm two across, 8.9 x 5.93 cm three across.
        {"six photos of 3:2 on A4 landscape", photos(6, 1500, 1000), 29.7, 21, 1, 0.5, 0, 0, 3, 2},
        {"six photos of 2:3 on A4 portrait", photos(6, 1000, 1500), 21, 29.7, 1, 0.5, 0, 0, 2, 3},
        // Tall strips show as large three, four or five across: the row with no empty cell wins.
        {"five strips of 1:10, a tie", photos(5, 100, 1000), 10, 40, 0, 0, 0, 0, 1, 5},
        {"one picture", photos(1, 1500, 1000), 29.7, 21, 1, 0.5, 0, 0, 1, 1},
        {"seven in two rows given", photos(7, 1500, 1000), 29.7, 21, 1, 0.5, 2, 0, 2, 4},
        {"seven in two columns given", photos(7, 1500, 1000), 29.7, 21, 1, 0.5, 0, 2, 4, 2},
        {"seven in three by three given", photos(7, 1500, 1000), 29.7, 21, 1, 0.5, 3, 3, 3, 3},
    }));

TEST(Grid, PicturesFittedAndCentredInTheirCells)
{
    // Six photos of 3:2 on A4 across: cells of 13.6 x 6 cm, each holding a 9 x 6 cm picture.
    const Result r = grid(photos(6, 1500, 1000), 29.7, 21, GridOptions{});
    ASSERT_TRUE(r.ok) << r.message;
    // Room 27.7 x 19 gives cells (27.7 − 0.5) / 2 = 13.6 wide and (19 − 2 × 0.5) / 3 = 6 high. A 9
    // x 6 picture leaves (13.6 − 9) / 2 = 2.3 cm on each side.
    expectRect(r.placements[0].rect, {1, 7, 1 + 2.3, 1 + 2.3 + 9});
    // The last cell is in the third row, at 1 + 2 × 6.5 = 14 down, and in the second column, at 1
    // + 13.6 + 0.5 = 15.1 across.
    expectRect(r.placements[5].rect, {14, 20, 15.1 + 2.3, 15.1 + 2.3 + 9});
    for (const Placement& p : r.placements)
        EXPECT_FALSE(p.crop.has_value());
}

TEST(Grid, FillingCropsTheWholePictureCentrallyToTheCell)
{
    // A photo of 3:2 already showing its top-left square, in one square cell of 10 x 10 cm.
    Item cropped = photo(300, 200);
    cropped.cropped = true;
    cropped.crop = {0, 0, 100, 100};
    cropped.aspect = 1;
    const Result filled = grid({cropped}, 12, 12, GridOptions{0, 0, 1, 0.5, true});
    ASSERT_TRUE(filled.ok) << filled.message;
    // On 12 x 12 cm paper with a 1 cm margin, one picture fills the 10 x 10 room.
    expectRect(filled.placements[0].rect, {1, 11, 1, 11});
    ASSERT_TRUE(filled.placements[0].crop.has_value());
    // Filling ignores the item's own top-left crop. It takes the largest central square of the
    // whole 300 x 200 pixels: 200 wide, starting at (300 − 200) / 2 = 50.
    EXPECT_EQ(*filled.placements[0].crop, (IntRect{50, 0, 250, 200})); // the middle of the whole picture

    // Not filling, it keeps its crop and shows it at the crop's proportions.
    const Result fitted = grid({cropped}, 12, 12, GridOptions{0, 0, 1, 0.5, false});
    ASSERT_TRUE(fitted.ok);
    expectRect(fitted.placements[0].rect, {1, 11, 1, 11});
    EXPECT_FALSE(fitted.placements[0].crop.has_value());
}

TEST(Grid, AGivenGridTooSmallOrAPaperTooSmallPlacesNothing)
{
    const Result small = grid(photos(7, 1500, 1000), 29.7, 21, GridOptions{2, 2, 1, 0.5, false});
    EXPECT_FALSE(small.ok);
    EXPECT_EQ(small.message, "A grid of 2 rows and 2 columns has room for 4 pictures, not 7.");
    // A failed layout still returns one placement per picture.
    EXPECT_EQ(small.placements.size(), 7u);

    // Photo paper of 15 x 10 leaves a room of 13 x 8 cm. That is far too little for 100 pictures
    // of at least 1 cm with gaps.
    const Result crowded = grid(photos(100, 1500, 1000), 15, 10, GridOptions{});
    EXPECT_FALSE(crowded.ok);
    EXPECT_EQ(crowded.message, "100 pictures do not fit on this paper at a readable size (at least 1 cm each way): "
                               "use a larger paper, a smaller margin or gap, or fewer pictures.");
    for (const Placement& p : crowded.placements)
        EXPECT_FALSE(p.placed);

    // A margin of 4.6 cm on both sides of 10 cm leaves 0.8 cm each way.
    const Result noRoom = grid(photos(1, 1500, 1000), 10, 10, GridOptions{0, 0, 4.6, 0.5, false});
    EXPECT_FALSE(noRoom.ok);
    EXPECT_EQ(noRoom.message, "The margin leaves no room on the paper.");
}

// --- photo size ---

struct Sheet {
    const char* name;
    double paperWidth, paperHeight, printWidth, printHeight, margin, gap;
    int prints;
    bool upright; // prints with their longer side down
};

void PrintTo(const Sheet& c, std::ostream* os)
{
    *os << c.name;
}

class Sheets : public ::testing::TestWithParam<Sheet> {};

TEST_P(Sheets, AsManyPrintsAsFitTheOrientationThatHoldsMore)
{
    const Sheet& c = GetParam();
    // Square pictures: no turn decides the orientation.
    const Result r = photoSize(photos(20, 1000, 1000), c.paperWidth, c.paperHeight,
                               PhotoSizeOptions{c.printWidth, c.printHeight, c.margin, c.gap});
    ASSERT_TRUE(r.ok) << r.message;
    const auto placed = std::count_if(r.placements.begin(), r.placements.end(), [](const Placement& p) { return p.placed; });
    EXPECT_EQ(placed, c.prints);
    const double shorter = std::min(c.printWidth, c.printHeight), longer = std::max(c.printWidth, c.printHeight);
    for (const Placement& p : r.placements) {
        if (!p.placed)
            continue;
        // An upright print has its shorter side across. A lying one has its longer side across.
        EXPECT_NEAR(p.rect.right - p.rect.left, c.upright ? shorter : longer, 1e-9);
        EXPECT_NEAR(p.rect.bottom - p.rect.top, c.upright ? longer : shorter, 1e-9);
        EXPECT_FALSE(p.turned);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Sheets,
    ::testing::ValuesIn(std::vector<Sheet>{
        {"10 x 15 on A4 landscape", 29.7, 21, 10, 15, 1, 0.5, 2, true},
        {"15 x 10 typed the other way on A4 landscape", 29.7, 21, 15, 10, 1, 0.5, 2, true},
        {"10 x 15 on A4 portrait", 21, 29.7, 10, 15, 1, 0.5, 2, false},
        {"10 x 15 on A3 landscape", 42, 29.7, 10, 15, 1, 0.5, 4, false},
        {"9 x 13 on A4 landscape", 29.7, 21, 9, 13, 1, 0.5, 4, false},
        {"13 x 18 on A4 landscape", 29.7, 21, 13, 18, 1, 0.5, 2, true},
        {"10 x 15 filling the room to the millimetre", 22, 17, 10, 15, 1, 0, 2, true},
    }));

TEST(PhotoSize, TheBlockOfPrintsIsCentred)
{
    const Result r = photoSize(photos(2, 1000, 1500), 29.7, 21, PhotoSizeOptions{});
    ASSERT_TRUE(r.ok);
    // 10 + 0.5 + 10 cm across the 27.7 cm room, 15 down its 19 cm.
    expectRect(r.placements[0].rect, {3, 18, 4.6, 14.6});
    expectRect(r.placements[1].rect, {3, 18, 15.1, 25.1});
}

struct Turn {
    const char* name;
    int width, height;
    bool turned;
    IntRect crop; // in the pixels of the picture as it ends up
};

void PrintTo(const Turn& c, std::ostream* os)
{
    *os << c.name;
}

class Turns : public ::testing::TestWithParam<Turn> {};

TEST_P(Turns, APictureTurnsWhereItIsCroppedLessTurned)
{
    // Upright prints of 10 x 15 on A4 landscape.
    const Turn& c = GetParam();
    // Each print has proportions 10 / 15 = 0.667. A 4:3 picture turned to 3:4 keeps 0.667 / 0.75 =
    // 89% of itself, against 0.667 / 1.333 = 50% left as it is.
    const Result r = photoSize({photo(c.width, c.height)}, 29.7, 21, PhotoSizeOptions{10, 15, 1, 0.5});
    ASSERT_TRUE(r.ok) << r.message;
    const Placement& p = r.placements[0];
    EXPECT_EQ(p.turned, c.turned);
    ASSERT_TRUE(p.crop.has_value());
    EXPECT_EQ(*p.crop, c.crop);
}

INSTANTIATE_TEST_SUITE_P(Table, Turns,
                         ::testing::ValuesIn(std::vector<Turn>{
                             {"upright 2:3 stays", 2000, 3000, false, {0, 0, 2000, 3000}},
                             {"lying 3:2 turns", 3000, 2000, true, {0, 0, 2000, 3000}},
                             {"lying 4:3 turns, cropped at the sides", 4000, 3000, true, {166, 0, 2833, 4000}},
                             {"square stays, cropped at the sides", 2000, 2000, false, {333, 0, 1666, 2000}},
                             {"upright 9:16 stays, cropped top and bottom", 900, 1600, false, {0, 125, 900, 1475}},
                         }));

TEST(PhotoSize, PicturesBeyondTheSheetAreLeftWhereTheyAreAndTold)
{
    const Result five = photoSize(photos(5, 1000, 1500), 29.7, 21, PhotoSizeOptions{});
    ASSERT_TRUE(five.ok);
    // Only two upright prints fit on A4 across, so pictures 2 to 4 stay unplaced. The message
    // counts them, with singular and plural wording.
    EXPECT_EQ(five.message, "3 pictures did not fit on the paper and were left where they are.");
    EXPECT_TRUE(five.placements[1].placed);
    EXPECT_FALSE(five.placements[2].placed);
    EXPECT_FALSE(five.placements[2].crop.has_value());

    const Result three = photoSize(photos(3, 1000, 1500), 29.7, 21, PhotoSizeOptions{});
    EXPECT_EQ(three.message, "1 picture did not fit on the paper and was left where it is.");
    EXPECT_TRUE(photoSize(photos(2, 1000, 1500), 29.7, 21, PhotoSizeOptions{}).message.empty());
}

TEST(PhotoSize, APrintThatDoesNotFitOrIsTooSmallPlacesNothing)
{
    // The room of 13 x 8 cm holds a 10 x 15 print in neither orientation.
    const Result big = photoSize(photos(2, 1000, 1500), 15, 10, PhotoSizeOptions{});
    EXPECT_FALSE(big.ok);
    EXPECT_EQ(big.message, "A print of 10 × 15 cm does not fit on this paper within the margin.");
    const Result tiny = photoSize(photos(2, 1000, 1500), 29.7, 21, PhotoSizeOptions{0.5, 15, 1, 0.5});
    EXPECT_FALSE(tiny.ok);
    EXPECT_EQ(tiny.message, "A print size must be at least 1 cm each way.");
    for (const Placement& p : tiny.placements)
        EXPECT_FALSE(p.placed);
}

// --- collage ---

std::vector<Item> mixedPhotos(int count)
{
    // A cycle of six proportions, from the 3:1 panorama to the upright 3:4.
    const std::pair<int, int> sizes[] = {{1500, 1000}, {1000, 1500}, {1200, 1200}, {1600, 900}, {900, 1200}, {3000, 1000}};
    std::vector<Item> items;
    for (int i = 0; i < count; ++i)
        items.push_back(photo(sizes[i % 6].first, sizes[i % 6].second));
    return items;
}

// Unplaced pictures are included too, so two pages compare equal only if every placement's
// rectangle matches.
std::vector<PageRect> rects(const Result& r)
{
    std::vector<PageRect> out;
    for (const Placement& p : r.placements)
        out.push_back(p.rect);
    return out;
}

TEST(Collage, TheSameSeedGivesTheSamePageAnotherSeedAnother)
{
    const std::vector<Item> items = mixedPhotos(7);
    const Result first = collage(items, 29.7, 21, CollageOptions{1, 0.5, 3});
    ASSERT_TRUE(first.ok) << first.message;
    // The same seed must give the same rectangles to the last bit, because PageRect values are
    // compared with == and not within a tolerance.
    EXPECT_EQ(rects(collage(items, 29.7, 21, CollageOptions{1, 0.5, 3})), rects(first));
    std::vector<std::vector<PageRect>> pages{rects(first)};
    // Seeds 4 to 11 must add at least two pages that differ from seed 3's page and from each
    // other.
    for (uint32_t seed = 4; seed < 12; ++seed) {
        const std::vector<PageRect> page = rects(collage(items, 29.7, 21, CollageOptions{1, 0.5, seed}));
        if (std::find(pages.begin(), pages.end(), page) == pages.end())
            pages.push_back(page);
    }
    EXPECT_GE(pages.size(), 3u) << "Shuffle gives other pages";
}

TEST(Collage, PicturesOfOneProportionComeOutAlikeInSizeCoveringMostOfThePaper)
{
    for (const int count : {4, 12, 24, 100}) {
        SCOPED_TRACE(count);
        const Result r = collage(photos(count, 1500, 1000), 42, 29.7, CollageOptions{});
        ASSERT_TRUE(r.ok) << r.message;
        double smallest = 1e9, largest = 0, area = 0;
        for (const Placement& p : r.placements) {
            const double w = p.rect.right - p.rect.left;
            smallest = std::min(smallest, w);
            largest = std::max(largest, w);
            area += w * (p.rect.bottom - p.rect.top);
        }
        EXPECT_GE(smallest, 0.75 * largest);
        // 40 x 27.7 is the room of A3 landscape inside the 1 cm margin.
        EXPECT_GE(area / (40 * 27.7), 0.6);
    }
}

TEST(Collage, OnePictureFillsTheRoomOneWayAndIsCentred)
{
    const Result r = collage({photo(1500, 1000)}, 29.7, 21, CollageOptions{});
    ASSERT_TRUE(r.ok);
    // A 3:2 picture across the full 27.7 cm is 18.47 cm high, under the 19 cm room. It is
    // therefore centred down and touches both side margins.
    const double h = 27.7 / 1.5;
    expectRect(r.placements[0].rect, {1 + (19 - h) / 2, 1 + (19 + h) / 2, 1, 28.7});
}

TEST(Collage, MixedPicturesAreBalanced)
{
    const Result r = collage(mixedPhotos(24), 29.7, 21, CollageOptions{1, 0.5, 1});
    ASSERT_TRUE(r.ok) << r.message;
    std::vector<double> sizes;
    for (const Placement& p : r.placements)
        sizes.push_back(std::sqrt((p.rect.right - p.rect.left) * (p.rect.bottom - p.rect.top)));
    std::sort(sizes.begin(), sizes.end());
    // A panorama of 3:1 beside a picture of 3:4 is twice its size at one height: no picture less
    // than 0.4 times the size of the largest.
    EXPECT_GE(sizes.front(), 0.4 * sizes.back());
}

} // namespace
} // namespace tavol
