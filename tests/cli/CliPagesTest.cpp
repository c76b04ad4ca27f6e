// tavol-cli output of a composition of several pages: one PDF with a page per page (or a range),
// one picture per page named by a page-number pattern, one page alone rendered exactly as that page
// saved as a composition of its own renders.
#include "model/CompositionWriter.h"
#include "model/TavolDoc.h"
#include "platform/RecordingMessageService.h"
#include "support/CliRun.h"
#include "support/Pdf.h"
#include "support/Pictures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

namespace tavol {
namespace {

using namespace testing;

// Runs tavol-cli from workingDir, so the bare names book.tavol and p0.png resolve inside the
// fixture's folder. It allows the same generous time limit as the render tests.
CliRun cli(const QStringList& args, const QString& workingDir)
{
    return runCli(QStringLiteral(TAVOL_CLI), args, workingDir, 300000);
}

// Five photos of five colours as prints of 10 x 15 cm on A4 portrait: pages of two, two and one.
const COLORREF kColours[] = {RGB(200, 30, 30), RGB(30, 200, 30), RGB(30, 30, 200), RGB(200, 200, 30),
                             RGB(30, 200, 200)};

class CliPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Names are relative because cli runs inside m_dir.
        QStringList args{"new", "-o", "book.tavol", "--paper", "A4-portrait", "--layout", "photo-size"};
        for (int i = 0; i < 5; ++i) {
            const QString name = QStringLiteral("p%1.png").arg(i);
            writeSolidPicture(path(name).toStdString(), 150, 100, kColours[i]);
            args << name;
        }
        const CliRun made = cli(args, m_dir.path());
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
        const CliRun info = cli({"info", "book.tavol"}, m_dir.path());
        // Every test starts from the same split of two, two and one prints, or SetUp fails.
        ASSERT_EQ(QJsonDocument::fromJson(info.out).object()["pages"].toArray().size(), 3);
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    CliRun run(const QStringList& args) const { return cli(args, m_dir.path()); }
    // The colour at the middle of the first print of a page rendered or printed as picture.
    static COLORREF firstPrint(const QImage& picture)
    {
        // The first print's centre on A4 portrait: 5.25 cm from the left, 8.35 cm from the top.
        return pixelAt(picture, int(picture.width() * 5.25 / 21), int(picture.height() * 8.35 / 29.7));
    }
    // Each channel may differ by less than 40, so colours still match after rendering at 20 to 50
    // dpi.
    static bool near(COLORREF a, COLORREF b)
    {
        return std::abs(GetRValue(a) - GetRValue(b)) < 40 && std::abs(GetGValue(a) - GetGValue(b)) < 40 &&
               std::abs(GetBValue(a) - GetBValue(b)) < 40;
    }

