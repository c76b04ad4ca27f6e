/*
 * Tests ProofConversion, which soft-proofs images through a printer's ICC profile. For several
 * setups it compares apply's result on a grid of colours with a proofing transform built directly
 * in Little CMS. It then checks that apply changes only the given area and keeps the fourth byte,
 * and that the gamut warning marks only colours the printer cannot reach. Finally, make and
 * fromFile must refuse input that is no usable profile or no regular file, and say why in problem.
 */
#include "platform/ProofConversion.h"

#include "support/ColourPictures.h"

#include <QImage>
#include <gtest/gtest.h>
#include <cstdlib>
#include <lcms2.h>
#include <ostream>
#include <vector>

namespace tavol {
namespace {

using namespace testing;

struct SetupCase {
    const char* name;
    ProofConversion::Setup setup;
};

// gtest prints a parameter through this overload, so a failure shows only the setup's name.
void PrintTo(const SetupCase& c, std::ostream* os)
{
    *os << c.name;
}

// What Little CMS's own proofing transform makes of sRGB colours, unsampled.
std::vector<QRgb> lcmsProof(const std::string& profile, const ProofConversion::Setup& setup,
                            const std::vector<QRgb>& colours)
{
    // Input and screen are both sRGB, so the output is sRGB colours as the printer would render
    // them.
    cmsHPROFILE srgb = cmsCreate_sRGBProfile(), screen = cmsCreate_sRGBProfile();
    cmsHPROFILE printer = cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size()));
    // Only Perceptual maps to itself; any other intent is taken as relative colorimetric.
    const cmsUInt32Number intent =
        setup.intent == ProofConversion::Intent::Perceptual ? INTENT_PERCEPTUAL : INTENT_RELATIVE_COLORIMETRIC;
    // With simulatePaper the proofing intent becomes absolute colorimetric, which keeps the
    // paper's white instead of adapting it to the screen's. NOOPTIMIZE stops Little CMS from
    // precalculating a table, so this reference stays unsampled.
    cmsHTRANSFORM t = cmsCreateProofingTransform(
        srgb, TYPE_RGB_8, screen, TYPE_RGB_8, printer, intent,
        setup.simulatePaper ? INTENT_ABSOLUTE_COLORIMETRIC : intent,
        cmsFLAGS_SOFTPROOFING | cmsFLAGS_NOOPTIMIZE |
            (setup.blackPointCompensation ? cmsFLAGS_BLACKPOINTCOMPENSATION : 0));
    // Packed 8-bit RGB, three bytes per colour, as TYPE_RGB_8 expects on both sides.
    std::vector<unsigned char> in, out(colours.size() * 3);
    for (QRgb colour : colours)
        in.insert(in.end(), {uchar(qRed(colour)), uchar(qGreen(colour)), uchar(qBlue(colour))});
    cmsDoTransform(t, in.data(), out.data(), cmsUInt32Number(colours.size()));
    // The transform is deleted before the profiles it was built from are closed.
    cmsDeleteTransform(t);
    cmsCloseProfile(printer);
    cmsCloseProfile(screen);
    cmsCloseProfile(srgb);
    std::vector<QRgb> proofed;
    for (size_t i = 0; i < colours.size(); ++i)
        proofed.push_back(qRgb(out[3 * i], out[3 * i + 1], out[3 * i + 2]));
    return proofed;
}

class ProofConversionSetups : public ::testing::TestWithParam<SetupCase> {};

// The table the proof is sampled into gives what Little CMS gives unsampled, within a few levels
// (where the printer clips, between nodes on either side of its gamut's edge), over colours on
// and between the grid's nodes.
TEST_P(ProofConversionSetups, AgreesWithLittleCmsOwnProof)
{
    const std::string profile = paperPrinterProfile();
    std::string problem;
    const auto proof = ProofConversion::make(profile, GetParam().setup, problem);
    ASSERT_TRUE(proof) << problem;
    std::vector<QRgb> colours;
    // r takes 7 values (0 to 222 in steps of 37), g takes 7 (5 to 251), and b takes 6 (250 down to
    // 25), 294 colours before white and black are added.
    for (int r = 0; r < 256; r += 37)
        for (int g = 5; g < 256; g += 41)
            for (int b = 250; b >= 0; b -= 45)
                colours.push_back(qRgb(r, g, b));
    colours.push_back(qRgb(255, 255, 255));
    colours.push_back(qRgb(0, 0, 0));
    QImage image(int(colours.size()), 1, QImage::Format_RGB32);
    for (size_t i = 0; i < colours.size(); ++i)
        image.setPixel(int(i), 0, colours[i]);
    proof->apply(image);
    const std::vector<QRgb> wanted = lcmsProof(profile, GetParam().setup, colours);
    // Each channel may differ by up to 4 levels; the first message prints input, result and
    // reference in hex.
    constexpr int kLevels = 4;
    for (size_t i = 0; i < colours.size(); ++i) {
        const QRgb want = wanted[i], got = image.pixel(int(i), 0);
        EXPECT_LE(std::abs(qRed(got) - qRed(want)), kLevels) << std::hex << colours[i] << " " << got << " " << want;
        EXPECT_LE(std::abs(qGreen(got) - qGreen(want)), kLevels) << std::hex << colours[i];
        EXPECT_LE(std::abs(qBlue(got) - qBlue(want)), kLevels) << std::hex << colours[i];
    }
}

