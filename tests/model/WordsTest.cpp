// Words on the page in the composition file: text boxes, captions and the header and footer are
// written after every page, so the pictures before them read as an older program reads them; any
// Unicode text comes back byte for byte; words that cannot be held are left out or made fit, with
// a note, and nothing else of the composition is lost. Each change of words is one undo step.
#include "model/CompositionWriter.h"
#include "model/DrawableImage.h"
#include "model/DrawableText.h"
#include "model/TavolDoc.h"
#include "model/WordsSection.h"
#include "platform/RecordingMessageService.h"
#include "support/DocumentFixture.h"
#include "support/Pictures.h"
#include "support/TaggedPictures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavol {
namespace {

using namespace testing;

// Two pictures and a text box between them on page 1, a text box alone on page 2, a caption on
// the second picture and a footer.
class Words : public DocumentFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_doc.OnNewDocument());
        ASSERT_TRUE(m_doc.addImage(writeQuadrantPicture(path("a.png"), 80, 60)));
        m_doc.addText("Lena is 7!", TextStyle{});
        ASSERT_TRUE(m_doc.addImage(writeQuadrantPicture(path("b.png"), 50, 90)));
        // Stacking, top first: the picture b, the text, the picture a.
        ASSERT_TRUE(m_doc.page().setZOrder({2, 1, 0}));
        auto& b = static_cast<CDrawableImage&>(*m_doc.page().objectAt(2));
        b.m_caption.templ = "{name}\n{page} of {pages}";
        b.m_caption.place = CaptionPlace::Above;
        m_doc.newPage();
        TextStyle style;
        style.family = "DejaVu Serif";
        style.size = 30.5;
        style.colour = RGB(200, 10, 20);
        style.bold = style.italic = style.paperBehind = true;
        style.align = TextAlign::Right;
        m_doc.addText("second page", style);
        auto& text = static_cast<CDrawableText&>(*m_doc.page().objectAt(0));
        text.m_rotated = true;
        text.m_angle = 15;
        text.Rotate90();
        HeaderFooter footer;
        footer.centre = "Page {page} of {pages}";
        m_doc.setFooter(footer);
        m_doc.history().clear();
    }
};

