// Output sharpening measured where it ends up, on a step edge: in generated pictures and printed
// PDFs, stronger for each step of strength and for matte paper, and the same on paper at any
// resolution; never there when not asked for.
#include "output/ImageGeneration.h"

#include "OutputFixture.h"
#include "output/OutputSharpening.h"
#include "output/Printing.h"
#include "support/Pdf.h"

#include <FreeImagePlus.h>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace tavol {
namespace {

using namespace testing;

constexpr int kDark = 60, kLight = 190;

// One row of grey levels across a step edge, and what it says of the edge; distances in mm.
struct EdgeProfile {
    std::vector<double> levels;
    double mmPerPixel = 0;

    // Where the row crosses the level that lies fraction of the way from dark to light, first
    // from the left, in pixels (between pixel centres).
    double crossing(double fraction) const
    {
        const double level = kDark + fraction * (kLight - kDark);
        for (size_t x = 1; x < levels.size(); ++x)
            if (levels[x - 1] < level && levels[x] >= level)
                return double(x - 1) + (level - levels[x - 1]) / (levels[x] - levels[x - 1]);
        return -1;
    }
    // How far the light side rises above its level at most.
    double overshoot() const
    {
        double most = 0;
        for (const double v : levels)
            most = std::max(most, v - kLight);
        return most;
    }
    // What sharpening added to the light side of the edge over the same row unsharpened, summed
    // along the row on paper (levels x mm). At reading distance the eye does not resolve a halo
    // of a tenth of a millimetre: it sees this sum as the edge's added contrast, whatever the
    // resolution the halo was drawn at.
    double haloMm(const EdgeProfile& plain) const
    {
        const double edge = plain.crossing(0.5);
        double sum = 0;
        for (size_t x = size_t(std::max(0.0, std::ceil(edge))); x < levels.size() && x < plain.levels.size(); ++x)
            sum += levels[x] - plain.levels[x];
        return sum * mmPerPixel;
    }
    // The mean distance from the edge's middle of what sharpening added to its light side: how
    // far the halo reaches on paper.
    double reachMm(const EdgeProfile& plain) const
    {
        const double edge = plain.crossing(0.5);
        double sum = 0, moment = 0;
        for (size_t x = size_t(std::max(0.0, std::ceil(edge))); x < levels.size() && x < plain.levels.size(); ++x) {
            const double d = std::max(0.0, levels[x] - plain.levels[x]);
            sum += d;
            moment += d * (x - edge);
        }
        return sum > 0 ? moment / sum * mmPerPixel : 0;
    }
    // From 10 % to 90 % of the step, on paper.
    double riseMm() const { return (crossing(0.9) - crossing(0.1)) * mmPerPixel; }
};

// The middle row of image, levels of green, from column from to to.
EdgeProfile profileOf(const QImage& image, int from, int to, double mmPerPixel)
{
    EdgeProfile p;
    p.mmPerPixel = mmPerPixel;
    for (int x = from; x < to; ++x)
        p.levels.push_back(qGreen(image.pixel(x, image.height() / 2)));
    return p;
}

class SharpenedOutput : public OutputFixture {
protected:
    static constexpr double kPaperW = 6, kPaperH = 4;
    // The edge rises over a quarter of a millimetre on paper, as an edge of a sharp photo does.
    static constexpr int kRamp = 8;

    void SetUp() override
    {
        OutputFixture::SetUp();
        doc.setPaperSize(kPaperW, kPaperH);
        doc.setBackgroundColor(RGB(kLight, kLight, kLight));
        // A step from dark to light in the middle of a picture of 5 x 3 cm; at 600 dpi still a
        // reduction, as photos are.
        const std::string step = writePicture(path("step.png"), 1600, 960, [](int x, int) {
            const double t = std::clamp((x - 800) / double(kRamp) + 0.5, 0.0, 1.0);
            const int v = int(std::lround(kDark + t * (kLight - kDark)));
            return RGB(v, v, v);
        });
        place(step, {0.5, 3.5, 0.5, 5.5});
    }

