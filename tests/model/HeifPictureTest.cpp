// HEIC photos, as phones save them, read by libheif behind the picture loader. The files are made
// here with libheif's own HEVC encoder; where it has none, the tests say so and are skipped.
#include "model/PictureLoader.h"

#include "browser/ThumbnailReader.h"
#include "model/DrawableImage.h"
#include "model/TavolDoc.h"
#include "platform/RecordingMessageService.h"
#include "support/ColourPictures.h"
#include "support/PictureBytes.h"
#include "support/Pictures.h"

#include <FreeImagePlus.h>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavol {
namespace {

using namespace testing;

// Patch i of the picture is patch order[i] of the patches, within tolerance (HEVC is lossy).
void expectPatches(const fipImage& picture, const std::array<int, 4>& order, const std::string& what,
                   int tolerance = 10)
{
    ASSERT_TRUE(picture.isValid()) << what;
    for (int i = 0; i < 4; ++i) {
        int x = 0, y = 0;
        patchCentre(i, int(picture.getWidth()), int(picture.getHeight()), x, y);
        const COLORREF got = pixelAt(picture, x, y), want = kPatches[size_t(order[size_t(i)])];
        EXPECT_TRUE(near(got, want, tolerance))
            << what << ", patch " << i << ": got " << int(GetRValue(got)) << "," << int(GetGValue(got)) << ","
            << int(GetBValue(got)) << " for " << int(GetRValue(want)) << "," << int(GetGValue(want)) << ","
            << int(GetBValue(want));
    }
}

constexpr std::array<int, 4> kAsMade = {0, 1, 2, 3};

class Heic : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string missing = heicEncoderMissing(); !missing.empty())
            GTEST_SKIP() << missing;
    }
    std::string make(const char* name, const HeicPicture& heic, int w = 160, int h = 120)
    {
        const std::string path = dir.filePath(name).toStdString();
        EXPECT_TRUE(writeHeicPatches(path, w, h, heic)) << path;
        return path;
    }
    QTemporaryDir dir;
};

// Found by its content whatever its name; read with its size known from its header; read whole,
// as a thumbnail and as a picture added to a composition (what a drop and tavol-cli new do).
TEST_F(Heic, IsReadOnEveryPath)
{
    const std::string path = make("photo.jpg", {});
    EXPECT_EQ(PictureLoader::formatOf(path), PictureLoader::kHeifFormat);
    int w = 0, h = 0;
    ASSERT_TRUE(PictureLoader::readSize(path, w, h));
    EXPECT_EQ(w, 160);
    EXPECT_EQ(h, 120);

    fipImage picture;
    std::string reason;
    ASSERT_TRUE(PictureLoader::load(picture, path, PictureLoader::Orientation::Upright, 0, 0, nullptr, &reason))
        << reason;
    EXPECT_EQ(picture.getWidth(), 160u);
    EXPECT_EQ(picture.getHeight(), 120u);
    expectPatches(picture, kAsMade, "loaded");

    // Asked for a smaller copy, it is averaged down while taken from the decoder, still covering.
    fipImage reduced;
    ASSERT_TRUE(PictureLoader::load(reduced, path, 50, 0));
    EXPECT_GE(reduced.getWidth(), 50u);
    EXPECT_LT(reduced.getWidth(), 80u);
    expectPatches(reduced, kAsMade, "reduced");

    fipImage thumbnail;
    ASSERT_TRUE(ThumbnailReader::read(thumbnail, path));
    EXPECT_EQ(thumbnail.getWidth(), 160u);
    expectPatches(thumbnail, kAsMade, "thumbnail");

    RecordingMessageService messages;
    CTavolDoc doc(messages);
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_TRUE(doc.addImage(path)) << (messages.texts().empty() ? "" : messages.texts()[0]);
    const auto& image = static_cast<const CDrawableImage&>(*doc.page().objectAt(0));
    EXPECT_EQ(image.trueWidth(), 160);
    EXPECT_EQ(image.trueHeight(), 120);
    expectPatches(image.image(), kAsMade, "added");
}

// A phone stores a photo taken upright sideways, with the file's own turn and an EXIF orientation
// that says the same: it is turned once, never twice.
TEST_F(Heic, IsTurnedByItsOwnTurnOnce)
{
    HeicPicture turned;
    turned.orientation = 6; // a quarter turn clockwise to show it
    turned.exifOrientation = 6;
    const std::string path = make("turned.heic", turned);
    int w = 0, h = 0;
    ASSERT_TRUE(PictureLoader::readSize(path, w, h, PictureLoader::Orientation::AsStored));
    EXPECT_EQ(w, 120);
    EXPECT_EQ(h, 160);

    RecordingMessageService messages;
    CTavolDoc doc(messages);
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_TRUE(doc.addImage(path));
    const auto& image = static_cast<const CDrawableImage&>(*doc.page().objectAt(0));
    EXPECT_EQ(image.quarterTurns(), 0);
    EXPECT_EQ(image.trueWidth(), 120);
    EXPECT_EQ(image.trueHeight(), 160);
    // Turned clockwise: the bottom-left patch comes to the top-left, and so on round.
    expectPatches(image.image(), {2, 0, 3, 1}, "turned");

    fipImage thumbnail;
    ASSERT_TRUE(ThumbnailReader::read(thumbnail, path));
    expectPatches(thumbnail, {2, 0, 3, 1}, "thumbnail");
}

