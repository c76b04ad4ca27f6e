/*
 * Runs the tavol-cli binary's render, print and new commands on the bundled sample and on
 * compositions written by hand, then reads back what was produced. FreeImage reports the format,
 * pixel size, bit depth and resolution of rendered pictures, and readPdf reports the page count,
 * media boxes, placements and images of printed PDFs. Table-driven suites pair each invocation
 * with its expected result or failure, and a PrintTo per case type gives each parameter its name
 * in test output. CliFailure first places a file at the output path and checks that every failed
 * run leaves it as it was.
 */
#include "support/CliRun.h"
#include "support/Pdf.h"
#include "support/Pictures.h"

#include <FreeImage.h>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

namespace tavol {
namespace {

using namespace testing;

CliRun cli(const QStringList& args)
{
    // Generous: under a sanitizer on a busy machine a render takes many times its usual second.
    return runCli(QStringLiteral(TAVOL_CLI), args, {}, 300000);
}

// The sample's paper is 29.7 x 21 cm landscape, and every size in kRenders derives from that.
const QString kSample = QStringLiteral(TAVOL_SOURCE_DIR "/examples/sample.tavol");

// Zero and FIF_UNKNOWN stay in place whenever the picture cannot be loaded, so a comparison fails
// instead of reading a null bitmap.
struct PictureFacts {
    FREE_IMAGE_FORMAT format = FIF_UNKNOWN;
    unsigned width = 0, height = 0, bpp = 0;
    double dpiX = 0;
};

PictureFacts facts(const QString& path)
{
    PictureFacts f;
    const QByteArray name = path.toLocal8Bit();
    f.format = FreeImage_GetFileType(name.constData(), 0);
    // The type is taken from the file's contents, so a wrong extension would show up as a format
    // mismatch.
    FIBITMAP* dib = FreeImage_Load(f.format, name.constData(), 0);
    if (!dib)
        return f;
    f.width = FreeImage_GetWidth(dib);
    f.height = FreeImage_GetHeight(dib);
    f.bpp = FreeImage_GetBPP(dib);
    // FreeImage stores resolution as dots per metre, and 0.0254 m per inch turns that into dpi;
    // for example, 7874 dots per metre is 200 dpi.
    f.dpiX = FreeImage_GetDotsPerMeterX(dib) * 0.0254;
    FreeImage_Unload(dib);
    return f;
}

class CliOutput : public ::testing::Test {
protected:
    // A fresh temporary folder for each test, removed with the fixture.
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

struct RenderCase {
    const char* name;
    QStringList options;
    const char* file;
    FREE_IMAGE_FORMAT format;
    unsigned width, height;
    double dpi;
};

void PrintTo(const RenderCase& c, std::ostream* os)
{
    *os << c.name;
}

// At 200 dpi, 29.7 / 2.54 * 200 = 2338.6 rounds to 2339 and 21 / 2.54 * 200 = 1653.5 rounds to
// 1654. A width of 1000 gives 1000 * 21 / 29.7 = 707 rows and 1000 / (29.7 / 2.54) = 85.5 dpi. A
// height of 500 gives 707 columns and 60.5 dpi.
const RenderCase kRenders[] = {
    {"default 200 dpi", {}, "page.jpg", FIF_JPEG, 2339, 1654, 200},
    {"120 dpi to PNG", {"--dpi", "120"}, "page.png", FIF_PNG, 1403, 992, 120},
    {"width given", {"--width", "1000"}, "page.bmp", FIF_BMP, 1000, 707, 85.5},
    {"height given", {"--height", "500"}, "page.tif", FIF_TIFF, 707, 500, 60.5},
};

class CliRender : public CliOutput, public ::testing::WithParamInterface<RenderCase> {};

TEST_P(CliRender, WritesThePageAtTheAskedSize)
{
    const RenderCase& c = GetParam();
    const QString out = path(c.file);
    // The output's extension alone chooses the format checked below.
    const CliRun run = cli(QStringList{"render", kSample, "-o", out} + c.options);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The success line goes to stderr and names the output path.
    EXPECT_TRUE(run.err.contains(("Image has been generated in file " + out).toUtf8()));
    EXPECT_FALSE(run.err.contains("Wait a while")); // only a terminal is told to wait
    const PictureFacts f = facts(out);
    EXPECT_EQ(f.format, c.format);
    EXPECT_EQ(f.width, c.width);
    EXPECT_EQ(f.height, c.height);
    EXPECT_EQ(f.bpp, 24u);
    // The 0.6 tolerance allows for resolution stored as whole dots per metre, and for the uneven
    // values 85.5 and 60.5.
    EXPECT_NEAR(f.dpiX, c.dpi, 0.6);
}

INSTANTIATE_TEST_SUITE_P(Cases, CliRender, ::testing::ValuesIn(kRenders));

TEST_F(CliOutput, RenderedSampleShowsItsPictures)
{
    const QString out = path("sample.png");
    // At 594 pixels across, the 29.7 cm paper gives 20 pixels per cm and 594 * 21 / 29.7 = 420
    // rows.
    ASSERT_EQ(cli({"render", kSample, "-o", out, "--width", "594"}).exitCode, 0);
    QImage page(out);
    ASSERT_EQ(page.size(), QSize(594, 420));
    // The paper is white where no picture lies, and the landscape picture (1.5 to 13.5 cm
    // across, 1.5 to 9.5 cm down) is not.
    EXPECT_EQ(pixelAt(page, 5, 5), kWhite);
    EXPECT_EQ(pixelAt(page, 593, 419), kWhite);
    // Pixel (150, 100) lies at 7.5 cm across and 5 cm down, inside the picture. Pixels (5, 5) and
    // (593, 419) lie in the blank corners.
    EXPECT_NE(pixelAt(page, 150, 100), kWhite);
}

// A camera photo stored sideways (orientation 6). tavol-cli new turns it upright by quarter turns
// that the composition records; a record of seven fields, made before, shows it as stored.
TEST_F(CliOutput, NewTurnsPhotosUprightOldRecordsShowThemAsStored)
{
    // A 400 x 200 JPEG tagged with orientation 6; the helper returns the path it wrote.
    const QString photo = QString::fromStdString(writeOrientedJpeg(path("photo.jpg").toStdString(), 400, 200, 6));
    ASSERT_EQ(cli({"new", "-o", path("new.tavol"), photo}).exitCode, 0);
    QFile made(path("new.tavol"));
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    // The new record carries an eighth field after the "|false|0" that ends the seven-field record
    // below, and it ends in CRLF.
    EXPECT_TRUE(made.readAll().contains("|false|0|3\r\n"));
    // At 297 pixels across there are 10 pixels per cm, so (170, 57) is 17 cm across and 5.7 cm
    // down, inside the upright picture.
    ASSERT_EQ(cli({"render", path("new.tavol"), "-o", path("new.png"), "--width", "297"}).exitCode, 0);
    // Upright, 2 wide by 4 tall in the middle half of the page: 12.225 to 17.475 cm across,
    // 5.25 to 15.75 cm down; turned clockwise, the stored top-left corner is the top-right.
    const QImage upright(path("new.png"));
    EXPECT_TRUE(near(pixelAt(upright, 170, 57), kRed));
    EXPECT_TRUE(near(pixelAt(upright, 127, 57), kBlue));
    EXPECT_TRUE(near(pixelAt(upright, 170, 153), kGreen));

    QFile old(path("old.tavol"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // A hand-written old record naming the picture by bare name. The render has to find photo.jpg
    // beside old.tavol, since cli passes no working folder.
    old.write("29.7\n21\n1\nimage|photo.jpg|1;5;1;9|false|0;0;0;0|false|0\nz order\n0\n");
    old.close();
    ASSERT_EQ(cli({"render", path("old.tavol"), "-o", path("old.png"), "--width", "297"}).exitCode, 0);
    const QImage stored(path("old.png"));
    // Here the stored picture is not turned: red at top left, green to its right and blue below,
    // as the JPEG holds them.
    EXPECT_TRUE(near(pixelAt(stored, 15, 15), kRed));
    EXPECT_TRUE(near(pixelAt(stored, 85, 15), kGreen));
    EXPECT_TRUE(near(pixelAt(stored, 15, 45), kBlue));
}

struct FailureCase {
    const char* name;
    QStringList args; // "OUT" stands for the output path, "SAMPLE" for the sample
    int exitCode;
    const char* message; // on stderr; "OUT" stands for the output path
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

// Status 2 means the arguments were refused before any work began. Status 1 means they were
// accepted but generation or printing failed. An empty message matches any stderr.
const FailureCase kFailures[] = {
    {"two sizes at once", {"render", "SAMPLE", "-o", "OUT", "--dpi", "300", "--width", "100"}, 2, "usage"},
    {"resolution not a number", {"render", "SAMPLE", "-o", "OUT", "--dpi", "abc"}, 2, "usage"},
    {"no output", {"render", "SAMPLE"}, 2, "usage"},
    {"unknown option", {"render", "SAMPLE", "-o", "OUT", "--quality", "9"}, 2, "usage"},
    {"composition missing", {"render", "/nonexistent/x.tavol", "-o", "OUT"}, 2, ""},
    {"resolution zero", {"render", "SAMPLE", "-o", "OUT", "--dpi", "0"}, 1, "Generation of file OUT failed\n--dpi 0 gives"},
    {"empty output name", {"render", "SAMPLE", "-o", ""}, 2, "option -o needs a value"},
    {"output folder missing", {"render", "SAMPLE", "-o", "/nonexistent/x.jpg"}, 1,
     "Generation of file /nonexistent/x.jpg failed\nThe folder /nonexistent does not exist."},
    {"output extension unknown", {"render", "SAMPLE", "-o", "/tmp/x.xyz"}, 1, "failed\nThe extension .xyz names no"},
    {"print folder missing", {"print", "SAMPLE", "-o", "/nonexistent/x.pdf"}, 1,
     "Printing at 200 dpi failed\nThe folder /nonexistent does not exist."},
    {"negative width", {"render", "SAMPLE", "-o", "OUT", "--width", "-4"}, 1, "Generation of file OUT failed"},
    {"resolution too large", {"render", "SAMPLE", "-o", "OUT", "--dpi", "1e6"}, 1, "Generation of file OUT failed"},
    {"infinite resolution", {"render", "SAMPLE", "-o", "OUT", "--dpi", "inf"}, 1, "Generation of file OUT failed"},
    {"print resolution zero", {"print", "SAMPLE", "-o", "OUT", "--dpi", "0"}, 1, "Printing at 0 dpi failed\nThe resolution"},
    {"print page unknown", {"print", "SAMPLE", "-o", "OUT", "--page", "B5"}, 2, "usage"},
    {"print page of no size", {"print", "SAMPLE", "-o", "OUT", "--page", "0x15"}, 2, "usage"},
    {"print page turned sideways", {"print", "SAMPLE", "-o", "OUT", "--page", "A4-sideways"}, 2, "usage"},
    {"fitted without true size", {"print", "SAMPLE", "-o", "OUT", "--fit-if-needed"}, 2,
     "--fit-if-needed goes with --true-size"},
    // 29.7 x 21 cm on 14.8 x 10.5 cm.
    {"true size larger than the page", {"print", "SAMPLE", "-o", "OUT", "--true-size", "--page", "A6"}, 1,
     "Printing at 200 dpi failed\nThe page is 14.9 cm wider and 10.5 cm taller than the printable area of the paper."},
};

class CliFailure : public CliOutput, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CliFailure, ExitsWithTheRightCodeAndKeepsTheOldFile)
{
    const FailureCase& c = GetParam();
    const QString out = path("kept.jpg");
    {
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the previous picture");
    }
    QStringList args = c.args;
    // The anchored patterns replace only arguments that are exactly OUT or SAMPLE, never text
    // inside another argument.
    args.replaceInStrings(QRegularExpression("^OUT$"), out).replaceInStrings(QRegularExpression("^SAMPLE$"), kSample);
    const CliRun run = cli(args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QString(c.message).replace("OUT", out).toUtf8())) << run.err.toStdString();
    // No failure may also print the success line.
    EXPECT_FALSE(run.err.contains("has been generated"));
    QFile old(out);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("the previous picture"));
    // Exactly one entry, hidden files included, shows that the failed run left no temporary or
    // partial file in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, CliFailure, ::testing::ValuesIn(kFailures));

struct PrintCase {
    const char* name;
    QStringList options;
    double width, height; // points
};

void PrintTo(const PrintCase& c, std::ostream* os)
{
    *os << c.name;
}

// The sample's paper is landscape, so every page turns to landscape.
const PrintCase kPrints[] = {
    {"A4 by default", {}, 842, 595},
    {"Letter", {"--page", "Letter"}, 792, 612},
    {"A3 at 100 dpi", {"--page", "a3", "--dpi", "100"}, 1191, 842},
    {"Legal", {"--page", "Legal"}, 1008, 612},
    {"page in millimetres", {"--page", "100x150mm"}, 425.2, 283.5},
    {"A5 by name", {"--page", "a5"}, 595.3, 419.5},
    {"photo paper in centimetres", {"--page", "10x15"}, 425.2, 283.5},
    {"turned as asked", {"--page", "A4-portrait"}, 595.3, 841.9},
    {"true size on the paper's own page", {"--true-size"}, 841.9, 595.3},
    {"true size on a larger page", {"--true-size", "--page", "A3"}, 1190.6, 841.9},
};

TEST_F(CliOutput, RenderPaintsThePaperInItsColour)
{
    const QString picture = path("a.png");
    // A 40 x 30 solid red picture.
    writeSolidPicture(picture.toStdString(), 40, 30, kRed);
    const QString file = path("coloured.tavol");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A record that names the picture by its absolute path and ends in a background section giving
    // the paper colour 10;20;200.
    f.write(("29.7\r\n21\r\n1\r\nimage|" + picture.toUtf8() +
             "|5;15;8;22|false|0;0;0;0|false|0\r\nz order\r\n0\r\nbackground\r\n10;20;200\r\n"));
    f.close();
    const QString out = path("page.png");
    // 300 pixels across give 300 * 21 / 29.7 = 212 rows, about 10.1 pixels per cm.
    const CliRun run = cli({"render", file, "-o", out, "--width", "300"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    FIBITMAP* dib = FreeImage_Load(FIF_PNG, out.toLocal8Bit().constData(), 0);
    ASSERT_NE(dib, nullptr);
    RGBQUAD corner{}, middle{};
    const unsigned h = FreeImage_GetHeight(dib);
    // FreeImage stores rows bottom-up, so the row that is y from the top is h - 1 - y.
    FreeImage_GetPixelColor(dib, 3, h - 1 - 3, &corner); // rows bottom-up
    FreeImage_GetPixelColor(dib, 150, h - 1 - 106, &middle);
    FreeImage_Unload(dib);
    // Pixel (3, 3) lies on bare paper and must show the background colour, not white.
    EXPECT_EQ(RGB(corner.rgbRed, corner.rgbGreen, corner.rgbBlue), RGB(10, 20, 200));
    EXPECT_EQ(RGB(middle.rgbRed, middle.rgbGreen, middle.rgbBlue), kRed);
}

class CliPrint : public CliOutput, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(CliPrint, WritesOnePageOrientedLikeThePaper)
{
    const PrintCase& c = GetParam();
    const QString out = path("page.pdf");
    const CliRun run = cli(QStringList{"print", kSample, "-o", out} + c.options);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const PdfFacts pdf = readPdf(out);
    EXPECT_EQ(pdf.pages, 1);
    ASSERT_FALSE(pdf.mediaBoxes.isEmpty());
    // The one-point tolerance covers sizes such as 841.9 that a PDF page box states as 842.
    EXPECT_NEAR(pdf.mediaBoxes[0].width(), c.width, 1);
    EXPECT_NEAR(pdf.mediaBoxes[0].height(), c.height, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, CliPrint, ::testing::ValuesIn(kPrints));

// A 10 x 15 cm photo page, upright, one picture filling it.
class CliTrueSize : public CliOutput {
protected:
    void SetUp() override
    {
        // A 100 x 150 picture on 10 x 15 cm paper has the same 2:3 shape, so it fills the page.
        writeSolidPicture(path("photo.png").toStdString(), 100, 150, kRed);
        const CliRun made = cli({"new", "-o", composition, "--paper", "10x15", path("photo.png")});
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    }

    // The printed page and where its picture went, in points.
    struct Printed {
        QSizeF page;
        QRectF picture;
        QSize pixels;
    };
    Printed print(const QStringList& options)
    {
        const QString out = path("page.pdf");
        // Removing the old PDF keeps a failed run from being judged on the previous test's output.
        QFile::remove(out);
        const CliRun run = cli(QStringList{"print", composition, "-o", out} + options);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        const PdfFacts pdf = readPdf(out);
        // When the PDF is not one page with one placement and one image, the test records a
        // failure and returns an empty Printed rather than indexing into missing entries.
        if (pdf.mediaBoxes.size() != 1 || pdf.placements.size() != 1 || pdf.images.size() != 1) {
            ADD_FAILURE() << "one page with one picture expected";
            return {};
        }
        const QRectF p = pdf.placements[0];
        // Placements are given in 1200 dpi units, so multiplying by 72 / 1200 gives points.
        const double points = 72.0 / 1200; // the command line's PDF draws at 1200 dpi
        return {pdf.mediaBoxes[0], QRectF(p.x() * points, p.y() * points, p.width() * points, p.height() * points),
                pdf.images[0]};
    }

    // Its initializer calls path(), which works because the base's dir is constructed before this
    // member.
    const QString composition = path("photo.tavol");
};

TEST_F(CliTrueSize, ThePicturesPointsAreThePapersCentimetres)
{
    const double width = 10 / 2.54 * 72, height = 15 / 2.54 * 72; // 283.46 x 425.20 pt
    // The page is as large as the paper, to the next whole point (what a PDF page measures).
    const Printed own = print({"--true-size"});
    // 283.46 and 425.20 points round up to 284 and 426.
    EXPECT_EQ(own.page, QSizeF(284, 426));
    // At 200 dpi, 10 / 2.54 * 200 = 787.4 and 15 / 2.54 * 200 = 1181.1 give 787 x 1181 pixels.
    EXPECT_EQ(own.pixels, QSize(787, 1181)); // 200 dpi
    EXPECT_NEAR(own.picture.width(), width, 0.1);
    EXPECT_NEAR(own.picture.height(), height, 0.1);
    EXPECT_NEAR(own.picture.center().x(), 142, 0.1);
    EXPECT_NEAR(own.picture.center().y(), 213, 0.1);

    // On A4, turned like the paper, the same size in the middle of the sheet.
    const Printed onA4 = print({"--true-size", "--page", "A4", "--dpi", "100"});
    EXPECT_NEAR(onA4.page.width(), 595.3, 1);
    EXPECT_NEAR(onA4.picture.width(), width, 0.1);
    EXPECT_NEAR(onA4.picture.height(), height, 0.1);
    EXPECT_NEAR(onA4.picture.center().x(), onA4.page.width() / 2, 0.1);
    EXPECT_NEAR(onA4.picture.center().y(), onA4.page.height() / 2, 0.1);

    // Fitted, as printing always was, the page fills A4 but for its margin.
    const Printed fitted = print({"--page", "A4"});
    // When not at true size, the picture scales up to fill the A4 sheet within its margin, to more
    // than 1.8 times its true width.
    EXPECT_GT(fitted.picture.width(), 1.8 * width);
}

TEST_F(CliTrueSize, APageLargerThanThePaperFailsUnlessFittedIsAsked)
{
    const QString out = path("small.pdf");
    // A6-landscape is 14.8 x 10.5 cm and stays landscape. The upright 10 x 15 page fits across but
    // is 15 - 10.5 = 4.5 cm too tall, so only the height is reported.
    const CliRun refused = cli({"print", composition, "-o", out, "--true-size", "--page", "A6-landscape"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err.trimmed(),
              QByteArray("Printing at 200 dpi failed\nThe page is 4.5 cm taller than the printable area of the paper."));
    EXPECT_FALSE(QFile::exists(out));

    const Printed fitted = print({"--true-size", "--fit-if-needed", "--page", "A6-landscape"});
    EXPECT_NEAR(fitted.page.width(), 419.5, 1);
    EXPECT_LT(fitted.picture.height(), fitted.page.height());
    // When fitted, the picture shrinks below the page height and keeps its 10 : 15 shape.
    EXPECT_NEAR(fitted.picture.width() / fitted.picture.height(), 10.0 / 15, 0.01);
}

} // namespace
} // namespace tavol
