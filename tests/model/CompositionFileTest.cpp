/*
 * Tests how CTavolDoc saves and opens its composition text. A file holds the paper width and
 * height, an object count, one "image|" record per picture, a "z order" list, then optional
 * "picture sizes" and "background" sections. Each record has seven pipe-separated fields and an
 * optional eighth for quarter turns. Saves are compared byte for byte and opened again. Opens are
 * all or nothing: a refused file leaves no objects, one message and a lastOpenResult giving the
 * reason. Failed saves must keep the old file and leave the document marked changed. Each test
 * gets a fresh temporary folder and a RecordingMessageService whose messages it checks.
 */
#include "model/CompositionWriter.h"
#include "model/DrawableImage.h"
#include "model/TavolDoc.h"
#include "platform/RecordingMessageService.h"
#include "support/Pictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavol {
namespace {

using namespace testing;

class CompositionFileTest : public ::testing::Test {
protected:
    // Every file a test touches lies in the fixture's temporary folder, so tests never share
    // files.
    std::string path(const QString& name) const { return m_dir.filePath(name).toStdString(); }

    // Writes a w by h quadrant picture, 40 x 30 unless told otherwise, into the folder and returns
    // the path it was written to. Records name the picture by that path.
    std::string picture(const char* name, int w = 40, int h = 30)
    {
        return writeQuadrantPicture(path(name), w, h);
    }

    void writeText(const std::string& file, const std::string& text)
    {
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), qint64(text.size()));
    }

    std::string readText(const std::string& file)
    {
        QFile f(QString::fromStdString(file));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll().toStdString();
    }

    // Assumes the object at that index is a CDrawableImage; in these tests every object is added
    // as a picture.
    CDrawableImage& imageAt(CTavolDoc& doc, int index) { return static_cast<CDrawableImage&>(*doc.getObject(index)); }

    QTemporaryDir m_dir;
    // One recorder serves every document a test creates, so its list of messages gathers what all
    // of them showed.
    RecordingMessageService m_messages;
};

TEST_F(CompositionFileTest, AnEmptyCompositionIsFourLines)
{
    CTavolDoc doc(m_messages);
    doc.OnNewDocument();
    ASSERT_TRUE(doc.OnSaveDocument(path("empty.tavol")));
    // A new document has paper 29.7 x 21 and no objects. Lines end in CRLF, and a white paper
    // writes no background section.
    EXPECT_EQ(readText(path("empty.tavol")), "29.7\r\n21\r\n0\r\nz order\r\n");
}

TEST_F(CompositionFileTest, WritesTheRecordFormByteForByte)
{
    CTavolDoc doc(m_messages);
    doc.OnNewDocument();
    const std::string a = picture("a.png"), b = picture("b.png", 1300, 950);
    ASSERT_TRUE(doc.addImage(a));
    ASSERT_TRUE(doc.addImage(b));
    // 7.849999999999999 is written as 7.85 in the expected text, so values are written rounded
    // rather than with every digit.
    imageAt(doc, 0).m_position = {5.25, 15.75, 7.849999999999999, 21.85};
    CDrawableImage& second = imageAt(doc, 1);
    second.m_position = {1, 8, 2, 12.5};
    // The crop is given as left, top, right, bottom but written as top;bottom;left;right, as the
    // rectangle is: (50, 100, 1250, 900) becomes "100;900;50;1250".
    second.SetCrop(50, 100, 1250, 900);
    second.m_rotated = true;
    // The angle is written to six significant digits, "12.3457", and that rounded value is what
    // reading back gives.
    second.m_angle = 12.3456789;
    doc.page().setZOrder({0, 1}); // the first one on top
    // The successful save below must clear this mark.
    doc.setChanged();
    ASSERT_TRUE(doc.OnSaveDocument(path("two.tavol")));
    EXPECT_FALSE(doc.getChanged());
    // Both pictures lie in the composition's folder: named relative to it. The cropped one's
    // size follows the stacking order, where older readers stop.
    EXPECT_EQ(readText(path("two.tavol")), "29.7\r\n21\r\n2\r\n"
                                            "image|a.png|5.25;15.75;7.85;21.85|false|0;0;0;0|false|0\r\n"
                                            "image|b.png|1;8;2;12.5|true|100;900;50;1250|true|12.3457\r\n"
                                            "z order\r\n0\r\n1\r\n"
                                            "picture sizes\r\n1;1300;950\r\n");

    CTavolDoc back(m_messages);
    ASSERT_TRUE(back.OnOpenDocument(path("two.tavol")));
    EXPECT_FALSE(back.getChanged());
    EXPECT_EQ(back.page().getZOrder(), (std::vector<int>{0, 1}));
    EXPECT_DOUBLE_EQ(back.getObject(0)->m_position.left, 7.85);
    const CDrawableImage& turned = imageAt(back, 1);
    EXPECT_TRUE(turned.m_cropped);
    EXPECT_EQ(turned.m_crop_rect, (IntRect{50, 100, 1250, 900}));
    // The cropped picture is 1250 - 50 = 1200 pixels wide, so the crop is applied again on
    // opening.
    EXPECT_EQ(turned.croppedImage().getWidth(), 1200u);
    EXPECT_TRUE(turned.m_rotated);
    EXPECT_DOUBLE_EQ(turned.m_angle, 12.3457);
    EXPECT_TRUE(m_messages.shown().empty());
}

