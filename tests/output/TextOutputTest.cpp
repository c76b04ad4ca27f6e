// Words on the page in every output. They never leave their box: a text box, unturned and turned
// a quarter, and a picture's caption, each holding texts from none to ten thousand characters at
// sizes from 1 to 1000 points, rendered as image generation renders a page; every pixel outside
// the box is the paper's colour. Generate image writes what tavol-cli render writes, words and
// all, and in printed PDFs (tavol-cli print, File > Print) the words stay text.
#include "model/DrawableText.h"
#include "output/ImageGeneration.h"
#include "output/Printing.h"

#include "OutputFixture.h"
#include "support/CliRun.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace tavol {
namespace {

using namespace testing;

constexpr COLORREF kPaper = RGB(255, 255, 255);
constexpr COLORREF kPicture = RGB(0, 0, 255);
constexpr COLORREF kInk = RGB(200, 0, 0);
// 20 pixels a centimetre on a paper of 20 x 10 cm.
constexpr double kPaperWidth = 20, kPaperHeight = 10;
constexpr int kPixelsPerCm = 20;

std::string tenThousand()
{
    std::string text;
    for (int i = 0; text.size() < 10000; ++i)
        text += std::string(size_t(1 + (i * 5) % 11), char('a' + i % 26)) + (i % 61 == 60 ? "\n" : " ");
    text.resize(10000);
    return text;
}

struct Words {
    const char* name;
    std::string text;
};

const std::vector<Words>& wordsTable()
{
    static const std::vector<Words> table = {
        {"nothing", ""},
        {"one word", "Lena"},
        {"a word longer than the box", std::string(200, 'M')},
        {"many lines", "one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten\neleven\ntwelve"},
        {"ten thousand characters", tenThousand()},
    };
    return table;
}

const double kSizes[] = {1, 12, 72, 1000};

enum class Kind { TextBox, TurnedTextBox, CaptionBelow, CaptionAbove, CaptionOver };

struct InkCase {
    size_t words;
    double size;
    Kind kind;
};

const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::TextBox: return "a text box";
    case Kind::TurnedTextBox: return "a text box turned a quarter";
    case Kind::CaptionBelow: return "a caption below";
    case Kind::CaptionAbove: return "a caption above";
    case Kind::CaptionOver: return "a caption over the picture";
    }
    return "";
}

void PrintTo(const InkCase& c, std::ostream* os)
{
    *os << wordsTable()[c.words].name << " at " << c.size << " pt in " << kindName(c.kind);
}

std::vector<InkCase> inkCases()
{
    std::vector<InkCase> cases;
    for (size_t w = 0; w < wordsTable().size(); ++w)
        for (const double size : kSizes)
            for (const Kind kind :
                 {Kind::TextBox, Kind::TurnedTextBox, Kind::CaptionBelow, Kind::CaptionAbove, Kind::CaptionOver})
                cases.push_back({w, size, kind});
    return cases;
}

class TextInk : public OutputFixture, public ::testing::WithParamInterface<InkCase> {
protected:
    void SetUp() override
    {
        OutputFixture::SetUp();
        doc.setPaperSize(kPaperWidth, kPaperHeight);
        doc.setBackgroundColor(kPaper);
    }
};

// Whether pixel (x, y) lies wholly outside rect (cm) grown by a pixel, at kPixelsPerCm: a pixel
// that the box's edge crosses may carry some of an edge's grey.
bool outside(int x, int y, const PageRect& rect)
{
    const double s = kPixelsPerCm;
    return x + 1 < std::floor(rect.left * s) || x > std::ceil(rect.right * s) || y + 1 < std::floor(rect.top * s) ||
           y > std::ceil(rect.bottom * s);
}

