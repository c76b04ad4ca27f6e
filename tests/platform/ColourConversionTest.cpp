/*
 * Checks the colour conversions of pictures into sRGB and of sRGB into an output profile. toSrgb
 * and fromSrgb build each conversion from a profile's raw bytes and return either a shared
 * conversion or nothing, with the reason written into the problem string. The tests cover which
 * profiles are refused and why, and that identical bytes yield one shared conversion kept in a
 * cache bounded by kCacheBytes. They also check how apply rewrites 24- and 32-bit pixels or an
 * 8-bit palette while keeping alpha. Grey profiles get tests of their own, since they apply only
 * to pictures whose every pixel is grey, whatever the depth.
 */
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
    // A profile shorter than its 128-byte header could not hold the fields read next, so this
    // guards the indexing.
    ASSERT_GT(ours.size(), 128u);
    EXPECT_EQ(ours[8], 2) << "an ICC version 2 profile, which every reader knows";
    // Bytes 16 to 19 of an ICC header name the data colour space, here RGB padded with a space.
    EXPECT_EQ(ours.substr(16, 4), "RGB ");
    std::string problem;
    // Both our own sRGB profile and the one lcms builds must count as sRGB, so that pictures
    // carrying either are left untouched.
    for (const std::string& srgb : {ours, profileBytes(cmsCreate_sRGBProfile())}) {
        const auto conversion = ColourConversion::toSrgb(srgb.data(), srgb.size(), problem);
        ASSERT_TRUE(conversion) << problem;
        EXPECT_TRUE(conversion->identity());
    }
    EXPECT_TRUE(ColourConversion::srgb()->identity());
    EXPECT_EQ(ColourConversion::srgb()->targetProfile(), ours);
    // A real conversion must not report identity, or Adobe RGB pictures would pass through
    // unconverted.
    EXPECT_FALSE(ColourConversion::adobeRgbToSrgb()->identity());
}

// The same profile gives the same conversion: made once, shared by every picture in it.
TEST(ColourConversion, IsMadeOncePerProfile)
{
    const std::string wide = wideGamutProfile();
    std::string problem;
    const auto first = ColourConversion::toSrgb(wide.data(), wide.size(), problem);
    // The copy puts the same bytes at another address, so equal pointers show that conversions are
    // found by content, not by where the bytes live.
    const auto second = ColourConversion::toSrgb(std::string(wide).data(), wide.size(), problem);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(ColourConversion::adobeRgbToSrgb().get(), ColourConversion::adobeRgbToSrgb().get());
}

// One refused profile: its name labels the test, output chooses fromSrgb over toSrgb, and problem
// is the exact reason expected.
struct Refused {
    const char* name;
    std::string profile;
    bool output; // as an output profile, else as a picture's
    const char* problem;
};

// Prints only the name, so failures do not dump the profile's bytes.
void PrintTo(const Refused& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedProfiles : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedProfiles, GiveNoConversionAndSayWhy)
{
    const Refused& c = GetParam();
    std::string problem;
    // Output profiles go through fromSrgb and pictures' profiles through toSrgb, since each side
    // accepts different profiles.
    const auto conversion = c.output ? ColourConversion::fromSrgb(c.profile.data(), c.profile.size(), problem)
                                     : ColourConversion::toSrgb(c.profile.data(), c.profile.size(), problem);
    EXPECT_FALSE(conversion);
    EXPECT_EQ(problem, c.problem);
}

// Builds an RGB device link with gamma 1.0 curves, a profile whose class, not its colour space,
// must get it refused. The link keeps its own copies of the curves, so the single curve is freed
// straight after.
cmsHPROFILE rgbDeviceLink()
{
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE link = cmsCreateLinearizationDeviceLink(cmsSigRgbData, curves);
    cmsFreeToneCurve(curve);
    return link;
}

// The same garbage is refused on both sides. A grey profile passes as a picture's profile but is
// refused as an output one, and the size bound applies only to pictures' profiles. The last
// argument turns each case's name into its test name.
INSTANTIATE_TEST_SUITE_P(
    Profiles, RefusedProfiles,
    ::testing::Values(
        Refused{"Empty", "", false, "it is not an ICC profile that can be read"},
        Refused{"Garbage", std::string(500, '\x7f'), false, "it is not an ICC profile that can be read"},
        Refused{"Cmyk", profileBytes(cmsCreateInkLimitingDeviceLink(cmsSigCmykData, 300)), false,
                "it describes neither RGB nor grey colours"},
        Refused{"Lab", profileBytes(cmsCreateLab4Profile(nullptr)), false, "it describes neither RGB nor grey colours"},
        Refused{"RgbDeviceLink", profileBytes(rgbDeviceLink()), false, "it is not a profile pictures can be converted from"},
        Refused{"LargerThanAnyPicturesProfile",
                paddedProfile(wideGamutProfile(), ColourConversion::kMaxPictureProfileBytes + 1), false,
                "it is larger than 4 MiB, more than any profile of a picture"},
        Refused{"OutputGarbage", std::string(500, '\x7f'), true, "it is not an ICC profile that can be read"},
        Refused{"OutputGrey", greyProfile(), true, "it does not describe RGB colours"},
        Refused{"OutputDeviceLink", profileBytes(rgbDeviceLink()), true, "it is not a profile pictures can be converted into"}),
    [](const auto& info) { return std::string(info.param.name); });

