#include "platform/PictureView.h"
#include "platform/Surface.h"
#include "support/Pictures.h"

#include <FreeImagePlus.h>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavol {
namespace {

using namespace testing;

constexpr COLORREF kGrey = RGB(128, 128, 128);

// A picture of four quadrants held the way image objects hold theirs: 32 bits per pixel.
fipImage quadrants(int w, int h)
{
    QTemporaryDir dir;
    const std::string path = writeQuadrantPicture(dir.filePath("q.png").toStdString(), w, h);
    fipImage picture;
    EXPECT_TRUE(picture.load(path.c_str()));
    EXPECT_TRUE(picture.convertTo32Bits());
    return picture;
}

QImage canvas(int w, int h)
{
    return filledImage(w, h, kGrey);
}

TEST(PictureView, Reads32BitPicturesInPlace)
{
    const fipImage picture = quadrants(8, 6);
    const QImage view = pictureView(picture);
    ASSERT_EQ(view.size(), QSize(8, 6));
    EXPECT_EQ(view.constBits(), FreeImage_GetBits(bitmapOf(picture))); // no copy per draw
    EXPECT_EQ(pixelAt(view, 0, 0), kBlue); // FreeImage's first row is the bottom one
}

// A picture of fine texture, as a JPEG decode leaves it: 24 bits per pixel.
fipImage texture24(int w, int h)
{
    QTemporaryDir dir;
    const std::string path = writePicture(dir.filePath("t.png").toStdString(), w, h, [](int x, int y) {
        return RGB((x * 7 + y) % 256, (y * 13) % 256, (x * 5 + y * 3) % 256);
    });
    fipImage picture;
    EXPECT_TRUE(picture.load(path.c_str()));
    EXPECT_EQ(picture.getBitsPerPixel(), 24u);
    return picture;
}

TEST(PictureView, Reads24BitPicturesInPlaceAsStored)
{
    const fipImage picture = texture24(9, 5);
    const QImage view = pictureViewAsStored(picture);
    ASSERT_EQ(view.size(), QSize(9, 5));
    EXPECT_EQ(view.constBits(), FreeImage_GetBits(bitmapOf(picture)));
    RGBQUAD stored{};
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {8, 0}, {3, 4}, {8, 4}}) {
        picture.getPixelColor(unsigned(x), unsigned(y), &stored); // both count rows from the bottom
        EXPECT_EQ(pixelAt(view, x, y), RGB(stored.rgbRed, stored.rgbGreen, stored.rgbBlue)) << x << "," << y;
    }
}

// The filtered drawing of a picture kept as decoded (24 bits) converts only the part it shows, and
// the page is exactly what the picture's 32-bit conversion draws: scaled whole, shown in part past
// the surface's edges (a part starting at an odd column), at its own size, turned.
struct FilteredCase {
    const char* name;
    IntRect rect;  // for DrawPicture
    bool turned;   // PlgBlt onto the turned rectangle instead
};

void PrintTo(const FilteredCase& c, std::ostream* os)
{
    *os << c.name;
}

class Filtered24Bits : public ::testing::TestWithParam<FilteredCase> {};

TEST_P(Filtered24Bits, DrawsExactlyAsItsConversionTo32Bits)
{
    const FilteredCase& c = GetParam();
    const fipImage decoded = texture24(61, 43);
    fipImage converted = decoded;
    ASSERT_TRUE(converted.convertTo32Bits());
    auto draw = [&](const fipImage& picture) {
        QImage image = canvas(80, 60);
        Surface surface(image);
        surface.setFilteredPictures(true);
        if (c.turned) {
            const IntPoint corners[3] = {{c.rect.left, c.rect.top + 9}, {c.rect.right, c.rect.top}, {c.rect.left + 9,
                                                                                                    c.rect.bottom}};
            surface.PlgBlt(corners, picture);
        } else {
            surface.DrawPicture(picture, c.rect);
        }
        EXPECT_FALSE(surface.failed());
        return image;
    };
    const QImage fromDecoded = draw(decoded), fromConverted = draw(converted);
    EXPECT_NE(fromConverted, canvas(80, 60)); // the case draws something
    EXPECT_EQ(fromDecoded, fromConverted);
}

const FilteredCase kFilteredCases[] = {
    {"scaled down whole", {5, 4, 35, 30}, false},
    {"part past the edges", {-37, -51, 143, 97}, false},
    {"own size", {3, 2, 64, 45}, false},
    {"turned", {4, 3, 70, 50}, true},
    {"turned past the edges", {-25, -20, 120, 90}, true},
};
INSTANTIATE_TEST_SUITE_P(Cases, Filtered24Bits, ::testing::ValuesIn(kFilteredCases));

TEST(PictureView, CopyFromImageTurnsRowsBottomUp)
{
    QImage image = canvas(4, 2);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    fipImage copy;
    ASSERT_TRUE(copyFromImage(copy, image));
    ASSERT_EQ(copy.getWidth(), 4u);
    RGBQUAD top{};
    copy.getPixelColor(0, 1, &top); // FreeImage's y counts from the bottom
    EXPECT_EQ(top.rgbRed, 255);
    EXPECT_EQ(top.rgbGreen, 0);
}