TEST_F(Words, ComeAfterEveryPageAndReadBackAsTheyWere)
{
    const std::string text = saved("words.tavol");
    // What a reader of pictures reads ends before the words: page 1 holds its two pictures in
    // their order among themselves (b above a), and page 2 none.
    const size_t words = text.find("words\r\n");
    ASSERT_NE(words, std::string::npos);
    EXPECT_EQ(text.rfind("page\r\n0\r\nz order\r\n", words), words - std::string("page\r\n0\r\nz order\r\n").size());
    EXPECT_NE(text.find("\r\n2\r\nimage|a.png|"), std::string::npos) << text;
    EXPECT_NE(text.find("z order\r\n1\r\n0\r\n"), std::string::npos) << text;

    CTavolDoc again(m_messages);
    ASSERT_TRUE(again.OnOpenDocument(path("words.tavol")));
    EXPECT_TRUE(m_messages.texts().empty()) << m_messages.texts().front();
    ASSERT_EQ(again.pageCount(), 2);
    ASSERT_EQ(again.pageAt(0).getObjectCount(), 3);
    // Pictures first, then the text box; the stacking is what it was, by object.
    const Page& one = again.pageAt(0);
    ASSERT_EQ(one.objectAt(2)->GetType(), "text");
    EXPECT_EQ(static_cast<const CDrawableText&>(*one.objectAt(2)).m_text, "Lena is 7!");
    EXPECT_EQ(one.getZOrder(), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(static_cast<const CDrawableImage&>(*one.objectAt(1)).m_caption,
              static_cast<const CDrawableImage&>(*m_doc.pageAt(0).objectAt(2)).m_caption);
    const auto& turned = static_cast<const CDrawableText&>(*again.pageAt(1).objectAt(0));
    const auto& original = static_cast<const CDrawableText&>(*m_doc.pageAt(1).objectAt(0));
    EXPECT_EQ(turned.m_style, original.m_style);
    EXPECT_EQ(turned.m_text, original.m_text);
    EXPECT_EQ(turned.m_quarter_turns, 1);
    EXPECT_TRUE(turned.m_rotated);
    EXPECT_EQ(turned.m_angle, 15);
    EXPECT_EQ(again.footer(), m_doc.footer());
    ASSERT_TRUE(again.OnSaveDocument(path("again.tavol")));
    EXPECT_EQ(readFile(path("again.tavol")), text);

    // The file without its words is the composition's pictures, as an older program opens it.
    ASSERT_TRUE(writeFile(path("old.tavol"), text.substr(0, words)));
    CTavolDoc old(m_messages);
    ASSERT_TRUE(old.OnOpenDocument(path("old.tavol")));
    EXPECT_EQ(old.pageAt(0).getObjectCount(), 2);
    EXPECT_EQ(old.pageAt(0).getZOrder(), (std::vector<int>{1, 0}));
}

TEST_F(Words, EveryChangeOfWordsIsOneStep)
{
    m_doc.setCurrentPage(0);
    const std::string before = CompositionWriter::text(m_doc, "/", true);
    m_doc.beginChange();
    const int index = m_doc.addText("new", TextStyle{});
    m_doc.commitChange("Text");
    m_doc.beginChange();
    auto& text = static_cast<CDrawableText&>(*m_doc.page().objectAt(index));
    text.m_text = "changed";
    text.m_style.size = 40;
    text.Rotate90();
    m_doc.commitChange("Edit text");
    m_doc.beginChange();
    static_cast<CDrawableImage&>(*m_doc.page().objectAt(0)).m_caption.templ = "{file}";
    HeaderFooter header;
    header.left = "Trip";
    m_doc.setHeader(header);
    m_doc.commitChange("Captions");
    m_doc.beginChange();
    m_doc.duplicateObject(index);
    m_doc.commitChange("Duplicate");
    const std::string after = CompositionWriter::text(m_doc, "/", true);
    ASSERT_EQ(m_doc.history().count(), 4);
    for (int i = 0; i < 4; ++i)
        m_doc.history().undo();
    EXPECT_EQ(CompositionWriter::text(m_doc, "/", true), before);
    for (int i = 0; i < 4; ++i)
        m_doc.history().redo();
    EXPECT_EQ(CompositionWriter::text(m_doc, "/", true), after);
    // The copy lies aside from its original, the same words in the same box size.
    const auto& copy = static_cast<const CDrawableText&>(*m_doc.page().objectAt(m_doc.page().getObjectCount() - 1));
    EXPECT_EQ(copy.m_text, "changed");
    EXPECT_DOUBLE_EQ(copy.m_position.left, text.m_position.left + CTavolDoc::kPasteOffset);
}

// Any Unicode text, the format's own separators and line breaks included, comes back byte for byte.
class UnicodeWords : public ::testing::TestWithParam<const char*> {};

TEST_P(UnicodeWords, ComeBackByteForByte)
{
    QTemporaryDir dir;
    RecordingMessageService messages;
    CTavolDoc doc(messages);
    ASSERT_TRUE(doc.OnNewDocument());
    const std::string words = GetParam();
    ASSERT_EQ(CDrawableText::cleaned(words), words);
    doc.addText(words, TextStyle{});
    // A family's name may hold the separators too.
    static_cast<CDrawableText&>(*doc.page().objectAt(0)).m_style.family = "Fam|ly 100%;x";
    HeaderFooter header;
    header.right = words;
    doc.setHeader(header);
    const std::string file = dir.filePath("u.tavol").toStdString();
    ASSERT_TRUE(doc.OnSaveDocument(file));
    CTavolDoc again(messages);
    ASSERT_TRUE(again.OnOpenDocument(file));
    ASSERT_EQ(again.page().getObjectCount(), 1);
    EXPECT_EQ(static_cast<const CDrawableText&>(*again.page().objectAt(0)).m_text, words);
    EXPECT_EQ(static_cast<const CDrawableText&>(*again.page().objectAt(0)).m_style.family, "Fam|ly 100%;x");
    EXPECT_EQ(again.header().right, words);
    ASSERT_TRUE(again.OnSaveDocument(dir.filePath("v.tavol").toStdString()));
    EXPECT_EQ(readFile(dir.filePath("v.tavol").toStdString()), readFile(file));
}

INSTANTIATE_TEST_SUITE_P(Texts, UnicodeWords,
                         ::testing::Values("", "plain", "Zürich – Ørsted, Ελλάδα, 東京, עברית, 😀👍🏽",
                                "a|b|c", "100% %7C %%", "one\ntwo\n\nfour\n", "tab\there", "z order\npage\nwords",
                                "text|0|1;2;3;4|false|0|0|x|12|0;0;0|false|false|left|none|y", ";;;", "\n"));

// A words section as a hostile or broken file has it: the composition opens, its pictures all
// there, the words that cannot be held left out or made fit, and the user told why.
struct HostileCase {
    const char* name;
    std::string lines;     // after "words"
    int texts;             // text boxes read on page 1
    std::string note;      // part of what the user is told; empty: nothing
};

void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

class HostileWords : public ::testing::TestWithParam<HostileCase> {};

const std::string kStyle = "DejaVu Sans|12|0;0;0|false|false|left|none";

TEST_P(HostileWords, LeaveThePicturesAndSayWhat)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    writeQuadrantPicture(folder + "/a.png", 40, 30);
    const std::string file = folder + "/h.tavol";
    ASSERT_TRUE(writeFile(file, "29.7\r\n21\r\n1\r\nimage|a.png|1;5;1;5|false|0;0;0;0|false|0\r\nz order\r\n0\r\nwords\r\n" +
                                    GetParam().lines));
    RecordingMessageService messages;
    CTavolDoc doc(messages);
    ASSERT_TRUE(doc.OnOpenDocument(file));
    ASSERT_EQ(doc.pageCount(), 1);
    int texts = 0, pictures = 0;
    for (const auto& object : doc.page().objects())
        (object->GetType() == "text" ? texts : pictures) += 1;
    EXPECT_EQ(pictures, 1);
    EXPECT_EQ(texts, GetParam().texts);
    const std::vector<std::string> told = messages.texts();
    if (GetParam().note.empty()) {
        EXPECT_TRUE(told.empty()) << told.front();
    } else {
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find(GetParam().note), std::string::npos) << told[0];
    }
    for (const auto& object : doc.page().objects())
        if (object->GetType() == "text") {
            const auto& text = static_cast<const CDrawableText&>(*object);
            EXPECT_EQ(CDrawableText::cleaned(text.m_text), text.m_text);
            EXPECT_LE(text.m_text.size(), CDrawableText::kMaxTextBytes);
            EXPECT_GE(text.m_style.size, TextStyle::kMinSize);
            EXPECT_LE(text.m_style.size, TextStyle::kMaxSize);
        }
    // Whatever was made of it saves and reads back without a word more being said.
    ASSERT_TRUE(doc.OnSaveDocument(folder + "/saved.tavol"));
    RecordingMessageService quiet;
    CTavolDoc again(quiet);
    ASSERT_TRUE(again.OnOpenDocument(folder + "/saved.tavol"));
    EXPECT_TRUE(quiet.texts().empty());
}

