// Words from the command line: tavol-cli new gives every picture a caption and every page a header
// and footer, the layouts make room for them, bad values are refused with exit 2 and a clear
// message, and info describes text boxes, captions and the header and footer as JSON.
#include "model/Caption.h"
#include "model/DrawableText.h"
#include "model/HeaderFooter.h"
#include "model/TavolDoc.h"
#include "platform/RecordingMessageService.h"
#include "support/CliRun.h"
#include "support/Pictures.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

namespace tavol {
namespace {

using namespace testing;

// Every run in this file goes through here, so all tests start the same built program with the
// same final argument of 60000 to runCli.
CliRun cli(const QStringList& args, const QString& workingDir)
{
    return runCli(QStringLiteral(TAVOL_CLI), args, workingDir, 60000);
}

// Reads the "position" object of one info entry into a PageRect in the order top, bottom, left,
// right. A missing key reads as 0.
PageRect positionOf(const QJsonObject& object)
{
    const QJsonObject p = object["position"].toObject();
    return {p["top"].toDouble(), p["bottom"].toDouble(), p["left"].toDouble(), p["right"].toDouble()};
}

// Two rectangles overlap only when both the shared width and the shared height exceed 1e-9, so
// rectangles that merely touch count as apart. For example, with a.right 5 and b.left 5,
// min(right) 5 minus max(left) 5 gives 0, which is not above 1e-9.
bool overlap(const PageRect& a, const PageRect& b)
{
    return std::min(a.right, b.right) - std::max(a.left, b.left) > 1e-9 &&
           std::min(a.bottom, b.bottom) - std::max(a.top, b.top) > 1e-9;
}

// A folder of 25 small photos named p01.png to p25.png.
class CliWords : public ::testing::Test {
protected:
    // Odd-numbered pictures get 60 then 40 and even ones 40 then 60, so the folder mixes two
    // shapes. The layouts must place both shapes.
    void SetUp() override
    {
        for (int i = 1; i <= 25; ++i) {
            // The number is padded to two digits, so 7 gives "p07.png".
            const QString name = QStringLiteral("p%1.png").arg(i, 2, 10, QLatin1Char('0'));
            writeQuadrantPicture(m_dir.filePath(name).toStdString(), i % 2 ? 60 : 40, i % 2 ? 40 : 60);
            m_pictures << name;
        }
    }
    // Every make writes to this one path, so the refusal tests can check that it was never
    // created.
    QString out() const { return m_dir.filePath("sheet.tavol"); }
    // The options come first and the picture names close the command line.
    CliRun make(const QStringList& options) const
    {
        return cli(QStringList{"new", "-o", out()} + options + m_pictures, m_dir.path());
    }
    // A nonzero exit is reported but does not stop the test. Output that is not JSON yields an
    // empty object, so later lookups fail as mismatches.
    QJsonObject info(const QString& file) const
    {
        const CliRun run = cli({"info", file}, m_dir.path());
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return QJsonDocument::fromJson(run.out).object();
    }

