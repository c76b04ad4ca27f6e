// Pictures in colour spaces other than sRGB come out of every reading path in sRGB.
#include "model/PictureLoader.h"

#include "browser/ThumbnailReader.h"
#include "model/DrawableImage.h"
#include "model/PictureDecoding.h"
#include "model/TavolDoc.h"
#include "platform/ColourConversion.h"
#include "platform/RecordingMessageService.h"
#include "support/ColourPictures.h"
#include "support/Pictures.h"

#include <FreeImagePlus.h>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <mutex>
#include <ostream>
#include <vector>

namespace tavol {
namespace {

using namespace testing;

// The loader's colour notes, kept while a test runs.
struct Notes {
    static std::mutex mutex;
    static std::vector<std::string> said;
    static void record(const std::string& path, const std::string& problem)
    {
        const std::lock_guard lock(mutex);
        said.push_back(path + ": " + problem);
    }
};
std::mutex Notes::mutex;
std::vector<std::string> Notes::said;

class ColourFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Notes::said.clear();
        PictureLoader::setColourNote(&Notes::record);
    }
    void TearDown() override { PictureLoader::setColourNote(nullptr); }
    std::string file(const char* name) const { return dir.filePath(name).toStdString(); }
    QTemporaryDir dir;
};

// Every patch of the picture within tolerance of what each should be.
void expectPatches(const fipImage& picture, const std::array<COLORREF, 4>& expected, int tolerance,
                   const std::string& what)
{
    ASSERT_TRUE(picture.isValid()) << what;
    for (int i = 0; i < 4; ++i) {
        int x = 0, y = 0;
        patchCentre(i, int(picture.getWidth()), int(picture.getHeight()), x, y);
        const COLORREF got = pixelAt(picture, x, y);
        EXPECT_TRUE(near(got, expected[size_t(i)], tolerance))
            << what << ", patch " << i << ": got " << int(GetRValue(got)) << "," << int(GetGValue(got)) << ","
            << int(GetBValue(got)) << " for " << int(GetRValue(expected[size_t(i)])) << ","
            << int(GetGValue(expected[size_t(i)])) << "," << int(GetBValue(expected[size_t(i)]));
    }
}

// At least `count` patches as the file stores them are far from their sRGB colours: ignoring the
// profile would show them so.
void expectStoredFarFromSrgb(const std::string& path, int count)
{
    fipImage stored;
    ASSERT_TRUE(stored.load(path.c_str()));
    int far = 0;
    for (int i = 0; i < 4; ++i) {
        int x = 0, y = 0;
        patchCentre(i, int(stored.getWidth()), int(stored.getHeight()), x, y);
        far += near(pixelAt(stored, x, y), kPatches[size_t(i)], 20) ? 0 : 1;
    }
    EXPECT_GE(far, count) << path;
}

struct FormatCase {
    const char* file;
    int tolerance; // what the format's own coding moves a colour by
};

void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.file;
}

class TaggedPictures : public ColourFixture, public ::testing::WithParamInterface<FormatCase> {};

