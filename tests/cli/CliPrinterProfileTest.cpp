// tavol-cli render and print through a printer's profile: --profile, --intent and --no-bpc reach
// the pixels of the files and PDFs written, and wrong values are refused before anything is.
#include "support/CliRun.h"
#include "support/ColourPictures.h"
#include "support/Pdf.h"
#include "support/Pictures.h"

#include <FreeImagePlus.h>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <gtest/gtest.h>
#include <ostream>

namespace tavol {
namespace {

using namespace testing;

CliRun cli(const QStringList& args)
{
    return runCli(QStringLiteral(TAVOL_CLI), args, {}, 300000);
}

using Stripes = std::array<COLORREF, 4>;

// Where stripe i of the picture `new` places lies on a page of w x h pixels: a 4:3 picture on A4
// in landscape, the middle half of the height, centred.
QPoint stripeOnPage(int i, int w, int h)
{
    const double height = h / 2.0, width = height * 4 / 3, left = w / 2.0 - width / 2;
    return QPoint(int(left + width * (2 * i + 1) / 8), h / 2);
}

COLORREF colourAt(const QImage& page, QPoint at)
{
    const QRgb p = page.pixel(at);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

std::string text(COLORREF c)
{
    return std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c));
}

class CliPrinterProfile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // A composition of one 4:3 picture of four upright stripes of these sRGB colours.
    QString composition(const Stripes& stripes)
    {
        fipImage picture(FIT_BITMAP, 160, 120, 24);
        for (unsigned y = 0; y < 120; ++y)
            for (unsigned x = 0; x < 160; ++x) {
                const COLORREF c = stripes[x / 40];
                RGBQUAD q{BYTE(GetBValue(c)), BYTE(GetGValue(c)), BYTE(GetRValue(c)), 0};
                picture.setPixelColor(x, y, &q);
            }
        const QString photo = path("photo.png"), made = path("page.tavol");
        EXPECT_TRUE(picture.save(photo.toLocal8Bit().constData()));
        EXPECT_EQ(cli({"new", "-o", made, photo}).exitCode, 0);
        return made;
    }
    QString profile(const char* name, const std::string& bytes)
    {
        const QString file = path(name);
        EXPECT_TRUE(writeFile(file.toStdString(), bytes));
        return file;
    }
    // The page tavol-cli renders of the composition with these further options, as read back.
    QImage rendered(const QString& page, const QStringList& options)
    {
        const QString out = path("page.png");
        const CliRun run = cli(QStringList{"render", page, "-o", out, "--width", "800"} + options);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return QImage(out).convertToFormat(QImage::Format_RGB32);
    }
};

struct Output {
    const char* name;
    bool print; // tavol-cli print to a PDF, else render to a PNG
    int tolerance;
};

void PrintTo(const Output& c, std::ostream* os)
{
    *os << c.name;
}

class SwappedChannels : public CliPrinterProfile, public ::testing::WithParamInterface<Output> {};

