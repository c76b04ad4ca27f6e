// The desktop's output of an open composition goes through the command line's render path: the
// same file byte for byte, pictures no larger than they print, and a clear failure, with the
// composition untouched, when a picture has gone since it was opened.
#include "output/ImageGeneration.h"
#include "output/Printing.h"

#include "OutputFixture.h"
#include "support/CliRun.h"
#include "support/Pdf.h"

#include <QBuffer>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QPrinter>
#include <functional>
#include <algorithm>
#include <cmath>
#include <ostream>

namespace tavol {
namespace {

using namespace testing;

QByteArray bytesOf(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Smooth colour fields with an edge, so a shifted crop, a wrong scale or another decode shows.
PixelFunction photo(int w, int h)
{
    return [w, h](int x, int y) {
        return RGB(255 * x / w, 255 * y / h, (x * 7 + y * 3) % 256 > 128 ? 200 : 40);
    };
}

// A composition of JPEG photos far larger than the page shows them: one plain, one turned by a
// quarter and cropped, one cropped and rotated by an angle, as the desktop holds it.
class DesktopOutput : public OutputFixture {
protected:
    void SetUp() override
    {
        OutputFixture::SetUp();
        doc.setPaperSize(29.7, 21.0);
        doc.setBackgroundColor(RGB(240, 230, 200));
        const std::string wide = writePicture(path("wide.jpg"), 1600, 1200, photo(1600, 1200));
        const std::string tall = writePicture(path("tall.jpg"), 1200, 1600, photo(1200, 1600));
        place(wide, {1, 7, 1, 9});
        CDrawableImage& turned = place(tall, {1, 9, 11, 17});
        turned.Rotate90();
        turned.SetCrop(100, 200, 1500, 1100);
        turned.m_position = {1, 9, 11, 17};
        CDrawableImage& rotated = place(wide, {11, 19, 18, 26.3});
        rotated.SetCrop(300, 200, 1100, 800);
        rotated.m_rotated = true;
        rotated.m_angle = 17.5;
        doc.page().setZOrder({1, 2, 0});
    }

    // What the editing document holds, to see that output changed none of it.
    struct Held {
        std::string file;
        PageRect position;
        unsigned width = 0, height = 0;
        bool cropped = false, rotated = false;
        int turns = 0;
        bool operator==(const Held&) const = default;
    };
    std::vector<Held> held() const
    {
        std::vector<Held> out;
        for (int i = 0; i < doc.page().getObjectCount(); ++i) {
            const auto& image = static_cast<const CDrawableImage&>(*doc.page().objectAt(i));
            out.push_back({image.m_file_name, image.m_position, image.image().getWidth(), image.image().getHeight(),
                           image.m_cropped, image.m_rotated, image.quarterTurns()});
        }
        return out;
    }
};

struct SameFileCase {
    const char* name;
    const char* file; // the output file name, whose extension names the format
    double dpi;
};

void PrintTo(const SameFileCase& c, std::ostream* os)
{
    *os << c.name;
}

const SameFileCase kSameFile[] = {
    {"JPEG at 40 dpi", "page.jpg", 40},   // every photo decoded at an eighth or a quarter
    {"PNG at 75 dpi", "page.png", 75},    // a half
    {"BMP at 150 dpi", "page.bmp", 150},  // the plain one whole
};

class SameFileAsTheCommandLine : public DesktopOutput, public ::testing::WithParamInterface<SameFileCase> {};

TEST_P(SameFileAsTheCommandLine, GenerateImageWritesWhatRenderWritesOfTheSavedComposition)
{
    const SameFileCase& c = GetParam();
    const std::string saved = path("saved.tavol");
    ASSERT_TRUE(doc.OnSaveDocument(saved));
    const std::vector<Held> before = held();
    const std::string fromCli = path(std::string("cli-") + c.file);
    const CliRun run = runCli(QStringLiteral(TAVOL_CLI),
                              {"render", QString::fromStdString(saved), "-o", QString::fromStdString(fromCli), "--dpi",
                               QString::number(c.dpi)});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();

    const auto size = outputSizeForResolution(doc.getPaperWidth(), doc.getPaperHeight(), c.dpi);
    ASSERT_TRUE(size);
    const std::string fromDesktop = path(std::string("desktop-") + c.file);
    ASSERT_TRUE(GenerateImage(doc, size->width, size->height, fromDesktop, messages));
    const QByteArray expected = bytesOf(fromCli);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_TRUE(bytesOf(fromDesktop) == expected) << "the desktop's file differs from the command line's";
    EXPECT_EQ(held(), before);
    EXPECT_FALSE(doc.getChanged());
}

INSTANTIATE_TEST_SUITE_P(Cases, SameFileAsTheCommandLine, ::testing::ValuesIn(kSameFile));

TEST_F(DesktopOutput, PrintAtAResolutionPrintsWhatPrintPrintsOfTheSavedComposition)
{
    const std::string saved = path("saved.tavol");
    ASSERT_TRUE(doc.OnSaveDocument(saved));
    const std::string fromCli = path("cli.pdf");
    const CliRun run = runCli(QStringLiteral(TAVOL_CLI), {"print", QString::fromStdString(saved), "-o",
                                                          QString::fromStdString(fromCli), "--dpi", "60"});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    // The desktop's print on a PDF device set up as the command line sets up its own.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setTitle("Tavol");
        writer.setCreator("Tavol");
        writer.setResolution(1200);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
        ASSERT_TRUE(PrintAtResolution(doc, 60, writer, messages));
    }
    // Both files, but for the moment each was made at, hold the same bytes.
    auto timeless = [](QByteArray bytes) {
        return QString::fromLatin1(bytes).remove(QRegularExpression("/CreationDate \\([^)]*\\)")).toLatin1();
    };
    const QByteArray expected = timeless(bytesOf(fromCli));
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_TRUE(timeless(pdf.data()) == expected) << "the desktop's PDF differs from the command line's";
}

// A picture deleted after the composition was opened: each output way says which and why, and
// leaves the composition as it was.
struct GoneCase {
    const char* name;
    std::function<bool(CTavolDoc&, const std::string& folder, MessageService&, std::string& failure)> output;
    std::string firstLine; // of the message, "" when the reason alone is told
};

void PrintTo(const GoneCase& c, std::ostream* os)
{
    *os << c.name;
}

const GoneCase kGone[] = {
    {"Generate image",
     [](CTavolDoc& doc, const std::string& folder, MessageService& messages, std::string&) {
         return GenerateImage(doc, 297, 210, folder + "/out.jpg", messages);
     },
     "Generation of file %F/out.jpg failed"},
    {"Print at a resolution",
     [](CTavolDoc& doc, const std::string& folder, MessageService& messages, std::string&) {
         QPrinter printer(QPrinter::HighResolution);
         printer.setOutputFormat(QPrinter::PdfFormat);
         printer.setOutputFileName(QString::fromStdString(folder + "/out.pdf"));
         return PrintAtResolution(doc, 50, printer, messages);
     },
     "Printing at 50 dpi failed"},
    {"File > Print",
     [](CTavolDoc& doc, const std::string& folder, MessageService&, std::string& failure) {
         QPrinter printer(QPrinter::HighResolution);
         printer.setOutputFormat(QPrinter::PdfFormat);
         printer.setOutputFileName(QString::fromStdString(folder + "/out.pdf"));
         return printFittedPage(doc, printer, &failure);
     },
     ""},
};

class PictureGone : public DesktopOutput, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(PictureGone, OutputFailsClearlyAndTheCompositionStaysAsItWas)
{
    const GoneCase& c = GetParam();
    doc.setChanged();
    const std::vector<Held> before = held();
    const std::string gone = path("tall.jpg");
    ASSERT_TRUE(QFile::remove(QString::fromStdString(gone)));
    std::string failure;
    EXPECT_FALSE(c.output(doc, dir.path().toStdString(), messages, failure));
    std::string text = failure;
    if (!c.firstLine.empty()) {
        ASSERT_EQ(messages.texts().size(), 1u);
        text = messages.texts()[0];
        std::string first = c.firstLine;
        if (const auto at = first.find("%F"); at != std::string::npos)
            first.replace(at, 2, dir.path().toStdString());
        ASSERT_EQ(text.substr(0, text.find('\n')), first);
        text = text.substr(text.find('\n') + 1);
    }
    EXPECT_EQ(text.rfind("Unable to load image file " + gone, 0), 0u) << text;
    EXPECT_FALSE(QFile::exists(dir.filePath("out.jpg")));
    EXPECT_FALSE(QFile::exists(dir.filePath("out.pdf")));
    EXPECT_EQ(held(), before);
    EXPECT_TRUE(doc.getChanged());
}

INSTANTIATE_TEST_SUITE_P(Cases, PictureGone, ::testing::ValuesIn(kGone));

TEST_F(DesktopOutput, FilePrintEmbedsNoPictureLargerThanItPrints)
{
    // A large photo printed small, and a small picture printed large: the first reaches the PDF
    // at its printed size, the second at its own.
    doc.deleteAllObjects();
    place(writeQuadrantPicture(path("big.jpg"), 1600, 1200), {2, 5, 2, 6});
    place(writeQuadrantPicture(path("small.png"), 40, 30), {8, 20, 10, 26});
    const QString file = QString::fromStdString(path("page.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setResolution(300);
    printer.setFullPage(true); // device pixels are the page's, as rendered back below
    const IntRect area{0, 0, printer.width() - 1, printer.height() - 1};
    const IntRect big = PageToScreen(area, {0, 21.0, 0, 29.7}, {2, 5, 2, 6});
    const IntRect small = PageToScreen(area, {0, 21.0, 0, 29.7}, {8, 20, 10, 26});
    ASSERT_LT(big.width(), 1600 / 2); // printed at less than half the photo's pixels
    ASSERT_TRUE(printFittedPage(doc, printer));

    const PdfFacts pdf = readPdf(file);
    EXPECT_EQ(pdf.pages, 1);
    ASSERT_EQ(pdf.images.size(), 2);
    QList<QSize> sizes = pdf.images;
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    EXPECT_EQ(sizes[0], QSize(40, 30));
    EXPECT_EQ(sizes[1], QSize(big.width(), big.height()));
    // The page still looks right: rendered back at the printer's resolution, each picture shows its
    // four quadrants where they belong.
    const CliRun shown = runCli(QStringLiteral("pdftoppm"), {"-r", "300", "-png", "-singlefile", file,
                                                             QString::fromStdString(path("shown"))});
    ASSERT_EQ(shown.exitCode, 0) << shown.err.constData();
    const QImage page(QString::fromStdString(path("shown.png")));
    ASSERT_FALSE(page.isNull());
    for (const IntRect& r : {big, small}) {
        const int x1 = r.left + r.width() / 4, x2 = r.left + 3 * r.width() / 4;
        const int y1 = r.top + r.height() / 4, y2 = r.top + 3 * r.height() / 4;
        EXPECT_TRUE(near(pixelAt(page, x1, y1), kRed)) << x1 << "," << y1;
        EXPECT_TRUE(near(pixelAt(page, x2, y1), kGreen)) << x2 << "," << y1;
        EXPECT_TRUE(near(pixelAt(page, x1, y2), kBlue)) << x1 << "," << y2;
        EXPECT_TRUE(near(pixelAt(page, x2, y2), kWhite)) << x2 << "," << y2;
    }
    EXPECT_EQ(held().size(), 2u);
    EXPECT_EQ(static_cast<const CDrawableImage&>(*doc.page().objectAt(0)).image().getWidth(), 1600u);
}

} // namespace
} // namespace tavol