TEST_F(CompositionFileTest, AnOldCropIsWrittenButNotReadBack)
{
    CTavolDoc doc(m_messages);
    doc.OnNewDocument();
    ASSERT_TRUE(doc.addImage(picture("a.png")));
    imageAt(doc, 0).SetCrop(1, 2, 30, 20);
    // The crop rectangle is kept but marked unused. The save still writes it, and the opened
    // document must come back with no crop and an all-zero rectangle.
    imageAt(doc, 0).m_cropped = false;
    ASSERT_TRUE(doc.OnSaveDocument(path("old.tavol")));
    EXPECT_NE(readText(path("old.tavol")).find("|false|2;20;1;30|"), std::string::npos);
    CTavolDoc back(m_messages);
    ASSERT_TRUE(back.OnOpenDocument(path("old.tavol")));
    EXPECT_FALSE(imageAt(back, 0).m_cropped);
    EXPECT_EQ(imageAt(back, 0).m_crop_rect, (IntRect{0, 0, 0, 0}));
}

TEST_F(CompositionFileTest, QuarterTurnsSurviveSaveAndOpenWithTheirCrop)
{
    CTavolDoc doc(m_messages);
    doc.OnNewDocument();
    ASSERT_TRUE(doc.addImage(picture("q.png", 40, 20)));
    CDrawableImage& image = imageAt(doc, 0);
    // On the 40 x 20 picture this crop spans x 20 to 40 and y 0 to 10. After one quarter turn the
    // record's crop reads top 0, bottom 20, left 0, right 10, which is 10 wide and 20 high. The
    // trailing "|1" is the eighth field, the quarter turns.
    image.SetCrop(20, 0, 40, 10); // the green quadrant
    image.Rotate90();
    const PageRect turnedRect = image.m_position;
    ASSERT_TRUE(doc.OnSaveDocument(path("turned.tavol")));
    const std::string text = readText(path("turned.tavol"));
    EXPECT_NE(text.find("|true|0;20;0;10|false|0|1\r\n"), std::string::npos) << text;

    CTavolDoc back(m_messages);
    ASSERT_TRUE(back.OnOpenDocument(path("turned.tavol")));
    const CDrawableImage& again = imageAt(back, 0);
    EXPECT_EQ(again.quarterTurns(), 1);
    EXPECT_EQ(again.image().getWidth(), 20u); // upright as it was, not sideways
    EXPECT_EQ(again.m_crop_rect, image.m_crop_rect);
    ASSERT_EQ(again.croppedImage().getWidth(), 10u);
    RGBQUAD c{};
    again.croppedImage().getPixelColor(5, 10, &c);
    EXPECT_EQ(RGB(c.rgbRed, c.rgbGreen, c.rgbBlue), kGreen);
    // The turned rectangle must come back as it was saved, up to the rounding of the written
    // numbers.
    EXPECT_NEAR(again.m_position.bottom, turnedRect.bottom, 1e-5);

    // Without quarter turns the record keeps its seven fields.
    image.Rotate90();
    // Four turns in all bring the picture back to none, so the eighth field must be dropped again.
    image.Rotate90();
    image.Rotate90();
    ASSERT_TRUE(doc.OnSaveDocument(path("turned.tavol")));
    EXPECT_NE(readText(path("turned.tavol")).find("|false|0\r\nz order"), std::string::npos);
}

TEST_F(CompositionFileTest, RelativePicturePathsAreFoundBesideTheComposition)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("album/pics"));
    picture("album/pics/a.png");
    const std::string file = path("album/page.tavol");
    // Line endings here are LF only, and the path names the picture relative to the composition's
    // folder.
    writeText(file, "29.7\n21\n1\nimage|pics/a.png|1;5;1;5|false|0;0;0;0|false|0\nz order\n0\n");
    CTavolDoc doc(m_messages);
    ASSERT_TRUE(doc.OnOpenDocument(file)) << (m_messages.shown().empty() ? "" : m_messages.shown()[0].text);
    EXPECT_EQ(imageAt(doc, 0).m_file_name, "pics/a.png");
    ASSERT_TRUE(doc.OnSaveDocument(file));
    EXPECT_NE(readText(file).find("image|pics/a.png|"), std::string::npos);
}