// Through a profile that swaps red and green, every stripe of the picture comes out with its red
// and green swapped, in the picture file and in the picture of the printed page alike.
TEST_P(SwappedChannels, ReachThePagesPixels)
{
    const Output& c = GetParam();
    const Stripes stripes{RGB(200, 40, 40), RGB(40, 170, 60), RGB(40, 60, 190), RGB(230, 200, 60)};
    const QString page = composition(stripes), icc = profile("swapped.icc", swappedRedGreenProfile());
    QImage shown;
    if (c.print) {
        const QString out = path("page.pdf");
        const CliRun run = cli({"print", page, "-o", out, "--dpi", "60", "--profile", icc});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const PdfFacts pdf = readPdf(out);
        ASSERT_EQ(pdf.pictures.size(), 1);
        shown = pdf.pictures[0].convertToFormat(QImage::Format_RGB32);
    } else {
        shown = rendered(page, {"--profile", icc});
    }
    ASSERT_FALSE(shown.isNull());
    for (int i = 0; i < 4; ++i) {
        const COLORREF s = stripes[size_t(i)], swapped = RGB(GetGValue(s), GetRValue(s), GetBValue(s));
        const COLORREF got = colourAt(shown, stripeOnPage(i, shown.width(), shown.height()));
        EXPECT_TRUE(near(got, swapped, c.tolerance)) << "stripe " << i << ": " << text(got);
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, SwappedChannels,
                         ::testing::Values(Output{"Render", false, 2}, Output{"Print", true, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

// A printer's perceptual table compresses a colour it cannot print where relative colorimetric
// clips it, so the two differ there; colours it can print come out alike either way.
TEST_F(CliPrinterProfile, IntentsDifferOutOfGamutAndAgreeWithin)
{
    const Stripes stripes{RGB(230, 30, 30), RGB(30, 90, 230), RGB(150, 140, 130), RGB(110, 120, 128)};
    const QString page = composition(stripes), icc = profile("printer.icc", twoIntentProfile());
    const QImage perceptual = rendered(page, {"--profile", icc, "--intent", "perceptual"});
    const QImage relative = rendered(page, {"--profile", icc, "--intent", "relative"});
    const QImage asDefault = rendered(page, {"--profile", icc});
    for (int i = 0; i < 4; ++i) {
        const QPoint at = stripeOnPage(i, relative.width(), relative.height());
        const COLORREF p = colourAt(perceptual, at), r = colourAt(relative, at);
        EXPECT_EQ(colourAt(asDefault, at), r) << "relative colorimetric unless told otherwise";
        if (i < 2)
            EXPECT_FALSE(near(p, r, 12)) << "saturated stripe " << i << ": " << text(p) << " and " << text(r);
        else
            EXPECT_TRUE(near(p, r, 2)) << "stripe " << i << " in gamut: " << text(p) << " and " << text(r);
    }
}

// Without black-point compensation the darkest tones below the paper's black all print as its
// black; with it they keep their steps, and the middle tones barely move.
TEST_F(CliPrinterProfile, NoBpcChangesTheDarkestTones)
{
    const Stripes stripes{RGB(0, 0, 0), RGB(12, 12, 12), RGB(25, 25, 25), RGB(128, 128, 128)};
    const QString page = composition(stripes), icc = profile("paper.icc", raisedBlackProfile());
    const QImage compensated = rendered(page, {"--profile", icc});
    const QImage plain = rendered(page, {"--profile", icc, "--no-bpc"});
    const auto level = [](const QImage& image, int i) {
        return GetGValue(colourAt(image, stripeOnPage(i, image.width(), image.height())));
    };
    EXPECT_EQ(level(plain, 0), level(plain, 1));
    EXPECT_EQ(level(plain, 1), level(plain, 2));
    EXPECT_LT(level(compensated, 0), level(compensated, 1));
    EXPECT_LT(level(compensated, 1), level(compensated, 2));
    EXPECT_NEAR(level(compensated, 3), level(plain, 3), 6);
}

struct Refusal {
    const char* name;
    QStringList options; // after the command, composition and -o; "ICC" stands for a usable profile
    int exitCode;
    const char* said; // what stderr says, among other things
};

void PrintTo(const Refusal& c, std::ostream* os)
{
    *os << c.name;
}

class Refusals : public CliPrinterProfile, public ::testing::WithParamInterface<std::tuple<const char*, Refusal>> {};

// Wrong colour options are refused before anything is drawn, and no file is written.
TEST_P(Refusals, WriteNothing)
{
    const auto& [command, c] = GetParam();
    const QString page = composition({kPatches[0], kPatches[1], kPatches[2], kPatches[3]});
    const QString icc = profile("printer.icc", swappedRedGreenProfile());
    profile("grey.icc", greyProfile());
    const QString out = path(std::string(command) == "print" ? "page.pdf" : "page.png");
    QStringList args{command, page, "-o", out};
    for (const QString& option : c.options)
        args << (option == "ICC" ? icc : option.startsWith("grey") ? path("grey.icc") : option);
    const CliRun run = cli(args);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_TRUE(run.err.contains(c.said)) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
}

const Refusal kRefusals[] = {
    {"UnknownIntent", {"--profile", "ICC", "--intent", "saturation"}, 2, "tavol-cli: --intent takes perceptual or relative"},
    {"IntentWithoutProfile", {"--intent", "perceptual"}, 2, "tavol-cli: --intent and --no-bpc go with --profile"},
    {"NoBpcWithoutProfile", {"--no-bpc"}, 2, "tavol-cli: --intent and --no-bpc go with --profile"},
    {"GreyProfile", {"--profile", "grey.icc"}, 1, "grey.icc cannot be used: it does not describe RGB colours.\n"},
    {"MissingProfile", {"--profile", "missing.icc"}, 1, "The colour profile missing.icc cannot be read.\n"},
};

INSTANTIATE_TEST_SUITE_P(Options, Refusals,
                         ::testing::Combine(::testing::Values("render", "print"), ::testing::ValuesIn(kRefusals)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + std::get<1>(info.param).name;
                         });

} // namespace
} // namespace tavol
