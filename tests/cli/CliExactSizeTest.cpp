// Exact size on paper from the command line: the calibration page, a printer's scale applied to
// true-size prints, cut marks, bleed.
#include "support/CliRun.h"
#include "support/Pdf.h"
#include "support/Pictures.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>

namespace tavol {
namespace {

using namespace testing;

CliRun cli(const QStringList& args)
{
    return runCli(QStringLiteral(TAVOL_CLI), args, {}, 300000);
}

// The command line's PDF draws at 1200 dots an inch.
constexpr double kMillimetresPerDot = 25.4 / 1200;

class CliCalibration : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

// The rulers' lines as the PDF fills them: a tenth of a millimetre thick, their length in mm.
struct Rulers {
    QList<double> across, down;
    int ticksAcross = 0, ticksDown = 0;
    QList<double> tensAcross; // where the long ticks of the 150 mm ruler across stand, in mm
};

Rulers rulersOf(const PdfFacts& pdf)
{
    Rulers r;
    for (const PdfFacts::Fill& fill : pdf.fills) {
        if (fill.colour != QColor(0, 0, 0))
            continue;
        const double w = fill.rect.width() * kMillimetresPerDot, h = std::abs(fill.rect.height()) * kMillimetresPerDot;
        const bool thin = [](double side) { return std::abs(side - 0.1) < 0.01; }(h);
        const bool narrow = std::abs(w - 0.1) < 0.01;
        if (thin && w > 50)
            r.across << w;
        else if (narrow && h > 50)
            r.down << h;
        else if (narrow && h >= 1.9 && h <= 5.1)
            ++r.ticksAcross;
        else if (thin && w >= 1.9 && w <= 5.1)
            ++r.ticksDown;
        if (narrow && std::abs(h - 5) < 0.01)
            r.tensAcross << (fill.rect.x() + fill.rect.width() / 2) * kMillimetresPerDot;
    }
    std::sort(r.across.begin(), r.across.end());
    std::sort(r.down.begin(), r.down.end());
    std::sort(r.tensAcross.begin(), r.tensAcross.end());
    return r;
}

struct CalibrationCase {
    const char* name;
    QStringList options;
    double width, height; // the PDF page, in points
};

void PrintTo(const CalibrationCase& c, std::ostream* os)
{
    *os << c.name;
}

const CalibrationCase kCalibrations[] = {
    {"A4 upright by default", {}, 595, 842},
    {"A4 turned", {"--page", "A4-landscape"}, 842, 595},
    {"Letter", {"--page", "Letter"}, 612, 792},
};

class CliCalibrationPage : public CliCalibration, public ::testing::WithParamInterface<CalibrationCase> {};

TEST_P(CliCalibrationPage, DrawsTheRulersAtTheirTrueLength)
{
    const CalibrationCase& c = GetParam();
    const QString out = path("rulers.pdf");
    const CliRun run = cli(QStringList{"print", "--calibration", "-o", out} + c.options);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const PdfFacts pdf = readPdf(out);
    ASSERT_EQ(pdf.pages, 1);
    EXPECT_NEAR(pdf.mediaBoxes[0].width(), c.width, 1);
    EXPECT_NEAR(pdf.mediaBoxes[0].height(), c.height, 1);
    EXPECT_TRUE(pdf.images.isEmpty()) << "lines, not a picture of them";

    const Rulers r = rulersOf(pdf);
    ASSERT_EQ(r.across.size(), 2);
    ASSERT_EQ(r.down.size(), 2);
    EXPECT_NEAR(r.across[0], 100, 0.01);
    EXPECT_NEAR(r.across[1], 150, 0.01);
    EXPECT_NEAR(r.down[0], 100, 0.01);
    EXPECT_NEAR(r.down[1], 150, 0.01);
    // A tick every millimetre, both ends included.
    EXPECT_EQ(r.ticksAcross, 151 + 101);
    EXPECT_EQ(r.ticksDown, 151 + 101);
    // The long ticks of both rulers across (16 and 11 of them, from the same zero) 10 mm apart
    // exactly.
    ASSERT_EQ(r.tensAcross.size(), 27);
    QList<double> tens;
    for (const double x : r.tensAcross)
        if (tens.isEmpty() || x - tens.back() > 0.005)
            tens << x;
    ASSERT_EQ(tens.size(), 16);
    for (int i = 1; i < tens.size(); ++i)
        EXPECT_NEAR(tens[i] - tens[i - 1], 10, 0.005) << i;
}

INSTANTIATE_TEST_SUITE_P(Papers, CliCalibrationPage, ::testing::ValuesIn(kCalibrations));

TEST_F(CliCalibration, PaperTooSmallForTheRulersFailsAndWritesNothing)
{
    const QString out = path("rulers.pdf");
    const CliRun run = cli({"print", "--calibration", "-o", out, "--page", "A6"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.startsWith("Printing the calibration page failed\nThe calibration page needs a printable "
                                   "area of at least"))
        << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
}

struct RefusedCase {
    const char* name;
    QStringList options;
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

const RefusedCase kRefused[] = {
    {"calibration with a composition", {"print", "page.tavol", "--calibration", "-o", "x.pdf"}},
    {"calibration with a resolution", {"print", "--calibration", "-o", "x.pdf", "--dpi", "300"}},
    {"scale without true size", {"print", "page.tavol", "-o", "x.pdf", "--scale", "0.97"}},
    {"scale beyond a tenth", {"print", "page.tavol", "-o", "x.pdf", "--true-size", "--scale", "0.85"}},
    {"scale that is no number", {"print", "page.tavol", "-o", "x.pdf", "--true-size", "--scale", "0.97,abc"}},
};

class CliCalibrationRefused : public CliCalibration, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(CliCalibrationRefused, ExitsWithBadArguments)
{
    const CliRun run = cli(GetParam().options);
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists("x.pdf"));
}

INSTANTIATE_TEST_SUITE_P(Cases, CliCalibrationRefused, ::testing::ValuesIn(kRefused));

// A 10 x 15 cm photo page printed at true size on A4 for a printer that prints 97 % across and
// 102 % down of what it is asked.
TEST_F(CliCalibration, AScaleCorrectedTrueSizePrintComesOutExact)
{
    writeSolidPicture(path("photo.png").toStdString(), 100, 150, kRed);
    const QString composition = path("photo.tavol");
    const CliRun made = cli({"new", "-o", composition, "--paper", "10x15", path("photo.png")});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();

    // What the printer makes of the picture asked for, in mm on its paper.
    const auto printed = [&](const QStringList& options, QSizeF& asked) {
        const QString out = path("page.pdf");
        QFile::remove(out);
        const CliRun run = cli(QStringList{"print", composition, "-o", out, "--true-size"} + options);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        const PdfFacts pdf = readPdf(out);
        if (pdf.placements.size() != 1) {
            ADD_FAILURE() << "one picture expected";
            return QSizeF();
        }
        asked = pdf.placements[0].size() * kMillimetresPerDot;
        return QSizeF(asked.width() * 0.97, asked.height() * 1.02);
    };
    QSizeF asked;
    const QSizeF corrected = printed({"--page", "A4", "--scale", "0.97,1.02"}, asked);
    EXPECT_NEAR(corrected.width(), 100, 0.3);
    EXPECT_NEAR(corrected.height(), 150, 0.3);
    EXPECT_NEAR(asked.width(), 100 / 0.97, 0.3);

    // Uncorrected, the same printer misses by 3 mm across.
    const QSizeF plain = printed({"--page", "A4"}, asked);
    EXPECT_NEAR(plain.width(), 97, 0.3);

    // One factor for both sides; without --page the PDF page holds what is asked.
    const QString out = path("own.pdf");
    const CliRun own = cli({"print", composition, "-o", out, "--true-size", "--scale", "0.97"});
    ASSERT_EQ(own.exitCode, 0) << own.err.toStdString();
    const PdfFacts pdf = readPdf(out);
    ASSERT_EQ(pdf.placements.size(), 1);
    EXPECT_NEAR(pdf.placements[0].width() * kMillimetresPerDot * 0.97, 100, 0.3);
    EXPECT_NEAR(pdf.placements[0].height() * kMillimetresPerDot * 0.97, 150, 0.3);
    EXPECT_NEAR(pdf.mediaBoxes[0].width() / 72 * 25.4, 100 / 0.97, 0.4);
}

// Cut marks asked for are there, as lines in a PDF and as pixels in a picture, and only then.
TEST_F(CliCalibration, CutMarksAreDrawnWhenAsked)
{
    writeSolidPicture(path("photo.png").toStdString(), 120, 80, kRed);
    const QString composition = path("photo.tavol");
    const CliRun made = cli({"new", "-o", composition, "--paper", "15x10", path("photo.png")});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const auto thinBlack = [](const PdfFacts& pdf) {
        int n = 0;
        for (const PdfFacts::Fill& f : pdf.fills)
            n += f.colour == QColor(0, 0, 0) && std::min(f.rect.width(), std::abs(f.rect.height())) * kMillimetresPerDot < 0.5;
        return n;
    };
    for (const bool marks : {false, true}) {
        const QString pdf = path(marks ? "marked.pdf" : "plain.pdf"), png = path(marks ? "marked.png" : "plain.png");
        const QStringList asked = marks ? QStringList{"--cut-marks"} : QStringList{};
        const CliRun printed = cli(QStringList{"print", composition, "-o", pdf} + asked);
        ASSERT_EQ(printed.exitCode, 0) << printed.err.toStdString();
        EXPECT_EQ(thinBlack(readPdf(pdf)), marks ? 8 : 0);
        const CliRun rendered = cli(QStringList{"render", composition, "-o", png, "--dpi", "300"} + asked);
        ASSERT_EQ(rendered.exitCode, 0) << rendered.err.toStdString();
        const QImage picture(png);
        ASSERT_FALSE(picture.isNull());
        int black = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                black += picture.pixel(x, y) == qRgb(0, 0, 0);
        // 8 marks of 4 mm by at least a pixel at 300 dpi: some 380 pixels.
        if (marks) {
            EXPECT_GE(black, 8 * 40);
        } else {
            EXPECT_EQ(black, 0);
        }
    }
}

// A bleed grows the rendered picture and, at true size, the PDF page by 2 mm on every side.
TEST_F(CliCalibration, ABleedGrowsThePageByTwoMillimetresASide)
{
    writeSolidPicture(path("photo.png").toStdString(), 100, 150, kRed);
    const QString composition = path("photo.tavol");
    const CliRun made = cli({"new", "-o", composition, "--paper", "10x15", path("photo.png")});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();

    const QString png = path("bled.png");
    const CliRun rendered = cli({"render", composition, "-o", png, "--dpi", "254", "--bleed"});
    ASSERT_EQ(rendered.exitCode, 0) << rendered.err.toStdString();
    EXPECT_EQ(QImage(png).size(), QSize(1000 + 40, 1500 + 40)); // 100 pixels a centimetre

    const QString pdf = path("bled.pdf");
    const CliRun printed = cli({"print", composition, "-o", pdf, "--true-size", "--bleed"});
    ASSERT_EQ(printed.exitCode, 0) << printed.err.toStdString();
    const PdfFacts facts = readPdf(pdf);
    ASSERT_EQ(facts.mediaBoxes.size(), 1);
    EXPECT_NEAR(facts.mediaBoxes[0].width() / 72 * 25.4, 104, 0.4);
    EXPECT_NEAR(facts.mediaBoxes[0].height() / 72 * 25.4, 154, 0.4);
    ASSERT_EQ(facts.placements.size(), 1);
    EXPECT_NEAR(facts.placements[0].width() * kMillimetresPerDot, 104, 0.2);
    EXPECT_NEAR(facts.placements[0].height() * kMillimetresPerDot, 154, 0.2);
}

} // namespace
} // namespace tavol
