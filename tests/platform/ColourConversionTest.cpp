#include "platform/ColourConversion.h"

#include "support/ColourPictures.h"
#include "support/Pictures.h"

#include <FreeImagePlus.h>
#include <gtest/gtest.h>
#include <lcms2.h>
#include <ostream>

namespace tavol {
namespace {

using namespace testing;

TEST(ColourConversion, SrgbProfilesConvertNothing)
{
    const std::string& ours = ColourConversion::srgbProfile();
    ASSERT_GT(ours.size(), 128u);
    EXPECT_EQ(ours[8], 2) << "an ICC version 2 profile, which every reader knows";
    EXPECT_EQ(ours.substr(16, 4), "RGB ");
    std::string problem;
    for (const std::string& srgb : {ours, profileBytes(cmsCreate_sRGBProfile())}) {
        const auto conversion = ColourConversion::toSrgb(srgb.data(), srgb.size(), problem);
        ASSERT_TRUE(conversion) << problem;
        EXPECT_TRUE(conversion->identity());
    }
    EXPECT_TRUE(ColourConversion::srgb()->identity());
    EXPECT_EQ(ColourConversion::srgb()->targetProfile(), ours);
    EXPECT_FALSE(ColourConversion::adobeRgbToSrgb()->identity());
}

// The same profile gives the same conversion: made once, shared by every picture in it.
TEST(ColourConversion, IsMadeOncePerProfile)
{
    const std::string wide = wideGamutProfile();
    std::string problem;
    const auto first = ColourConversion::toSrgb(wide.data(), wide.size(), problem);
    const auto second = ColourConversion::toSrgb(std::string(wide).data(), wide.size(), problem);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(ColourConversion::adobeRgbToSrgb().get(), ColourConversion::adobeRgbToSrgb().get());
}

struct Refused {
    const char* name;
    std::string profile;
    bool output; // as an output profile, else as a picture's
    const char* problem;
};

void PrintTo(const Refused& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedProfiles : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedProfiles, GiveNoConversionAndSayWhy)
{
    const Refused& c = GetParam();
    std::string problem;
    const auto conversion = c.output ? ColourConversion::fromSrgb(c.profile.data(), c.profile.size(), problem)
                                     : ColourConversion::toSrgb(c.profile.data(), c.profile.size(), problem);
    EXPECT_FALSE(conversion);
    EXPECT_EQ(problem, c.problem);
}

cmsHPROFILE rgbDeviceLink()
{
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE link = cmsCreateLinearizationDeviceLink(cmsSigRgbData, curves);
    cmsFreeToneCurve(curve);
    return link;
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, RefusedProfiles,
    ::testing::Values(
        Refused{"Empty", "", false, "it is not an ICC profile that can be read"},
        Refused{"Garbage", std::string(500, '\x7f'), false, "it is not an ICC profile that can be read"},
        Refused{"Cmyk", profileBytes(cmsCreateInkLimitingDeviceLink(cmsSigCmykData, 300)), false,
                "it describes neither RGB nor grey colours"},
        Refused{"Lab", profileBytes(cmsCreateLab4Profile(nullptr)), false, "it describes neither RGB nor grey colours"},
        Refused{"RgbDeviceLink", profileBytes(rgbDeviceLink()), false, "it is not a profile pictures can be converted from"},
        Refused{"OutputGarbage", std::string(500, '\x7f'), true, "it is not an ICC profile that can be read"},
        Refused{"OutputGrey", greyProfile(), true, "it does not describe RGB colours"},
        Refused{"OutputDeviceLink", profileBytes(rgbDeviceLink()), true, "it is not a profile pictures can be converted into"}),
    [](const auto& info) { return std::string(info.param.name); });

COLORREF pixelOf(const fipImage& picture, unsigned x, unsigned y)
{
    RGBQUAD q{};
    const_cast<fipImage&>(picture).getPixelColor(x, y, &q);
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// 24 and 32 bits convert alike, the alpha of 32 kept; a palette converts its colours.
TEST(ColourConversion, ConvertsEveryDepthOfColourPictures)
{
    const std::string wide = wideGamutProfile();
    std::string problem;
    const auto conversion = ColourConversion::toSrgb(wide.data(), wide.size(), problem);
    ASSERT_TRUE(conversion);
    const COLORREF stored = fromSrgb(wide, kPatches[1]);
    RGBQUAD quad{};
    quad.rgbRed = BYTE(GetRValue(stored));
    quad.rgbGreen = BYTE(GetGValue(stored));
    quad.rgbBlue = BYTE(GetBValue(stored));
    quad.rgbReserved = 77;

    for (unsigned bpp : {24u, 32u}) {
        fipImage picture(FIT_BITMAP, 4, 2, bpp);
        for (unsigned y = 0; y < 2; ++y)
            for (unsigned x = 0; x < 4; ++x)
                picture.setPixelColor(x, y, &quad);
        ASSERT_TRUE(conversion->apply(picture));
        EXPECT_TRUE(near(pixelOf(picture, 3, 1), kPatches[1], 2)) << bpp;
        if (bpp == 32) {
            RGBQUAD back{};
            picture.getPixelColor(2, 0, &back);
            EXPECT_EQ(back.rgbReserved, 77);
        }
    }

    fipImage palette(FIT_BITMAP, 4, 2, 8);
    RGBQUAD* colours = palette.getPalette();
    for (int i = 0; i < 256; ++i)
        colours[i] = quad;
    ASSERT_TRUE(conversion->apply(palette));
    EXPECT_TRUE(near(RGB(colours[9].rgbRed, colours[9].rgbGreen, colours[9].rgbBlue), kPatches[1], 2));
}

// A grey profile converts grey pictures, as grey, and no colour picture.
TEST(ColourConversion, AGreyProfileConvertsGreyPicturesOnly)
{
    const std::string grey = greyProfile();
    std::string problem;
    const auto conversion = ColourConversion::toSrgb(grey.data(), grey.size(), problem);
    ASSERT_TRUE(conversion) << problem;
    EXPECT_FALSE(conversion->identity()); // gamma 2.2 is not quite sRGB's curve

    fipImage picture(FIT_BITMAP, 4, 2, 8);
    RGBQUAD* ramp = picture.getPalette();
    for (int i = 0; i < 256; ++i)
        ramp[i].rgbRed = ramp[i].rgbGreen = ramp[i].rgbBlue = BYTE(i);
    ASSERT_TRUE(conversion->apply(picture));
    bool moved = false;
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(ramp[i].rgbRed, ramp[i].rgbGreen);
        EXPECT_EQ(ramp[i].rgbGreen, ramp[i].rgbBlue);
        moved = moved || ramp[i].rgbGreen != i;
    }
    EXPECT_TRUE(moved);
    EXPECT_LE(std::abs(ramp[10].rgbGreen - 10), 20) << "dark greys stay dark";

    fipImage colour(FIT_BITMAP, 4, 2, 24);
    EXPECT_FALSE(conversion->apply(colour));
}

// An output profile converts sRGB into itself and is what the file embeds.
TEST(ColourConversion, IntoAnOutputProfile)
{
    const std::string wide = wideGamutProfile();
    std::string problem;
    const auto conversion = ColourConversion::fromSrgb(wide.data(), wide.size(), problem);
    ASSERT_TRUE(conversion) << problem;
    EXPECT_EQ(conversion->targetProfile(), wide);
    fipImage picture(FIT_BITMAP, 2, 2, 24);
    RGBQUAD quad{};
    quad.rgbRed = BYTE(GetRValue(kPatches[0]));
    quad.rgbGreen = BYTE(GetGValue(kPatches[0]));
    quad.rgbBlue = BYTE(GetBValue(kPatches[0]));
    picture.setPixelColor(1, 1, &quad);
    ASSERT_TRUE(conversion->apply(picture));
    EXPECT_TRUE(near(pixelOf(picture, 1, 1), fromSrgb(wide, kPatches[0]), 1));
}

} // namespace
} // namespace tavol