// Reads one pixel as a COLORREF so that it can be compared with the kPatches colours.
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
    // The patch as the wide-gamut profile would store it; converting back to sRGB must return it
    // within 2 per channel.
    const COLORREF stored = fromSrgb(wide, kPatches[1]);
    RGBQUAD quad{};
    quad.rgbRed = BYTE(GetRValue(stored));
    quad.rgbGreen = BYTE(GetGValue(stored));
    quad.rgbBlue = BYTE(GetBValue(stored));
    // A marker alpha, so that the 32-bit pass can check that apply keeps it.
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

    // At 8 bits apply converts the palette entries themselves, so every entry is filled and one of
    // them is checked.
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

    // An identity grey ramp serves as the palette of an 8-bit picture.
    fipImage picture(FIT_BITMAP, 4, 2, 8);
    RGBQUAD* ramp = picture.getPalette();
    for (int i = 0; i < 256; ++i)
        ramp[i].rgbRed = ramp[i].rgbGreen = ramp[i].rgbBlue = BYTE(i);
    ASSERT_TRUE(conversion->apply(picture));
    bool moved = false;
    // Every entry must stay grey, and at least one must move, since the profile's curve differs
    // from sRGB's.
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(ramp[i].rgbRed, ramp[i].rgbGreen);
        EXPECT_EQ(ramp[i].rgbGreen, ramp[i].rgbBlue);
        moved = moved || ramp[i].rgbGreen != i;
    }
    EXPECT_TRUE(moved);
    EXPECT_LE(std::abs(ramp[10].rgbGreen - 10), 20) << "dark greys stay dark";

    fipImage colour(FIT_BITMAP, 4, 2, 24);
    RGBQUAD red{};
    red.rgbRed = 200;
    colour.setPixelColor(1, 1, &red);
    // A 24-bit picture with one red pixel is a colour picture, so the grey conversion must refuse
    // it.
    EXPECT_FALSE(conversion->apply(colour));
}

// A grey picture converts alike as it was decoded (a grey palette) and widened to 24 or 32 bits,
// as thumbnails and the crops of output are: level 128 of linear light is sRGB's 188. Colour
// pixels are left as they are.
class GreyDepths : public ::testing::TestWithParam<unsigned> {};

