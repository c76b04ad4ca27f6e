// The colours of generated pictures: drawn in sRGB from pictures in any profile, written with the
// profile they are in.
#include "output/ImageGeneration.h"

#include "OutputFixture.h"
#include "browser/ThumbnailReader.h"
#include "output/Printing.h"
#include "support/CliRun.h"
#include "model/PictureHeader.h"
#include "platform/ColourConversion.h"
#include "support/ColourPictures.h"
#include "support/Pdf.h"
#include "model/DrawableText.h"

#include <FreeImagePlus.h>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <functional>
#include <ostream>

namespace tavol {
namespace {

using namespace testing;

// The ICC profile a written file embeds; empty without one.
std::string embeddedProfile(const std::string& path)
{
    if (FreeImage_GetFileType(path.c_str()) == FIF_PNG) {
        QFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        return PictureHeader::pngProfile([&bytes](long long at, void* to, size_t n) {
            const size_t got = at >= bytes.size() ? 0 : std::min(n, size_t(bytes.size() - at));
            std::memcpy(to, bytes.constData() + at, got);
            return got;
        });
    }
    fipImage read;
    if (!read.load(path.c_str()))
        return {};
    const FIICCPROFILE* profile = FreeImage_GetICCProfile(read);
    return profile && profile->size > 0 ? std::string(static_cast<const char*>(profile->data), profile->size)
                                        : std::string();
}

COLORREF filePixel(const std::string& path, int x, int yFromTop)
{
    fipImage read;
    EXPECT_TRUE(read.load(path.c_str()));
    RGBQUAD q{};
    read.getPixelColor(unsigned(x), read.getHeight() - 1 - unsigned(yFromTop), &q);
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

class OutputColours : public OutputFixture {
protected:
    void SetUp() override
    {
        OutputFixture::SetUp();
        doc.setPaperSize(10, 5);
        doc.setBackgroundColor(kPatches[3]);
        // A picture in a wide-gamut profile on the left half of the page.
        const std::string wide = wideGamutProfile();
        place(writePatches(path("wide.tif"), 80, 80, wide, wide), {0, 5, 0, 5});
    }
    std::string writeProfile(const std::string& bytes)
    {
        const std::string file = path("output.icc");
        EXPECT_TRUE(writeFile(file, bytes));
        return file;
    }
};

class SrgbFiles : public OutputColours, public ::testing::WithParamInterface<const char*> {};

// Pictures are drawn in sRGB whatever profile they are in, and the file says it is sRGB.
TEST_P(SrgbFiles, EmbedTheSrgbProfile)
{
    const std::string out = path(std::string("page.") + GetParam());
    ASSERT_TRUE(GenerateImage(doc, 100, 50, out, messages)) << messages.texts().front();
    EXPECT_EQ(embeddedProfile(out), ColourConversion::srgbProfile());
    // The picture's top-left patch and the paper, as sRGB (the JPEG moves them a little).
    EXPECT_TRUE(near(filePixel(out, 12, 12), kPatches[0], 8));
    EXPECT_TRUE(near(filePixel(out, 90, 25), kPatches[3], 8));
}

INSTANTIATE_TEST_SUITE_P(Formats, SrgbFiles, ::testing::Values("jpg", "png", "tif", "webp"));

// With an output profile, the page is converted into it and the file embeds it.
TEST_F(OutputColours, AnOutputProfileConvertsThePageAndIsEmbedded)
{
    const std::string wide = wideGamutProfile();
    const std::string out = path("page.png");
    OutputOptions options;
    options.printerProfile = writeProfile(wide);
    ASSERT_TRUE(GenerateImage(doc, 100, 50, out, messages, {}, options));
    EXPECT_EQ(embeddedProfile(out), wide);
    EXPECT_TRUE(near(filePixel(out, 12, 12), fromSrgb(wide, kPatches[0]), 3));
    EXPECT_TRUE(near(filePixel(out, 90, 25), fromSrgb(wide, kPatches[3]), 1));
    EXPECT_FALSE(near(fromSrgb(wide, kPatches[3]), kPatches[3], 20)) << "the conversion shows";
}

struct PrintPath {
    const char* name;
    bool fitted; // File > Print, else Print at a resolution
};

void PrintTo(const PrintPath& c, std::ostream* os)
{
    *os << c.name;
}

class PrinterProfilePrints : public OutputColours, public ::testing::WithParamInterface<PrintPath> {
protected:
    static COLORREF swapped(COLORREF c) { return RGB(GetGValue(c), GetRValue(c), GetBValue(c)); }
    static COLORREF of(const QImage& picture, double fx, double fy)
    {
        const QRgb p = picture.pixel(int(fx * picture.width()), int(fy * picture.height()));
        return RGB(qRed(p), qGreen(p), qBlue(p));
    }
    static COLORREF of(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }
};

// Through a printer's profile that swaps red and green, the page reaches the printer with red and
// green swapped in the picture (itself in a wide-gamut profile), the paper and the words, either
// way it is printed.
TEST_P(PrinterProfilePrints, ConvertPicturesPaperAndWords)
{
    const COLORREF ink = RGB(200, 30, 60);
    TextStyle style;
    style.colour = ink;
    style.paperBehind = false;
    auto& words = static_cast<CDrawableText&>(*doc.page().objectAt(doc.addText("Ink", style)));
    words.m_position = {1, 4, 6, 9};
    OutputOptions options;
    options.printerProfile = writeProfile(swappedRedGreenProfile());
    const QString file = QString::fromStdString(path("printed.pdf"));
    {
        QPdfWriter writer(file);
        writer.setResolution(100);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Landscape);
        std::string failure;
        if (GetParam().fitted)
            ASSERT_TRUE(printFittedPage(doc, writer, &failure, options)) << failure;
        else
            ASSERT_TRUE(PrintAtResolution(doc, 100, writer, messages, {}, {}, options));
    }
    const PdfFacts pdf = readPdf(file);
    ASSERT_EQ(pdf.pictures.size(), 1);
    const QImage& picture = pdf.pictures[0];
    COLORREF patch = 0, paper = 0;
    if (GetParam().fitted) {
        // The picture alone, as held (bottom row first: the drawing turns it upright), the
        // paper a fill around it.
        patch = of(picture, 0.25, 0.75);
        ASSERT_FALSE(pdf.fills.isEmpty());
        paper = of(pdf.fills[0].colour);
    } else {
        // The whole page as one picture: the picture on its left half, the paper on the right.
        patch = of(picture, 0.125, 0.25);
        paper = of(picture, 0.95, 0.9);
    }
    EXPECT_TRUE(near(patch, swapped(kPatches[0]), 10));
    EXPECT_TRUE(near(paper, swapped(kPatches[3]), GetParam().fitted ? 1 : 6));
    ASSERT_EQ(pdf.textColours.size(), 1);
    EXPECT_TRUE(near(of(pdf.textColours[0]), swapped(ink), 1));
}

INSTANTIATE_TEST_SUITE_P(Paths, PrinterProfilePrints,
                         ::testing::Values(PrintPath{"Fitted", true}, PrintPath{"AtAResolution", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A printer's profile that cannot be used stops either print before anything is drawn.
TEST_F(OutputColours, APrinterProfileThatCannotBeUsedPrintsNothing)
{
    OutputOptions options;
    options.printerProfile = writeProfile(greyProfile());
    const std::string reason =
        "The colour profile " + options.printerProfile + " cannot be used: it does not describe RGB colours.";
    QPdfWriter writer(QString::fromStdString(path("printed.pdf")));
    std::string failure;
    EXPECT_FALSE(printFittedPage(doc, writer, &failure, options));
    EXPECT_EQ(failure, reason);
    bool drawn = false;
    EXPECT_FALSE(PrintAtResolution(doc, 100, writer, messages, [&drawn](bool) { drawn = true; }, {}, options));
    EXPECT_FALSE(drawn);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Printing at 100 dpi failed\n" + reason});
}

struct RefusedOutput {
    const char* name;
    std::string profile; // written to the profile file; none: no file
    const char* reason;
};

void PrintTo(const RefusedOutput& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedOutputProfiles : public OutputColours, public ::testing::WithParamInterface<RefusedOutput> {};

// A profile that cannot be used is refused before anything is drawn, and nothing is written.
TEST_P(RefusedOutputProfiles, AreRefusedBeforeDrawing)
{
    const RefusedOutput& c = GetParam();
    const std::string profile = c.profile.empty() ? path("missing.icc") : writeProfile(c.profile);
    const std::string out = path("page.jpg");
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    bool drawn = false;
    OutputOptions options;
    options.printerProfile = profile;
    EXPECT_FALSE(GenerateImage(doc, 100, 50, out, messages, [&drawn](bool) { drawn = true; }, options));
    EXPECT_FALSE(drawn);
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"Generation of file " + out + " failed\nThe colour profile " + profile + c.reason});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, RefusedOutputProfiles,
    ::testing::Values(RefusedOutput{"Missing", "", " cannot be read."},
                      RefusedOutput{"Garbage", std::string(400, 'x'),
                                    " cannot be used: it is not an ICC profile that can be read."},
                      RefusedOutput{"Grey", greyProfile(), " cannot be used: it does not describe RGB colours."}),
    [](const auto& info) { return std::string(info.param.name); });

// A grey photo of level 128 tagged with a linear grey profile, covering a square page.
class GreyPicture : public OutputFixture {
protected:
    void SetUp() override
    {
        OutputFixture::SetUp();
        doc.setPaperSize(10, 10);
        picture = writeGreyJpeg(path("grey.jpg"), 120, 120, 128, linearGreyProfile());
        place(picture, {0, 10, 0, 10});
    }

public: // what each path takes of the test
    using OutputFixture::doc;
    using OutputFixture::messages;
    using OutputFixture::path;
    std::string picture;
};

struct GreyPath {
    const char* name;
    // The grey level the path shows in the middle of the picture; -1 when it showed nothing.
    std::function<int(GreyPicture& test)> shown;
};

void PrintTo(const GreyPath& c, std::ostream* os)
{
    *os << c.name;
}

int middleOf(const std::string& file)
{
    const QImage read(QString::fromStdString(file));
    return read.isNull() ? -1 : qGreen(read.pixel(read.width() / 2, read.height() / 2));
}

int middleOf(const fipImage& picture)
{
    if (!picture.isValid())
        return -1;
    RGBQUAD q{};
    const_cast<fipImage&>(picture).getPixelColor(picture.getWidth() / 2, picture.getHeight() / 2, &q);
    return q.rgbGreen;
}

class GreyPaths : public GreyPicture, public ::testing::WithParamInterface<GreyPath> {};

// Every path a picture is shown by converts it alike: the page as loaded, its thumbnail, the
// desktop's Generate image and print, and the command line's render all show 188, none 128.
TEST_P(GreyPaths, ShowTheConvertedLevel)
{
    EXPECT_NEAR(GetParam().shown(*this), 188, 3);
}

const GreyPath kGreyPaths[] = {
    {"PageAsLoaded",
     [](GreyPicture& t) { return middleOf(static_cast<const CDrawableImage&>(*t.doc.page().objectAt(0)).image()); }},
    {"Thumbnail",
     [](GreyPicture& t) {
         fipImage thumbnail;
         int w = 0, h = 0;
         return ThumbnailReader::read(thumbnail, t.picture, 64, w, h) ? middleOf(thumbnail) : -1;
     }},
    {"GenerateImage",
     [](GreyPicture& t) {
         const std::string out = t.path("page.png");
         return GenerateImage(t.doc, 200, 200, out, t.messages) ? middleOf(out) : -1;
     }},
    {"Print",
     [](GreyPicture& t) {
         const std::string pdf = t.path("page.pdf");
         {
             QPdfWriter writer(QString::fromStdString(pdf));
             writer.setResolution(300);
             writer.setPageLayout(QPageLayout(QPageSize(QSizeF(100, 100), QPageSize::Millimeter),
                                              QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
             if (!PrintAtResolution(t.doc, 50, writer, t.messages))
                 return -1;
         }
         const CliRun shown = runCli(QStringLiteral("pdftoppm"), {"-r", "30", "-png", "-singlefile",
                                                                  QString::fromStdString(pdf),
                                                                  QString::fromStdString(t.path("printed"))});
         return shown.exitCode == 0 ? middleOf(t.path("printed.png")) : -1;
     }},
    {"Render",
     [](GreyPicture& t) {
         const std::string saved = t.path("saved.tavol"), out = t.path("rendered.png");
         if (!t.doc.OnSaveDocument(saved))
             return -1;
         const CliRun run = runCli(QStringLiteral(TAVOL_CLI), {"render", QString::fromStdString(saved), "-o",
                                                               QString::fromStdString(out), "--width", "200"});
         return run.exitCode == 0 ? middleOf(out) : -1;
     }},
};

INSTANTIATE_TEST_SUITE_P(Paths, GreyPaths, ::testing::ValuesIn(kGreyPaths),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tavol