std::string textLine(const std::string& page, const std::string& style, const std::string& words)
{
    return "text|" + page + "|2;4;2;10|false|0|0|" + style + "|" + words + "\r\n";
}

const std::string kLeftOut = "could not be read and were left out";

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileWords,
    ::testing::Values(HostileCase{"Fine", textLine("0", kStyle, "hello"), 1, ""},
           HostileCase{"UnknownKindOfANewerProgram", "sticker|0|whatever\r\n" + textLine("0", kStyle, "x"), 1, ""},
           HostileCase{"InvalidUtf8", textLine("0", kStyle, "a%FF%FEb%C3"), 1, "removed from a text"},
           HostileCase{"ControlCharacters", textLine("0", kStyle, "a%01%07%1Bb%7F"), 1, "removed from a text"},
           HostileCase{"VeryLongLine", textLine("0", kStyle, std::string(200000, 'w')), 1, "was cut there"},
           HostileCase{"HugeSize", textLine("0", "DejaVu Sans|1e300|0;0;0|false|false|left|none", "x"), 1,
                       "brought within 1 to 1000 points"},
           HostileCase{"TinySize", textLine("0", "DejaVu Sans|0|0;0;0|false|false|left|none", "x"), 1,
                       "brought within"},
           HostileCase{"SizeNotANumber", textLine("0", "DejaVu Sans|nan|0;0;0|false|false|left|none", "x"), 0, kLeftOut},
           HostileCase{"ColourOutOfRange", textLine("0", "DejaVu Sans|12|0;300;0|false|false|left|none", "x"), 0,
                       kLeftOut},
           HostileCase{"BadEscape", textLine("0", kStyle, "50%G"), 0, kLeftOut},
           HostileCase{"EscapeCutShort", textLine("0", kStyle, "50%4"), 0, kLeftOut},
           HostileCase{"FieldMissing", "text|0|2;4;2;10|false|0|0|" + kStyle + "\r\n", 0, kLeftOut},
           HostileCase{"BoxInsideOut", "text|0|4;2;2;10|false|0|0|" + kStyle + "|x\r\n", 0, kLeftOut},
           HostileCase{"BoxFarAway", "text|0|2;4;2;1e200|false|0|0|" + kStyle + "|x\r\n", 0, kLeftOut},
           HostileCase{"QuarterTurnsOutOfRange", "text|0|2;4;2;10|false|0|7|" + kStyle + "|x\r\n", 0, kLeftOut},
           HostileCase{"PageNotThere", textLine("3", kStyle, "x"), 0, "page 4, which the composition does not have"},
           HostileCase{"PageBeyondAnyBook", textLine("99999999999", kStyle, "x"), 0, kLeftOut},
           HostileCase{"CaptionOfNoPicture", "caption|0|5|below|" + kStyle + "|{name}\r\n", 0, "names no picture"},
           HostileCase{"OrderNotAPermutation", textLine("0", kStyle, "x") + "order|0|0;0\r\n", 1, "put on top"},
           HostileCase{"OrderMissing", textLine("0", kStyle, "x") + textLine("0", kStyle, "y"), 2, ""},
           HostileCase{"HeaderHostile", "header|%FF|" + std::string(100000, 'h') + "|x|" + kStyle + "\r\n", 0,
                       "removed from a text"}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

TEST(CaptionWords, AreThePhotosOwnDataAndThePageItLiesOn)
{
    QTemporaryDir dir;
    RecordingMessageService messages;
    CTavolDoc doc(messages);
    ASSERT_TRUE(doc.OnNewDocument());
    doc.newPage();
    const std::string photo = dir.filePath("IMG_0042.jpg").toStdString();
    writeTaggedPicture(photo, 64, 48,
                       joinedTags(cameraTags(), {{"Exif.Photo.DateTimeOriginal", "2026:07:14 18:30:05"}}));
    ASSERT_TRUE(doc.addImage(photo));
    doc.newPage();
    auto& picture = static_cast<CDrawableImage&>(*doc.pageAt(1).objectAt(0));
    picture.m_caption.templ = "{name}, {date} {time}\n{exposure} {aperture} {iso} – {page}/{pages}";
    EXPECT_EQ(doc.captionWords(picture, 1), "IMG_0042, 2026-07-14 18:30\n1/250 s f/5.6 ISO 400 – 2/3");
    // A copy of one page for its output counts the pages of the whole.
    CTavolDoc copy(messages);
    copy.setPageNumbering(1, 3);
    EXPECT_EQ(copy.wordsFor("{page} of {pages}", 0, nullptr), "2 of 3");
}

TEST(WordsFonts, AFamilyNotHereIsDrawnWithTheNearestAndKeptInTheFile)
{
    QTemporaryDir dir;
    RecordingMessageService messages;
    CTavolDoc doc(messages);
    ASSERT_TRUE(doc.OnNewDocument());
    TextStyle style;
    style.family = "No Such Family Tavol";
    doc.addText("x", style);
    const std::string file = dir.filePath("f.tavol").toStdString();
    ASSERT_TRUE(doc.OnSaveDocument(file));
    CTavolDoc again(messages);
    ASSERT_TRUE(again.OnOpenDocument(file));
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_NE(messages.texts()[0].find("The font \"No Such Family Tavol\" is not on this computer"), std::string::npos);
    EXPECT_EQ(static_cast<const CDrawableText&>(*again.page().objectAt(0)).m_style.family, style.family);
    ASSERT_TRUE(again.OnSaveDocument(dir.filePath("g.tavol").toStdString()));
    EXPECT_EQ(readFile(dir.filePath("g.tavol").toStdString()), readFile(file));
}

} // namespace
} // namespace tavol
