// Cameras' RAW photos read through LibRaw behind the picture loader: small DNGs made here byte by
// byte, whose camera sees in linear sRGB, so that what comes out can be told from what went in.
#include "model/PictureLoader.h"

#include "browser/ThumbnailReader.h"
#include "model/DrawableImage.h"
#include "model/HeldPicture.h"
#include "model/TavolDoc.h"
#include "platform/RecordingMessageService.h"
#include "support/Pictures.h"
#include "support/RawPictures.h"

#include <FreeImagePlus.h>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace tavol {
namespace {

using namespace testing;

std::string text(COLORREF c)
{
    return std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c));
}

// A linear fraction of full scale as an 8-bit sRGB value.
int srgb(double linear)
{
    const double v = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    return int(std::lround(v * 255));
}

// The sensor's scene: a flat orange over all but a band of white at the bottom, a tenth of the
// height, which sets the white point as any photo's highlights do.
constexpr Light kOrange{0.5, 0.25, 0.125};
Light scene(int, int y, int h)
{
    return y >= h - h / 10 ? Light{1, 1, 1} : kOrange;
}
const COLORREF kOrangeSrgb = RGB(srgb(kOrange.red), srgb(kOrange.green), srgb(kOrange.blue));

class Raw : public ::testing::Test {
protected:
    std::string make(const char* name, DngShape shape)
    {
        const std::string path = dir.filePath(name).toStdString();
        EXPECT_TRUE(writeFile(path, dngBytes(shape))) << path;
        return path;
    }
    static DngShape orangeScene()
    {
        DngShape shape;
        const int h = shape.height;
        shape.light = [h](int x, int y) { return scene(x, y, h); };
        return shape;
    }
    QTemporaryDir dir;
};

void expectColour(const fipImage& picture, int x, int y, COLORREF want, const std::string& what, int tolerance = 6)
{
    ASSERT_TRUE(picture.isValid()) << what;
    const COLORREF got = pixelAt(picture, x, y);
    EXPECT_TRUE(near(got, want, tolerance)) << what << " at " << x << "," << y << ": got " << text(got) << " for "
                                            << text(want);
}

constexpr COLORREF kPreviewBlue = RGB(0, 0, 255);

// A DNG is found by its content whatever its name, even named as the TIFF it also is; its size
// comes from its header alone: this one declares 8000 x 6000 pixels and holds 64 x 48.
TEST_F(Raw, SizeComesFromTheHeaderBeforeAnyDecode)
{
    DngShape shape = orangeScene();
    const std::string path = make("photo.tif", shape);
    EXPECT_EQ(PictureLoader::formatOf(path), PictureLoader::kRawFormat);
    int w = 0, h = 0;
    std::string reason;
    ASSERT_TRUE(PictureLoader::readSize(path, w, h, PictureLoader::Orientation::AsStored, &reason)) << reason;
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);

    shape.declaredWidth = 8000;
    shape.declaredHeight = 6000;
    const std::string large = make("large.dng", shape);
    ASSERT_TRUE(PictureLoader::readSize(large, w, h, PictureLoader::Orientation::AsStored, &reason)) << reason;
    EXPECT_EQ(w, 8000);
    EXPECT_EQ(h, 6000);
}

// The camera's turn is told as a JPEG's orientation tag is: the size as stored or upright, the
// quarter turns for the composition to keep, the picture turned when asked upright.
TEST_F(Raw, TheCamerasTurnIsToldAndMadeAsAJpegsIs)
{
    DngShape shape;
    shape.orientation = 6; // a quarter turn clockwise to show
    // Red above, blue below, as stored.
    shape.light = [](int, int y) { return y < 24 ? Light{1, 0, 0} : Light{0, 0, 1}; };
    const std::string path = make("turned.dng", shape);
    int w = 0, h = 0, turns = -1;
    ASSERT_TRUE(PictureLoader::readSize(path, w, h, PictureLoader::Orientation::AsStored, nullptr, nullptr, &turns));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    EXPECT_EQ(turns, 3);
    ASSERT_TRUE(PictureLoader::readSize(path, w, h, PictureLoader::Orientation::Upright));
    EXPECT_EQ(w, 48);
    EXPECT_EQ(h, 64);

    fipImage upright;
    ASSERT_TRUE(PictureLoader::load(upright, path));
    ASSERT_EQ(upright.getWidth(), 48u);
    ASSERT_EQ(upright.getHeight(), 64u);
    // Turned clockwise, what was above is at the right.
    expectColour(upright, 40, 32, kRed, "upright, right", 40);
    expectColour(upright, 8, 32, kBlue, "upright, left", 40);

    RecordingMessageService messages;
    CTavolDoc doc(messages);
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_TRUE(doc.addImage(path)) << (messages.texts().empty() ? "" : messages.texts()[0]);
    const auto& image = static_cast<const CDrawableImage&>(*doc.page().objectAt(0));
    EXPECT_EQ(image.trueWidth(), 48);
    EXPECT_EQ(image.trueHeight(), 64);
    expectColour(image.image(), 40, 32, kRed, "added, right", 40);
}