TEST_P(TextInk, NoInkOutsideTheBox)
{
    const InkCase& c = GetParam();
    const std::string& text = wordsTable()[c.words].text;
    TextStyle style;
    style.size = c.size;
    style.colour = kInk;
    // The rectangles drawing may cover: the text's box, or the picture and its caption's box.
    std::vector<PageRect> allowed;
    if (c.kind == Kind::TextBox || c.kind == Kind::TurnedTextBox) {
        const int index = doc.addText(text, style);
        auto& box = static_cast<CDrawableText&>(*doc.page().objectAt(index));
        box.m_position = {3, 5.5, 4, 10};
        if (c.kind == Kind::TurnedTextBox)
            box.Rotate90();
        allowed.push_back(box.m_position);
    } else {
        CDrawableImage& picture = placeSolid(kPicture, {3, 7, 6, 12});
        picture.m_caption.templ = text;
        picture.m_caption.style = style;
        picture.m_caption.place = c.kind == Kind::CaptionBelow   ? CaptionPlace::Below
                                  : c.kind == Kind::CaptionAbove ? CaptionPlace::Above
                                                                 : CaptionPlace::Over;
        allowed.push_back(picture.m_position);
        if (picture.m_caption.present())
            allowed.push_back(picture.m_caption.box(picture.m_position));
    }
    std::string failure;
    const QImage page = renderPage(doc, {int(kPaperWidth) * kPixelsPerCm, int(kPaperHeight) * kPixelsPerCm}, &failure);
    ASSERT_FALSE(page.isNull()) << failure;
    int stray = 0, inked = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            bool inAny = false;
            for (const PageRect& r : allowed)
                inAny = inAny || !outside(x, y, r);
            const COLORREF colour = pixelAt(page, x, y);
            if (!inAny && colour != kPaper && ++stray <= 5)
                ADD_FAILURE() << "ink at " << x << ", " << y;
            inked += inAny && colour != kPaper && colour != kPicture ? 1 : 0;
        }
    }
    EXPECT_EQ(stray, 0);
    // Words that fit at a readable size are there to be seen.
    if (!text.empty() && c.size == 12)
        EXPECT_GT(inked, 20) << "the words were drawn";
}

INSTANTIATE_TEST_SUITE_P(Table, TextInk, ::testing::ValuesIn(inkCases()));

