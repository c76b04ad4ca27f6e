#include "output/Printing.h"

#include "OutputFixture.h"
#include "platform/Surface.h"
#include "support/CliRun.h"
#include "support/Pdf.h"

#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <cmath>

namespace tavol {
namespace {

using namespace testing;

constexpr COLORREF kPaper = RGB(250, 250, 210);

class Printing : public OutputFixture {
protected:
    void SetUp() override
    {
        OutputFixture::SetUp();
        doc.setBackgroundColor(kPaper);
    }

    // A real printer writing PDF, with its hardware margins left at Qt's defaults.
    void preparePrinter(QPrinter& printer, const QString& file, QPageLayout::Orientation orientation)
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setDocName("Tavol");
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(orientation);
    }

    // The page printed fitted (File > Print) on an A4 PDF printer turned as orientation: what the
    // PDF holds, and the printer's printable area in device pixels.
    PdfFacts printFittedOnA4(const char* name, QPageLayout::Orientation orientation, QSize* area = nullptr)
    {
        const QString file = QString::fromStdString(path(name));
        QPrinter printer(QPrinter::HighResolution);
        preparePrinter(printer, file, orientation);
        if (area)
            *area = {printer.width(), printer.height()};
        EXPECT_TRUE(printFittedPage(doc, printer));
        return readPdf(file);
    }
};

TEST_F(Printing, PrintedPictureHasAFrameAnOutputFileHasNone)
{
    doc.setPaperSize(10, 5);
    placeSolid(kRed, {1, 4, 2, 6});
    const QImage printed = renderPrintPicture(doc, {100, 50}, {});
    ASSERT_EQ(printed.size(), QSize(100, 50));
    for (const auto& [x, y] : {std::pair{0, 0}, {99, 0}, {0, 49}, {99, 49}, {50, 0}, {0, 25}, {99, 25}, {50, 49}})
        EXPECT_EQ(pixelAt(printed, x, y), kBlack) << x << "," << y;
    EXPECT_EQ(pixelAt(printed, 1, 1), kPaper);
    EXPECT_EQ(pixelAt(printed, 98, 48), kPaper);
    EXPECT_EQ(pixelAt(printed, 30, 20), kRed);

    const QImage generated = renderPage(doc, {100, 50}, {});
    EXPECT_EQ(pixelAt(generated, 0, 0), kPaper);
    EXPECT_EQ(pixelAt(generated, 99, 49), kPaper);
}

TEST_F(Printing, AtAResolutionPrintsOnePageFittedToThePrintableArea)
{
    doc.setPaperSize(21.0, 29.7);
    placeSolid(kRed, {2, 10, 2, 10});
    const QString file = QString::fromStdString(path("portrait.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer, file, QPageLayout::Portrait);
    const int HR = printer.width(), VR = printer.height();
    ASSERT_TRUE(PrintAtResolution(doc, 200, printer, messages));
    EXPECT_TRUE(messages.texts().empty());

    const PdfFacts pdf = readPdf(file);
    EXPECT_EQ(pdf.pages, 1);
    ASSERT_EQ(pdf.mediaBoxes.size(), 1);
    EXPECT_NEAR(pdf.mediaBoxes[0].width(), 595, 1);
    EXPECT_NEAR(pdf.mediaBoxes[0].height(), 842, 1);
    ASSERT_EQ(pdf.images, QList<QSize>{QSize(1654, 2339)});
    ASSERT_EQ(pdf.placements.size(), 1);
    const auto expected = placeOnPrintableArea(HR, VR, 1654, 2339);
    ASSERT_TRUE(expected.has_value());
    // Device pixels of the printable area (the page's own transform adds the printer's margins).
    EXPECT_NEAR(pdf.placements[0].x(), expected->x, 1);
    EXPECT_NEAR(pdf.placements[0].y(), expected->y, 1);
    EXPECT_GT(expected->y, expected->x); // A4 is relatively taller than its printable area: bands above and below
    EXPECT_NEAR(pdf.placements[0].width(), expected->width, 1);
    EXPECT_NEAR(pdf.placements[0].height(), expected->height, 1);
}

TEST_F(Printing, LandscapePaperOnLandscapePage)
{
    placeSolid(kGreen, {2, 10, 2, 10}); // default paper: 29.7 x 21
    const QString file = QString::fromStdString(path("landscape.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer, file, QPageLayout::Landscape);
    ASSERT_TRUE(PrintAtResolution(doc, 100, printer, messages));
    const PdfFacts pdf = readPdf(file);
    EXPECT_EQ(pdf.pages, 1);
    ASSERT_EQ(pdf.mediaBoxes.size(), 1);
    EXPECT_NEAR(pdf.mediaBoxes[0].width(), 842, 1);
    EXPECT_EQ(pdf.images, QList<QSize>{QSize(1169, 827)});
}

TEST_F(Printing, UnusableResolutionPrintsNothing)
{
    placeSolid(kRed, {2, 10, 2, 10});
    for (const double dpi : {0.0, -200.0, std::numeric_limits<double>::quiet_NaN(), 1e7}) {
        messages.clear();
        const QString file = QString::fromStdString(path("none.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        preparePrinter(printer, file, QPageLayout::Landscape);
        EXPECT_FALSE(PrintAtResolution(doc, dpi, printer, messages));
        ASSERT_EQ(messages.texts().size(), 1u);
        const QStringList lines = QString::fromStdString(messages.texts()[0]).split('\n');
        ASSERT_EQ(lines.size(), 2);
        EXPECT_TRUE(lines[0].startsWith("Printing at "));
        EXPECT_TRUE(lines[0].endsWith(" dpi failed"));
        EXPECT_FALSE(lines[1].isEmpty()); // the reason
        EXPECT_FALSE(QFile::exists(file));
    }
    messages.clear();
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer, QString::fromStdString(path("zero.pdf")), QPageLayout::Landscape);
    PrintAtResolution(doc, 0, printer, messages);
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"Printing at 0 dpi failed\nThe resolution must be a number above 0."});
}

TEST_F(Printing, ThePrinterIsChosenOnceThePageIsRenderedAndACancelReportsNothing)
{
    placeSolid(kRed, {2, 10, 2, 10});
    std::vector<std::string> steps;
    const WaitNotice wait = [&](bool waiting) { steps.push_back(waiting ? "wait" : "done"); };
    EXPECT_EQ(PrintAtResolution(doc, 100, [&]() -> QPagedPaintDevice* {
                  steps.push_back("choose");
                  return nullptr;
              }, messages, wait),
              PrintOutcome::Cancelled);
    EXPECT_EQ(steps, (std::vector<std::string>{"wait", "done", "choose"}));
    EXPECT_TRUE(messages.texts().empty());

    // A printer that cannot start: its file's folder is missing.
    const QString file = QString::fromStdString(path("missing/page.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer, file, QPageLayout::Landscape);
    EXPECT_EQ(PrintAtResolution(doc, 100, [&]() -> QPagedPaintDevice* { return &printer; }, messages),
              PrintOutcome::Failed);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Printing at 100 dpi failed\nThe printer did not take the page."});
    EXPECT_FALSE(QFile::exists(file));

    // A resolution that cannot be printed is told before any printer is chosen.
    messages.clear();
    steps.clear();
    EXPECT_EQ(PrintAtResolution(doc, 0, [&]() -> QPagedPaintDevice* {
                  steps.push_back("choose");
                  return &printer;
              }, messages),
              PrintOutcome::Failed);
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Printing at 0 dpi failed\nThe resolution must be a number above 0."});
}

// The framework's print path on areas of other proportions than the paper (10 x 5 cm): a red left
// half, a green square turned a quarter at (6..9, 1..4) cm. Points are where the fitted page puts
// them; the area is grey outside the page.
struct FittedCase {
    const char* name;
    QSize area;
    std::vector<std::pair<QPoint, COLORREF>> points;
};

void PrintTo(const FittedCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr COLORREF kGrey = RGB(128, 128, 128);

const FittedCase kFitted[] = {
    // 12 pixels a centimetre, the page at (90, 0) 120 x 60: bands left and right.
    {"wide area",
     {300, 60},
     {{{90, 0}, kBlack}, {{209, 59}, kBlack}, {{89, 30}, kGrey}, {{210, 30}, kGrey}, {{120, 30}, kRed},
      {{150, 5}, kPaper}, {{180, 30}, kGreen}}},
    // Turned clockwise, 12 pixels a centimetre, the page at (0, 90) 60 x 120: its top runs down the
    // right side, its left half is the upper half of the place.
    {"tall area turns the page",
     {60, 300},
     {{{0, 90}, kBlack}, {{59, 209}, kBlack}, {{30, 89}, kGrey}, {{30, 210}, kGrey}, {{30, 100}, kRed},
      {{55, 160}, kPaper}, {{30, 180}, kGreen}, {{5, 180}, kPaper}}},
    // The paper's own proportions: the whole area, as stretched printing gave.
    {"area of the paper's proportions", {200, 100}, {{{0, 0}, kBlack}, {{199, 99}, kBlack}, {{50, 50}, kRed}}},
};

class FittedPage : public Printing, public ::testing::WithParamInterface<FittedCase> {};

TEST_P(FittedPage, KeepsThePagesProportionsWithItsFrame)
{
    const FittedCase& c = GetParam();
    doc.setPaperSize(10, 5);
    placeSolid(kRed, {0, 5, 0, 5});
    CDrawableImage& turned = placeSolid(kGreen, {1, 4, 6, 9});
    turned.m_rotated = true;
    turned.m_angle = 90;
    QImage sheet(c.area, QImage::Format_RGB32);
    sheet.fill(QColor(128, 128, 128));
    {
        Surface surface(sheet);
        printFitted(doc, surface, {0, 0, c.area.width(), c.area.height()});
        EXPECT_FALSE(surface.failed());
    }
    for (const auto& [p, colour] : c.points)
        EXPECT_EQ(pixelAt(sheet, p.x(), p.y()), colour) << p.x() << "," << p.y();
    EXPECT_FALSE(turned.m_full_resolution);
}

INSTANTIATE_TEST_SUITE_P(Cases, FittedPage, ::testing::ValuesIn(kFitted));

TEST_F(Printing, ASquarePictureOnALandscapePagePrintsSquareOnPortraitPaper)
{
    // The page 15 x 10 cm, on A4 upright: turned, it is fitted far larger than upright.
    doc.setPaperSize(15, 10);
    placeSolid(kRed, {2, 8, 4.5, 10.5}, 60, 60);
    QSize area;
    const PdfFacts pdf = printFittedOnA4("square.pdf", QPageLayout::Portrait, &area);
    ASSERT_EQ(pdf.pages, 1);
    // Read back as a viewer shows it, at 50 dpi: the red square's extent.
    const CliRun shown = runCli(QStringLiteral("pdftoppm"), {"-r", "50", "-png", "-singlefile",
                                                             QString::fromStdString(path("square.pdf")),
                                                             QString::fromStdString(path("square"))});
    ASSERT_EQ(shown.exitCode, 0) << shown.err.constData();
    const QImage page(QString::fromStdString(path("square.png")));
    ASSERT_FALSE(page.isNull());
    QRect red;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (near(pixelAt(page, x, y), kRed, 60))
                red |= QRect(x, y, 1, 1);
    ASSERT_FALSE(red.isEmpty());
    EXPECT_NEAR(red.width(), red.height(), 2);
    // Turned, the page's 10 cm run across the paper: the square is 6 of them, larger than upright
    // (6 of the page's 15 cm across).
    const auto fitted = fitPageOnPrintableArea(area.width(), area.height(), 15, 10);
    ASSERT_TRUE(fitted.has_value());
    EXPECT_TRUE(fitted->turned);
    EXPECT_NEAR(red.width(), fitted->place.width * 0.6 * 50 / 1200, 3);
    EXPECT_GT(red.width(), area.width() * 6.0 / 15 * 50 / 1200 + 20);
}

TEST_F(Printing, FittedPageDrawsTurnedPicturesFromTheirDisplayCopies)
{
    // One-pixel stripes: the full picture is black and white only, its display copy (reduced to
    // 550 pixels) averages them to grey. Drawn without a filter, the full picture would give black
    // or white pixels.
    doc.setPaperSize(10, 5);
    const std::string stripes = writePicture(path("stripes.png"), 2200, 40, [](int x, int) {
        return x % 2 ? kWhite : kBlack;
    });
    CDrawableImage& turned = place(stripes, {0, 5, 0, 10});
    turned.m_rotated = true;
    turned.m_angle = 180;
    QImage sheet(500, 250, QImage::Format_RGB32);
    Surface surface(sheet);
    printFitted(doc, surface, {0, 0, 500, 250});
    for (const int x : {101, 202, 303, 404})
        EXPECT_TRUE(near(pixelAt(sheet, x, 125), RGB(128, 128, 128), 30)) << x;
}

TEST_F(Printing, FittedPageOnAPrinter)
{
    placeSolid(kRed, {2, 10, 2, 10});
    const PdfFacts pdf = printFittedOnA4("fitted.pdf", QPageLayout::Landscape);
    EXPECT_EQ(pdf.pages, 1);
    EXPECT_EQ(pdf.images.size(), 1); // the picture itself, drawn straight onto the page
}

TEST_F(Printing, AtTrueSizeThePrintedPageMeasuresThePaperAndIsCentredOnTheSheet)
{
    doc.setPaperSize(10, 15); // a photo, upright
    placeSolid(kRed, {1, 14, 1, 9});
    const QString file = QString::fromStdString(path("true.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer, file, QPageLayout::Portrait);
    const PrintableArea area = printableAreaOf(printer);
    ASSERT_GT(area.left, 0); // the printer's own margins: the sheet is larger than what it prints on
    ASSERT_EQ(area.dpiX, printer.resolution());
    PrintScaling scaling;
    scaling.trueSize = true;
    int asked = 0;
    scaling.fitInstead = [&](const std::string&) { return ++asked, false; };
    ASSERT_TRUE(PrintAtResolution(doc, 100, printer, messages, {}, scaling));
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(messages.texts().empty());

    const PdfFacts pdf = readPdf(file);
    ASSERT_EQ(pdf.pages, 1);
    ASSERT_EQ(pdf.images, QList<QSize>{QSize(394, 591)}); // rendered at 100 dpi
    ASSERT_EQ(pdf.placements.size(), 1);
    // Device pixels to points: the PDF's own unit, 72 an inch.
    const double points = 72.0 / printer.resolution();
    const QRectF placed = pdf.placements[0];
    EXPECT_NEAR(placed.width() * points, 10 / 2.54 * 72, 0.1);  // 283.46 pt, 10 cm
    EXPECT_NEAR(placed.height() * points, 15 / 2.54 * 72, 0.1); // 425.20 pt, 15 cm
    // Its middle is the sheet's, not the printable area's.
    EXPECT_NEAR(area.left + placed.x() + placed.width() / 2, area.paperWidth / 2.0, 1);
    EXPECT_NEAR(area.top + placed.y() + placed.height() / 2, area.paperHeight / 2.0, 1);
    EXPECT_NEAR(pdf.mediaBoxes[0].width(), 595, 1); // on A4
}

TEST_F(Printing, ATrueSizePageLargerThanThePrintableAreaIsToldByHowMuchAndPrintedFittedOnlyWhenAsked)
{
    placeSolid(kGreen, {2, 10, 2, 10}); // 29.7 x 21 cm ...
    const QString file = QString::fromStdString(path("fitted.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer, file, QPageLayout::Portrait); // ... on A4 upright: too wide, tall enough
    const double printableCm = printer.pageLayout().paintRect(QPageLayout::Millimeter).width() / 10;
    ASSERT_LT(printableCm, 21);
    const double over = std::round((29.7 - printableCm) * 10) / 10;
    const std::string expected =
        "The page is " + QString::number(over, 'f', 1).toStdString() + " cm wider than the printable area of the paper.";

    PrintScaling scaling;
    scaling.trueSize = true;
    std::vector<std::string> told;
    bool fit = false;
    scaling.fitInstead = [&](const std::string& problem) {
        told.push_back(problem);
        return fit;
    };
    EXPECT_EQ(PrintAtResolution(doc, 100, [&]() -> QPagedPaintDevice* { return &printer; }, messages, {}, scaling),
              PrintOutcome::Cancelled);
    EXPECT_EQ(told, std::vector<std::string>{expected});
    EXPECT_TRUE(messages.texts().empty()); // the one asked says what it wants to
    EXPECT_FALSE(QFile::exists(file));

    fit = true;
    ASSERT_TRUE(PrintAtResolution(doc, 100, printer, messages, {}, scaling));
    EXPECT_EQ(told.size(), 2u);
    const PdfFacts pdf = readPdf(file);
    ASSERT_EQ(pdf.placements.size(), 1);
    const auto fitted = placeOnPrintableArea(printer.width(), printer.height(), 1169, 827);
    ASSERT_TRUE(fitted.has_value());
    EXPECT_NEAR(pdf.placements[0].x(), fitted->x, 1);
    EXPECT_NEAR(pdf.placements[0].width(), fitted->width, 1);
}

// A page as large as the sheet at true size on a printer with margins: printed at its true size
// and cut to the printable area when only paper lies in its border, asked about otherwise.
struct CutCase {
    const char* name;
    PageRect picture; // on a 21 x 29.7 cm page
    bool cut;
};

void PrintTo(const CutCase& c, std::ostream* os)
{
    *os << c.name;
}

const CutCase kCut[] = {
    {"bare border", {3, 26.7, 3, 18}, true},
    {"a picture in the border", {0.1, 10, 3, 18}, false},
};

class TrueSizeBorder : public Printing, public ::testing::WithParamInterface<CutCase> {};

TEST_P(TrueSizeBorder, IsCutOnlyWhenItHoldsNothingButPaper)
{
    const CutCase& c = GetParam();
    doc.setPaperSize(21, 29.7);
    placeSolid(kRed, c.picture);
    const QString file = QString::fromStdString(path("a4.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer, file, QPageLayout::Portrait);
    const PrintableArea area = printableAreaOf(printer);
    ASSERT_GT(area.left, 0);
    ASSERT_GT(area.top, 0);
    PrintScaling scaling;
    scaling.trueSize = true;
    std::vector<std::string> asked;
    scaling.fitInstead = [&](const std::string& problem) { return asked.push_back(problem), false; };
    const PrintOutcome outcome =
        PrintAtResolution(doc, 100, [&]() -> QPagedPaintDevice* { return &printer; }, messages, {}, scaling);
    if (!c.cut) {
        EXPECT_EQ(outcome, PrintOutcome::Cancelled);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_TRUE(messages.texts().empty());
        EXPECT_FALSE(QFile::exists(file));
        return;
    }
    ASSERT_EQ(outcome, PrintOutcome::Printed);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kTrueSizeCut});
    const PdfFacts pdf = readPdf(file);
    ASSERT_EQ(pdf.placements.size(), 1);
    ASSERT_EQ(pdf.images.size(), 1);
    // 100 dpi pixels of the page, less what the border took: still 100 a printed inch.
    const double points = 72.0 / printer.resolution();
    const QRectF placed = pdf.placements[0];
    EXPECT_NEAR(placed.width() * points, pdf.images[0].width() * 72.0 / 100, 1.5);
    EXPECT_NEAR(placed.height() * points, pdf.images[0].height() * 72.0 / 100, 1.5);
    EXPECT_LT(pdf.images[0].width(), 827);
    // The whole printable area, the page's centre on the sheet's.
    EXPECT_NEAR(placed.width(), area.width, 2);
    EXPECT_NEAR(placed.height(), area.height, 2);
    EXPECT_NEAR(area.left + placed.x() + placed.width() / 2, area.paperWidth / 2.0, 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrueSizeBorder, ::testing::ValuesIn(kCut));

} // namespace
} // namespace tavol
