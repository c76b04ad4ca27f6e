// tavol-cli new and render of photos in other colour spaces and of HEIC photos.
#include "support/CliRun.h"
#include "support/ColourPictures.h"
#include "support/Pictures.h"

#include <FreeImagePlus.h>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace tavol {
namespace {

using namespace testing;

CliRun cli(const QStringList& args)
{
    return runCli(QStringLiteral(TAVOL_CLI), args, {}, 300000);
}

struct PictureCase {
    const char* name;
    // Writes the picture at path; false when it cannot be made here (skipped with skipReason).
    std::function<bool(const std::string& path)> write;
    const char* file;
    int tolerance;
    bool noted; // its profile cannot be used: told on stderr
};

void PrintTo(const PictureCase& c, std::ostream* os)
{
    *os << c.name;
}

const PictureCase kPictures[] = {
    {"WideGamutJpeg",
     [](const std::string& path) {
         writePatches(path, 160, 120, wideGamutProfile(), wideGamutProfile());
         return true;
     },
     "wide.jpg", 8, false},
    {"AdobeRgbByExif",
     [](const std::string& path) {
         writeR03Jpeg(path, 160, 120);
         return true;
     },
     "camera.jpg", 8, false},
    {"MalformedProfile",
     [](const std::string& path) {
         writePatches(path, 160, 120, {}, std::string(300, 'x'));
         return true;
     },
     "odd.jpg", 8, true},
    {"Heic",
     [](const std::string& path) {
         HeicPicture heic;
         heic.icc = wideGamutProfile();
         return heicEncoderMissing().empty() && writeHeicPatches(path, 160, 120, heic);
     },
     "phone.heic", 12, false},
};

class CliColour : public ::testing::TestWithParam<PictureCase> {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

// A composition made of the picture renders it in its sRGB colours.
TEST_P(CliColour, NewAndRenderShowThePictureInSrgb)
{
    const PictureCase& c = GetParam();
    const QString picture = path(c.file);
    if (!c.write(picture.toStdString()))
        GTEST_SKIP() << heicEncoderMissing();
    const QString composition = path("page.tavol"), out = path("page.png");
    const CliRun made = cli({"new", "-o", composition, picture});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const CliRun rendered = cli({"render", composition, "-o", out, "--width", "1000"});
    ASSERT_EQ(rendered.exitCode, 0) << rendered.err.toStdString();
    EXPECT_EQ(rendered.err.contains("colour profile of " + picture.toUtf8()), c.noted) << rendered.err.toStdString();

    fipImage page;
    ASSERT_TRUE(page.load(out.toLocal8Bit().constData()));
    ASSERT_EQ(page.getWidth(), 1000u);
    // A 4:3 picture placed by new on A4 in landscape: the middle half of the height, centred.
    const double h = page.getHeight(), top = h / 4, height = h / 2, width = height * 4 / 3, left = 500 - width / 2;
    for (int i = 0; i < 4; ++i) {
        const double x = left + width * (i % 2 == 0 ? 0.25 : 0.75), y = top + height * (i < 2 ? 0.25 : 0.75);
        RGBQUAD q{};
        page.getPixelColor(unsigned(x), unsigned(h - 1 - y), &q);
        const COLORREF got = RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
        EXPECT_TRUE(near(got, kPatches[size_t(i)], c.tolerance))
            << "patch " << i << ": " << int(q.rgbRed) << "," << int(q.rgbGreen) << "," << int(q.rgbBlue);
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, CliColour, ::testing::ValuesIn(kPictures),
                         [](const auto& info) { return std::string(info.param.name); });

class CliProfile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QString composition()
    {
        const QString photo = path("photo.png"), made = path("page.tavol");
        writeSolidPicture(photo.toStdString(), 40, 30, kPatches[2]);
        EXPECT_EQ(cli({"new", "-o", made, photo}).exitCode, 0);
        return made;
    }
};

// The sRGB profile a page embeds is made by each run: it carries no creation date of its own,
// so the same page rendered a second later is the same file, byte for byte.
TEST_F(CliProfile, TheSamePageRenderedLaterIsTheSameFile)
{
    const QString page = composition();
    ASSERT_EQ(cli({"render", page, "-o", path("first.png"), "--dpi", "20"}).exitCode, 0);
    QThread::msleep(1100);
    ASSERT_EQ(cli({"render", page, "-o", path("later.png"), "--dpi", "20"}).exitCode, 0);
    const std::string first = readFile(path("first.png").toStdString());
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == readFile(path("later.png").toStdString()));
}

// --profile converts the page into the profile and embeds it; one that cannot be used is refused
// before anything is rendered, and nothing is written.
TEST_F(CliProfile, ConvertsIntoAnOutputProfileOrRefusesIt)
{
    const QString page = composition();
    const QString wide = path("wide.icc"), grey = path("grey.icc"), out = path("page.jpg");
    // Made once: a profile made a second later carries another creation time.
    const std::string wideBytes = wideGamutProfile();
    ASSERT_TRUE(writeFile(wide.toStdString(), wideBytes));
    ASSERT_TRUE(writeFile(grey.toStdString(), greyProfile()));

    const CliRun refused = cli({"render", page, "-o", out, "--width", "200", "--profile", grey});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err.toStdString(), "Generation of file " + out.toStdString() + " failed\nThe colour profile " +
                                             grey.toStdString() + " cannot be used: it does not describe RGB colours.\n");
    EXPECT_FALSE(QFile::exists(out));

