#include "model/DrawableImage.h"
#include "model/PictureLoader.h"
#include "platform/RecordingMessageService.h"
#include "platform/PictureView.h"
#include "platform/Surface.h"
#include "support/Pictures.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavol {
namespace {

using namespace testing;

constexpr COLORREF kGrey = RGB(128, 128, 128);

class DrawableImageTest : public ::testing::Test {
protected:
    std::string path(const char* name) const { return m_dir.filePath(name).toStdString(); }

    // An image object on A4 landscape, loaded from a quadrant picture of w x h.
    std::unique_ptr<CDrawableImage> image(int w, int h, const char* name = "q.png")
    {
        auto object = std::make_unique<CDrawableImage>();
        object->m_paper_width = 29.7;
        object->m_paper_height = 21.0;
        EXPECT_TRUE(object->LoadImageFile(writeQuadrantPicture(path(name), w, h)));
        return object;
    }

    // Maps the page onto (0, 0, 296, 209): ten pixels per centimetre.
    static void mapTenPixelsPerCm(CDrawableObject& object)
    {
        object.m_page_rect = {0, 0, 296, 209};
        object.m_page_region = {0, 21.0, 0, 29.7};
    }

    QTemporaryDir m_dir;
};

struct DisplayCase {
    int w, h, expectW, expectH;
};

void PrintTo(const DisplayCase& c, std::ostream* os)
{
    *os << c.w << "x" << c.h;
}

class DisplayCopy : public DrawableImageTest, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(DisplayCopy, LongerSideAtMost550)
{
    const DisplayCase c = GetParam();
    auto object = image(c.w, c.h);
    EXPECT_EQ(int(object->image().getWidth()), c.w);
    EXPECT_EQ(int(object->image().getBitsPerPixel()), 32);
    EXPECT_EQ(int(object->displayImage().getWidth()), c.expectW);
    EXPECT_EQ(int(object->displayImage().getHeight()), c.expectH);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DisplayCopy,
                         ::testing::ValuesIn(std::vector<DisplayCase>{
                             {551, 300, 550, 299}, {300, 551, 299, 550}, {800, 800, 550, 550}, {550, 400, 550, 400}}));

TEST_F(DrawableImageTest, FormatComesFromTheContentThenTheName)
{
    CDrawableImage object;
    // PNG content under a JPEG name: the content decides.
    const std::string misnamed = writeSolidPicture(path("really-png.png"), 4, 4, kRed);
    ASSERT_TRUE(QFile::rename(QString::fromStdString(misnamed), m_dir.filePath("really-png.jpg")));
    EXPECT_TRUE(object.LoadImageFile(path("really-png.jpg")));
    // Neither content nor name: refused, with the path kept.
    QFile text(m_dir.filePath("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    EXPECT_FALSE(object.LoadImageFile(path("notes.txt")));
    EXPECT_EQ(object.m_file_name, path("notes.txt"));
    EXPECT_FALSE(object.image().isValid());
    EXPECT_FALSE(object.LoadImageFile(path("missing.png")));
}

TEST_F(DrawableImageTest, PicturesTooLargeToHoldAreRefusedFromTheirHeader)
{
    // 1-bit pictures keep the fixture small on disk and in memory.
    auto write1bit = [&](const char* name, int w, int h) {
        FIBITMAP* dib = FreeImage_Allocate(w, h, 1);
        const std::string p = path(name);
        EXPECT_TRUE(FreeImage_Save(FIF_PNG, dib, p.c_str(), PNG_Z_BEST_SPEED));
        FreeImage_Unload(dib);
        return p;
    };
    fipImage picture;
    const std::string huge = write1bit("huge.png", 20000, 15000); // 300 megapixels
    EXPECT_FALSE(PictureLoader::load(picture, huge));
    CDrawableImage object;
    EXPECT_FALSE(object.LoadImageFile(huge));

    const std::string large = write1bit("large.png", 14200, 14200); // 201.6 megapixels
    ASSERT_TRUE(PictureLoader::load(picture, large));
    EXPECT_EQ(picture.getWidth(), 14200u);
}

// The colour near a corner of a picture, seen with y downward.
COLORREF colourNear(const fipImage& picture, bool right, bool bottom)
{
    const unsigned x = right ? picture.getWidth() - 3 : 2, y = bottom ? 2 : picture.getHeight() - 3;
    RGBQUAD c{};
    picture.getPixelColor(x, y, &c); // FreeImage counts rows from the bottom
    return RGB(c.rgbRed, c.rgbGreen, c.rgbBlue);
}

struct OrientationCase {
    int tag;
    int quarterTurns; // counter-clockwise, as the object keeps them
    bool redRight, redBottom; // where the stored top-left corner shows once upright
};

void PrintTo(const OrientationCase& c, std::ostream* os)
{
    *os << "orientation " << c.tag;
}

class Orientation : public DrawableImageTest, public ::testing::WithParamInterface<OrientationCase> {};

// A JPEG of 40 x 20 whose orientation tag says how the camera was held. A picture added to a
// composition comes upright by quarter turns of its own, which the composition file records; a
// picture named by a record is read as stored; thumbnails are read upright by the loader.
TEST_P(Orientation, AddedPicturesTurnUprightByQuarterTurnsRecordsReadAsStored)
{
    const OrientationCase& c = GetParam();
    const std::string photo = writeOrientedJpeg(path("photo.jpg"), 40, 20, c.tag);
    const bool sideways = c.quarterTurns % 2 == 1;

    CDrawableImage added;
    ASSERT_TRUE(added.LoadImageFileUpright(photo));
    EXPECT_EQ(added.quarterTurns(), c.quarterTurns);
    EXPECT_EQ(added.image().getWidth(), sideways ? 20u : 40u);
    EXPECT_TRUE(near(colourNear(added.image(), c.redRight, c.redBottom), kRed));
    EXPECT_EQ(added.displayImage().getWidth(), added.image().getWidth());

    CDrawableImage recorded;
    ASSERT_TRUE(recorded.LoadImageFile(photo));
    EXPECT_EQ(recorded.quarterTurns(), 0);
    EXPECT_EQ(recorded.image().getWidth(), 40u);
    EXPECT_TRUE(near(colourNear(recorded.image(), false, false), kRed));

    int w = 0, h = 0;
    ASSERT_TRUE(PictureLoader::readSize(photo, w, h, PictureLoader::Orientation::AsStored));
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 20);
}

INSTANTIATE_TEST_SUITE_P(Tags, Orientation,
                         ::testing::ValuesIn(std::vector<OrientationCase>{
                             {1, 0, false, false},
                             {3, 2, true, true},
                             {6, 3, true, false}, // turned clockwise to view
                             {8, 1, false, true},
                             {5, 1, false, true}, // mirrored: its turn only
                         }));

TEST_F(DrawableImageTest, ThumbnailsReadPhotosUpright)
{
    const std::string photo = writeOrientedJpeg(path("turned.jpg"), 40, 20, 6);
    int w = 0, h = 0;
    ASSERT_TRUE(PictureLoader::readSize(photo, w, h));
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 40);
    fipImage picture;
    ASSERT_TRUE(PictureLoader::load(picture, photo));
    ASSERT_EQ(picture.getWidth(), 20u);
    EXPECT_TRUE(near(colourNear(picture, true, false), kRed));
}

TEST_F(DrawableImageTest, InitialPlacementKeepsTheMiddleHalfOfThePage)
{
    auto wide = image(40, 30); // 4000 x 3000 in shape
    wide->InitPosition();
    EXPECT_DOUBLE_EQ(wide->m_position.top, 5.25);
    EXPECT_DOUBLE_EQ(wide->m_position.bottom, 15.75);
    EXPECT_NEAR(wide->m_position.left, 7.85, 1e-12);
    EXPECT_NEAR(wide->m_position.right, 21.85, 1e-12);

    auto wider = image(30, 10, "w.png"); // 3000 x 1000 in shape
    wider->InitPosition();
    EXPECT_NEAR(wider->m_position.top, 8.025, 1e-12);
    EXPECT_NEAR(wider->m_position.bottom, 12.975, 1e-12);
    EXPECT_DOUBLE_EQ(wider->m_position.left, 7.425);
    EXPECT_DOUBLE_EQ(wider->m_position.right, 22.275);
}

TEST_F(DrawableImageTest, MovingShiftsBackInsideThePaperWithoutShrinking)
{
    auto object = image(40, 30);
    mapTenPixelsPerCm(*object);
    object->m_position = {5, 10, 2, 12};
    object->MoveWithScreenCoordinate(-100, 0);
    EXPECT_DOUBLE_EQ(object->m_position.left, 0);
    EXPECT_NEAR(object->m_position.right, 10, 1e-9);

    // Wider than the paper: whichever way it moves, it ends flush right with a negative left.
    object->m_position = {5, 10, -5, 35};
    object->MoveWithScreenCoordinate(-30, 0);
    EXPECT_DOUBLE_EQ(object->m_position.right, 29.7);
    EXPECT_NEAR(object->m_position.left, -10.3, 1e-9);
}

TEST_F(DrawableImageTest, ResizingByHandles)
{
    auto object = image(40, 20); // width / height = 2
    mapTenPixelsPerCm(*object);
    const PageRect start{5, 10, 5, 15};

    // Corner 2 follows the vertical motion only and keeps the picture's ratio.
    object->m_position = start;
    object->ResizeWithScreenCoordinate(2, 55, 10); // 10 pixels down is 1 cm here
    EXPECT_NEAR(object->m_position.bottom, 11, 1e-9);
    EXPECT_NEAR(object->m_position.right, 17, 1e-9);
    EXPECT_DOUBLE_EQ(object->m_position.left, 5);

    // The left edge dragged past the right edge stops at the minimum width before it.
    object->m_position = start;
    object->ResizeWithScreenCoordinate(7, 150, 0);
    EXPECT_NEAR(object->m_position.left, object->m_position.right - kMinimumSide, 1e-9);

    // Edges are clamped, not shifted.
    object->m_position = start;
    object->ResizeWithScreenCoordinate(4, 0, -500);
    EXPECT_DOUBLE_EQ(object->m_position.top, 0);
    EXPECT_DOUBLE_EQ(object->m_position.bottom, 10);

    // Any other handle is reported and changes nothing.
    RecordingMessageService messages;
    object->setMessageService(&messages);
    object->m_position = start;
    object->ResizeWithScreenCoordinate(8, 10, 10);
    EXPECT_EQ(object->m_position, start);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Probleme in CDrawableImage::ResizeWithScreenCoordinate"});
}

TEST_F(DrawableImageTest, OriginalRatioUsesTheCropWhileCropped)
{
    auto object = image(40, 20);
    object->m_position = {2, 6, 3, 13};
    object->SetCrop(0, 0, 10, 10); // square crop: keeps the height
    object->OriginalRatio();
    EXPECT_DOUBLE_EQ(object->m_position.bottom, 6);
    EXPECT_DOUBLE_EQ(object->m_position.right, 7);
    object->m_cropped = false; // uncropped: the 2:1 picture keeps top, left and right
    object->OriginalRatio();
    EXPECT_DOUBLE_EQ(object->m_position.right, 7);
    EXPECT_DOUBLE_EQ(object->m_position.bottom, 4);
}

TEST_F(DrawableImageTest, ACropTheLibraryRefusesLeavesTheWholePicture)
{
    auto object = image(40, 20);
    object->SetCrop(0, 0, 100, 10); // beyond the picture's right edge
    EXPECT_TRUE(object->m_cropped);
    EXPECT_EQ(object->croppedImage().getWidth(), 40u);
    object->m_position = {0, 4, 0, 4};
    object->OriginalRatio();
    EXPECT_DOUBLE_EQ(object->m_position.bottom, 2);
}

TEST_F(DrawableImageTest, QuarterTurnSwapsTheRectangleAndTurnsCounterClockwise)
{
    auto object = image(30, 20);
    object->m_position = {2, 6, 3, 9};
    object->Rotate90();
    EXPECT_EQ(object->m_position, (PageRect{2, 8, 3, 7}));
    ASSERT_EQ(object->image().getWidth(), 20u);
    ASSERT_EQ(object->image().getHeight(), 30u);
    EXPECT_EQ(object->displayImage().getWidth(), 20u);
    // The top-right (green) quadrant comes to the top-left.
    RGBQUAD c{};
    object->image().getPixelColor(2, 27, &c);
    EXPECT_EQ(RGB(c.rgbRed, c.rgbGreen, c.rgbBlue), kGreen);
    EXPECT_EQ(object->quarterTurns(), 1);
}

TEST_F(DrawableImageTest, AQuarterTurnTurnsTheCropWithThePicture)
{
    auto object = image(40, 20);
    object->SetCrop(20, 0, 40, 10); // the green top-right quadrant
    object->Rotate90();
    // The same part of the photo, now at the top-left of the 20 x 40 picture.
    EXPECT_EQ(object->m_crop_rect, (IntRect{0, 0, 10, 20}));
    EXPECT_EQ(object->croppedImage().getWidth(), 10u);
    EXPECT_EQ(object->croppedImage().getHeight(), 20u);
    RGBQUAD c{};
    object->croppedImage().getPixelColor(5, 10, &c);
    EXPECT_EQ(RGB(c.rgbRed, c.rgbGreen, c.rgbBlue), kGreen);
    // Cropping the turned picture by the turned rectangle gives the same pixels.
    CDrawableImage again(*object);
    again.SetCrop(0, 0, 10, 20);
    EXPECT_EQ(again.croppedImage().getWidth(), 10u);
    RGBQUAD d{};
    again.croppedImage().getPixelColor(5, 10, &d);
    EXPECT_EQ(RGB(d.rgbRed, d.rgbGreen, d.rgbBlue), kGreen);
}

TEST_F(DrawableImageTest, DrawingUnturnedFillsTheScreenRectangleAndRefreshesHitGeometry)
{
    auto object = image(40, 40);
    mapTenPixelsPerCm(*object);
    object->m_position = {2, 6, 3, 7};
    QImage surfaceImage = Surface::CreateCompatibleBitmap(297, 210);
    {
        Surface surface(surfaceImage);
        surface.FillSolidRect({0, 0, 297, 210}, kGrey);
        object->Draw(surface);
    }
    const IntRect r = object->m_screen_rect;
    EXPECT_EQ(r, PageToScreen(object->m_page_rect, object->m_page_region, object->m_position));
    EXPECT_EQ(pixelAt(surfaceImage, r.left, r.top), kRed);
    EXPECT_EQ(pixelAt(surfaceImage, r.right - 1, r.bottom - 1), kWhite);
    EXPECT_EQ(pixelAt(surfaceImage, r.right, r.bottom - 1), kGrey);
    EXPECT_TRUE(object->m_region.PtInRegion(r.left, r.top));
    EXPECT_FALSE(object->m_region.PtInRegion(r.right, r.top));
    ASSERT_EQ(object->m_handles.size(), 8u);
    EXPECT_EQ(object->m_handles[2], (IntPoint{r.right, r.bottom}));
    EXPECT_EQ(object->m_handles[7], (IntPoint{r.left, (r.top + r.bottom) / 2}));
}

TEST_F(DrawableImageTest, RotatedPicturesHitByTheirUnturnedRectangle)
{
    auto object = image(40, 40);
    mapTenPixelsPerCm(*object);
    object->m_position = {5, 15, 10, 20}; // 100 x 100 pixels at (100, 50)
    object->m_rotated = true;
    object->m_angle = 45;
    QImage surfaceImage = Surface::CreateCompatibleBitmap(297, 210);
    {
        Surface surface(surfaceImage);
        surface.FillSolidRect({0, 0, 297, 210}, kGrey);
        object->Draw(surface);
    }
    const IntRect r = object->m_screen_rect;
    // Just inside the unturned corner, outside the turned picture: still a hit, and grey.
    EXPECT_TRUE(object->m_region.PtInRegion(r.left + 2, r.top + 2));
    EXPECT_EQ(pixelAt(surfaceImage, r.left + 2, r.top + 2), kGrey);
    // The turned top-left corner pokes out to the left of the rectangle: drawn, but no hit.
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const int tip = cx - int(50 * std::sqrt(2.0)) + 4;
    EXPECT_NE(pixelAt(surfaceImage, tip, cy), kGrey);
    EXPECT_FALSE(object->m_region.PtInRegion(tip, cy));
}

TEST_F(DrawableImageTest, ARotatedPictureBackAtZeroDrawsFromTheDisplayCopy)
{
    // Alternating black and white columns: the full picture samples one or the other, the
    // 550-pixel display copy blends them to grey.
    auto object = std::make_unique<CDrawableImage>();
    object->m_paper_width = 29.7;
    object->m_paper_height = 21.0;
    ASSERT_TRUE(object->LoadImageFile(
        writePicture(path("lines.png"), 1100, 10, [](int x, int) { return x % 2 ? kWhite : kBlack; })));
    mapTenPixelsPerCm(*object);
    object->m_position = {0, 1, 0, 29.7};
    auto greyish = [](COLORREF c) { return GetRValue(c) > 60 && GetRValue(c) < 200; };
    auto draw = [&] {
        QImage out = Surface::CreateCompatibleBitmap(297, 210);
        Surface surface(out);
        object->Draw(surface);
        return pixelAt(out, 150, 5);
    };
    object->m_rotated = false;
    EXPECT_FALSE(greyish(draw()));
    object->m_rotated = true;
    object->m_angle = 0;
    EXPECT_TRUE(greyish(draw()));
    object->m_full_resolution = true;
    EXPECT_FALSE(greyish(draw()));
}

TEST_F(DrawableImageTest, CopiesAreIndependentAndStartUndrawn)
{
    auto object = image(40, 20);
    mapTenPixelsPerCm(*object);
    object->SetCrop(0, 0, 20, 10);
    object->m_rotated = true;
    object->m_angle = 12;
    QImage out = Surface::CreateCompatibleBitmap(297, 210);
    {
        Surface surface(out);
        object->Draw(surface);
    }
    CDrawableImage copy(*object);
    EXPECT_TRUE(copy.m_region.isEmpty());
    EXPECT_EQ(copy.m_position, object->m_position);
    EXPECT_EQ(copy.m_crop_rect, object->m_crop_rect);
    EXPECT_TRUE(copy.m_cropped && copy.m_rotated);
    EXPECT_DOUBLE_EQ(copy.m_angle, 12);
    EXPECT_NE(bitmapOf(copy.image()), bitmapOf(object->image()));
    object->Rotate90();
    EXPECT_EQ(copy.image().getWidth(), 40u);
}

} // namespace
} // namespace tavol
