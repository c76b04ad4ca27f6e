// Text never outside its box: over a table of texts (none, one word, a word wider than any box,
// many lines, ten thousand characters), sizes from 1 to 1000 points and boxes from a few points to
// a page, in both flows, every line laid out lies inside the box, what is not cut is shown whole,
// and a caption is shrunk to the least size before anything of it is cut with an ellipsis.
#include "platform/TextPainter.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace tavol {
namespace {

using TextPainter::Fit;
using TextPainter::Flow;

struct Text {
    const char* name;
    std::string words;
};

std::string manyLines()
{
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += (i ? "\n" : "") + std::string("line ") + std::to_string(i) + " of the caption";
    return text;
}

// Ten thousand characters of words of different lengths, with a line break now and then.
std::string tenThousand()
{
    std::string text;
    for (int i = 0; text.size() < 10000; ++i) {
        text += std::string(size_t(1 + (i * 7) % 13), char('a' + i % 26));
        text += i % 97 == 96 ? "\n" : " ";
    }
    text.resize(10000);
    return text;
}

const std::vector<Text>& texts()
{
    static const std::vector<Text> all = {
        {"nothing", ""},
        {"one word", "Lena"},
        {"a word wider than the box", std::string(300, 'W')},
        {"two lines of a caption", "IMG_0042\n2026:07:14 18:03"},
        {"many lines", manyLines()},
        {"ten thousand characters", tenThousand()},
        {"words of other scripts", "Лена 7 лет! 莉娜七岁 ليna 🎂 café"},
    };
    return all;
}

const double kSizes[] = {1, 6, 9, 72, 1000};

struct Box {
    double width, height; // points
};

const Box kBoxes[] = {{3, 3}, {40, 12}, {150, 30}, {600, 800}};

struct FitCase {
    size_t text;
    double size;
    Flow flow;
};

void PrintTo(const FitCase& c, std::ostream* os)
{
    *os << texts()[c.text].name << " at " << c.size << " pt, "
        << (c.flow == Flow::Wrap ? "wrapped as a text box" : "a caption's lines");
}

std::vector<FitCase> fitCases()
{
    std::vector<FitCase> cases;
    for (size_t t = 0; t < texts().size(); ++t)
        for (const double size : kSizes)
            for (const Flow flow : {Flow::Wrap, Flow::LinePerLine})
                cases.push_back({t, size, flow});
    return cases;
}

QString withoutSpaces(QString s)
{
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

class TextFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(TextFit, EveryLineLiesInsideTheBoxAndWhatIsNotCutIsShownWhole)
{
    const FitCase& c = GetParam();
    const std::string& words = texts()[c.text].words;
    TextStyle style;
    style.size = c.size;
    for (const TextAlign align : {TextAlign::Left, TextAlign::Centre, TextAlign::Right}) {
        style.align = align;
        for (const Box& box : kBoxes) {
            SCOPED_TRACE(std::to_string(box.width) + " x " + std::to_string(box.height) + " pt, align " +
                         alignName(align));
            const double least = c.flow == Flow::LinePerLine ? TextPainter::kLeastCaptionSize : 0;
            const Fit fit = TextPainter::fit(words, style, box.width, box.height, c.flow, least);
            const QFontMetricsF metrics(fit.font);
            const double units = TextPainter::kUnitsPerPoint, tolerance = 1e-6;
            const double descent = metrics.descent() / units;
            for (const TextPainter::Line& line : fit.lines) {
                SCOPED_TRACE(line.text.left(40).toStdString());
                // The advance as the font measures the text drawn, not as the fit says it is.
                const double advance = metrics.horizontalAdvance(line.text) / units;
                EXPECT_NEAR(line.width, advance, 1e-6);
                EXPECT_GE(line.x, -tolerance);
                EXPECT_LE(line.x + advance, box.width + tolerance);
                EXPECT_GE(line.baseline - metrics.ascent() / units, -tolerance);
                EXPECT_LE(line.baseline + descent, box.height + tolerance);
            }
            // The size drawn at: the style's, or for a caption shrunk no lower than the least size.
            const double floor = std::min(c.size, least > 0 ? least : c.size);
            EXPECT_LE(fit.size, c.size + tolerance);
            EXPECT_GE(fit.size, floor - tolerance);
            if (c.flow == Flow::Wrap)
                EXPECT_DOUBLE_EQ(fit.size, c.size) << "a text box keeps its size";
            if (fit.cut) {
                // A caption is cut only once it is as small as it may be.
                EXPECT_NEAR(fit.size, floor, tolerance);
                continue;
            }
            // Nothing cut: every word shown, in its order.
            QString shown;
            for (const TextPainter::Line& line : fit.lines)
                shown += line.text;
            EXPECT_EQ(withoutSpaces(shown), withoutSpaces(QString::fromStdString(words)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, TextFit, ::testing::ValuesIn(fitCases()));

TEST(CaptionFit, ALineTooWideIsShrunkToTheLeastSizeThenEndsInAnEllipsis)
{
    TextStyle style;
    style.size = 12;
    // Two lines in a box that holds them at 12 pt but not their width.
    const Fit fit = TextPainter::fit("a rather long file name of a photo.jpg\nshort", style, 60, 40, Flow::LinePerLine,
                                     TextPainter::kLeastCaptionSize);
    EXPECT_TRUE(fit.shrunk);
    EXPECT_TRUE(fit.cut);
    EXPECT_DOUBLE_EQ(fit.size, TextPainter::kLeastCaptionSize);
    ASSERT_EQ(fit.lines.size(), 2u);
    EXPECT_TRUE(fit.lines[0].text.endsWith(QChar(0x2026))) << fit.lines[0].text.toStdString();
    EXPECT_EQ(fit.lines[1].text, QStringLiteral("short"));
}

TEST(CaptionFit, ALineThatFitsSmallerIsShrunkAndShownWhole)
{
    TextStyle style;
    style.size = 12;
    const QString words = QStringLiteral("IMG_20260714_1803.jpg");
    const double atTwelve = QFontMetricsF(TextPainter::layoutFont(style, 12)).horizontalAdvance(words) /
                            TextPainter::kUnitsPerPoint;
    const Fit fit = TextPainter::fit(words.toStdString(), style, atTwelve * 0.8, 40, Flow::LinePerLine,
                                     TextPainter::kLeastCaptionSize);
    EXPECT_TRUE(fit.shrunk);
    EXPECT_FALSE(fit.cut);
    EXPECT_LT(fit.size, 12);
    EXPECT_GT(fit.size, TextPainter::kLeastCaptionSize);
    ASSERT_EQ(fit.lines.size(), 1u);
    EXPECT_EQ(fit.lines[0].text, words);
}

TEST(CaptionFit, LinesBelowTheBoxAreLeftOutAndTheLastShownEndsInAnEllipsis)
{
    TextStyle style;
    style.size = 6;
    const Fit fit = TextPainter::fit(manyLines(), style, 300, 20, Flow::LinePerLine, TextPainter::kLeastCaptionSize);
    EXPECT_TRUE(fit.cut);
    ASSERT_FALSE(fit.lines.empty());
    EXPECT_LT(fit.lines.size(), 60u);
    EXPECT_TRUE(fit.lines.back().text.endsWith(QChar(0x2026))) << fit.lines.back().text.toStdString();
}

} // namespace
} // namespace tavol