    const CliRun converted = cli({"render", page, "-o", out, "--width", "200", "--profile", wide});
    ASSERT_EQ(converted.exitCode, 0) << converted.err.toStdString();
    fipImage written;
    ASSERT_TRUE(written.load(out.toLocal8Bit().constData()));
    const FIICCPROFILE* profile = FreeImage_GetICCProfile(written);
    ASSERT_TRUE(profile && profile->size > 0);
    EXPECT_EQ(std::string(static_cast<const char*>(profile->data), profile->size), wideBytes);
    RGBQUAD q{};
    written.getPixelColor(100, written.getHeight() / 2, &q);
    EXPECT_TRUE(near(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue), fromSrgb(wideBytes, kPatches[2]), 8));
}

struct LargeProfile {
    const char* name;
    size_t bytes;
    bool written;
};

void PrintTo(const LargeProfile& c, std::ostream* os)
{
    *os << c.name;
}

class LargeOutputProfiles : public CliProfile, public ::testing::WithParamInterface<LargeProfile> {};

// A JPEG file holds a profile of at most 255 segments of 65519 bytes: a larger one is refused
// before anything is drawn, and nothing is written; one within that is embedded whole.
TEST_P(LargeOutputProfiles, AreEmbeddedInAJpegFileOnlyWhole)
{
    const LargeProfile& c = GetParam();
    const QString page = composition(), icc = path("large.icc"), out = path("page.jpg");
    const std::string profile = paddedProfile(wideGamutProfile(), c.bytes);
    ASSERT_TRUE(writeFile(icc.toStdString(), profile));
    const CliRun run = cli({"render", page, "-o", out, "--width", "200", "--profile", icc});
    if (!c.written) {
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err.toStdString(), "Generation of file " + out.toStdString() + " failed\nThe colour profile " +
                                             icc.toStdString() +
                                             " is too large for a JPEG file: it holds at most 16707345 bytes of one.\n");
        EXPECT_FALSE(QFile::exists(out));
        return;
    }
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    fipImage written;
    ASSERT_TRUE(written.load(out.toLocal8Bit().constData()));
    const FIICCPROFILE* embedded = FreeImage_GetICCProfile(written);
    ASSERT_TRUE(embedded && embedded->size > 0);
    EXPECT_TRUE(std::string(static_cast<const char*>(embedded->data), embedded->size) == profile);
}

INSTANTIATE_TEST_SUITE_P(Profiles, LargeOutputProfiles,
                         ::testing::Values(LargeProfile{"WithinTheSegments", 16600000, true},
                                           LargeProfile{"BeyondTheSegments", 16800000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tavol