// Save As into another folder: a picture that was named relative to the old composition is
// named relative to the new one, so the new file opens with the same pictures.
TEST_F(CompositionFileTest, SaveAsElsewhereNamesTheSamePictures)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("album/pics") && QDir(m_dir.path()).mkpath("other"));
    picture("album/pics/a.png", 40, 30);
    const std::string b = picture("b.png", 30, 40);
    writeText(path("album/page.tavol"), "29.7\n21\n2\nimage|pics/a.png|1;5;1;5|false|0;0;0;0|false|0\n"
                                        "image|" + b + "|1;5;6;9|false|0;0;0;0|false|0\nz order\n0\n1\n");
    CTavolDoc doc(m_messages);
    ASSERT_TRUE(doc.OnOpenDocument(path("album/page.tavol")));
    ASSERT_TRUE(doc.OnSaveDocument(path("other/page.tavol")));
    const std::string text = readText(path("other/page.tavol"));
    // The relative path is written again relative to the new folder.
    EXPECT_NE(text.find("image|../album/pics/a.png|"), std::string::npos) << text;
    EXPECT_NE(text.find("image|" + b + "|"), std::string::npos) << text; // absolute stays absolute
    EXPECT_EQ(imageAt(doc, 0).m_file_name, "../album/pics/a.png"); // as the file now says

    CTavolDoc back(m_messages);
    ASSERT_TRUE(back.OnOpenDocument(path("other/page.tavol"))) << ::testing::PrintToString(m_messages.texts());
    EXPECT_EQ(imageAt(back, 0).image().getWidth(), 40u);
    // And back beside the pictures, the path is the short one again.
    ASSERT_TRUE(back.OnSaveDocument(path("album/copy.tavol")));
    EXPECT_NE(readText(path("album/copy.tavol")).find("image|pics/a.png|"), std::string::npos);
    EXPECT_TRUE(m_messages.texts().empty());
}

// A picture of the same name in the folder the program runs in is another picture.
TEST_F(CompositionFileTest, ARelativePathIsLookedForBesideTheCompositionOnly)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("album") && QDir(m_dir.path()).mkpath("work"));
    picture("work/a.png");
    writeText(path("album/page.tavol"), "29.7\n21\n1\nimage|a.png|1;5;1;5|false|0;0;0;0|false|0\nz order\n0\n");
    const QString before = QDir::currentPath();
    // The picture exists only in the working folder, so finding it there would make the open
    // succeed.
    ASSERT_TRUE(QDir::setCurrent(m_dir.filePath("work")));
    CTavolDoc doc(m_messages);
    const bool opened = doc.OnOpenDocument(path("album/page.tavol"));
    // The working folder is restored before any check, so a failing check cannot leave later tests
    // running in the wrong folder.
    QDir::setCurrent(before);
    EXPECT_FALSE(opened);
    EXPECT_EQ(m_messages.texts(), std::vector<std::string>{"Image a.png was not found abort loading"});
}

// A file its owner made read-only is not replaced behind their back; a link stays a link.
TEST_F(CompositionFileTest, AWriteProtectedCompositionIsRefusedALinkedOneWrittenThrough)
{
    CTavolDoc doc(m_messages);
    doc.OnNewDocument();
    ASSERT_TRUE(doc.addImage(picture("a.png")));
    const std::string file = path("kept.tavol");
    writeText(file, "previous content");
    // A read-only file: the save must refuse it and leave both its content and the changed mark
    // alone.
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    doc.setChanged();
    EXPECT_FALSE(doc.OnSaveDocument(file));
    EXPECT_EQ(readText(file), "previous content");
    EXPECT_TRUE(doc.getChanged());
    EXPECT_EQ(m_messages.texts(), std::vector<std::string>{"Cannot save the file " + file +
                                                           ": the folder does not exist or cannot be written."});

    ASSERT_TRUE(QDir(m_dir.path()).mkdir("real"));
    writeText(path("real/page.tavol"), "old");
    // The link's target is relative and resolves against the link's own folder. Saving through the
    // link must rewrite the target and leave the link a link.
    ASSERT_EQ(symlink("real/page.tavol", path("link.tavol").c_str()), 0);
    ASSERT_TRUE(doc.OnSaveDocument(path("link.tavol")));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(path("link.tavol"))).isSymLink());
    // The first 13 bytes are the paper and the count: 6 + 4 + 3 for "29.7\r\n", "21\r\n" and
    // "1\r\n".
    EXPECT_EQ(readText(path("real/page.tavol")).substr(0, 13), "29.7\r\n21\r\n1\r\n");
}

