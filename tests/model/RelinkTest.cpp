/*
 * Tests relinking pictures a composition has lost. The document opens with missing pictures kept
 * as placeholders, and relinkPictures points them at files found elsewhere as one undoable step.
 * Saving must give back the file byte for byte wherever nothing changed. The cases cover the
 * stacking order across undo and redo, placeholder records written back as read, paths relative to
 * the composition's folder, a crop scaled when the file found is a resized copy, and the optional
 * section of former picture sizes. They also cover PictureFinder choosing among files of one name
 * and missing pictures spread over several pages.
 */
#include "model/DrawableImage.h"
#include "model/PictureFinder.h"
#include "model/TavolDoc.h"
#include "platform/RecordingMessageService.h"
#include "support/Pictures.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

namespace tavol {
namespace {

using namespace ::testing;
using tavol::testing::readFile;
using tavol::testing::writeFile;
using tavol::testing::writeQuadrantPicture;

// Casts without a check; callers pass only indices that the file made pictures.
const CDrawableImage& imageAt(const CTavolDoc& doc, int index)
{
    return static_cast<const CDrawableImage&>(*doc.page().objectAt(index));
}

// A folder of the test's own with a composition in album/ and pictures made on demand.
class RelinkFolder {
public:
    // album/ holds the composition and moved/ the pictures that opening will not find beside it; a
    // failed mkpath shows as a test failure.
    RelinkFolder() { EXPECT_TRUE(QDir(m_dir.path()).mkpath("album") && QDir(m_dir.path()).mkpath("moved")); }
    // Names are taken relative to the temporary folder, so tests write paths such as album/a.png.
    std::string path(const std::string& name) const { return m_dir.filePath(QString::fromStdString(name)).toStdString(); }
    std::string page() const { return path("album/page.tavol"); }
    // Opens the composition at page(), keeping missing pictures as placeholders.
    bool open(CTavolDoc& doc) const
    {
        // Set before the open, so unfound pictures are kept as placeholders that missingPictures
        // can list.
        doc.setKeepMissing(true);
        return doc.OnOpenDocument(page());
    }
    // Saves under the given name and returns the bytes written, so tests compare whole files, line
    // ends included.
    std::string saved(CTavolDoc& doc, const std::string& name) const
    {
        EXPECT_TRUE(doc.OnSaveDocument(path(name)));
        return readFile(path(name));
    }

private:
    // QTemporaryDir removes the folder and everything in it when destroyed, so no test sees
    // another's files.
    QTemporaryDir m_dir;
};

// Relinking a missing picture at any place of the stacking order, then undoing and redoing it,
// gives back exactly the file before and the file after.
struct OrderCase {
    const char* name;
    int missing; // its index; the order is 1 (top), 2, 0 (bottom)
};

void PrintTo(const OrderCase& c, std::ostream* os)
{
    *os << c.name;
}

class RelinkUndo : public TestWithParam<OrderCase> {};

TEST_P(RelinkUndo, GivesBackTheFileBeforeAndAfterByteForByte)
{
    const RelinkFolder folder;
    const char* names[] = {"a.png", "b.png", "c.png"};
    // The paper width and height in centimetres, then the count of objects. The line ends are
    // CRLF, and the byte comparisons below expect them kept.
    std::string text = "29.7\r\n21\r\n3\r\n";
    for (int i = 0; i < 3; ++i) {
        // The numbers differ for each picture, so a record swapped between pictures would change
        // the saved bytes.
        text += std::string("image|") + names[i] + "|" + std::to_string(1 + i) + ";" + std::to_string(5 + i) + ";" +
                std::to_string(2 + 3 * i) + ";" + std::to_string(10 + 3 * i) + "|false|0;0;0;0|false|0\r\n";
        // Only the picture at the case's index goes to moved/, so it alone is missing at open; the
        // sizes differ, 20 x 10, 30 x 20 and 40 x 30.
        const std::string where = i == GetParam().missing ? "moved/" : "album/";
        writeQuadrantPicture(folder.path(where + names[i]), 20 + 10 * i, 10 + 10 * i);
    }
    // The stacking order 1, 2, 0 differs from the reading order, so a relink that moved the object
    // within the order would show in the saved file.
    text += "z order\r\n1\r\n2\r\n0\r\n";
    ASSERT_TRUE(writeFile(folder.page(), text));
    RecordingMessageService messages;
    CTavolDoc doc(messages);
    ASSERT_TRUE(folder.open(doc));
    ASSERT_EQ(doc.missingPictures(), std::vector<int>{GetParam().missing});

    // Relinks by index to the file in moved/, named as one step in the history.
    ASSERT_TRUE(doc.relinkPictures({{GetParam().missing, folder.path(std::string("moved/") + names[GetParam().missing])}},
                                   QStringLiteral("Relink picture")));
    EXPECT_EQ(doc.page().getZOrder(), (std::vector<int>{1, 2, 0}));
    const std::string after = folder.saved(doc, "album/after.tavol");
    // The relinked picture's record changes, so the file saved after must differ from the one
    // read.
    EXPECT_NE(after, text);

    // Undo, redo and undo again must each give back exactly one of the two files, so redo restores
    // the same state the first relink made.
    doc.history().undo();
    EXPECT_EQ(folder.saved(doc, "album/undone.tavol"), text);
    doc.history().redo();
    EXPECT_EQ(folder.saved(doc, "album/redone.tavol"), after);
    doc.history().undo();
    EXPECT_EQ(folder.saved(doc, "album/undone-again.tavol"), text);
}

const OrderCase kOrderCases[] = {{"top", 1}, {"middle", 2}, {"bottom", 0}};
INSTANTIATE_TEST_SUITE_P(AtEveryPlace, RelinkUndo, ValuesIn(kOrderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A missing picture's record goes back into the file as it was read, every digit kept.
struct RecordCase {
    const char* name;
    const char* record; // after "image|gone.png"
};

void PrintTo(const RecordCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlaceholderRecord : public TestWithParam<RecordCase> {};

TEST_P(PlaceholderRecord, IsWrittenBackByteForByte)
{
    const RelinkFolder folder;
    writeQuadrantPicture(folder.path("album/here.png"), 20, 10);
    // One picture found and one missing, whose record tail comes from the case; opening and saving
    // with no change must give this text back unaltered.
    const std::string text = std::string("29.7\r\n21\r\n2\r\n") + "image|here.png|1;5;1;9|false|0;0;0;0|false|0\r\n" +
                             "image|gone.png" + GetParam().record + "\r\nz order\r\n0\r\n1\r\n";
    ASSERT_TRUE(writeFile(folder.page(), text));
    RecordingMessageService messages;
    CTavolDoc doc(messages);
    ASSERT_TRUE(folder.open(doc));
    ASSERT_EQ(doc.missingPictures(), std::vector<int>{1});
    // The placeholder's record must come back with every digit, sign, exponent and trailing text
    // as read, including extra fields such as the final |1 or |3.
    EXPECT_EQ(folder.saved(doc, "album/again.tavol"), text);

    // Moved, it is written as any object is: the numbers of its new place.
    doc.beginChange();
    auto& gone = static_cast<CDrawableImage&>(*doc.page().objectAt(1));
    // Once the position changes, the record is written from the object, its four numbers in
    // m_position's field order.
    gone.m_position = {2, 6, 3, 11};
    doc.commitChange(QStringLiteral("Move"));
    const std::string moved = folder.saved(doc, "album/moved.tavol");
    EXPECT_NE(moved.find("image|gone.png|2;6;3;11|"), std::string::npos) << moved;
    // And once the move is undone, as it was read again.
    doc.history().undo();
    // The expected text still holds forms such as 1E+01 and 7.85cm, so the undone placeholder must
    // be written from the record it kept, not from its numbers.
    EXPECT_EQ(folder.saved(doc, "album/undone.tavol"), text);
}

// Each tail holds number forms a plain rewrite would change: fifteen significant digits,
// exponents, units after a number, leading zeros and plus signs, and extra fields after the angle.
const RecordCase kRecordCases[] = {
    {"fifteen_digits", "|1.23456789012345;7.849999999999999;2.000000001;12.5|false|0;0;0;0|true|12.3456789"},
    {"exponents", "|1.5e-005;1E+01;-0.000015;3|true|10;30;20;60|false|0|1"},
    {"text_after_numbers", "|7.85cm;9;2;12|false|1;2;3;4|true|-7.250"},
    {"leading_zeros_and_signs", "|+01;05.50;2;012|true|0010;0030;-0;060|true|90.0000|3"},
};
INSTANTIATE_TEST_SUITE_P(Numbers, PlaceholderRecord, ValuesIn(kRecordCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Pictures in the composition's folder or below it are named relative to it; the folder can move.
TEST(RelinkPaths, AFolderSavedWithItsPhotosOpensWhereverItMoves)
{
    const RelinkFolder folder;
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder.path("album/sub"))));
    writeQuadrantPicture(folder.path("album/a.png"), 20, 10);
    writeQuadrantPicture(folder.path("album/sub/b.png"), 30, 10);
    writeQuadrantPicture(folder.path("outside.png"), 10, 20);
    RecordingMessageService messages;
    CTavolDoc doc(messages);
    doc.OnNewDocument();
    for (const char* name : {"album/a.png", "album/sub/b.png", "outside.png"})
        ASSERT_TRUE(doc.addImage(folder.path(name))); // by their full paths, as a drop names them
    const std::string text = folder.saved(doc, "album/page.tavol");
    // a.png and sub/b.png lie under album/, where the composition is saved, so they are stored
    // relative to it; outside.png lies above it and keeps its full path.
    EXPECT_NE(text.find("image|a.png|"), std::string::npos) << text;
    EXPECT_NE(text.find("image|sub/b.png|"), std::string::npos) << text;
    EXPECT_NE(text.find("image|" + folder.path("outside.png") + "|"), std::string::npos) << text;

    // Renaming album/ to elsewhere/ leaves the relative paths valid and the absolute one
    // untouched.
    ASSERT_TRUE(QDir().rename(QString::fromStdString(folder.path("album")), QString::fromStdString(folder.path("elsewhere"))));
    RecordingMessageService strictMessages;
    // A new document with its own message recorder, whose last message is shown if the open fails.
    CTavolDoc moved(strictMessages);
    ASSERT_TRUE(moved.OnOpenDocument(folder.path("elsewhere/page.tavol")))
        << (strictMessages.texts().empty() ? "" : strictMessages.texts().back());
    ASSERT_EQ(moved.page().getObjectCount(), 3);
    // The widths 20, 30 and 10 tell the three files apart, so each record must have reached its
    // own file.
    EXPECT_EQ(imageAt(moved, 0).trueWidth(), 20);
    EXPECT_EQ(imageAt(moved, 1).trueWidth(), 30);
    EXPECT_EQ(imageAt(moved, 2).trueWidth(), 10);
}

TEST(RelinkPaths, APictureFoundInTheCompositionsFolderIsNamedRelativeToIt)
{
    const RelinkFolder folder;
    // Both records name a folder that does not exist, so both pictures open missing.
    ASSERT_TRUE(writeFile(folder.page(), "29.7\r\n21\r\n2\r\n"
                                         "image|/nowhere/at/all/a.png|1;5;1;9|false|0;0;0;0|false|0\r\n"
                                         "image|/nowhere/at/all/b.png|1;5;11;19|false|0;0;0;0|false|0\r\n"
                                         "z order\r\n0\r\n1\r\n"));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder.path("album/photos"))));
    writeQuadrantPicture(folder.path("album/photos/a.png"), 20, 10);
    writeQuadrantPicture(folder.path("moved/b.png"), 20, 10);
    RecordingMessageService messages;
    CTavolDoc doc(messages);
    ASSERT_TRUE(folder.open(doc));
    // a.png is found under album/, the composition's folder, and b.png in moved/, beside it.
    ASSERT_TRUE(doc.relinkPictures({{0, folder.path("album/photos/a.png")}, {1, folder.path("moved/b.png")}},
                                   QStringLiteral("Relink pictures")));
    // The name is made relative to the composition's folder as soon as the relink is done, before
    // any save.
    EXPECT_EQ(imageAt(doc, 0).m_file_name, "photos/a.png");
    EXPECT_EQ(imageAt(doc, 1).m_file_name, folder.path("moved/b.png")); // outside: absolute
    const std::string text = folder.saved(doc, "album/page.tavol");
    EXPECT_NE(text.find("image|photos/a.png|"), std::string::npos) << text;
    EXPECT_NE(text.find("image|" + folder.path("moved/b.png") + "|"), std::string::npos) << text;
}

// The crop of a picture found again as a smaller or larger copy shows the same part of the photo.
struct CopyCase {
    const char* name;
    int turns;      // quarter turns made on the picture before saving
    double scale;   // the copy found, to the picture saved
    COLORREF paper; // a paper colour other than white stands between the order and the sizes
    IntRect expect; // the crop once relinked
};

void PrintTo(const CopyCase& c, std::ostream* os)
{
    *os << c.name;
}

class RelinkCopy : public TestWithParam<CopyCase> {};

TEST_P(RelinkCopy, KeepsTheCropInProportionAcrossSavingAndOpening)
{
    const CopyCase& c = GetParam();
    const RelinkFolder folder;
    // A 200 x 100 picture; the crop from 20,10 to 60,30 set below is in pixels of the picture as
    // turned.
    writeQuadrantPicture(folder.path("album/p.png"), 200, 100);
    {
        RecordingMessageService messages;
        CTavolDoc doc(messages);
        doc.OnNewDocument();
        ASSERT_TRUE(doc.addImage(folder.path("album/p.png")));
        auto& image = static_cast<CDrawableImage&>(*doc.page().objectAt(0));
        // The object is turned before the crop, so for one or three turns the crop is taken in a
        // 100 x 200 frame.
        for (int t = 0; t < c.turns; ++t)
            image.Rotate90();
        image.SetCrop(20, 10, 60, 30);
        // A paper colour other than white adds a section between the stacking order and the
        // picture sizes, which must not stop the sizes from being read.
        doc.setBackgroundColor(c.paper);
        // Saved in the first session while the 200 x 100 size is known, so the file carries it for
        // the session below.
        ASSERT_TRUE(doc.OnSaveDocument(folder.page()));
    }
    // The original goes and a copy at the case's scale appears in moved/, so the picture opens
    // missing.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(folder.path("album/p.png"))));
    writeQuadrantPicture(folder.path("moved/p.png"), int(200 * c.scale), int(100 * c.scale));

    RecordingMessageService messages;
    CTavolDoc doc(messages); // another session: the size comes from the file
    ASSERT_TRUE(folder.open(doc));
    ASSERT_EQ(doc.missingPictures(), std::vector<int>{0});
    EXPECT_EQ(doc.getBackgroundColor(), c.paper);
    std::vector<std::string> notes;
    // The crop is scaled by the copy's size over the recorded size: at half size 20,10,60,30
    // becomes 10,5,30,15, and at double size 40,20,120,60. No note is expected, since the former
    // size was known.
    ASSERT_TRUE(doc.relinkPictures({{0, folder.path("moved/p.png")}}, QStringLiteral("Relink picture"), &notes));
    EXPECT_TRUE(notes.empty()) << notes.front();
    EXPECT_TRUE(imageAt(doc, 0).m_cropped);
    EXPECT_EQ(imageAt(doc, 0).m_crop_rect, c.expect);
}

// The turned cases expect the same crops as the unturned ones, since both sides scale by the same
// factor.
const CopyCase kCopyCases[] = {
    {"half_size", 0, 0.5, RGB(255, 255, 255), {10, 5, 30, 15}},
    {"double_size", 0, 2, RGB(255, 128, 0), {40, 20, 120, 60}},
    {"same_size", 0, 1, RGB(255, 255, 255), {20, 10, 60, 30}},
    {"half_size_turned", 1, 0.5, RGB(0, 0, 0), {10, 5, 30, 15}},
    {"double_size_turned_thrice", 3, 2, RGB(255, 255, 255), {40, 20, 120, 60}},
};
INSTANTIATE_TEST_SUITE_P(Copies, RelinkCopy, ValuesIn(kCopyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RelinkCopyUnknown, KeepsTheCropInPixelsAndSaysSo)
{
    const RelinkFolder folder;
    // No picture sizes section follows, so p.png has no former size; the crop 10;30;20;60 reads as
    // left 20, top 10, right 60, bottom 30.
    ASSERT_TRUE(writeFile(folder.page(), "29.7\r\n21\r\n1\r\n"
                                         "image|p.png|1;5;1;9|true|10;30;20;60|false|0\r\n"
                                         "z order\r\n0\r\n"));
    // The file found is 400 x 200; with no former size to compare it with, its crop stays in
    // pixels.
    writeQuadrantPicture(folder.path("moved/p.png"), 400, 200);
    RecordingMessageService messages;
    CTavolDoc doc(messages);
    ASSERT_TRUE(folder.open(doc));
    std::vector<std::string> notes;
    ASSERT_TRUE(doc.relinkPictures({{0, folder.path("moved/p.png")}}, QStringLiteral("Relink picture"), &notes));
    EXPECT_EQ(imageAt(doc, 0).m_crop_rect, (IntRect{20, 10, 60, 30}));
    // Exactly one note, beginning with the path, tells that the crop was kept unscaled.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].rfind("The crop of " + folder.path("moved/p.png") + " is kept as it was, in pixels", 0), 0u)
        << notes[0];
}

// What follows the stacking order is taken only when well formed; nothing there refuses a file.
struct SizesCase {
    const char* name;
    const char* after; // what follows the stacking order
    int width, height; // the former size the missing picture gets
};

void PrintTo(const SizesCase& c, std::ostream* os)
{
    *os << c.name;
}

class SavedSizes : public TestWithParam<SizesCase> {};

TEST_P(SavedSizes, AreTakenOnlyWhenWellFormed)
{
    const RelinkFolder folder;
    writeQuadrantPicture(folder.path("album/here.png"), 20, 10);
    // Both pictures are cropped and the line ends are LF alone here; the text after the stacking
    // order comes from the case.
    ASSERT_TRUE(writeFile(folder.page(), std::string("29.7\n21\n2\n") +
                                             "image|here.png|1;5;1;9|true|1;5;1;9|false|0\n"
                                             "image|gone.png|1;5;11;19|true|10;30;20;60|false|0\n"
                                             "z order\n0\n1\n" +
                                             GetParam().after));
    RecordingMessageService messages;
    CTavolDoc doc(messages);
    // The open succeeds in every case, so an ill-formed sizes section is passed over, not an
    // error.
    ASSERT_TRUE(folder.open(doc));
    ASSERT_EQ(doc.missingPictures(), std::vector<int>{1});
    // The former width and height stay 0 where no size was taken.
    EXPECT_EQ(imageAt(doc, 1).formerWidth(), GetParam().width);
    EXPECT_EQ(imageAt(doc, 1).formerHeight(), GetParam().height);
}

// A line is index;width;height. Index 2 is past the two pictures, 99999999999 is too large for any
// picture, and a fourth number or a stray line makes a line ill formed. A bad line ends the
// section, so the line after it is not read. A section after an unknown keyword is not reached,
// while a background section before it is passed over.
const SizesCase kSizesCases[] = {
    {"none", "", 0, 0},
    {"plain", "picture sizes\n1;400;300\n", 400, 300},
    {"after_a_paper_colour", "background\n1;2;3\npicture sizes\n0;20;10\n1;400;300\n", 400, 300},
    {"without_a_last_line_end", "picture sizes\n1;400;300", 400, 300},
    {"an_index_beyond_the_pictures", "picture sizes\n2;400;300\n", 0, 0},
    {"a_negative_width", "picture sizes\n1;-400;300\n", 0, 0},
    {"beyond_any_picture", "picture sizes\n1;99999999999;1\n", 0, 0},
    {"a_fourth_number", "picture sizes\n1;400;300;2\n", 0, 0},
    {"a_bad_line_ends_the_section", "picture sizes\n0;20;10\nzz\n1;400;300\n", 0, 0},
    {"another_keyword_first", "captions\npicture sizes\n1;400;300\n", 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Files, SavedSizes, ValuesIn(kSizesCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Which file a missing picture is, by more than its name.
struct ChoiceCase {
    const char* name;
    std::vector<PictureFinder::Wanted> wanted;
    PictureFinder::Candidates candidates;
    std::vector<std::pair<int, std::string>> chosen;
    std::vector<std::pair<int, std::vector<std::string>>> ambiguous; // index and the files left
    std::vector<int> unfit;
};

void PrintTo(const ChoiceCase& c, std::ostream* os)
{
    *os << c.name;
}

PictureFinder::Wanted uncropped(int index, const char* name)
{
    // As these three helpers fill it: index, name, quarter turns, cropped flag, crop, former width
    // and height, with 0 x 0 for no former size.
    return {index, name, 0, false, {}, 0, 0};
}

PictureFinder::Wanted croppedTo(int index, const char* name, IntRect crop, int turns = 0)
{
    return {index, name, turns, true, crop, 0, 0};
}

PictureFinder::Wanted formerly(int index, const char* name, int width, int height)
{
    // A cropped picture of known former size, its crop the top-left quarter of that size.
    return {index, name, 0, true, {0, 0, width / 2, height / 2}, width, height};
}

class ChoosePicture : public TestWithParam<ChoiceCase> {};

TEST_P(ChoosePicture, ByMoreThanItsName)
{
    const ChoiceCase& c = GetParam();
    // choose splits the wanted pictures into chosen (index and path), ambiguous (index and the
    // files still possible) and unfit (files of that name exist but none can be it). A picture
    // with no file of its name is in none of the three.
    const PictureFinder::Choice choice = PictureFinder::choose(c.wanted, c.candidates);
    EXPECT_EQ(choice.chosen, c.chosen);
    std::vector<std::pair<int, std::vector<std::string>>> ambiguous;
    // Only the candidates' paths are compared, in the order choose leaves them.
    for (const PictureFinder::Open& open : choice.ambiguous) {
        ambiguous.push_back({open.index, {}});
        for (const PictureFinder::Candidate& file : open.candidates)
            ambiguous.back().second.push_back(file.path);
    }
    EXPECT_EQ(ambiguous, c.ambiguous);
    std::vector<int> unfit;
    for (const PictureFinder::Open& open : choice.unfit)
        unfit.push_back(open.index);
    EXPECT_EQ(unfit, c.unfit);
}

// A 640 x 480 file cannot hold a crop reaching 900 x 600. With one quarter turn, 800 x 600 becomes
// 600 x 800 and holds a 500 x 700 crop, while 600 x 800 becomes 800 x 600 and is 100 short. A 0 x
// 0 candidate is passed over. Against a former 4000 x 3000, 2000 x 1500 keeps the proportions,
// 3000 x 2000 and 3000 x 4000 do not, and an exact match wins over the half copy.
const ChoiceCase kChoiceCases[] = {
    {"one_file_that_can_be_it", {uncropped(0, "a.jpg")}, {{"a.jpg", {{"/x/a.jpg", 40, 30, 0}}}}, {{0, "/x/a.jpg"}}, {}, {}},
    {"one_file_smaller_than_the_crop",
     {croppedTo(0, "a.jpg", {100, 50, 900, 600})},
     {{"a.jpg", {{"/x/a.jpg", 640, 480, 0}}}},
     {},
     {},
     {0}},
    {"the_crop_in_the_turned_picture",
     {croppedTo(0, "a.jpg", {0, 0, 500, 700}, 1), croppedTo(1, "b.jpg", {0, 0, 500, 700}, 1)},
     {{"a.jpg", {{"/x/a.jpg", 800, 600, 0}}}, {"b.jpg", {{"/x/b.jpg", 600, 800, 0}}}},
     {{0, "/x/a.jpg"}},
     {},
     {1}},
    {"an_unreadable_file_is_not_it",
     {uncropped(0, "a.jpg")},
     {{"a.jpg", {{"/x/a.jpg", 0, 0, 0}, {"/y/a.jpg", 40, 30, 0}}}},
     {{0, "/y/a.jpg"}},
     {},
     {}},
    {"a_smaller_copy_of_the_former_size_is_it",
     {formerly(0, "a.jpg", 4000, 3000)},
     {{"a.jpg", {{"/x/a.jpg", 2000, 1500, 0}}}},
     {{0, "/x/a.jpg"}},
     {},
     {}},
    {"other_proportions_than_the_former_size",
     {formerly(0, "a.jpg", 4000, 3000)},
     {{"a.jpg", {{"/x/a.jpg", 3000, 2000, 0}, {"/y/a.jpg", 3000, 4000, 0}}}},
     {},
     {},
     {0}},
    {"exactly_the_former_size_is_preferred",
     {formerly(0, "a.jpg", 4000, 3000)},
     {{"a.jpg", {{"/x/a.jpg", 2000, 1500, 0}, {"/y/a.jpg", 4000, 3000, 0}}}},
     {{0, "/y/a.jpg"}},
     {},
     {}},
    {"the_folder_of_the_others_of_its_size",
     {uncropped(0, "IMG_0001.JPG"), uncropped(1, "IMG_0002.JPG")},
     {{"IMG_0001.JPG", {{"/cardA/IMG_0001.JPG", 4000, 3000, 0}, {"/cardB/IMG_0001.JPG", 6000, 4000, 0}}},
      {"IMG_0002.JPG", {{"/cardB/IMG_0002.JPG", 6000, 4000, 0}}}},
     {{0, "/cardB/IMG_0001.JPG"}, {1, "/cardB/IMG_0002.JPG"}},
     {},
     {}},
    {"the_folder_of_others_of_another_size_tells_nothing",
     {uncropped(0, "1.jpg"), uncropped(1, "2.jpg")},
     {{"1.jpg", {{"/a/1.jpg", 30, 20, 0}, {"/b/1.jpg", 30, 20, 0}}}, {"2.jpg", {{"/b/2.jpg", 60, 40, 0}}}},
     {{1, "/b/2.jpg"}},
     {{0, {"/a/1.jpg", "/b/1.jpg"}}},
     {}},
    {"several_remain_for_the_user",
     {uncropped(0, "IMG_0001.JPG"), uncropped(1, "IMG_0001.JPG")},
     {{"IMG_0001.JPG", {{"/cardA/IMG_0001.JPG", 4000, 3000, 0}, {"/cardB/IMG_0001.JPG", 4000, 3000, 0}}}},
     {},
     {{0, {"/cardA/IMG_0001.JPG", "/cardB/IMG_0001.JPG"}}, {1, {"/cardA/IMG_0001.JPG", "/cardB/IMG_0001.JPG"}}},
     {}},
    {"not_found_at_all", {uncropped(0, "a.jpg")}, {{"b.jpg", {{"/x/b.jpg", 40, 30, 0}}}}, {}, {}, {}},
};
// IMG_0002.JPG is only in /cardB at 6000 x 4000, as is one IMG_0001.JPG, so /cardB settles both.
// Where the only settled neighbour, /b/2.jpg at 60 x 40, differs in size from both 1.jpg files,
// the choice is left to the user. Two wanted pictures of one name with the same candidates both
// stay open.
INSTANTIATE_TEST_SUITE_P(Cases, ChoosePicture, ValuesIn(kChoiceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChoosePictureFolder, OneAnswerForAFolderThatMovedAsAWhole)
{
    const std::vector<PictureFinder::Open> open = {
        {0, "1.jpg", {{"/old/1.jpg", 30, 20, 0}, {"/new/1.jpg", 30, 20, 0}}},
        {3, "2.jpg", {{"/new/2.jpg", 30, 20, 0}, {"/old/2.jpg", 30, 20, 0}}},
        {5, "3.jpg", {{"/old/3.jpg", 30, 20, 0}, {"/new/deeper/3.jpg", 30, 20, 0}}},
    };
    // Only candidates directly in the folder count: /new/deeper/3.jpg is not in /new, so index 5
    // is left out there, while /old takes all three.
    EXPECT_EQ(PictureFinder::inOneFolder(open, "/new"),
              (std::vector<std::pair<int, std::string>>{{0, "/new/1.jpg"}, {3, "/new/2.jpg"}}));
    EXPECT_EQ(PictureFinder::inOneFolder(open, "/old"),
              (std::vector<std::pair<int, std::string>>{{0, "/old/1.jpg"}, {3, "/old/2.jpg"}, {5, "/old/3.jpg"}}));
}

} // namespace
} // namespace tavol

namespace tavol {
namespace {

// The missing pictures of every page are named and relinked, not only those of the page shown.
TEST(RelinkPages, FindsAndRelinksTheMissingPicturesOfEveryPageInOneStep)
{
    const RelinkFolder folder;
    writeQuadrantPicture(folder.path("album/a.png"), 20, 10);
    writeQuadrantPicture(folder.path("moved/b.png"), 30, 20);
    writeQuadrantPicture(folder.path("moved/c.png"), 40, 30);
    // One record tail shared by all four pictures on both pages.
    const std::string record = "|1;5;2;10|false|0;0;0;0|false|0\r\n";
    // "page" and a count start the second page. a.png is in album/ on both pages, b.png is missing
    // from the first and c.png from the second.
    ASSERT_TRUE(writeFile(folder.page(), "29.7\r\n21\r\n2\r\nimage|a.png" + record + "image|b.png" + record +
                                             "z order\r\n1\r\n0\r\npage\r\n2\r\nimage|a.png" + record + "image|c.png" +
                                             record + "z order\r\n0\r\n1\r\n"));
    RecordingMessageService messages;
    CTavolDoc doc(messages);
    ASSERT_TRUE(folder.open(doc));
    // Indices run over the whole composition: the first page holds 0 and 1 and the second 2 and 3,
    // so b.png is 1 and c.png is 3.
    ASSERT_EQ(doc.missingPictures(), (std::vector<int>{1, 3}));
    EXPECT_EQ(static_cast<const CDrawableImage&>(*doc.compositionObject(3)).m_file_name, "c.png");
    const std::string before = folder.saved(doc, "album/before.tavol");

    // inFolder lists the pictures to relink from moved/, and one relinkPictures call covers both
    // pages as a single history entry.
    ASSERT_TRUE(doc.relinkPictures(PictureFinder::inFolder(doc, folder.path("moved")), "Relink"));
    EXPECT_TRUE(doc.missingPictures().empty());
    EXPECT_EQ(doc.history().count(), 1);
    const std::string after = folder.saved(doc, "album/after.tavol");
    // The second page's a.png record stays as read, and c.png is now named through the parent of
    // album/.
    EXPECT_NE(after.find("page\r\n2\r\nimage|a.png|1;5;2;10|false|0;0;0;0|false|0\r\nimage|../moved/c.png|"),
              std::string::npos)
        << after;
    // Undo and redo restore both pages together, byte for byte.
    doc.history().undo();
    EXPECT_EQ(folder.saved(doc, "album/undone.tavol"), before);
    doc.history().redo();
    EXPECT_EQ(folder.saved(doc, "album/redone.tavol"), after);
}

} // namespace
} // namespace tavol
