// Cut marks: where they go around the pictures of a page, and that every way of output draws them
// there, as lines on a printer and as pixels in a picture.
#include "output/CutMarks.h"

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
using Line = CutMarks::Line;

struct MarksCase {
    const char* name;
    std::vector<PageRect> rects; // top, bottom, left, right
    std::vector<bool> cuttable;
    std::vector<Line> expected; // in any order; empty: only the properties are checked
    size_t count;
};

void PrintTo(const MarksCase& c, std::ostream* os)
{
    *os << c.name;
}

const MarksCase kMarks[] = {
    {"one picture in the middle",
     {{3, 6, 2, 5}},
     {},
     {{1.5, 3, 1.9, 3}, {5.1, 3, 5.5, 3}, {1.5, 6, 1.9, 6}, {5.1, 6, 5.5, 6},
      {2, 2.5, 2, 2.9}, {2, 6.1, 2, 6.5}, {5, 2.5, 5, 2.9}, {5, 6.1, 5, 6.5}},
     8},
    {"a picture in the paper's corner: nothing off the paper",
     {{0, 3, 0, 4}},
     {},
     {{4.1, 0, 4.5, 0}, {4.1, 3, 4.5, 3}, {0, 3.1, 0, 3.5}, {4, 3.1, 4, 3.5}},
     4},
    {"two pictures 3 mm apart: the marks between them stop short of the other",
     {{1, 4, 1, 4}, {1, 4, 4.3, 7.3}},
     {},
     {},
     16},
    {"a picture across another's corner cuts its marks",
     {{3, 6, 2, 5}, {0.5, 3.5, 0.5, 2.5}},
     {true, false},
     {},
     6},
};

class CutMarksPlace : public ::testing::TestWithParam<MarksCase> {};

