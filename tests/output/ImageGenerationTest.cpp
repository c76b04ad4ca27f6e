#include "output/ImageGeneration.h"

#include "OutputFixture.h"
#include "platform/Surface.h"

#include <FreeImagePlus.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <ostream>

namespace tavol {
namespace {

using namespace testing;

constexpr COLORREF kPaper = RGB(0, 0, 200);

class Generation : public OutputFixture {
protected:
    void SetUp() override
    {
        OutputFixture::SetUp();
        doc.setPaperSize(10, 5);
        doc.setBackgroundColor(kPaper);
    }

    QImage render(int w, int h)
    {
        QImage page = renderPage(doc, {w, h});
        EXPECT_EQ(page.size(), QSize(w, h));
        return page;
    }

    // The page as the page view draws it with the overlay (its selection's handles), on paper,
    // at w x h; handles receives their rectangles.
    QImage renderWithOverlay(int w, int h, const RenderOverlay& overlay, std::vector<IntRect>& handles)
    {
        QImage page(w, h, QImage::Format_RGB32);
        Surface surface(page);
        surface.FillSolidRect({0, 0, w, h}, kPaper);
        handles = renderComposition(doc, surface, {0, 0, w - 1, h - 1}, overlay);
        return page;
    }
};

TEST_F(Generation, LastRowAndColumnShowThePage)
{
    const QImage empty = render(100, 50);
    EXPECT_EQ(pixelAt(empty, 0, 0), kPaper);
    EXPECT_EQ(pixelAt(empty, 99, 49), kPaper);

    placeSolid(kRed, {0, 5, 0, 10});
    const QImage full = render(100, 50);
    for (const auto& [x, y] : {std::pair{0, 0}, {99, 0}, {0, 49}, {99, 49}})
        EXPECT_EQ(pixelAt(full, x, y), kRed) << x << "," << y;
}

TEST_F(Generation, PicturesMapOntoThePixelGrid)
{
    // 10 pixels per centimetre: the left half of the paper is exactly columns 0 to 49.
    placeSolid(kRed, {0, 5, 0, 5});
    placeSolid(kGreen, {1, 2, 6, 8}); // on top
    const QImage page = render(100, 50);
    EXPECT_EQ(pixelAt(page, 49, 25), kRed);
    EXPECT_EQ(pixelAt(page, 50, 25), kPaper);
    EXPECT_EQ(pixelAt(page, 60, 10), kGreen);
    EXPECT_EQ(pixelAt(page, 79, 19), kGreen);
    EXPECT_EQ(pixelAt(page, 80, 19), kPaper);
    EXPECT_EQ(pixelAt(page, 79, 20), kPaper);
}

TEST_F(Generation, StackingOrderDrawsTheTopPictureLast)
{
    placeSolid(kRed, {0, 5, 0, 10});
    placeSolid(kGreen, {0, 5, 0, 10});
    EXPECT_EQ(pixelAt(render(20, 10), 10, 5), kGreen);
    doc.page().setZOrder({0, 1}); // red on top
    EXPECT_EQ(pixelAt(render(20, 10), 10, 5), kRed);
}

TEST_F(Generation, SelectedPictureShowsItsHandlesOnThePageView)
{
    placeSolid(kRed, {1, 4, 2, 6}); // pixels (20, 10) to (60, 40)
    std::vector<IntRect> handles;
    const QImage page = renderWithOverlay(100, 50, RenderOverlay{0, false, false, -1}, handles);
    ASSERT_EQ(handles.size(), 8u);
    EXPECT_EQ(handles[0], (IntRect{14, 4, 26, 16}));
    EXPECT_EQ(handles[5], (IntRect{54, 19, 66, 31})); // middle of the right edge
    EXPECT_EQ(pixelAt(page, 14, 4), kBlack);
    EXPECT_EQ(pixelAt(page, 25, 15), kBlack);
    EXPECT_EQ(pixelAt(page, 13, 4), kPaper);
    EXPECT_EQ(pixelAt(page, 26, 16), kRed);
    EXPECT_EQ(pixelAt(page, 40, 25), kRed);
}

TEST_F(Generation, RotateModeShowsCirclesOnThePageView)
{
    placeSolid(kRed, {1, 4, 2, 6});
    std::vector<IntRect> handles;
    const QImage page = renderWithOverlay(100, 50, RenderOverlay{0, true, false, -1}, handles);
    ASSERT_EQ(handles.size(), 8u);
    EXPECT_EQ(handles[2], (IntRect{52, 32, 68, 48}));
    EXPECT_TRUE(handles[4].isEmpty());
    EXPECT_EQ(pixelAt(page, 58, 38), kRed);    // the circle is not filled
    EXPECT_EQ(pixelAt(page, 52, 40), kBlack);  // its outline, 2 pixels wide
    EXPECT_EQ(pixelAt(page, 40, 10), kRed);    // no square at the middle of the top edge
}

TEST_F(Generation, RotatedPictureReachingBeyondThePageIsCutAtItsEdge)
{
    CDrawableImage& image = placeSolid(kRed, {0, 5, 0, 10});
    image.m_rotated = true;
    image.m_angle = 20;
    const QImage page = render(100, 50);
    EXPECT_EQ(pixelAt(page, 50, 0), kRed);
    EXPECT_EQ(pixelAt(page, 0, 0), kPaper); // a corner the turned picture leaves bare
}

TEST_F(Generation, HugeRectanglesScaleOnlyWhatThePageShows)
{
    // A kilometre across at 10 pixels a centimetre is a million pixels a side, 10^12 pixels in all
    // if the whole picture were scaled: only the top-left quadrant's corner shows on the page.
    CDrawableImage& wide = place(writeQuadrantPicture(path("q.png"), 2000, 2000), {0, 1e5, 0, 1e5});
    QImage page = render(100, 50);
    EXPECT_EQ(pixelAt(page, 0, 0), kRed);
    EXPECT_EQ(pixelAt(page, 99, 49), kRed);
    // Turned by 180 degrees (and a million turns) about its middle, the page shows the bottom-right
    // quadrant's far corner.
    wide.m_rotated = true;
    wide.m_angle = 180 + 360 * 1e6;
    page = render(100, 50);
    EXPECT_EQ(pixelAt(page, 0, 0), kWhite);
    EXPECT_EQ(pixelAt(page, 99, 49), kWhite);
    // Shifted so that the quadrants meet in the page's middle (one picture pixel is 5 page pixels).
    wide.m_rotated = false;
    wide.m_position = {-497.5, 502.5, -495, 505}; // 1000 cm a side
    page = render(100, 50);
    EXPECT_EQ(pixelAt(page, 10, 5), kRed);
    EXPECT_EQ(pixelAt(page, 90, 5), kGreen);
    EXPECT_EQ(pixelAt(page, 10, 45), kBlue);
    EXPECT_EQ(pixelAt(page, 90, 45), kWhite);
}

TEST_F(Generation, FullResolutionFlagsAreRestored)
{
    CDrawableImage& first = placeSolid(kRed, {0, 2, 0, 2});
    CDrawableImage& second = placeSolid(kGreen, {2, 4, 2, 4});
    second.m_full_resolution = true;
    render(30, 15);
    EXPECT_FALSE(first.m_full_resolution);
    EXPECT_TRUE(second.m_full_resolution);
}

TEST_F(Generation, RotatedPicturesDrawFromTheirFullResolutionPicture)
{
    // Fine one-pixel stripes survive only in the full picture; the display copy is reduced to
    // 550 pixels and averages them to grey.
    const std::string stripes = writePicture(path("stripes.png"), 2200, 40, [](int x, int) {
        return x % 2 ? kWhite : kBlack;
    });
    CDrawableImage& image = place(stripes, {0, 5, 0, 10});
    image.m_rotated = true;
    image.m_angle = 0; // rotated, angle back at 0: drawn from the chosen picture, unturned
    const QImage page = render(2200, 1100);
    EXPECT_EQ(pixelAt(page, 1000, 500), kBlack);
    EXPECT_EQ(pixelAt(page, 1001, 500), kWhite);
}

TEST_F(Generation, FineDetailIsAveragedNotAliased)
{
    // A one-pixel chequerboard drawn four times smaller must come out grey; plain sampling
    // would pick single black or white pixels.
    const std::string fine = writePicture(path("fine.png"), 400, 200, [](int x, int y) {
        return (x + y) % 2 ? kWhite : kBlack;
    });
    place(fine, {0, 5, 0, 10});
    const QImage filtered = render(100, 50);
    int grey = 0;
    for (int y = 5; y < 45; y += 7)
        for (int x = 5; x < 95; x += 7)
            grey += near(pixelAt(filtered, x, y), RGB(128, 128, 128), 20) ? 1 : 0;
    EXPECT_EQ(grey, 6 * 13);

    // The screen's plain drawing of the same picture, for contrast.
    QImage plain(100, 50, QImage::Format_RGB32);
    Surface surface(plain);
    const auto& image = static_cast<CDrawableImage&>(*doc.page().objectAt(0));
    surface.DrawPicture(image.image(), {0, 0, 100, 50});
    EXPECT_FALSE(near(pixelAt(plain, 50, 25), RGB(128, 128, 128), 20));
}

TEST_F(Generation, WritesA24BitPictureThatKnowsItsResolution)
{
    doc.setPaperSize(29.7, 21.0);
    placeSolid(kRed, {5, 10, 5, 10});
    const std::string out = path("page.jpg");
    ASSERT_TRUE(GenerateImage(doc, 2339, 1654, out, messages));
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Image has been generated in file " + out});
    fipImage written;
    ASSERT_TRUE(written.load(out.c_str()));
    EXPECT_EQ(FreeImage_GetFileType(out.c_str()), FIF_JPEG);
    EXPECT_EQ(written.getWidth(), 2339u);
    EXPECT_EQ(written.getHeight(), 1654u);
    EXPECT_EQ(written.getBitsPerPixel(), 24u);
    // JPEG keeps whole dots per inch: the file says 200 dpi.
    EXPECT_NEAR(FreeImage_GetDotsPerMeterX(written) * 0.0254, 200, 0.5);
    EXPECT_NEAR(FreeImage_GetDotsPerMeterY(written) * 0.0254, 200, 0.5);
    EXPECT_FALSE(doc.getChanged());
}

TEST_F(Generation, PngNameWritesA24BitPng)
{
    placeSolid(kRed, {0, 5, 0, 5});
    const std::string out = path("page.png");
    bool waited = false, released = false;
    ASSERT_TRUE(GenerateImage(doc, 100, 50, out, messages, [&](bool waiting) {
        (waiting ? waited : released) = true;
    }));
    EXPECT_TRUE(waited && released);
    EXPECT_EQ(FreeImage_GetFileType(out.c_str()), FIF_PNG);
    fipImage written;
    ASSERT_TRUE(written.load(out.c_str()));
    EXPECT_EQ(written.getBitsPerPixel(), 24u);
    EXPECT_EQ(written.getImageType(), FIT_BITMAP);
    EXPECT_EQ(FreeImage_GetDotsPerMeterX(written), 1000u); // 100 pixels across 10 cm
    EXPECT_EQ(FreeImage_GetDotsPerMeterY(written), 1000u);
    RGBQUAD px;
    ASSERT_TRUE(written.getPixelColor(10, 40, &px)); // FreeImage counts rows from the bottom
    EXPECT_EQ(RGB(px.rgbRed, px.rgbGreen, px.rgbBlue), kRed);
    ASSERT_TRUE(written.getPixelColor(99, 0, &px));
    EXPECT_EQ(RGB(px.rgbRed, px.rgbGreen, px.rgbBlue), kPaper);
}

struct FailureCase {
    const char* name;
    const char* file; // in the temporary folder
    int w, h;
    const char* reason;          // on the message's second line
    bool writeProtected = false; // the existing file may not be written
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

const FailureCase kFailures[] = {
    {"no extension", "page", 100, 50, "The file name has no extension to name the picture format."},
    {"an extension that names no format", "page.xyz", 100, 50, "The extension .xyz names no picture format."},
    {"a format that cannot hold 24 bits", "page.gif", 100, 50, "The format .gif cannot hold a picture of 24 bits"},
    {"a folder that does not exist", "missing/page.jpg", 100, 50, "missing does not exist."},
    {"width zero", "page.jpg", 0, 50, "A picture of 0 x 50 pixels cannot be made"},
    {"negative height", "page.jpg", 100, -5, "A picture of 100 x -5 pixels cannot be made"},
    {"too large to allocate", "page.jpg", 40000, 40000, "A picture of 40000 x 40000 pixels cannot be made"},
    {"side beyond the limit", "page.jpg", 40000, 1, "from 1 to 32767"},
    {"a write-protected file", "page.jpg", 100, 50, "Permission denied", true},
};

class GenerationFailure : public Generation, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(GenerationFailure, ReportsAndLeavesTheExistingFileAlone)
{
    const FailureCase& c = GetParam();
    placeSolid(kRed, {0, 5, 0, 5});
    const std::string out = path(c.file);
    QFile existing(QString::fromStdString(out));
    const bool hadFile = existing.open(QIODevice::WriteOnly);
    if (hadFile) {
        existing.write("a good picture");
        existing.close();
        if (c.writeProtected) {
            ASSERT_TRUE(existing.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        }
    }
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_FALSE(GenerateImage(doc, c.w, c.h, out, messages));
    ASSERT_EQ(messages.texts().size(), 1u);
    const std::string text = messages.texts()[0];
    EXPECT_EQ(text.substr(0, text.find('\n')), "Generation of file " + out + " failed");
    EXPECT_NE(text.find(c.reason, text.find('\n')), std::string::npos) << text;
    if (hadFile) {
        ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
        EXPECT_EQ(existing.readAll(), QByteArray("a good picture"));
    }
    // Nothing else appeared beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, GenerationFailure, ::testing::ValuesIn(kFailures));

TEST_F(Generation, ReplacesAnExistingFileWhole)
{
    placeSolid(kGreen, {0, 5, 0, 10});
    const std::string out = path("page.bmp");
    QFile old(QString::fromStdString(out));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(1 << 20, 'x')); // longer than the new file
    old.close();
    ASSERT_TRUE(GenerateImage(doc, 100, 50, out, messages));
    fipImage written;
    ASSERT_TRUE(written.load(out.c_str()));
    EXPECT_EQ(written.getWidth(), 100u);
    EXPECT_LT(QFileInfo(QString::fromStdString(out)).size(), 1 << 20);
}

TEST_F(Generation, A3At600DpiIsWithinTheLimits)
{
    doc.setPaperSize(29.7, 42.0);
    placeSolid(kGreen, {30, 40, 20, 28});
    const auto size = outputSizeForResolution(29.7, 42.0, 600);
    ASSERT_TRUE(size.has_value());
    const std::string out = path("a3.jpg");
    ASSERT_TRUE(GenerateImage(doc, size->width, size->height, out, messages));
    fipImage written;
    ASSERT_TRUE(written.load(out.c_str()));
    EXPECT_EQ(written.getWidth(), 7016u);
    EXPECT_EQ(written.getHeight(), 9921u);
}

TEST(PageTo24Bits, ConvertsInPlaceWithFreeImagesRowOrder)
{
    // An odd width, so FreeImage's rows carry padding and move further than one pixel each.
    const int w = 7, h = 5;
    QImage page(w, h, QImage::Format_RGB32);
    auto colour = [](int x, int y) { return RGB(x * 30, y * 50, 255 - x * 10 - y); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            page.setPixel(x, y, qRgb(GetRValue(colour(x, y)), GetGValue(colour(x, y)), GetBValue(colour(x, y))));
    fipImage bitmap;
    ASSERT_TRUE(pageTo24BitsInPlace(page, bitmap));
    ASSERT_EQ(bitmap.getWidth(), unsigned(w));
    ASSERT_EQ(bitmap.getHeight(), unsigned(h));
    ASSERT_EQ(bitmap.getBitsPerPixel(), 24u);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            RGBQUAD px;
            ASSERT_TRUE(bitmap.getPixelColor(unsigned(x), unsigned(h - 1 - y), &px));
            EXPECT_EQ(RGB(px.rgbRed, px.rgbGreen, px.rgbBlue), colour(x, y)) << x << "," << y;
        }
}

TEST_F(Generation, EmptyPathDoesNothing)
{
    EXPECT_FALSE(GenerateImage(doc, 100, 50, "", messages));
    EXPECT_TRUE(messages.texts().empty());
}

} // namespace
} // namespace tavol