struct CoverCase {
    const char* name;
    DngShape::Preview preview;
    int previewWidth, previewHeight;
    int minWidth; // the size to cover, as stored; 0 for the whole picture
    bool fromPreview;
    unsigned width; // of the picture given
};

void PrintTo(const CoverCase& c, std::ostream* os)
{
    *os << c.name;
}

class RawCover : public Raw, public ::testing::WithParamInterface<CoverCase> {};

// The camera's preview serves any size it covers and shows the whole frame; anything larger, or
// the whole picture, is decoded from the sensor's pixels (at half size when that still covers), in
// sRGB with the camera's white balance.
TEST_P(RawCover, ThePreviewServesWhatItCoversTheSensorTheRest)
{
    const CoverCase& c = GetParam();
    DngShape shape = orangeScene();
    shape.preview = c.preview;
    shape.previewWidth = c.previewWidth;
    shape.previewHeight = c.previewHeight;
    const std::string path = make("photo.dng", shape);
    fipImage picture;
    std::string reason;
    int turns = -1;
    ASSERT_TRUE(PictureLoader::load(picture, path, PictureLoader::Orientation::AsStored, c.minWidth, 0, &turns, &reason))
        << reason;
    EXPECT_EQ(turns, 0);
    EXPECT_EQ(picture.getWidth(), c.width);
    EXPECT_EQ(picture.getHeight(), c.width * 3 / 4);
    expectColour(picture, int(c.width) / 4, int(c.width) / 8, c.fromPreview ? kPreviewBlue : kOrangeSrgb, "the picture");
    if (!c.fromPreview)
        expectColour(picture, int(c.width) / 4, int(c.width) * 3 / 4 - 1, kWhite, "its highlights");
}

