// Bleed: pictures that touch the paper's edge drawn past it for borderless printing, the page
// grown by the bleed on every side.
#include "output/Bleed.h"

#include "OutputFixture.h"
#include "output/ImageGeneration.h"
#include "output/Printing.h"
#include "support/Pdf.h"

#include <QPageLayout>
#include <QPrinter>
#include <cmath>
#include <ostream>

namespace tavol {
namespace {

using namespace testing;

constexpr double kBleed = OutputOptions::kBleedMm / 10;

struct BleedCase {
    const char* name;
    PageRect rect; // top, bottom, left, right on a 10 x 10 cm paper
    bool bleeds;
    PageRect clip;
    // Where the picture shows in a page of 100 pixels a centimetre grown by the bleed (20 pixels):
    // points (x, y) that are the picture's colour and points that are the paper's.
    std::vector<QPoint> picture, paper;
};

void PrintTo(const BleedCase& c, std::ostream* os)
{
    *os << c.name;
}

const BleedCase kCases[] = {
    {"touching no edge", {3, 6, 2, 5}, false, {}, {{370, 470}}, {{5, 470}, {180, 470}, {370, 5}}},
    {"touching the left edge", {3, 6, 0, 5}, true, {3, 6, -kBleed, 5},
     {{5, 470}, {25, 330}, {515, 470}}, {{5, 300}, {5, 635}, {535, 470}}},
    {"touching the left and top edges", {0, 6, 0, 5}, true, {-kBleed, 6, -kBleed, 5},
     {{5, 5}, {5, 600}, {500, 5}}, {{5, 635}, {535, 5}}},
    {"within half a millimetre of the right edge", {3, 6, 5, 9.97}, true, {3, 6, 5, 10 + kBleed},
     {{1035, 470}}, {{1035, 300}}},
    {"the whole paper", {0, 10, 0, 10}, true, {-kBleed, 10 + kBleed, -kBleed, 10 + kBleed},
     {{2, 2}, {1037, 1037}, {2, 1037}, {1037, 2}}, {}},
};

class BleedPlace : public ::testing::TestWithParam<BleedCase> {};

TEST_P(BleedPlace, CoversTheEdgesItTouchesWithItsProportionsKept)
{
    const BleedCase& c = GetParam();
    const auto extended = Bleed::extend(c.rect, 10, 10, kBleed);
    ASSERT_EQ(extended.has_value(), c.bleeds);
    if (!extended)
        return;
    const PageRect& clip = extended->clip;
    EXPECT_NEAR(clip.top, c.clip.top, 1e-12);
    EXPECT_NEAR(clip.bottom, c.clip.bottom, 1e-12);
    EXPECT_NEAR(clip.left, c.clip.left, 1e-12);
    EXPECT_NEAR(clip.right, c.clip.right, 1e-12);
    const PageRect& d = extended->drawn;
    // Its proportions, and all of the clip covered.
    EXPECT_NEAR((d.right - d.left) / (d.bottom - d.top), (c.rect.right - c.rect.left) / (c.rect.bottom - c.rect.top),
                1e-12);
    EXPECT_LE(d.left, clip.left + 1e-12);
    EXPECT_LE(d.top, clip.top + 1e-12);
    EXPECT_GE(d.right, clip.right - 1e-12);
    EXPECT_GE(d.bottom, clip.bottom - 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Cases, BleedPlace, ::testing::ValuesIn(kCases));

class BleedOutput : public OutputFixture, public ::testing::WithParamInterface<BleedCase> {
protected:
    void SetUp() override
    {
        OutputFixture::SetUp();
        doc.setPaperSize(10, 10);
        doc.setBackgroundColor(RGB(255, 255, 255));
    }
};

TEST_P(BleedOutput, TheGeneratedPageGrowsAndTouchingPicturesFillItsEdge)
{
    const BleedCase& c = GetParam();
    placeSolid(kRed, c.rect, 60, 60);
    OutputOptions bled;
    bled.bleed = true;
    const QImage page = renderPage(doc, {1000, 1000}, nullptr, PageFrame::Drawn, false, bled);
    ASSERT_EQ(page.size(), QSize(1040, 1040));
    for (const QPoint& p : c.picture)
        EXPECT_EQ(pixelAt(page, p.x(), p.y()), kRed) << p.x() << "," << p.y();
    for (const QPoint& p : c.paper)
        EXPECT_EQ(pixelAt(page, p.x(), p.y()), RGB(255, 255, 255)) << p.x() << "," << p.y();
    // The page itself where it always was, 20 pixels in, and no frame on the paper's edge.
    const QImage plain = renderPage(doc, {1000, 1000});
    EXPECT_EQ(pixelAt(page, 20 + 400, 20 + 450), pixelAt(plain, 400, 450));
    if (c.rect.left > 0.1) {
        EXPECT_EQ(pixelAt(page, 20, 20 + 500), RGB(255, 255, 255));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BleedOutput, ::testing::ValuesIn(kCases));

// A full-page picture printed at true size with a bleed on a PDF printer with no margins: the
// picture printed 2 mm past the page on every side, the page's centimetres kept.
TEST_F(BleedOutput, PrintedAtTrueSizeThePictureReachesTheBleedPastThePage)
{
    doc.setPaperSize(10, 15);
    placeSolid(kRed, {0, 15, 0, 10}, 40, 60);
    const QString file = QString::fromStdString(path("bleed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    printer.setFullPage(true);
    OutputOptions bled;
    bled.bleed = true;
    PrintScaling trueSize;
    trueSize.trueSize = true;
    ASSERT_TRUE(PrintAtResolution(doc, 100, printer, messages, {}, trueSize, bled));
    const PdfFacts pdf = readPdf(file);
    ASSERT_EQ(pdf.placements.size(), 1);
    const double cm = printer.resolution() / 2.54;
    EXPECT_NEAR(pdf.placements[0].width() / cm, 10 + 2 * kBleed, 0.03);
    EXPECT_NEAR(pdf.placements[0].height() / cm, 15 + 2 * kBleed, 0.03);
    // Centred where the page is centred on the sheet.
    EXPECT_NEAR(pdf.placements[0].center().x(), printer.width() / 2.0, cm * 0.03);
    EXPECT_NEAR(pdf.placements[0].center().y(), printer.height() / 2.0, cm * 0.03);
    ASSERT_EQ(pdf.images.size(), 1);
    EXPECT_EQ(pdf.images[0], QSize(394 + 2 * 8, 591 + 2 * 8)); // 100 dpi: 2 mm is 8 pixels
}

} // namespace
} // namespace tavol