TEST_P(GreyDepths, ConvertAlike)
{
    const unsigned bpp = GetParam();
    const std::string linear = linearGreyProfile();
    std::string problem;
    const auto conversion = ColourConversion::toSrgb(linear.data(), linear.size(), problem);
    ASSERT_TRUE(conversion) << problem;

    // Every pixel is level 128 except column 4, which is level 32, so both a middle and a dark
    // grey are checked after widening.
    fipImage picture(FIT_BITMAP, 5, 3, 8);
    RGBQUAD* ramp = picture.getPalette();
    for (int i = 0; i < 256; ++i)
        ramp[i].rgbRed = ramp[i].rgbGreen = ramp[i].rgbBlue = BYTE(i);
    for (unsigned y = 0; y < 3; ++y)
        for (unsigned x = 0; x < 5; ++x) {
            BYTE level = BYTE(x == 4 ? 32 : 128);
            picture.setPixelIndex(x, y, &level);
        }
    if (bpp == 24) {
        ASSERT_TRUE(picture.convertTo24Bits());
    } else if (bpp == 32) {
        ASSERT_TRUE(picture.convertTo32Bits());
    }
    ASSERT_EQ(picture.getBitsPerPixel(), bpp);
    ASSERT_TRUE(conversion->apply(picture));
    // At 8 bits the colour is looked up through the palette index; at higher depths it is read
    // directly.
    const auto colourAt = [&picture](unsigned x, unsigned y) {
        if (picture.getBitsPerPixel() > 8)
            return pixelOf(picture, x, y);
        BYTE index = 0;
        picture.getPixelIndex(x, y, &index);
        const RGBQUAD q = picture.getPalette()[index];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    };
    const COLORREF mid = colourAt(1, 1), dark = colourAt(4, 2);
    EXPECT_NEAR(GetGValue(mid), 188, 1);
    EXPECT_EQ(GetRValue(mid), GetGValue(mid));
    EXPECT_EQ(GetBValue(mid), GetGValue(mid));
    // sRGB encodes linear 32/255, about 0.125, as 1.055 × 0.125^(1/2.4) − 0.055 ≈ 0.389, which is
    // 99 of 255.
    EXPECT_NEAR(GetGValue(dark), 99, 2); // 32 of 255 in linear light
    if (bpp == 32) {
        RGBQUAD q{};
        picture.getPixelColor(0, 0, &q);
        EXPECT_EQ(q.rgbReserved, 255) << "alpha kept";
    }

    // Once a single pixel is coloured the picture is no longer grey, so apply must refuse it and
    // change nothing, which is checked against a copy.
    if (bpp > 8) {
        RGBQUAD red{};
        red.rgbRed = 200;
        picture.setPixelColor(2, 0, &red);
        const fipImage before(picture);
        EXPECT_FALSE(conversion->apply(picture)) << "one colour pixel: not a grey picture";
        EXPECT_EQ(pixelOf(picture, 1, 1), pixelOf(before, 1, 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, GreyDepths, ::testing::Values(8u, 24u, 32u));

// Conversions are kept by a digest of their profile's bytes, as many as fit in the cache's bytes:
// more than a few dozen distinct profiles are all found again, and past the bound the longest
// unused are dropped.
TEST(ColourConversion, TheCacheHoldsManyProfilesWithinItsBytes)
{
    // Each gamma gives a grey profile with different bytes, so each one is a distinct cache entry.
    const auto profileWithGamma = [](double gamma) {
        cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
        cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
        cmsFreeToneCurve(curve);
        return profileBytes(profile);
    };
    std::string problem;
    const std::string first = profileWithGamma(1.001);
    const auto kept = ColourConversion::toSrgb(first.data(), first.size(), problem);
    ASSERT_TRUE(kept) << problem;
    const size_t perEntry = kept->heldBytes();
    ASSERT_GT(perEntry, 0u);
    // A quarter of what the cache could hold, for example 100 for entries of 10 000 bytes in a 4
    // 000 000-byte cache, so the first profile must survive this loop. More than 64 must fit for
    // the test to mean anything.
    const int fitting = int(ColourConversion::kCacheBytes / perEntry / 4);
    ASSERT_GT(fitting, 64);
    for (int i = 1; i < fitting; ++i) {
        const std::string other = profileWithGamma(1.001 + i * 0.001);
        ASSERT_TRUE(ColourConversion::toSrgb(other.data(), other.size(), problem)) << problem;
    }
    // Getting the very same object back shows that the first profile was still cached.
    EXPECT_EQ(ColourConversion::toSrgb(first.data(), first.size(), problem).get(), kept.get())
        << "found again after " << fitting << " others";
    EXPECT_LE(ColourConversion::cachedBytes(), ColourConversion::kCacheBytes);

    // Four times as many as fit: the first is dropped once it is the longest unused.
    for (int i = 0; i < fitting * 4 + 8; ++i) {
        // About four times what the cache holds, so every earlier entry, the first included, has
        // to be dropped at some point.
        const std::string other = profileWithGamma(2.0 + i * 0.001);
        ASSERT_TRUE(ColourConversion::toSrgb(other.data(), other.size(), problem)) << problem;
        // Checked on every insertion, not only at the end, so no single step may overshoot the
        // bound.
        ASSERT_LE(ColourConversion::cachedBytes(), ColourConversion::kCacheBytes);
    }
    // A different object means the first entry was dropped and built anew.
    EXPECT_NE(ColourConversion::toSrgb(first.data(), first.size(), problem).get(), kept.get());
}

// A profile too large for a picture is still one an output file may be converted into.
TEST(ColourConversion, AnOutputProfileMayBeLarge)
{
    // One byte over the limit for pictures' profiles, which fromSrgb must still accept.
    const std::string large = paddedProfile(wideGamutProfile(), ColourConversion::kMaxPictureProfileBytes + 1);
    std::string problem;
    const auto conversion = ColourConversion::fromSrgb(large.data(), large.size(), problem);
    ASSERT_TRUE(conversion) << problem;
    EXPECT_EQ(conversion->targetProfile(), large);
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
    // Converting the sRGB patch must give what the helper computes for the wide profile, within 1
    // per channel.
    EXPECT_TRUE(near(pixelOf(picture, 1, 1), fromSrgb(wide, kPatches[0]), 1));
}

} // namespace
} // namespace tavol