TEST_F(CompositionFileTest, AMissingPictureFailsTheOpenNamingIt)
{
    const std::string a = picture("a.png"), b = picture("b.png");
    const std::string file = path("c.tavol");
    writeText(file, "29.7\n21\n2\nimage|" + a + "|1;5;1;5|false|0;0;0;0|false|0\nimage|" + b +
                        "|1;5;1;5|false|0;0;0;0|false|0\nz order\n0\n1\n");
    ASSERT_TRUE(QFile::remove(QString::fromStdString(b)));
    CTavolDoc doc(m_messages);
    EXPECT_FALSE(doc.OnOpenDocument(file));
    // The first picture loaded fine, yet the refused open keeps none of it.
    EXPECT_EQ(doc.page().getObjectCount(), 0);
    EXPECT_EQ(doc.lastOpenResult(), CTavolDoc::OpenResult::PictureMissing);
    EXPECT_EQ(m_messages.texts(), std::vector<std::string>{"Image " + b + " was not found abort loading"});
}

// Pictures are decoded in parallel; what the user sees must be what reading them one after the
// other gives.
TEST_F(CompositionFileTest, ParallelOpeningMatchesSerialOpening)
{
    std::string records;
    const int n = 6;
    for (int i = 0; i < n; ++i) {
        const std::string name = "p" + std::to_string(i) + ".png";
        // Picture i is 30 + 7i pixels wide, lies at top i, alternates the rotated flag and has
        // angle 10i. A row crossed with the wrong picture would therefore show in every compared
        // field.
        records += "image|" + picture(name.c_str(), 30 + i * 7, 20 + i) + "|" + std::to_string(i) +
                   ";5;1;5|false|0;0;0;0|" + (i % 2 ? "true|" : "false|") + std::to_string(i * 10) + "\n";
    }
    const std::string file = path("six.tavol");
    // A shuffled stacking order, so both documents must keep it exactly as written rather than in
    // index order.
    writeText(file, "29.7\n21\n6\n" + records + "z order\n3\n1\n0\n5\n2\n4\n");
    CTavolDoc serial(m_messages), parallel(m_messages);
    serial.setLoadThreads(1);
    parallel.setLoadThreads(4);
    ASSERT_TRUE(serial.OnOpenDocument(file));
    ASSERT_TRUE(parallel.OnOpenDocument(file));
    ASSERT_EQ(parallel.page().getObjectCount(), n);
    EXPECT_EQ(parallel.page().getZOrder(), serial.page().getZOrder());
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(imageAt(parallel, i).m_file_name, imageAt(serial, i).m_file_name);
        EXPECT_EQ(imageAt(parallel, i).image().getWidth(), imageAt(serial, i).image().getWidth());
        EXPECT_EQ(imageAt(parallel, i).m_position, imageAt(serial, i).m_position);
        EXPECT_EQ(imageAt(parallel, i).m_angle, imageAt(serial, i).m_angle);
    }

    // Two missing pictures: the message names the first in file order.
    const std::string second = imageAt(serial, 1).m_file_name, fourth = imageAt(serial, 3).m_file_name;
    QFile::remove(QString::fromStdString(fourth));
    QFile::remove(QString::fromStdString(second));
    m_messages.clear();
    // Loaders running in parallel may find the fourth missing first. The message must still name
    // the second, the earlier record in the file.
    EXPECT_FALSE(parallel.OnOpenDocument(file));
    EXPECT_EQ(parallel.page().getObjectCount(), 0);
    EXPECT_EQ(m_messages.texts(), std::vector<std::string>{"Image " + second + " was not found abort loading"});
}