// Two pages of A5 across: on each a photo with its caption and a text box, and a footer that
// numbers the pages.
class WordsOutput : public OutputFixture {
protected:
    void SetUp() override
    {
        OutputFixture::SetUp();
        doc.setPaperSize(21, 14.8);
        doc.setBackgroundColor(RGB(250, 245, 235));
        HeaderFooter footer;
        footer.centre = "Page {page} of {pages}";
        doc.setFooter(footer);
        onPage("Lena is seven", "beach.png", "{name} at the sea");
        doc.newPage();
        doc.setCurrentPage(1);
        onPage("Second page words", "dune.png", "{file} on page {page}");
        doc.setCurrentPage(0);
    }
    void onPage(const std::string& words, const std::string& picture, const std::string& caption)
    {
        CDrawableImage& image = place(writeQuadrantPicture(path(picture), 300, 200), {2, 8, 2, 11});
        image.m_caption.templ = caption;
        image.m_caption.style.size = 12;
        TextStyle style;
        style.size = 20;
        style.bold = true;
        const int index = doc.addText(words, style);
        doc.page().objectAt(index)->m_position = {3, 6, 12, 20};
    }
    // The text of page (from 1) of a PDF, its white space made single spaces.
    static QString pdfText(const QString& pdf, int page)
    {
        const CliRun run = runCli(QStringLiteral("pdftotext"),
                                  {"-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
        EXPECT_EQ(run.exitCode, 0) << run.err.constData();
        return QString::fromUtf8(run.out).simplified();
    }
    static void expectWordsOf(const QString& text, int page)
    {
        if (page == 1) {
            EXPECT_TRUE(text.contains("Lena is seven")) << text.toStdString();
            EXPECT_TRUE(text.contains("beach at the sea")) << text.toStdString();
            EXPECT_TRUE(text.contains("Page 1 of 2")) << text.toStdString();
            EXPECT_FALSE(text.contains("Second page words")) << text.toStdString();
        } else {
            EXPECT_TRUE(text.contains("Second page words")) << text.toStdString();
            EXPECT_TRUE(text.contains("dune.png on page 2")) << text.toStdString();
            EXPECT_TRUE(text.contains("Page 2 of 2")) << text.toStdString();
            EXPECT_FALSE(text.contains("Lena")) << text.toStdString();
        }
    }
};

TEST_F(WordsOutput, GenerateImageWritesWhatRenderWritesWordsAndAll)
{
    const std::string saved = path("words.tavol");
    ASSERT_TRUE(doc.OnSaveDocument(saved));
    for (const int page : {1, 2}) {
        SCOPED_TRACE("page " + std::to_string(page));
        doc.setCurrentPage(page - 1);
        const std::string fromCli = path("cli-" + std::to_string(page) + ".png");
        const CliRun run = runCli(QStringLiteral(TAVOL_CLI), {"render", QString::fromStdString(saved), "-o",
                                                              QString::fromStdString(fromCli), "--dpi", "100",
                                                              "--page", QString::number(page)});
        ASSERT_EQ(run.exitCode, 0) << run.err.constData();
        const auto size = outputSizeForResolution(doc.getPaperWidth(), doc.getPaperHeight(), 100);
        ASSERT_TRUE(size);
        const std::string fromDesktop = path("desktop-" + std::to_string(page) + ".png");
        ASSERT_TRUE(GenerateImage(doc, size->width, size->height, fromDesktop, messages));
        QFile cli(QString::fromStdString(fromCli)), desktop(QString::fromStdString(fromDesktop));
        ASSERT_TRUE(cli.open(QIODevice::ReadOnly));
        ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
        const QByteArray expected = cli.readAll();
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_TRUE(desktop.readAll() == expected) << "the desktop's file differs from the command line's";
        // And the words are in it: the text box's place holds dark ink.
        const QImage picture(QString::fromStdString(fromDesktop));
        int ink = 0;
        for (int y = int(3 / 2.54 * 100); y < int(6 / 2.54 * 100); ++y)
            for (int x = int(12 / 2.54 * 100); x < int(20 / 2.54 * 100); ++x)
                ink += qGray(picture.pixel(x, y)) < 80 ? 1 : 0;
        EXPECT_GT(ink, 100);
    }
}

TEST_F(WordsOutput, TavolCliPrintKeepsTheWordsText)
{
    const std::string saved = path("words.tavol");
    ASSERT_TRUE(doc.OnSaveDocument(saved));
    const QString pdf = QString::fromStdString(path("printed.pdf"));
    const CliRun run = runCli(QStringLiteral(TAVOL_CLI), {"print", QString::fromStdString(saved), "-o", pdf});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    expectWordsOf(pdfText(pdf, 1), 1);
    expectWordsOf(pdfText(pdf, 2), 2);
}

TEST_F(WordsOutput, FilePrintKeepsTheWordsText)
{
    const QString pdf = QString::fromStdString(path("file-print.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    std::string failure;
    ASSERT_TRUE(printFittedPages(doc, {0, 1}, printer, &failure)) << failure;
    expectWordsOf(pdfText(pdf, 1), 1);
    expectWordsOf(pdfText(pdf, 2), 2);
}

TEST_F(WordsOutput, WordsACoveringPictureHidesStayHiddenInPrint)
{
    // A photo laid over the second page's text box: the print shows what the page shows.
    doc.setCurrentPage(1);
    place(writeSolidPicture(path("cover.png"), 40, 40, RGB(0, 90, 0)), {2.5, 7, 11.5, 20.5});
    doc.setCurrentPage(0);
    const std::string saved = path("covered.tavol");
    ASSERT_TRUE(doc.OnSaveDocument(saved));
    const QString pdf = QString::fromStdString(path("covered.pdf"));
    const CliRun run = runCli(QStringLiteral(TAVOL_CLI), {"print", QString::fromStdString(saved), "-o", pdf});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    const QString text = pdfText(pdf, 2);
    EXPECT_FALSE(text.contains("Second page words")) << text.toStdString();
    EXPECT_TRUE(text.contains("Page 2 of 2")) << text.toStdString();
}

} // namespace
} // namespace tavol