    // The page generated at dpi with options, as a picture; its edge profile over the picture.
    EdgeProfile generated(double dpi, const OutputOptions& options, const char* name = "page.png")
    {
        const int w = int(std::lround(kPaperW / 2.54 * dpi)), h = int(std::lround(kPaperH / 2.54 * dpi));
        EXPECT_TRUE(GenerateImage(doc, w, h, path(name), messages, {}, options));
        const QImage page(QString::fromStdString(path(name)));
        // The picture's columns, less a margin within it.
        const double perCm = w / kPaperW;
        return profileOf(page, int(1.0 * perCm), int(5.0 * perCm), 25.4 / dpi);
    }
};

OutputOptions sharpened(Sharpening strength, PaperFinish finish)
{
    OutputOptions options;
    options.sharpening = strength;
    options.finish = finish;
    return options;
}

// Without sharpening asked, the file is byte for byte the one made without options.
TEST_F(SharpenedOutput, NoneLeavesEveryPixelAsItWas)
{
    generated(300, {}, "plain.png");
    generated(300, sharpened(Sharpening::None, PaperFinish::Matte), "none.png");
    EXPECT_EQ(readFile(path("plain.png")), readFile(path("none.png")));
}

// Each step of strength adds overshoot and shortens the rise, and matte paper gets more than
// glossy at every strength.
TEST_F(SharpenedOutput, StrongerForEachStepAndForMatte)
{
    const EdgeProfile plain = generated(300, {});
    for (const PaperFinish finish : {PaperFinish::Glossy, PaperFinish::Matte}) {
        double overshoot = plain.overshoot(), rise = plain.riseMm(), halo = 0;
        for (const Sharpening strength : {Sharpening::Low, Sharpening::Standard, Sharpening::High}) {
            const EdgeProfile edge = generated(300, sharpened(strength, finish));
            const std::string what = std::string(sharpeningName(strength)) + " " + finishName(finish);
            EXPECT_GT(edge.overshoot(), overshoot + 3) << what;
            EXPECT_GT(edge.haloMm(plain), 1.3 * halo) << what;
            EXPECT_LE(edge.riseMm(), rise + 1e-9) << what;
            overshoot = edge.overshoot();
            rise = edge.riseMm();
            halo = edge.haloMm(plain);
            if (finish == PaperFinish::Matte) {
                const EdgeProfile glossy = generated(300, sharpened(strength, PaperFinish::Glossy));
                EXPECT_GT(edge.overshoot(), glossy.overshoot() + 3) << what;
                EXPECT_GT(edge.haloMm(plain), 1.3 * glossy.haloMm(plain)) << what;
            }
        }
    }
}

struct ResolutionCase {
    Sharpening strength;
    PaperFinish finish;
};

void PrintTo(const ResolutionCase& c, std::ostream* os)
{
    *os << sharpeningName(c.strength) << " " << finishName(c.finish);
}

const ResolutionCase kResolutions[] = {
    {Sharpening::Standard, PaperFinish::Glossy},
    {Sharpening::High, PaperFinish::Matte},
};

class SharpeningOnPaper : public SharpenedOutput, public ::testing::WithParamInterface<ResolutionCase> {};

// The same page at 150 and 600 dpi: the halo adds as much to the edge on paper (within a
// quarter) and reaches as far from it (within a quarter of a pixel at 150 dpi), where a radius in
// pixels would reach four times as far at 150 dpi as at 600.
TEST_P(SharpeningOnPaper, TheHaloIsTheSameOnPaperAtAnyResolution)
{
    const OutputOptions options = sharpened(GetParam().strength, GetParam().finish);
    const EdgeProfile coarse = generated(150, options, "150.png"), fine = generated(600, options, "600.png");
    const EdgeProfile coarsePlain = generated(150, {}, "150-plain.png"), finePlain = generated(600, {}, "600-plain.png");
    const double coarseHalo = coarse.haloMm(coarsePlain), fineHalo = fine.haloMm(finePlain);
    EXPECT_GT(fineHalo, 0.5);
    EXPECT_NEAR(coarseHalo, fineHalo, 0.25 * fineHalo);
    const double reach = unsharpMaskFor(options).radiusMm;
    EXPECT_GT(fine.reachMm(finePlain), reach);
    EXPECT_NEAR(coarse.reachMm(coarsePlain), fine.reachMm(finePlain), 25.4 / 150 / 4);
}

INSTANTIATE_TEST_SUITE_P(Choices, SharpeningOnPaper, ::testing::ValuesIn(kResolutions));

// Print at a resolution sharpens the page it sends: the PDF's picture has the overshoot.
TEST_F(SharpenedOutput, ReachesThePrintedPage)
{
    const auto printed = [&](const OutputOptions& options, const char* name) {
        QPdfWriter pdf(QString::fromStdString(path(name)));
        pdf.setResolution(300);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
        EXPECT_TRUE(PrintAtResolution(doc, 300, pdf, messages, {}, {}, options));
        const PdfFacts facts = readPdf(QString::fromStdString(path(name)));
        EXPECT_EQ(facts.pictures.size(), 1);
        const QImage picture = facts.pictures.value(0);
        return profileOf(picture, picture.width() / 6, picture.width() * 5 / 6, 25.4 / 300);
    };
    const EdgeProfile plain = printed({}, "plain.pdf");
    const EdgeProfile sharp = printed(sharpened(Sharpening::High, PaperFinish::Matte), "sharp.pdf");
    EXPECT_GT(sharp.overshoot(), plain.overshoot() + 15);
}

} // namespace
} // namespace tavol
