// The colours of generated pictures: drawn in sRGB from pictures in any profile, written with the
// profile they are in.
#include "output/ImageGeneration.h"

#include "OutputFixture.h"
#include "model/PictureHeader.h"
#include "platform/ColourConversion.h"
#include "support/ColourPictures.h"

#include <FreeImagePlus.h>
#include <QDir>
#include <QFile>
#include <ostream>

namespace tavol {
namespace {

using namespace testing;

// The ICC profile a written file embeds; empty without one.
std::string embeddedProfile(const std::string& path)
{
    if (FreeImage_GetFileType(path.c_str()) == FIF_PNG) {
        QFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        return PictureHeader::pngProfile([&bytes](long long at, void* to, size_t n) {
            const size_t got = at >= bytes.size() ? 0 : std::min(n, size_t(bytes.size() - at));
            std::memcpy(to, bytes.constData() + at, got);
            return got;
        });
    }
    fipImage read;
    if (!read.load(path.c_str()))
        return {};
    const FIICCPROFILE* profile = FreeImage_GetICCProfile(read);
    return profile && profile->size > 0 ? std::string(static_cast<const char*>(profile->data), profile->size)
                                        : std::string();
}

COLORREF filePixel(const std::string& path, int x, int yFromTop)
{
    fipImage read;
    EXPECT_TRUE(read.load(path.c_str()));
    RGBQUAD q{};
    read.getPixelColor(unsigned(x), read.getHeight() - 1 - unsigned(yFromTop), &q);
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

class OutputColours : public OutputFixture {
protected:
    void SetUp() override
    {
        OutputFixture::SetUp();
        doc.setPaperSize(10, 5);
        doc.setBackgroundColor(kPatches[3]);
        // A picture in a wide-gamut profile on the left half of the page.
        const std::string wide = wideGamutProfile();
        place(writePatches(path("wide.tif"), 80, 80, wide, wide), {0, 5, 0, 5});
    }
    std::string writeProfile(const std::string& bytes)
    {
        const std::string file = path("output.icc");
        EXPECT_TRUE(writeFile(file, bytes));
        return file;
    }
};

class SrgbFiles : public OutputColours, public ::testing::WithParamInterface<const char*> {};

// Pictures are drawn in sRGB whatever profile they are in, and the file says it is sRGB.
TEST_P(SrgbFiles, EmbedTheSrgbProfile)
{
    const std::string out = path(std::string("page.") + GetParam());
    ASSERT_TRUE(GenerateImage(doc, 100, 50, out, messages)) << messages.texts().front();
    EXPECT_EQ(embeddedProfile(out), ColourConversion::srgbProfile());
    // The picture's top-left patch and the paper, as sRGB (the JPEG moves them a little).
    EXPECT_TRUE(near(filePixel(out, 12, 12), kPatches[0], 8));
    EXPECT_TRUE(near(filePixel(out, 90, 25), kPatches[3], 8));
}

INSTANTIATE_TEST_SUITE_P(Formats, SrgbFiles, ::testing::Values("jpg", "png", "tif", "webp"));

// With an output profile, the page is converted into it and the file embeds it.
TEST_F(OutputColours, AnOutputProfileConvertsThePageAndIsEmbedded)
{
    const std::string wide = wideGamutProfile();
    const std::string out = path("page.png");
    ASSERT_TRUE(GenerateImage(doc, 100, 50, out, messages, {}, writeProfile(wide)));
    EXPECT_EQ(embeddedProfile(out), wide);
    EXPECT_TRUE(near(filePixel(out, 12, 12), fromSrgb(wide, kPatches[0]), 3));
    EXPECT_TRUE(near(filePixel(out, 90, 25), fromSrgb(wide, kPatches[3]), 1));
    EXPECT_FALSE(near(fromSrgb(wide, kPatches[3]), kPatches[3], 20)) << "the conversion shows";
}

struct RefusedOutput {
    const char* name;
    std::string profile; // written to the profile file; none: no file
    const char* reason;
};

void PrintTo(const RefusedOutput& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedOutputProfiles : public OutputColours, public ::testing::WithParamInterface<RefusedOutput> {};

// A profile that cannot be used is refused before anything is drawn, and nothing is written.
TEST_P(RefusedOutputProfiles, AreRefusedBeforeDrawing)
{
    const RefusedOutput& c = GetParam();
    const std::string profile = c.profile.empty() ? path("missing.icc") : writeProfile(c.profile);
    const std::string out = path("page.jpg");
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    bool drawn = false;
    EXPECT_FALSE(GenerateImage(doc, 100, 50, out, messages, [&drawn](bool) { drawn = true; }, profile));
    EXPECT_FALSE(drawn);
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"Generation of file " + out + " failed\nThe colour profile " + profile + c.reason});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, RefusedOutputProfiles,
    ::testing::Values(RefusedOutput{"Missing", "", " cannot be read."},
                      RefusedOutput{"Garbage", std::string(400, 'x'),
                                    " cannot be used: it is not an ICC profile that can be read."},
                      RefusedOutput{"Grey", greyProfile(), " cannot be used: it does not describe RGB colours."}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tavol