    QTemporaryDir m_dir;
    QStringList m_pictures;
};

TEST_F(CliWords, AContactSheetCarriesCaptionsAndPageNumbersWithRoomForThem)
{
    // "\\n" passes a backslash and an n on the command line. The template checked below holds a
    // real newline, so the program must turn the pair into one.
    const CliRun run = make({"--layout", "contact", "--caption", "{name}\\n{page}", "--caption-size", "10",
                             "--footer", "Page {page} of {pages}", "--header-left", "Trip"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject json = info(out());
    EXPECT_EQ(json["footer"].toObject()["centre"].toString(), "Page {page} of {pages}");
    EXPECT_EQ(json["header"].toObject()["left"].toString(), "Trip");
    EXPECT_EQ(json["header"].toObject()["centre"].toString(), "");
    const QJsonArray pages = json["pages"].toArray();
    // 25 pictures at 20 a page gives 2 pages.
    ASSERT_EQ(pages.size(), 2) << "25 pictures at 20 a page";

    // These local models repeat the options given, so their box() results predict the areas the
    // program had to keep free.
    Caption caption;
    caption.templ = "{name}\n{page}";
    caption.style.size = 10;
    HeaderFooter header, footer;
    header.left = "Trip";
    footer.centre = "x";
    int seen = 0;
    for (int p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        const QJsonObject page = pages[p].toObject();
        // {page} and {pages} are filled per page, so the second page's centre reads "Page 2 of 2"
        // and the left and right parts stay empty.
        EXPECT_EQ(page["footer_words"].toArray(),
                  (QJsonArray{"", QStringLiteral("Page %1 of 2").arg(p + 1), ""}));
        EXPECT_EQ(page["header_words"].toArray(), (QJsonArray{"Trip", "", ""}));
        std::vector<PageRect> pictures, boxes;
        for (const QJsonValue& value : page["objects"].toArray()) {
            const QJsonObject object = value.toObject();
            const QJsonObject c = object["caption"].toObject();
            ++seen;
            EXPECT_EQ(c["template"].toString(), "{name}\n{page}");
            EXPECT_EQ(c["place"].toString(), "below");
            EXPECT_EQ(c["style"].toObject()["size"].toDouble(), 10);
            // "…/p07.png" becomes "p07.png" after the last '/', then "p07" before the first '.'.
            // On page 1 the words must then be "p07\n1".
            const QString name = object["file"].toString().section('/', -1).section('.', 0, 0);
            EXPECT_EQ(c["words"].toString(), QStringLiteral("%1\n%2").arg(name).arg(p + 1));
            pictures.push_back(positionOf(object));
            boxes.push_back(caption.box(pictures.back()));
        }
        std::vector<PageRect> lines;
        // Each of the three parts is measured on a 29.7 by 21 page, the header with false and the
        // footer with true.
        for (int part = 0; part < 3; ++part) {
            lines.push_back(header.box(part, 29.7, 21, false));
            lines.push_back(footer.box(part, 29.7, 21, true));
        }
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_GE(boxes[i].left, 0);
            EXPECT_LE(boxes[i].right, 29.7);
            // The bottom must stay at least 1 from the page's lower edge, with 1e-9 allowed for
            // rounding.
            EXPECT_LE(boxes[i].bottom, 21 - 1 + 1e-9) << "inside the margin";
            for (size_t j = 0; j < pictures.size(); ++j)
                EXPECT_FALSE(overlap(boxes[i], pictures[j])) << "caption " << i << " on picture " << j;
            for (size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(overlap(boxes[i], boxes[j])) << "captions " << i << " and " << j;
            for (const PageRect& line : lines) {
                EXPECT_FALSE(overlap(boxes[i], line)) << "caption " << i << " on the header or footer";
                // Indexing pictures by i relies on one box being pushed for each picture.
                EXPECT_FALSE(overlap(pictures[i], line)) << "picture " << i << " on the header or footer";
            }
        }
    }
    // Counted over both pages, so a picture dropped or placed twice changes the total.
    EXPECT_EQ(seen, 25);
}

TEST_F(CliWords, CaptionOptionsAreKept)
{
    // {file} gives the file name with its extension, unlike {name}.
    const CliRun run = make({"--caption", "{file}", "--caption-place", "over", "--caption-font", "DejaVu Serif"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject first = info(out())["objects"].toArray()[0].toObject();
    const QJsonObject c = first["caption"].toObject();
    EXPECT_EQ(c["place"].toString(), "over");
    EXPECT_EQ(c["words"].toString(), "p01.png");
    EXPECT_EQ(c["style"].toObject()["family"].toString(), "DejaVu Serif");
    // No --caption-size was given, so this is the default.
    EXPECT_EQ(c["style"].toObject()["size"].toDouble(), 9) << "a caption's size unless told";
}

// One refused command: a name for the test's output, the options added before the pictures, and a
// piece of text that stderr must contain.
struct BadWords {
    const char* name;
    QStringList options;
    const char* message;
};

// Lets gtest print the case's name instead of the struct's bytes.
void PrintTo(const BadWords& c, std::ostream* os)
{
    *os << c.name;
}

// The refusal cases reuse the folder of 25 pictures.
class CliBadWords : public CliWords, public ::testing::WithParamInterface<BadWords> {};

TEST_P(CliBadWords, AreRefusedWithExit2AndNothingWritten)
{
    const CliRun run = make(GetParam().options);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(GetParam().message)) << run.err.toStdString();
    // A refusal must not leave even a partial sheet behind.
    EXPECT_FALSE(QFile::exists(out()));
}

// The size is tried below the range (0), above it (1001) and as no number. The escaped "\\n" pairs
// count as caption lines, while the font name holds a real newline character.
INSTANTIATE_TEST_SUITE_P(
    Table, CliBadWords,
    ::testing::ValuesIn(std::vector<BadWords>{
        {"a place that is none", {"--caption", "{name}", "--caption-place", "beside"},
         "--caption-place takes below, above or over"},
        {"a size of 0", {"--caption", "{name}", "--caption-size", "0"}, "--caption-size takes points from 1 to 1000"},
        {"a size too large", {"--caption", "{name}", "--caption-size", "1001"},
         "--caption-size takes points from 1 to 1000"},
        {"a size that is no number", {"--caption", "{name}", "--caption-size", "12pt"},
         "--caption-size takes points from 1 to 1000"},
        {"a font without a caption", {"--caption-font", "DejaVu Sans"}, "--caption-font goes with --caption"},
        {"a place without a caption", {"--caption-place", "above"}, "--caption-place goes with --caption"},
        {"five lines", {"--caption", "a\\nb\\nc\\nd\\ne"}, "--caption takes at most 4 lines"},
        {"a control character", {"--caption", QStringLiteral("a\x01z")}, "--caption takes UTF-8 text"},
        {"a footer of two lines", {"--footer", "Page\\n{page}"}, "--footer takes one line"},
        {"a header with a control character", {"--header-right", QStringLiteral("a\x07")}, "--header-right takes one line"},
        {"a font of two lines", {"--caption", "{name}", "--caption-font", "Dejavu\nSans"},
         "--caption-font takes a font family's name"},
    }));

// Builds a document in this process and saves it. The test then reads the saved file back through
// info, so what info reports can be compared with known values.
TEST_F(CliWords, InfoDescribesTextBoxes)
{
    RecordingMessageService messages;
    CTavolDoc doc(messages);
    doc.OnNewDocument();
    TextStyle style;
    style.family = "DejaVu Serif";
    style.size = 36;
    style.colour = RGB(200, 10, 20);
    style.bold = true;
    style.align = TextAlign::Centre;
    style.paperBehind = true;
    const int index = doc.addText("Lena is 7!\n\"party\"", style);
    auto& text = static_cast<CDrawableText&>(*doc.page().objectAt(index));
    // One quarter turn from Rotate90 must show as quarter_turns 1. The free rotation flag and
    // angle are set directly.
    text.Rotate90();
    text.m_rotated = true;
    text.m_angle = 12.5;
    const QString file = m_dir.filePath("title.tavol");
    ASSERT_TRUE(doc.OnSaveDocument(file.toStdString()));

    const QJsonObject json = info(file);
    const QJsonObject object = json["objects"].toArray()[0].toObject();
    EXPECT_EQ(object["type"].toString(), "text");
    EXPECT_EQ(object["words"].toString(), "Lena is 7!\n\"party\"");
    EXPECT_EQ(object["quarter_turns"].toInt(), 1);
    EXPECT_EQ(object["rotated"].toBool(), true);
    EXPECT_EQ(object["angle"].toDouble(), 12.5);
    const PageRect p = positionOf(object);
    // Only the width and the top are compared with the position held in memory.
    EXPECT_NEAR(p.right - p.left, text.m_position.right - text.m_position.left, 1e-9);
    EXPECT_NEAR(p.top, text.m_position.top, 1e-9);
    // QJsonObject equality is exact, so any extra or missing key in the style fails this check.
    EXPECT_EQ(object["style"].toObject(),
              (QJsonObject{{"family", "DejaVu Serif"},
                           {"size", 36},
                           {"colour", QJsonObject{{"red", 200}, {"green", 10}, {"blue", 20}}},
                           {"bold", true},
                           {"italic", false},
                           {"align", "centre"},
                           {"paper_behind", true}}));
}

} // namespace
} // namespace tavol