INSTANTIATE_TEST_SUITE_P(
    Covers, RawCover,
    ::testing::ValuesIn(std::vector<CoverCase>{
        {"JpegPreviewCovers", DngShape::Preview::Jpeg, 32, 24, 20, true, 32},
        // libjpeg's half scale still covers 12 pixels.
        {"JpegPreviewAtAReducedScale", DngShape::Preview::Jpeg, 32, 24, 12, true, 16},
        {"BitmapPreviewCovers", DngShape::Preview::Rgb, 32, 24, 32, true, 32},
        {"PreviewTooSmall", DngShape::Preview::Jpeg, 32, 24, 48, false, 64},
        {"WholePictureAsked", DngShape::Preview::Jpeg, 32, 24, 0, false, 64},
        {"PreviewOfAnotherFrame", DngShape::Preview::Jpeg, 32, 32, 20, false, 32},
        {"NoPreviewHalfSize", DngShape::Preview::None, 0, 0, 20, false, 32},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// Where a picture is placed, thumbnailed and decoded again for output, its geometry stays in the
// sensor's pixels: a preview smaller than the RAW is a reduced copy, as a JPEG decoded at a
// reduced scale is, and a full-size render decodes the sensor.
TEST_F(Raw, IsPlacedThumbnailedAndDecodedInTruePixels)
{
    DngShape shape = orangeScene();
    shape.preview = DngShape::Preview::Jpeg;
    const std::string path = make("IMG_0001.NEF", shape);

    fipImage thumbnail;
    int w = 0, h = 0;
    ASSERT_TRUE(ThumbnailReader::read(thumbnail, path, 30, w, h));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    EXPECT_EQ(thumbnail.getWidth(), 30u);
    expectColour(thumbnail, 10, 5, kPreviewBlue, "thumbnail", 10);

    HeldPicture held;
    const HeldPicture::CoverChoice small = [](int, int, int& cw, int& ch) { cw = 20, ch = 15; };
    ASSERT_TRUE(held.load(path, small, true, false)) << held.loadFailure();
    EXPECT_EQ(held.trueWidth(), 64);
    EXPECT_EQ(held.trueHeight(), 48);
    EXPECT_TRUE(held.reduced());
    const HeldPicture::CoverChoice whole = [](int, int, int& cw, int& ch) { cw = ch = 0; };
    ASSERT_TRUE(held.load(path, whole, true, false)) << held.loadFailure();
    EXPECT_FALSE(held.reduced());
    EXPECT_EQ(held.image().getWidth(), 64u);
    expectColour(held.image(), 16, 8, kOrangeSrgb, "whole");
}

struct HostileCase {
    const char* name;
    const char* file;
    std::function<std::string(const std::string& dng)> bytes; // from a whole DNG's bytes
    const char* reason;                                        // what the refusal starts with
};

void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

class HostileRaw : public Raw, public ::testing::WithParamInterface<HostileCase> {};

// Files cut short, named as RAW files without being any, or declaring more pixels than are held
// are refused with the reason why, by every reader, and the composition adds nothing.
TEST_P(HostileRaw, IsRefusedWithAReason)
{
    const HostileCase& c = GetParam();
    DngShape shape = orangeScene();
    shape.preview = DngShape::Preview::Jpeg;
    const std::string path = dir.filePath(c.file).toStdString();
    ASSERT_TRUE(writeFile(path, c.bytes(dngBytes(shape))));

    int w = 0, h = 0;
    std::string reason;
    const bool sized = PictureLoader::readSize(path, w, h, PictureLoader::Orientation::AsStored, &reason);
    fipImage picture;
    std::string loadReason;
    EXPECT_FALSE(PictureLoader::load(picture, path, PictureLoader::Orientation::Upright, 0, 0, nullptr, &loadReason));
    EXPECT_FALSE(picture.isValid());
    EXPECT_EQ(loadReason.rfind(c.reason, 0), 0u) << loadReason;
    if (!sized)
        EXPECT_EQ(reason, loadReason);

    RecordingMessageService messages;
    CTavolDoc doc(messages);
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_FALSE(doc.addImage(path));
    EXPECT_EQ(doc.page().getObjectCount(), 0);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0].rfind("Unable to load image file " + path, 0), 0u) << messages.texts()[0];
    EXPECT_NE(messages.texts()[0].find(c.reason), std::string::npos) << messages.texts()[0];
}

// The DNG of the orange scene with its sensor's directory declaring w x h.
std::string declaring(long long w, long long h)
{
    DngShape shape;
    shape.declaredWidth = w;
    shape.declaredHeight = h;
    return dngBytes(shape);
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileRaw,
    ::testing::ValuesIn(std::vector<HostileCase>{
        {"CutInItsHeader", "cut.dng", [](const std::string& dng) { return dng.substr(0, 200); },
         "The RAW file cannot be read"},
        {"CutShort", "cut.dng", [](const std::string& dng) { return dng.substr(0, dng.size() / 3); },
         "The RAW file cannot be read"},
        // A whole header whose sensor holds a hundredth of the pixels it declares.
        {"PixelsMissing", "short.dng", [](const std::string&) { return declaring(640, 480); },
         "The RAW picture cannot be decoded"},
        {"TextNamedNef", "notes.NEF", [](const std::string&) { return std::string("Just words, no photo.\n"); },
         "The RAW file cannot be read"},
        {"EmptyNamedCr3", "empty.cr3", [](const std::string&) { return std::string(); }, "The RAW file cannot be read"},
        {"SixtyThousandSquare", "huge.dng", [](const std::string&) { return declaring(60000, 60000); },
         PictureLoader::kTooLarge},
        {"HundredThousandSquare", "huge.dng", [](const std::string&) { return declaring(100000, 100000); },
         "The RAW file cannot be read"},
    }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tavol