TEST_F(CompositionFileTest, WhatFailsFirstInFileOrderDecides)
{
    const std::string a = picture("a.png");
    const std::string missing = path("missing.png");
    const std::string good = "image|" + a + "|1;5;1;5|false|0;0;0;0|false|0\n";
    // One document serves three opens, so each check reads the result of the most recent open
    // only.
    CTavolDoc doc(m_messages);

    // A missing picture before a broken record: the picture is reported.
    writeText(path("x.tavol"), "29.7\n21\n2\nimage|" + missing + "|1;5;1;5|false|0;0;0;0|false|0\n" +
                                   "image|" + a + "|1;5;1;5|maybe|0;0;0;0|false|0\nz order\n0\n1\n");
    EXPECT_FALSE(doc.OnOpenDocument(path("x.tavol")));
    EXPECT_EQ(doc.lastOpenResult(), CTavolDoc::OpenResult::PictureMissing);

    // A record broken after its path, whose own picture is missing: the picture is read first.
    writeText(path("y.tavol"), "29.7\n21\n1\nimage|" + missing + "|1;5;1;5|maybe|0;0;0;0|false|0\nz order\n0\n");
    EXPECT_FALSE(doc.OnOpenDocument(path("y.tavol")));
    EXPECT_EQ(doc.lastOpenResult(), CTavolDoc::OpenResult::PictureMissing);

    // A record broken before its picture is read, then a missing picture: malformed.
    writeText(path("z.tavol"), "29.7\n21\n2\n" + std::string("image|") + a + "|1;5;1|false|0;0;0;0|false|0\n" +
                                   "image|" + missing + "|1;5;1;5|false|0;0;0;0|false|0\nz order\n0\n1\n");
    EXPECT_FALSE(doc.OnOpenDocument(path("z.tavol")));
    EXPECT_EQ(doc.lastOpenResult(), CTavolDoc::OpenResult::Malformed);
    EXPECT_EQ(doc.page().getObjectCount(), 0);
    (void)good;
}

// The defaults describe what the kRecord row gives when opened, so most accepted rows only need
// their text and true.
struct ReaderCase {
    const char* name;
    std::string text; // "PIC" stands for the path of a readable picture
    bool accepted;
    // What an accepted file reads as: paper, object count, the first object's rectangle and turns.
    double paperWidth = 29.7, paperHeight = 21;
    int objects = 1;
    PageRect first{1, 5, 2, 6};
    int quarterTurns = 0;
};