ProofConversion::Setup setupOf(ProofConversion::Intent intent, bool blackPoint, bool paper)
{
    ProofConversion::Setup setup;
    setup.intent = intent;
    setup.blackPointCompensation = blackPoint;
    setup.simulatePaper = paper;
    return setup;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProofConversionSetups,
    ::testing::ValuesIn(std::vector<SetupCase>{
        {"RelativePaper", setupOf(ProofConversion::Intent::RelativeColorimetric, true, true)},
        {"RelativeNoPaperNoBpc", setupOf(ProofConversion::Intent::RelativeColorimetric, false, false)},
        {"PerceptualPaper", setupOf(ProofConversion::Intent::Perceptual, true, true)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProofConversion, ConvertsOnlyTheAreaAndKeepsTheFourthByte)
{
    std::string problem;
    // {} is a default Setup.
    const auto proof = ProofConversion::make(paperPrinterProfile(), {}, problem);
    ASSERT_TRUE(proof) << problem;
    QImage image(8, 6, QImage::Format_ARGB32);
    // Alpha 200 lives in the fourth byte, which must survive both inside and outside the area.
    image.fill(qRgba(255, 255, 255, 200));
    const QImage before = image;
    // The area covers columns 2 to 4 and rows 1 to 2, exactly what inside tests; white must change
    // there, so this profile's proof of white is not white.
    proof->apply(image, QRect(2, 1, 3, 2));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
            EXPECT_EQ(image.pixel(x, y) != before.pixel(x, y), inside) << x << "," << y;
            EXPECT_EQ(qAlpha(image.pixel(x, y)), 200);
        }
    // An area off the image converts nothing.
    QImage copy = image;
    proof->apply(copy, QRect(20, 20, 5, 5));
    EXPECT_EQ(copy, image);
}

TEST(ProofConversion, GamutWarningMarksOnlyWhatThePrinterCannotReach)
{
    ProofConversion::Setup setup;
    setup.gamutWarning = true;
    std::string problem;
    const auto proof = ProofConversion::make(paperPrinterProfile(), setup, problem);
    ASSERT_TRUE(proof) << problem;
    QImage image(3, 1, QImage::Format_RGB32);
    // Pure red and blue lie outside this printer's gamut and mid grey inside; a marked pixel is
    // replaced outright by kGamutWarning, not tinted.
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(128, 128, 128));
    image.setPixel(2, 0, qRgb(0, 0, 255));
    proof->apply(image);
    EXPECT_EQ(image.pixel(0, 0), ProofConversion::kGamutWarning);
    EXPECT_NE(image.pixel(1, 0), ProofConversion::kGamutWarning);
    EXPECT_EQ(image.pixel(2, 0), ProofConversion::kGamutWarning);
}

TEST(ProofConversion, RefusesWhatNoPageCanBePrintedThrough)
{
    std::string problem;
    // Empty bytes and arbitrary text give the same message.
    EXPECT_FALSE(ProofConversion::make("", {}, problem));
    EXPECT_EQ(problem, "it is no ICC profile");
    EXPECT_FALSE(ProofConversion::make("not a profile at all", {}, problem));
    EXPECT_EQ(problem, "it is no ICC profile");
    const std::string lab = profileBytes(cmsCreateLab4Profile(nullptr));
    // A valid Lab profile is refused too; only that some reason is given gets checked.
    EXPECT_FALSE(ProofConversion::make(lab, {}, problem));
    EXPECT_FALSE(problem.empty());
    EXPECT_FALSE(ProofConversion::fromFile("/nonexistent/paper.icc", {}, problem));
    EXPECT_EQ(problem, "there is no such file");
    // /dev/zero exists, so its reason differs from the missing file's: it is no regular file.
    EXPECT_FALSE(ProofConversion::fromFile("/dev/zero", {}, problem));
    EXPECT_EQ(problem, "it is not a regular file");
}

} // namespace
} // namespace tavol