TEST(Surface, DrawPictureFillsExactlyTheRectangleTheRightWayUp)
{
    const fipImage picture = quadrants(40, 40);
    QImage image = canvas(100, 100);
    {
        Surface surface(image);
        surface.DrawPicture(picture, {10, 20, 50, 60}); // 40 x 40, right and bottom outside
    }
    EXPECT_EQ(pixelAt(image, 10, 20), kRed);
    EXPECT_EQ(pixelAt(image, 49, 20), kGreen);
    EXPECT_EQ(pixelAt(image, 10, 59), kBlue);
    EXPECT_EQ(pixelAt(image, 49, 59), kWhite);
    EXPECT_EQ(pixelAt(image, 9, 20), kGrey);
    EXPECT_EQ(pixelAt(image, 50, 59), kGrey);
    EXPECT_EQ(pixelAt(image, 10, 19), kGrey);
    EXPECT_EQ(pixelAt(image, 10, 60), kGrey);
}

TEST(Surface, DrawPictureStretchesWithoutKeepingTheAspect)
{
    const fipImage picture = quadrants(40, 40);
    QImage image = canvas(100, 100);
    Surface(image).DrawPicture(picture, {0, 0, 80, 20});
    EXPECT_EQ(pixelAt(image, 39, 9), kRed);
    EXPECT_EQ(pixelAt(image, 40, 9), kGreen);
    EXPECT_EQ(pixelAt(image, 79, 19), kWhite);
    EXPECT_EQ(pixelAt(image, 79, 20), kGrey);
}

TEST(Surface, PlgBltMapsTheThreeCornersOntoTheParallelogram)
{
    const fipImage picture = quadrants(40, 40);
    QImage image = canvas(100, 100);
    // A quarter turn counter-clockwise: the top edge runs up the left side.
    const IntPoint corners[3] = {{10, 50}, {10, 10}, {50, 50}};
    Surface(image).PlgBlt(corners, picture);
    EXPECT_EQ(pixelAt(image, 15, 45), kRed);   // near the upper-left corner's image
    EXPECT_EQ(pixelAt(image, 15, 15), kGreen); // upper-right
    EXPECT_EQ(pixelAt(image, 45, 45), kBlue);  // lower-left
    EXPECT_EQ(pixelAt(image, 45, 15), kWhite);
    EXPECT_EQ(pixelAt(image, 55, 30), kGrey);  // nothing outside
    EXPECT_EQ(pixelAt(image, 30, 55), kGrey);
}

TEST(Surface, PlgBltWithAnAxisAlignedParallelogramIsAPlainStretch)
{
    const fipImage picture = quadrants(40, 40);
    QImage plg = canvas(60, 60), stretched = canvas(60, 60);
    const IntPoint corners[3] = {{5, 5}, {45, 5}, {5, 45}};
    Surface(plg).PlgBlt(corners, picture);
    Surface(stretched).DrawPicture(picture, {5, 5, 45, 45});
    EXPECT_EQ(plg, stretched);
}

TEST(Surface, LineToLeavesItsEndPointAndAFrameClosesExactly)
{
    QImage image = canvas(12, 8);
    {
        Surface surface(image);
        surface.CreatePen(1, kBlack);
        surface.MoveTo(0, 0);
        surface.LineTo(11, 0);
        surface.LineTo(11, 7);
        surface.LineTo(0, 7);
        surface.LineTo(0, 0);
    }
    for (int x = 0; x < 12; ++x) {
        EXPECT_EQ(pixelAt(image, x, 0), kBlack) << x;
        EXPECT_EQ(pixelAt(image, x, 7), kBlack) << x;
    }
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(pixelAt(image, 0, y), kBlack) << y;
        EXPECT_EQ(pixelAt(image, 11, y), kBlack) << y;
    }
    EXPECT_EQ(pixelAt(image, 5, 3), kGrey);

    QImage open = canvas(12, 2);
    {
        Surface surface(open);
        surface.CreatePen(1, kBlack);
        surface.MoveTo(2, 0);
        surface.LineTo(6, 0);
    }
    EXPECT_EQ(pixelAt(open, 5, 0), kBlack);
    EXPECT_EQ(pixelAt(open, 6, 0), kGrey);
    EXPECT_EQ(pixelAt(open, 1, 0), kGrey);
}

TEST(Surface, RectangleRegionAndPtInRect)
{
    const IntRect r{2, 3, 6, 8};
    EXPECT_TRUE(r.contains(2, 3));
    EXPECT_FALSE(r.contains(6, 3));
    EXPECT_FALSE(r.contains(2, 8));
    // A region made from an inverted rectangle covers the same pixels as the normal one.
    const Region inverted = Region::CreateRectRgn({6, 8, 2, 3});
    EXPECT_TRUE(inverted.PtInRegion(2, 3));
    EXPECT_TRUE(inverted.PtInRegion(5, 7));
    EXPECT_FALSE(inverted.PtInRegion(6, 7));
    EXPECT_FALSE(Region().PtInRegion(0, 0));
}

TEST(Surface, OffScreenBitmapsOfImpossibleSizesAreNull)
{
    EXPECT_TRUE(Surface::CreateCompatibleBitmap(0, 10).isNull());
    EXPECT_TRUE(Surface::CreateCompatibleBitmap(10, -1).isNull());
    EXPECT_FALSE(Surface::CreateCompatibleBitmap(3, 3).isNull());
}

} // namespace
} // namespace tavol