    QTemporaryDir m_dir;
};

TEST_F(CliPages, PrintWritesOnePdfWithAPagePerPageInOrder)
{
    // With two prints per page, page n's first print is picture 2n, coloured kColours[2 * n].
    const CliRun run = this->run({"print", "book.tavol", "-o", "book.pdf", "--dpi", "50"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const PdfFacts pdf = readPdf(path("book.pdf"));
    EXPECT_EQ(pdf.pages, 3);
    ASSERT_EQ(pdf.pictures.size(), 3);
    for (int page = 0; page < 3; ++page)
        EXPECT_TRUE(near(firstPrint(pdf.pictures[page]), kColours[2 * page])) << "page " << page + 1;
}

TEST_F(CliPages, PrintOfARangeWritesThosePagesAlone)
{
    // Pages 2 and 3 begin with p2 and p4, so the first PDF page must show kColours[2].
    const CliRun run = this->run({"print", "book.tavol", "-o", "part.pdf", "--dpi", "50", "--pages", "2-3"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const PdfFacts pdf = readPdf(path("part.pdf"));
    EXPECT_EQ(pdf.pages, 2);
    ASSERT_EQ(pdf.pictures.size(), 2);
    EXPECT_TRUE(near(firstPrint(pdf.pictures[0]), kColours[2]));
    EXPECT_TRUE(near(firstPrint(pdf.pictures[1]), kColours[4]));
    const CliRun one = this->run({"print", "book.tavol", "-o", "one.pdf", "--dpi", "50", "--pages", "3"});
    ASSERT_EQ(one.exitCode, 0) << one.err.toStdString();
    EXPECT_EQ(readPdf(path("one.pdf")).pages, 1);
}

struct BadRange {
    const char* range;
    const char* message;
};

void PrintTo(const BadRange& c, std::ostream* os)
{
    *os << c.range;
}

class CliBadRange : public CliPages, public ::testing::WithParamInterface<BadRange> {};

TEST_P(CliBadRange, IsRefusedAndNothingWritten)
{
    const CliRun run = this->run({"print", "book.tavol", "-o", "part.pdf", "--dpi", "50", "--pages", GetParam().range});
    // Every bad range is a usage error, and no PDF is written.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.indexOf(GetParam().message), -1) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("part.pdf")));
}

// Malformed ranges share one message. A range that starts on a real page but runs past the end
// names the page count, and a range starting past the end names its first missing page.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliBadRange,
    ::testing::ValuesIn(std::vector<BadRange>{
        {"0", "--pages takes a page or a range of pages counted from 1"},
        {"3-2", "--pages takes a page or a range of pages counted from 1"},
        {"2-", "--pages takes a page or a range of pages counted from 1"},
        {"-2", "--pages takes a page or a range of pages counted from 1"},
        {"two", "--pages takes a page or a range of pages counted from 1"},
        {"1-2-3", "--pages takes a page or a range of pages counted from 1"},
        {"+2", "--pages takes a page or a range of pages counted from 1"},
        {"2-5", "--pages 2-5: the composition book.tavol has 3 pages"},
        {"4", "The composition book.tavol has no page 4."},
        {"4-6", "The composition book.tavol has no page 4."},
    }));

TEST_F(CliPages, RenderOfOnePageIsThatPageSavedAloneRenderedByteForByte)
{
    // Page 2 written as a composition of its own, as output of one page reads it.
    RecordingMessageService messages;
    CTavolDoc doc(messages);
    // Opening with headers only and then writing the text produces the same composition that the
    // CLI reads when it outputs a single page.
    doc.setHeadersOnly(true);
    ASSERT_TRUE(doc.OnOpenDocument(path("book.tavol").toStdString()));
    ASSERT_TRUE(writeFile(path("alone.tavol").toStdString(),
                          CompositionWriter::text(doc, m_dir.path().toStdString(), false, 1)));
    const CliRun alone = run({"render", "alone.tavol", "-o", "alone.png", "--dpi", "40"});
    ASSERT_EQ(alone.exitCode, 0) << alone.err.toStdString();
    const CliRun page = run({"render", "book.tavol", "--page", "2", "-o", "page.png", "--dpi", "40"});
    ASSERT_EQ(page.exitCode, 0) << page.err.toStdString();
    const std::string bytes = readFile(path("page.png").toStdString());
    ASSERT_FALSE(bytes.empty());
    // The two renders must be identical byte for byte, not merely similar.
    EXPECT_EQ(bytes, readFile(path("alone.png").toStdString()));
    // Page 2's first print is p2, so its colour confirms that the right page was rendered.
    EXPECT_TRUE(near(firstPrint(QImage(path("page.png"))), kColours[2]));
}

struct NamePattern {
    const char* name;
    QString out;
    QStringList files; // written, in page order
};

void PrintTo(const NamePattern& c, std::ostream* os)
{
    *os << c.name;
}

class CliRenderPattern : public CliPages, public ::testing::WithParamInterface<NamePattern> {};

TEST_P(CliRenderPattern, WritesEveryPageUnderItsNumber)
{
    const CliRun run = this->run({"render", "book.tavol", "-o", GetParam().out, "--dpi", "20"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // QDir::Name sorts the listing, so expected is sorted the same way before the comparison.
    QStringList written = QDir(m_dir.path()).entryList({"*.png"}, QDir::Files, QDir::Name);
    for (int i = 0; i < 5; ++i)
        written.removeAll(QStringLiteral("p%1.png").arg(i));
    QStringList expected = GetParam().files;
    expected.sort();
    EXPECT_EQ(written, expected);
    for (int page = 0; page < 3; ++page)
        EXPECT_TRUE(near(firstPrint(QImage(path(GetParam().files[page]))), kColours[2 * page])) << page;
}

// %02d pads to two digits, %d uses as many digits as the number needs, and %% writes a single
// percent sign.
INSTANTIATE_TEST_SUITE_P(Cases, CliRenderPattern,
                         ::testing::ValuesIn(std::vector<NamePattern>{
                             {"two digits", "trip-%02d.png", {"trip-01.png", "trip-02.png", "trip-03.png"}},
                             {"as many as it takes", "trip%d.png", {"trip1.png", "trip2.png", "trip3.png"}},
                             {"a percent sign kept", "100%%-%03d.png", {"100%-001.png", "100%-002.png", "100%-003.png"}},
                         }));

TEST_F(CliPages, ANameWithAnyOtherPercentOrNoneForSeveralPagesIsRefused)
{
    // Refused for a several-page composition are: %s, which is not a page number; two numbers; a
    // width without a zero pad; a lone percent; %% with no number; and a name with no pattern at
    // all.
    for (const char* out : {"trip-%s.png", "trip-%d-%d.png", "trip%5d.png", "trip%.png", "trip-%%.png", "trip.png"}) {
        const CliRun run = this->run({"render", "book.tavol", "-o", out, "--dpi", "20"});
        EXPECT_EQ(run.exitCode, 2) << out;
        EXPECT_FALSE(run.err.isEmpty()) << out;
    }
    // None of the refused names leaves any trip file behind.
    EXPECT_EQ(QDir(m_dir.path()).entryList({"trip*"}, QDir::Files), QStringList());
}

TEST_F(CliPages, AOnePageCompositionIsWrittenToAnyNameAsBefore)
{
    const CliRun made = this->run({"new", "-o", "one.tavol", "p0.png"});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    for (const char* out : {"100%.png", "trip-%s.png"}) {
        // With one page, names such as 100%.png and trip-%s.png are used literally instead of
        // being refused.
        const CliRun run = this->run({"render", "one.tavol", "-o", out, "--dpi", "20"});
        EXPECT_EQ(run.exitCode, 0) << out << run.err.toStdString();
        EXPECT_TRUE(QFile::exists(path(QString::fromLatin1(out)))) << out;
    }
    // A page number in the name of a one-page composition's file is filled in.
    ASSERT_EQ(this->run({"render", "one.tavol", "-o", "one-%02d.png", "--dpi", "20"}).exitCode, 0);
    EXPECT_TRUE(QFile::exists(path("one-01.png")));
}

TEST_F(CliPages, OnePageOfAPatternWritesItsFileAlone)
{
    // With --page, only that page is written, under its own number: 3 becomes 03.
    const CliRun run = this->run({"render", "book.tavol", "--page", "3", "-o", "trip-%02d.png", "--dpi", "20"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(QDir(m_dir.path()).entryList({"trip*"}, QDir::Files), QStringList{"trip-03.png"});
    // --page takes a single existing page, so 0, 4, a range or a word is a usage error.
    for (const char* page : {"0", "4", "1-2", "x"})
        EXPECT_EQ(this->run({"render", "book.tavol", "--page", page, "-o", "x.png"}).exitCode, 2) << page;
}

TEST_F(CliPages, InfoListsEveryPageWithItsPictures)
{
    const CliRun run = this->run({"info", "book.tavol"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonArray pages = QJsonDocument::fromJson(run.out).object()["pages"].toArray();
    ASSERT_EQ(pages.size(), 3);
    QStringList names;
    for (const QJsonValue& page : pages) {
        QStringList onPage;
        for (const QJsonValue& object : page.toObject()["objects"].toArray())
            onPage << object.toObject()["file"].toString().section('/', -1);
        names << onPage.join(',');
        // Each page lists one z_order entry per object on that page.
        EXPECT_EQ(page.toObject()["z_order"].toArray().size(), onPage.size());
    }
    EXPECT_EQ(names, (QStringList{"p0.png,p1.png", "p2.png,p3.png", "p4.png"}));
}

} // namespace
} // namespace tavol