TEST_P(CutMarksPlace, AtTheCornersOutsideEveryPicture)
{
    const MarksCase& c = GetParam();
    const std::vector<Line> lines = CutMarks::of(c.rects, c.cuttable, 10, 10);
    EXPECT_EQ(lines.size(), c.count);
    for (const Line& e : c.expected) {
        const bool found = std::any_of(lines.begin(), lines.end(), [&](const Line& l) {
            return std::abs(l.x0 - e.x0) < 1e-9 && std::abs(l.y0 - e.y0) < 1e-9 && std::abs(l.x1 - e.x1) < 1e-9 &&
                   std::abs(l.y1 - e.y1) < 1e-9;
        });
        EXPECT_TRUE(found) << e.x0 << "," << e.y0 << " to " << e.x1 << "," << e.y1;
    }
    const double half = CutMarks::kThickness / 2;
    for (const Line& l : lines) {
        EXPECT_TRUE(l.x0 == l.x1 || l.y0 == l.y1);
        EXPECT_GE(std::hypot(l.x1 - l.x0, l.y1 - l.y0), CutMarks::kShortest);
        EXPECT_LE(std::hypot(l.x1 - l.x0, l.y1 - l.y0), CutMarks::kLength + 1e-9);
        EXPECT_TRUE(l.x0 >= 0 && l.y0 >= 0 && l.x1 <= 10 && l.y1 <= 10);
        // No ink on any picture.
        for (const PageRect& r : c.rects) {
            const bool overlaps = std::min(l.x0, l.x1) - half < r.right && std::max(l.x0, l.x1) + half > r.left &&
                                  std::min(l.y0, l.y1) - half < r.bottom && std::max(l.y0, l.y1) + half > r.top;
            EXPECT_FALSE(overlaps) << l.x0 << "," << l.y0 << " to " << l.x1 << "," << l.y1;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CutMarksPlace, ::testing::ValuesIn(kMarks));

// A 10 x 10 cm page with one picture at 2 to 5 cm across and 3 to 6 cm down.
class CutMarksOutput : public OutputFixture {
protected:
    void SetUp() override
    {
        OutputFixture::SetUp();
        doc.setPaperSize(10, 10);
        doc.setBackgroundColor(RGB(255, 255, 255));
        placeSolid(kRed, {3, 6, 2, 5});
        marked.cutMarks = true;
    }

    // The thin black rectangles a PDF fills, as lines in cm on the page covering `page`.
    static std::vector<Line> marksIn(const PdfFacts& pdf, const QRectF& page)
    {
        std::vector<Line> out;
        for (const PdfFacts::Fill& f : pdf.fills) {
            const QRectF r = f.rect.normalized();
            // Thin and short: the page's frame is drawn as long thin fills too.
            const double cm = page.width() / 10;
            if (f.colour != QColor(0, 0, 0) || std::min(r.width(), r.height()) > 0.05 * cm ||
                std::max(r.width(), r.height()) > (CutMarks::kLength + 0.01) * cm)
                continue;
            const auto cmX = [&](double x) { return (x - page.left()) / page.width() * 10; };
            const auto cmY = [&](double y) { return (y - page.top()) / page.height() * 10; };
            out.push_back(r.width() > r.height()
                              ? Line{cmX(r.left()), cmY(r.center().y()), cmX(r.right()), cmY(r.center().y())}
                              : Line{cmX(r.center().x()), cmY(r.top()), cmX(r.center().x()), cmY(r.bottom())});
        }
        return out;
    }

    static void expectTheMarksOfThePicture(const std::vector<Line>& found, double tolerance)
    {
        const std::vector<Line> expected = CutMarks::of({{3, 6, 2, 5}}, {}, 10, 10);
        ASSERT_EQ(found.size(), expected.size());
        for (const Line& e : expected) {
            const bool there = std::any_of(found.begin(), found.end(), [&](const Line& l) {
                return std::abs(l.x0 - e.x0) < tolerance && std::abs(l.y0 - e.y0) < tolerance &&
                       std::abs(l.x1 - e.x1) < tolerance && std::abs(l.y1 - e.y1) < tolerance;
            });
            EXPECT_TRUE(there) << e.x0 << "," << e.y0 << " to " << e.x1 << "," << e.y1;
        }
    }

    // An A4 PDF printer writing into name; the file's path.
    QString pdfPrinter(QPrinter& printer, const char* name)
    {
        const QString file = QString::fromStdString(path(name));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPageSize(QPageSize(QPageSize::A4));
        return file;
    }

    OutputOptions marked;
};

TEST_F(CutMarksOutput, PrintedAtAResolutionTheyAreLinesBesideThePicture)
{
    QPrinter printer(QPrinter::HighResolution);
    const QString file = pdfPrinter(printer, "marks.pdf");
    ASSERT_TRUE(PrintAtResolution(doc, 100, printer, messages, {}, {}, marked));
    const PdfFacts pdf = readPdf(file);
    ASSERT_EQ(pdf.placements.size(), 1);
    // The page printed as one picture; the marks are lines over it, where its centimetres went.
    expectTheMarksOfThePicture(marksIn(pdf, pdf.placements[0]), 0.02);

    const QString plainFile = pdfPrinter(printer, "plain.pdf");
    ASSERT_TRUE(PrintAtResolution(doc, 100, printer, messages));
    const PdfFacts plain = readPdf(plainFile);
    ASSERT_EQ(plain.placements.size(), 1);
    EXPECT_TRUE(marksIn(plain, plain.placements[0]).empty());
}

TEST_F(CutMarksOutput, PrintedFittedTheyAreLinesToo)
{
    QPrinter printer(QPrinter::HighResolution);
    const QString file = pdfPrinter(printer, "fitted.pdf");
    ASSERT_TRUE(printFittedPage(doc, printer, nullptr, marked));
    const PdfFacts pdf = readPdf(file);
    // The square page fitted across the printable area's width, in the middle of its height.
    const auto fitted = fitPageOnPrintableArea(printer.width(), printer.height(), 10, 10);
    ASSERT_TRUE(fitted && !fitted->turned);
    // The page is drawn from its own top-left, moved into place by the painter (a transform of the
    // PDF's own, which the fills do not carry).
    const QRectF page(0, 0, fitted->place.width, fitted->place.height);
    expectTheMarksOfThePicture(marksIn(pdf, page), 0.02);
}

TEST_F(CutMarksOutput, InAGeneratedPictureTheyArePixels)
{
    // 100 pixels a centimetre.
    const QImage page = renderPage(doc, {1000, 1000}, nullptr, PageFrame::None, false, marked);
    const QImage plain = renderPage(doc, {1000, 1000});
    // On each mark's middle, black; just beyond its end and in the gap before the corner, paper.
    for (const Line& l : CutMarks::of(doc)) {
        const int x = int(std::lround((l.x0 + l.x1) / 2 * 100)), y = int(std::lround((l.y0 + l.y1) / 2 * 100));
        EXPECT_EQ(pixelAt(page, x, y), kBlack) << x << "," << y;
        EXPECT_EQ(pixelAt(plain, x, y), RGB(255, 255, 255)) << x << "," << y;
    }
    EXPECT_EQ(pixelAt(page, 195, 300), RGB(255, 255, 255)) << "the gap at the corner";
    EXPECT_EQ(pixelAt(page, 140, 300), RGB(255, 255, 255)) << "beyond the mark";
    EXPECT_EQ(pixelAt(page, 350, 450), kRed) << "the picture untouched";
}

} // namespace
} // namespace tavol