// A picture converted into a wide-gamut profile and tagged with it reads back as the sRGB colours
// it was made of: for the page (upright), the background copies (decodeCopy) and the thumbnails.
TEST_P(TaggedPictures, ReadBackInSrgbOnEveryPath)
{
    const FormatCase& c = GetParam();
    const std::string wide = wideGamutProfile();
    const std::string path = writePatches(file(c.file), 160, 120, wide, wide);
    expectStoredFarFromSrgb(path, 3);

    fipImage picture;
    ASSERT_TRUE(PictureLoader::load(picture, path));
    expectPatches(picture, kPatches, c.tolerance, "loaded");

    fipImage copy, display;
    int w = 0, h = 0;
    std::string reason;
    ASSERT_TRUE(decodeCopy(path, 80, 60, 1, copy, display, w, h, reason)) << reason;
    fipImage upright = copy;
    upright.rotate(-90); // decodeCopy turned it a quarter counter-clockwise
    expectPatches(upright, kPatches, c.tolerance + 4, "background copy");

    fipImage thumbnail;
    ASSERT_TRUE(ThumbnailReader::read(thumbnail, path));
    expectPatches(thumbnail, kPatches, c.tolerance, "thumbnail");
    EXPECT_TRUE(Notes::said.empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, TaggedPictures,
                         ::testing::Values(FormatCase{"wide.jpg", 6}, FormatCase{"wide.png", 3},
                                           FormatCase{"wide.tif", 3}, FormatCase{"wide.webp", 3}),
                         [](const auto& info) { return std::string(info.param.file).substr(5); });

// Cameras set to Adobe RGB mark it in EXIF only; such a photo reads back in sRGB too.
TEST_F(ColourFixture, AnR03JpegWithoutProfileIsReadAsAdobeRgb)
{
    const std::string path = writeR03Jpeg(file("adobe.jpg"), 160, 120);
    expectStoredFarFromSrgb(path, 2); // Adobe RGB is wider than sRGB in greens and reds
    fipImage picture;
    ASSERT_TRUE(PictureLoader::load(picture, path));
    expectPatches(picture, kPatches, 6, "R03");

    // Without the mark the same pixels are sRGB as they stand.
    const std::string plain = writePatches(file("plain.jpg"), 160, 120, adobeRgbProfile(), {});
    fipImage unmarked;
    ASSERT_TRUE(PictureLoader::load(unmarked, plain));
    std::array<COLORREF, 4> stored = kPatches;
    for (COLORREF& colour : stored)
        colour = fromSrgb(adobeRgbProfile(), colour);
    expectPatches(unmarked, stored, 6, "unmarked");
}

// A composition opened decodes its pictures on several threads at once, which share the
// conversions of their profiles.
TEST_F(ColourFixture, PicturesDecodedTogetherShareTheirConversions)
{
    const std::string wide = wideGamutProfile();
    RecordingMessageService messages;
    CTavolDoc made(messages);
    ASSERT_TRUE(made.OnNewDocument());
    for (int i = 0; i < 6; ++i) {
        const std::string name = "photo" + std::to_string(i) + ".jpg";
        ASSERT_TRUE(made.addImage(i % 2 ? writeR03Jpeg(file(name.c_str()), 160, 120)
                                        : writePatches(file(name.c_str()), 160, 120, wide, wide)));
    }
    const std::string composition = file("page.tavol");
    ASSERT_TRUE(made.OnSaveDocument(composition));

    CTavolDoc opened(messages);
    opened.setLoadThreads(4);
    ASSERT_TRUE(opened.OnOpenDocument(composition));
    ASSERT_EQ(opened.page().getObjectCount(), 6);
    for (int i = 0; i < 6; ++i)
        expectPatches(static_cast<const CDrawableImage&>(*opened.page().objectAt(i)).image(), kPatches, 6,
                      "picture " + std::to_string(i));
    EXPECT_TRUE(Notes::said.empty());
}

struct UnusableCase {
    const char* name;
    std::string profile;
    bool greyPicture;
    const char* problem;
};

void PrintTo(const UnusableCase& c, std::ostream* os)
{
    *os << c.name;
}

class UnusableProfiles : public ColourFixture, public ::testing::WithParamInterface<UnusableCase> {};

// A profile that cannot be used is ignored: the picture is read as sRGB, and the note says why.
TEST_P(UnusableProfiles, AreIgnoredWithANote)
{
    const UnusableCase& c = GetParam();
    const std::string path = writePatches(file("odd.jpg"), 160, 120, {}, c.profile);
    fipImage picture;
    ASSERT_TRUE(PictureLoader::load(picture, path));
    expectPatches(picture, kPatches, 6, c.name);
    ASSERT_EQ(Notes::said.size(), 1u);
    EXPECT_EQ(Notes::said[0], path + ": " + c.problem);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, UnusableProfiles,
    ::testing::Values(UnusableCase{"Garbage", std::string(300, 'x'), false, "it is not an ICC profile that can be read"},
                      UnusableCase{"HalfAProfile", wideGamutProfile().substr(0, 200), false,
                                   "it is not an ICC profile that can be read"},
                      UnusableCase{"GreyForColour", greyProfile(), false, "it does not fit the picture's colours"},
                      UnusableCase{"LargerThanAnyPicturesProfile",
                                   paddedProfile(wideGamutProfile(), ColourConversion::kMaxPictureProfileBytes + 1),
                                   false, "it is larger than 4 MiB, more than any profile of a picture"}),
    [](const auto& info) { return std::string(info.param.name); });

struct PngProfileCase {
    const char* name;
    std::string profile; // in the iCCP chunk
    std::string stored;  // the profile the pixels are in; none: sRGB
    const char* problem; // none: used, and nothing said
};

void PrintTo(const PngProfileCase& c, std::ostream* os)
{
    *os << c.name;
}

class PngProfiles : public ColourFixture, public ::testing::WithParamInterface<PngProfileCase> {};

// A PNG's iCCP profile is used when it can be; one that cannot is ignored with the note, as a
// JPEG's is.
TEST_P(PngProfiles, AreUsedOrIgnoredWithANote)
{
    const PngProfileCase& c = GetParam();
    const std::string path = file("picture.png");
    writePatches(path, 160, 120, c.stored, {});
    ASSERT_TRUE(writeFile(path, withProfileChunk(readFile(path), c.profile)));
    fipImage picture;
    ASSERT_TRUE(PictureLoader::load(picture, path));
    expectPatches(picture, kPatches, 4, c.name);
    if (!*c.problem) {
        EXPECT_TRUE(Notes::said.empty());
    } else {
        ASSERT_EQ(Notes::said.size(), 1u);
        EXPECT_EQ(Notes::said[0], path + ": " + c.problem);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, PngProfiles,
    ::testing::Values(PngProfileCase{"WideGamut", wideGamutProfile(), wideGamutProfile(), ""},
                      PngProfileCase{"Garbage", std::string(300, 'x'), {}, "it is not an ICC profile that can be read"},
                      PngProfileCase{"GreyForColour", greyProfile(), {}, "it is not an ICC profile that can be read"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tavol