void PrintTo(const ReaderCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReaderCases : public CompositionFileTest, public ::testing::WithParamInterface<ReaderCase> {};

TEST_P(ReaderCases, AcceptsOrRefusesAsAWhole)
{
    const std::string pic = picture("a.png");
    std::string text = GetParam().text;
    // The search resumes after the path just inserted, so a "PIC" inside that path is never
    // replaced in turn.
    for (size_t at = text.find("PIC"); at != std::string::npos; at = text.find("PIC", at + pic.size()))
        text.replace(at, 3, pic);
    const std::string file = path("case.tavol");
    writeText(file, text);
    CTavolDoc doc(m_messages);
    const bool opened = doc.OnOpenDocument(file);
    EXPECT_EQ(opened, GetParam().accepted);
    // Every refusal in this table must be reported as malformed, with one message naming the file
    // and no objects left.
    if (!opened) {
        EXPECT_EQ(doc.page().getObjectCount(), 0);
        EXPECT_EQ(doc.lastOpenResult(), CTavolDoc::OpenResult::Malformed);
        EXPECT_EQ(m_messages.texts(), std::vector<std::string>{"File " + file + " is not a valid composition"});
    } else {
        const ReaderCase& c = GetParam();
        EXPECT_TRUE(m_messages.shown().empty());
        EXPECT_DOUBLE_EQ(doc.getPaperWidth(), c.paperWidth);
        EXPECT_DOUBLE_EQ(doc.getPaperHeight(), c.paperHeight);
        ASSERT_EQ(doc.page().getObjectCount(), c.objects);
        EXPECT_EQ(int(doc.page().getZOrder().size()), doc.page().getObjectCount());
        if (c.objects > 0) {
            EXPECT_EQ(imageAt(doc, 0).m_position, c.first);
            EXPECT_EQ(imageAt(doc, 0).m_file_name, pic);
            EXPECT_EQ(imageAt(doc, 0).quarterTurns(), c.quarterTurns);
            EXPECT_FALSE(imageAt(doc, 0).m_cropped);
        }
    }
}

// Top 1, bottom 5, left 2, right 6: the rectangle ReaderCase expects by default.
const std::string kRecord = "image|PIC|1;5;2;6|false|0;0;0;0|false|0";

// Numbers may be split by any whitespace and lines may end in CRLF. A number followed by letters
// reads as that number and a field starting with a letter as 0. Paper sides are accepted from 1 to
// 1000 cm inclusive. The count must match the records, and the stacking order must name each index
// exactly once. Records take seven or eight fields, with quarter turns 0 to 3. Non-finite numbers
// are refused. A text that is no composition at all opens empty.
INSTANTIATE_TEST_SUITE_P(
    Files, ReaderCases,
    ::testing::ValuesIn(std::vector<ReaderCase>{
        {"crlf", "29.7\r\n21\r\n1\r\n" + kRecord + "\r\nz order\r\n0\r\n", true},
        {"values_on_one_line", "29.7 21 1\n" + kRecord + "\nz order\n0\n", true},
        {"not_a_composition", "Dear diary,\nnothing here.\n", true, 29.7, 21, 0},
        {"number_then_letters", "29.7\n21\n1\nimage|PIC|1;5;7.85abc;x9|false|0;0;0;0|false|0\nz order\n0\n", true,
         29.7, 21, 1, {1, 5, 7.85, 0}},
        {"no_trailing_line_break", "29.7\n21\n1\n" + kRecord + "\nz order\n0", true},
        {"quarter_turns", "29.7\n21\n1\n" + kRecord + "|3\nz order\n0\n", true, 29.7, 21, 1, {1, 5, 2, 6}, 3},
        {"other_paper", "21\n29.7\n1\n" + kRecord + "\nz order\n0\n", true, 21, 29.7},
        {"paper_at_the_limit", "1000\n1000\n0\nz order\n", true, 1000, 1000, 0},
        {"paper_beyond_the_limit", "1000.5\n21\n0\nz order\n", false},
        {"paper_of_a_centimetre", "1\n1\n1\n" + kRecord + "\nz order\n0\n", true, 1, 1},
        {"paper_a_hair_wide", "1e-300\n21\n1\n" + kRecord + "\nz order\n0\n", false},
        {"paper_a_hair_high", "29.7\n1e-300\n0\nz order\n", false},
        {"paper_below_a_centimetre", "0.999\n21\n0\nz order\n", false},
        {"separators_at_the_ends", "29.7\n21\n1\n|" + kRecord + "|\nz order\n0\n", true},
        {"six_fields", "29.7\n21\n1\nimage|PIC|1;5;2;6|false|0;0;0;0|false\nz order\n0\n", false},
        {"empty_field", "29.7\n21\n1\nimage|PIC|1;5;2;6||0;0;0;0|false|0\nz order\n0\n", false},
        {"other_type", "29.7\n21\n1\nImage|PIC|1;5;2;6|false|0;0;0;0|false|0\nz order\n0\n", false},
        {"capital_flag", "29.7\n21\n1\nimage|PIC|1;5;2;6|False|0;0;0;0|false|0\nz order\n0\n", false},
        {"three_part_rectangle", "29.7\n21\n1\nimage|PIC|1;5;2|false|0;0;0;0|false|0\nz order\n0\n", false},
        {"five_part_crop", "29.7\n21\n1\nimage|PIC|1;5;2;6|false|0;0;0;0;0|false|0\nz order\n0\n", false},
        {"bad_rotated_flag", "29.7\n21\n1\nimage|PIC|1;5;2;6|false|0;0;0;0|yes|0\nz order\n0\n", false},
        {"z_order_repeats", "29.7\n21\n2\n" + kRecord + "\n" + kRecord + "\nz order\n0\n0\n", false},
        {"z_order_short", "29.7\n21\n2\n" + kRecord + "\n" + kRecord + "\nz order\n1\n", false},
        {"z_order_out_of_range", "29.7\n21\n1\n" + kRecord + "\nz order\n1\n", false},
        {"negative_count", "29.7\n21\n-1\nz order\n", false},
        {"count_beyond_records", "29.7\n21\n3\n" + kRecord + "\nz order\n0\n", false},
        {"huge_count", "29.7\n21\n2147483647\n" + kRecord + "\nz order\n0\n", false},
        {"count_overflows", "29.7\n21\n99999999999999999999\nz order\n", false},
        {"nan_position", "29.7\n21\n1\nimage|PIC|nan;5;2;6|false|0;0;0;0|false|0\nz order\n0\n", false},
        {"infinite_angle", "29.7\n21\n1\nimage|PIC|1;5;2;6|false|0;0;0;0|true|inf\nz order\n0\n", false},
        {"zero_paper", "0\n21\n0\nz order\n", false},
        {"negative_paper", "29.7\n-21\n0\nz order\n", false},
        {"infinite_paper", "inf\n21\n0\nz order\n", false},
        {"too_many_quarter_turns", "29.7\n21\n1\n" + kRecord + "|4\nz order\n0\n", false},
        {"word_for_quarter_turns", "29.7\n21\n1\n" + kRecord + "|one\nz order\n0\n", false},
        {"nine_fields", "29.7\n21\n1\n" + kRecord + "|1|1\nz order\n0\n", false},
    }));

TEST_F(CompositionFileTest, APaperColourOtherThanWhiteFollowsTheStackingOrder)
{
    CTavolDoc doc(m_messages);
    doc.OnNewDocument();
    const std::string a = picture("a.png");
    ASSERT_TRUE(doc.addImage(a));
    imageAt(doc, 0).m_position = {1, 5, 2, 6};
    const std::string white = "29.7\r\n21\r\n1\r\nimage|a.png|1;5;2;6|false|0;0;0;0|false|0\r\nz order\r\n0\r\n";
    ASSERT_TRUE(doc.OnSaveDocument(path("white.tavol")));
    EXPECT_EQ(readText(path("white.tavol")), white); // as every white composition always was

    // A colour other than white adds "background" and its three channels after the stacking order.
    // The white file above is the plain format with no such section.
    doc.setBackgroundColor(RGB(255, 128, 0));
    ASSERT_TRUE(doc.OnSaveDocument(path("orange.tavol")));
    EXPECT_EQ(readText(path("orange.tavol")), white + "background\r\n255;128;0\r\n");
    CTavolDoc back(m_messages);
    ASSERT_TRUE(back.OnOpenDocument(path("orange.tavol")));
    EXPECT_EQ(back.getBackgroundColor(), RGB(255, 128, 0));
    EXPECT_EQ(back.page().getObjectCount(), 1);
    EXPECT_FALSE(back.getChanged());
    // Written again, byte for byte the same.
    ASSERT_TRUE(back.OnSaveDocument(path("again.tavol")));
    EXPECT_EQ(readText(path("again.tavol")), readText(path("orange.tavol")));

    CTavolDoc empty(m_messages);
    empty.OnNewDocument();
    empty.setBackgroundColor(RGB(0, 0, 0));
    ASSERT_TRUE(empty.OnSaveDocument(path("black.tavol")));
    // With no objects the background section follows the bare "z order" line directly.
    EXPECT_EQ(readText(path("black.tavol")), "29.7\r\n21\r\n0\r\nz order\r\nbackground\r\n0;0;0\r\n");
    CTavolDoc blackBack(m_messages);
    ASSERT_TRUE(blackBack.OnOpenDocument(path("black.tavol")));
    EXPECT_EQ(blackBack.getBackgroundColor(), RGB(0, 0, 0));
    EXPECT_TRUE(m_messages.shown().empty());
}

// Any tail is tried after both a one-picture head and an empty head. A tail that is not exactly
// "background" and three channels from 0 to 255 leaves the paper white.
struct ColourCase {
    const char* name;
    std::string tail; // after the stacking order
    COLORREF colour;  // as read; the file is always accepted
};

void PrintTo(const ColourCase& c, std::ostream* os)
{
    *os << c.name;
}

class ColourCases : public CompositionFileTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ColourCases, ATailThatIsNoColourIsIgnored)
{
    // The picture is written inside the loop; only the first head has a PIC to replace, so one
    // replacement is enough.
    for (const std::string& head : {"29.7\n21\n1\n" + kRecord + "\nz order\n0\n", std::string("29.7\n21\n0\nz order\n")}) {
        std::string text = head + GetParam().tail;
        const std::string pic = picture("a.png");
        if (const size_t at = text.find("PIC"); at != std::string::npos)
            text.replace(at, 3, pic);
        writeText(path("colour.tavol"), text);
        CTavolDoc doc(m_messages);
        ASSERT_TRUE(doc.OnOpenDocument(path("colour.tavol"))) << head;
        EXPECT_EQ(doc.getBackgroundColor(), GetParam().colour) << head;
    }
    EXPECT_TRUE(m_messages.shown().empty());
}