// The colours of a HEIC come out in sRGB, from its ICC profile or the primaries it names.
TEST_F(Heic, ColoursComeOutInSrgb)
{
    HeicPicture wide;
    wide.icc = wideGamutProfile();
    fipImage picture;
    ASSERT_TRUE(PictureLoader::load(picture, make("wide.heic", wide)));
    expectPatches(picture, kAsMade, "ICC profile");

    HeicPicture p3;
    p3.primaries = 12; // Display P3
    p3.transfer = 13;  // sRGB's curve
    const std::string path = make("p3.heic", p3);
    fipImage named;
    ASSERT_TRUE(PictureLoader::load(named, path));
    expectPatches(named, kAsMade, "named primaries");
}

// Its size is checked from its header before anything is decoded, as any picture's.
TEST_F(Heic, TooLargeIsRefusedFromItsHeader)
{
    const std::string path = make("huge.heic", {});
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // The picture's spatial extent: 20000 x 20000 pixels.
    const qsizetype at = bytes.indexOf("ispe");
    ASSERT_GT(at, 0);
    const char size[8] = {0, 0, 0x4E, 0x20, 0, 0, 0x4E, 0x20};
    bytes.replace(at + 8, 8, QByteArray(size, 8));
    file.seek(0);
    file.write(bytes);
    file.close();

    int w = 0, h = 0;
    std::string reason;
    EXPECT_FALSE(PictureLoader::readSize(path, w, h, PictureLoader::Orientation::AsStored, &reason));
    EXPECT_EQ(reason, PictureLoader::kTooLarge);
    fipImage picture;
    reason.clear();
    EXPECT_FALSE(PictureLoader::load(picture, path, PictureLoader::Orientation::Upright, 0, 0, nullptr, &reason));
    EXPECT_EQ(reason, PictureLoader::kTooLarge);
}

struct GridCase {
    const char* name;
    HeifGridShape shape;
    const char* reason; // none: the header is read, the size the file declares
};

void PrintTo(const GridCase& c, std::ostream* os)
{
    *os << c.name;
}

class HeifGrids : public ::testing::TestWithParam<GridCase> {};

// A grid is decoded at its own size, tile by tile, whatever size the file declares for its
// picture: both are checked from the boxes before a pixel is decoded, and so is the work its
// tiles cost.
TEST_P(HeifGrids, AreCheckedAtTheSizeTheyDecodeTo)
{
    const GridCase& c = GetParam();
    QTemporaryDir dir;
    const std::string path = dir.filePath("grid.heic").toStdString();
    ASSERT_TRUE(writeFile(path, heifGridBytes(c.shape)));
    ASSERT_EQ(PictureLoader::formatOf(path), PictureLoader::kHeifFormat);
    int w = 0, h = 0;
    std::string reason;
    const bool read = PictureLoader::readSize(path, w, h, PictureLoader::Orientation::AsStored, &reason);
    if (!*c.reason) {
        ASSERT_TRUE(read) << reason;
        EXPECT_EQ(w, int(c.shape.ispeW));
        EXPECT_EQ(h, int(c.shape.ispeH));
        return;
    }
    EXPECT_FALSE(read);
    EXPECT_EQ(reason, c.reason);
    fipImage picture;
    reason.clear();
    EXPECT_FALSE(PictureLoader::load(picture, path, PictureLoader::Orientation::Upright, 0, 0, nullptr, &reason));
    EXPECT_EQ(reason, c.reason);
}

INSTANTIATE_TEST_SUITE_P(
    Grids, HeifGrids,
    ::testing::Values(
        // Four tiles that make the picture they say.
        GridCase{"AsDeclared", {2, 2, 128, 128, 128, 128, 64, 64}, ""},
        // 82 kilobytes that decode to 15360 x 15360.
        GridCase{"LargerThanDeclared", {30, 30, 15360, 15360, 512, 512, 512, 512}, PictureLoader::kTooLarge},
        // A grid of the size declared whose two tiles are each as large as the limit.
        GridCase{"TilesLargerThanTheGrid", {1, 2, 512, 256, 512, 256, 16384, 16384}, PictureLoader::kTooLarge},
        // Tiles as many as the decoder takes seconds to start, in a small picture.
        GridCase{"ManyTiles", {40, 40, 640, 640, 640, 640, 16, 16}, PictureLoader::kTooManyTiles},
        GridCase{"AsManyTilesAsAllowed", {32, 32, 512, 512, 512, 512, 16, 16}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadableExtensions, NameHeifBesideFreeImagesFormats)
{
    const std::vector<std::string> names = PictureLoader::readableExtensions();
    for (const char* name : {"heic", "heif", "jpg", "jpeg", "png", "tif", "webp", "bmp"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

} // namespace
} // namespace tavol