// The keyword must be the first line of the tail and spelled exactly so. Channels must be whole
// numbers from 0 to 255, three of them, with nothing after the last.
const ColourCase kColourCases[] = {
    {"Colour", "background\n10;20;30\n", RGB(10, 20, 30)},
    {"ColourWithCrLf", "background\r\n0;0;255\r\n", RGB(0, 0, 255)},
    {"ColourWithoutLastLineBreak", "background\n1;2;3", RGB(1, 2, 3)},
    {"Nothing", "", RGB(255, 255, 255)},
    {"KeywordOnly", "background\n", RGB(255, 255, 255)},
    {"ChannelAbove255", "background\n256;0;0\n", RGB(255, 255, 255)},
    {"NegativeChannel", "background\n-1;0;0\n", RGB(255, 255, 255)},
    {"TwoChannels", "background\n1;2\n", RGB(255, 255, 255)},
    {"FourChannels", "background\n1;2;3;4\n", RGB(255, 255, 255)},
    {"EmptyChannel", "background\n1;;3\n", RGB(255, 255, 255)},
    {"Letters", "background\n1;2;3x\n", RGB(255, 255, 255)},
    {"OtherKeyword", "Background\n1;2;3\n", RGB(255, 255, 255)},
    {"SomethingElseFirst", "notes\nbackground\n1;2;3\n", RGB(255, 255, 255)},
};

INSTANTIATE_TEST_SUITE_P(Tails, ColourCases, ::testing::ValuesIn(kColourCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CompositionFileTest, ATextFileOpensEmptyOnTheDefaultPaper)
{
    writeText(path("notes.tavol"), "shopping list\n");
    CTavolDoc fresh(m_messages);
    ASSERT_TRUE(fresh.OnOpenDocument(path("notes.tavol")));
    EXPECT_DOUBLE_EQ(fresh.getPaperWidth(), 29.7);
    EXPECT_DOUBLE_EQ(fresh.getPaperHeight(), 21.0);
    EXPECT_EQ(fresh.page().getObjectCount(), 0);
    // Known as no composition until saved, so a plain Save never writes over it.
    EXPECT_TRUE(fresh.openedFromForeignFile());
    // Saving under a composition name ends the foreign mark, as does opening a real composition
    // below.
    ASSERT_TRUE(fresh.OnSaveDocument(path("now-one.tavol")));
    EXPECT_FALSE(fresh.openedFromForeignFile());

    writeText(path("real.tavol"), "29.7\n21\n0\nz order\n");
    ASSERT_TRUE(fresh.OnOpenDocument(path("real.tavol")));
    EXPECT_FALSE(fresh.openedFromForeignFile());
}

TEST_F(CompositionFileTest, AFileThatCannotBeReadIsReported)
{
    CTavolDoc doc(m_messages);
    EXPECT_FALSE(doc.OnOpenDocument(path("nowhere.tavol")));
    // A file that cannot be read gets its own result, apart from malformed and missing picture,
    // and the message names the file.
    EXPECT_EQ(doc.lastOpenResult(), CTavolDoc::OpenResult::CannotOpen);
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_NE(m_messages.shown()[0].text.find("nowhere.tavol"), std::string::npos);
}

TEST_F(CompositionFileTest, APathTheFormatCannotHoldIsRefusedBeforeWriting)
{
    CTavolDoc doc(m_messages);
    doc.OnNewDocument();
    // A '|' in a picture's path would split its record into extra fields. The save must therefore
    // refuse it before writing anything, name the path and keep the document changed.
    QDir(m_dir.path()).mkpath("odd|name");
    const std::string odd = picture("odd|name/a.png");
    ASSERT_TRUE(doc.addImage(odd));
    const std::string file = path("keep.tavol");
    writeText(file, "previous content");
    doc.setChanged();
    EXPECT_FALSE(doc.OnSaveDocument(file));
    EXPECT_EQ(readText(file), "previous content");
    EXPECT_TRUE(doc.getChanged());
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_NE(m_messages.shown()[0].text.find(odd), std::string::npos);
}

TEST_F(CompositionFileTest, AFailedWriteLeavesTheOldFileWhole)
{
    CTavolDoc doc(m_messages);
    doc.OnNewDocument();
    for (const char* name : {"a.png", "b.png", "c.png"})
        ASSERT_TRUE(doc.addImage(picture(name)));
    const std::string file = path("album.tavol");
    writeText(file, "29.7\r\n21\r\n0\r\nz order\r\n");
    doc.setChanged();

    // A disk that fills up after a few bytes: the file size limit makes every larger write fail.
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // SIGXFSZ is ignored so that going past the limit makes the write fail with an error instead
    // of ending the test process. Three records cannot fit in 64 bytes.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = old;
    tiny.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &tiny);
    const bool saved = doc.OnSaveDocument(file);
    // Limit and handler are restored before any check, so a failing check cannot leave them in
    // place for later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(readText(file), "29.7\r\n21\r\n0\r\nz order\r\n");
    EXPECT_TRUE(doc.getChanged());
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_NE(m_messages.shown()[0].text.find(file), std::string::npos);
    // Only album.tavol matches the filter, so a failed save leaves no extra file named after it in
    // the folder.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).filter("album").size(), 1); // no temporary left

    // A folder that does not exist fails the save at once and also keeps the document changed.
    EXPECT_FALSE(doc.OnSaveDocument(path("no/such/folder/x.tavol")));
    EXPECT_TRUE(doc.getChanged());
}

} // namespace
} // namespace tavol
