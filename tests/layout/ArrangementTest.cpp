// An arrangement given to a composition: what each picture shows goes in, rectangles, crops and
// turns come out onto the pictures, a missing picture keeps its record, and the whole is one
// step that undoes byte for byte.
#include "layout/Layouts.h"
#include "model/DrawableImage.h"
#include "model/TavolDoc.h"
#include "platform/RecordingMessageService.h"
#include "support/DocumentFixture.h"
#include "support/Pictures.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace tavol {
namespace {

using namespace testing;

// The static_cast assumes the object at the index is a picture record. Every object in these
// fixtures' pages is one.
const CDrawableImage& imageAt(const CTavolDoc& doc, int index)
{
    return static_cast<const CDrawableImage&>(*doc.page().objectAt(index));
}

// A4 landscape: a.png (80 x 60) in a square, b.png (50 x 90) showing a crop of 40 x 60, and
// gone.png, missing, cropped and turned once, in a rectangle of 6 x 4 cm.
class Arrangement : public DocumentFixture {
protected:
    // The z order lists object 2 first, then 0, then 1. The grid test checks that this stacking
    // order survives an arrangement.
    static constexpr const char* kText = "29.7\r\n21\r\n3\r\n"
                                         "image|a.png|1;5;1;5|false|0;0;0;0|false|0\r\n"
                                         "image|b.png|2;8;10;14|true|10;70;5;45|false|0\r\n"
                                         "image|gone.png|2;6;20;26|true|10;30;20;60|false|0|1\r\n"
                                         "z order\r\n2\r\n0\r\n1\r\n";

    void SetUp() override
    {
        writeQuadrantPicture(path("a.png"), 80, 60);
        writeQuadrantPicture(path("b.png"), 50, 90);
        QFile file(QString::fromStdString(path("page.tavol")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kText);
        file.close();
        // With missing pictures kept, the open must succeed and report only index 2 (gone.png) as
        // missing. The tests below depend on that record staying on the page with its crop and
        // turn.
        m_doc.setKeepMissing(true);
        ASSERT_TRUE(m_doc.OnOpenDocument(path("page.tavol")));
        ASSERT_EQ(m_doc.missingPictures(), std::vector<int>{2});
    }
    // Items for all three objects, in page order.
    std::vector<layout::Item> items() const { return layoutItems(m_doc, kAll); }

    const std::vector<int> kAll{0, 1, 2};
};

TEST_F(Arrangement, ItemsCarryTheRoomOfTheirCaptionsAndThePageThatOfItsHeaderAndFooter)
{
    CDrawableImage& a = static_cast<CDrawableImage&>(*m_doc.page().objectAt(0));
    CDrawableImage& b = static_cast<CDrawableImage&>(*m_doc.page().objectAt(1));
    a.m_caption.templ = "{name}\n{date}";
    b.m_caption.templ = "{name}";
    b.m_caption.place = CaptionPlace::Above;
    HeaderFooter footer;
    footer.centre = "Page {page} of {pages}";
    m_doc.setFooter(footer);
    const std::vector<layout::Item> all = items();
    // A caption below reserves its reserve() height, which is more than its text box alone.
    EXPECT_DOUBLE_EQ(all[0].captionBelow, a.m_caption.reserve());
    EXPECT_GT(all[0].captionBelow, a.m_caption.boxHeight());
    EXPECT_EQ(all[0].captionAbove, 0);
    EXPECT_DOUBLE_EQ(all[1].captionAbove, b.m_caption.reserve());
    EXPECT_EQ(all[1].captionBelow, 0);
    EXPECT_EQ(all[2].captionAbove + all[2].captionBelow, 0) << "no caption, no room";
    b.m_caption.place = CaptionPlace::Over;
    EXPECT_EQ(items()[1].captionAbove + items()[1].captionBelow, 0) << "a caption over its picture takes no room";
    // No header was set, so nothing is reserved at the top; the footer reserves more than its box
    // plus its inset.
    EXPECT_EQ(pageReserve(m_doc).top, 0);
    EXPECT_DOUBLE_EQ(pageReserve(m_doc).bottom, footer.reserve());
    EXPECT_GT(footer.reserve(), footer.boxHeight() + HeaderFooter::kInset);
}

TEST_F(Arrangement, ItemsSayWhatEachPictureShows)
{
    // Items follow the order of the indices given, not page order, so all[0] describes gone.png.
    const std::vector<layout::Item> all = layoutItems(m_doc, {2, 0, 1});
    ASSERT_EQ(all.size(), 3u);
    const layout::Item &gone = all[0], &a = all[1], &b = all[2];
    EXPECT_EQ(a.trueWidth, 80);
    EXPECT_EQ(a.trueHeight, 60);
    EXPECT_FALSE(a.cropped);
    EXPECT_DOUBLE_EQ(a.aspect, 80.0 / 60); // the picture's, not its square rectangle's
    EXPECT_EQ(b.trueWidth, 50);
    EXPECT_TRUE(b.cropped);
    // The record's crop 10;70;5;45 (top, bottom, left, right) comes out as the IntRect {5, 10, 45,
    // 70}, which is 40 x 60.
    EXPECT_EQ(b.crop, (IntRect{5, 10, 45, 70}));
    EXPECT_DOUBLE_EQ(b.aspect, 40.0 / 60); // the crop's
    EXPECT_EQ(gone.trueWidth, 0);          // no size known
    EXPECT_EQ(gone.trueHeight, 0);
    // gone.png's rectangle 2;6;20;26 is 4 cm down and 6 cm across, so with no picture size known
    // the item's aspect is 6 / 4 = 1.5.
    EXPECT_DOUBLE_EQ(gone.aspect, 1.5); // its rectangle's
}

TEST_F(Arrangement, AGridFillingItsCellsCropsThePicturesAndLeavesTheMissingOneItsCrop)
{
    // No fixed rows or columns, a 1 cm margin and a 0.5 cm gap, with the last flag asking for
    // cells to be filled, which makes each placement carry a crop.
    const layout::Result result = layout::grid(items(), 29.7, 21, layout::GridOptions{0, 0, 1, 0.5, true});
    ASSERT_TRUE(result.ok) << result.message;
    ASSERT_TRUE(applyArrangement(m_doc, kAll, result));
    for (const int i : {0, 1}) {
        SCOPED_TRACE(i);
        const CDrawableImage& image = imageAt(m_doc, i);
        const layout::Placement& p = result.placements[size_t(i)];
        EXPECT_EQ(image.m_position, p.rect);
        ASSERT_TRUE(p.crop.has_value());
        EXPECT_TRUE(image.m_cropped);
        EXPECT_EQ(image.m_crop_rect, *p.crop);
        // The cropped copy was made: the picture shows the crop.
        EXPECT_EQ(int(image.croppedImage().getWidth()), p.crop->width());
        EXPECT_EQ(int(image.croppedImage().getHeight()), p.crop->height());
    }
    const CDrawableImage& gone = imageAt(m_doc, 2);
    EXPECT_EQ(gone.m_position, result.placements[2].rect);
    // The missing picture gets a new rectangle that keeps its 1.5 proportions, while its stored
    // crop {20, 10, 60, 30} and its single quarter turn stay as read from the file.
    EXPECT_DOUBLE_EQ((gone.m_position.right - gone.m_position.left) / (gone.m_position.bottom - gone.m_position.top),
                     1.5);
    EXPECT_TRUE(gone.m_cropped);
    EXPECT_EQ(gone.m_crop_rect, (IntRect{20, 10, 60, 30}));
    EXPECT_EQ(gone.quarterTurns(), 1);
    EXPECT_EQ(m_doc.page().getZOrder(), (std::vector<int>{2, 0, 1})); // the stacking order stays
}

TEST_F(Arrangement, APhotoSizeTurnsAPictureBeforeCroppingIt)
{
    // Upright prints of 10 x 15 on A4 landscape: the lying a.png turns, the upright b.png does not.
    const layout::Result result = layout::photoSize(items(), 29.7, 21, layout::PhotoSizeOptions{});
    ASSERT_TRUE(result.ok) << result.message;
    ASSERT_TRUE(result.placements[0].turned);
    ASSERT_FALSE(result.placements[1].turned);
    // Only two 10 x 15 prints fit on A4 landscape, so the third item gets no placement and its
    // rectangle must stay as it was.
    EXPECT_FALSE(result.placements[2].placed); // two prints fit
    const PageRect goneBefore = imageAt(m_doc, 2).m_position;
    ASSERT_TRUE(applyArrangement(m_doc, kAll, result));

    const CDrawableImage& a = imageAt(m_doc, 0);
    EXPECT_EQ(a.quarterTurns(), 1);
    // One quarter turn swaps a.png's 80 x 60 to 60 x 80.
    EXPECT_EQ(a.trueWidth(), 60);
    EXPECT_EQ(a.trueHeight(), 80);
    // For a 10 x 15 print, 80 rows need 80 x 10 / 15 = 53.3 columns, kept as 53. That leaves (60 -
    // 53) / 2 = 3.5, which gives left = 3 and right = 56.
    EXPECT_EQ(a.m_crop_rect, (IntRect{3, 0, 56, 80})); // 53 x 80 of the turned 60 x 80, centred
    EXPECT_EQ(a.m_position, result.placements[0].rect);
    EXPECT_NEAR(a.m_position.right - a.m_position.left, 10, 1e-9);
    EXPECT_NEAR(a.m_position.bottom - a.m_position.top, 15, 1e-9);
    const CDrawableImage& b = imageAt(m_doc, 1);
    EXPECT_EQ(b.quarterTurns(), 0);
    // b.png at 50 wide needs 50 x 15 / 10 = 75 rows of its 90. (90 - 75) / 2 = 7.5 gives top = 7
    // and bottom = 82.
    EXPECT_EQ(b.m_crop_rect, (IntRect{0, 7, 50, 82})); // 50 x 75 of the whole 50 x 90, centred
    EXPECT_EQ(imageAt(m_doc, 2).m_position, goneBefore); // left where it was
}

TEST_F(Arrangement, AResultThatPlacesNothingChangesNothing)
{
    // The saved text is the reference that each refused arrangement must leave unchanged.
    const std::string before = saved("before.tavol");
    // A 3 x 3 cm paper cannot hold the grid, so the result is not ok and applying it must fail.
    const layout::Result crowded = layout::grid(items(), 3, 3, layout::GridOptions{});
    ASSERT_FALSE(crowded.ok);
    EXPECT_FALSE(applyArrangement(m_doc, kAll, crowded));
    const layout::Result fine = layout::collage(items(), 29.7, 21, layout::CollageOptions{});
    ASSERT_TRUE(fine.ok);
    // Three placements for two pictures are refused, as is index 7, which no object has.
    EXPECT_FALSE(applyArrangement(m_doc, {0, 1}, fine)); // not one placement per picture
    EXPECT_FALSE(applyArrangement(m_doc, {0, 1, 7}, fine)); // no such picture
    EXPECT_EQ(saved("after.tavol"), before);
}

struct Layout {
    const char* name;
    // Builds a result from the items, so each layout is run on the fixture's own items inside the
    // test.
    std::function<layout::Result(const std::vector<layout::Item>&)> arrange;
};

void PrintTo(const Layout& c, std::ostream* os)
{
    *os << c.name;
}

class ArrangementHistory : public Arrangement, public ::testing::WithParamInterface<Layout> {};

TEST_P(ArrangementHistory, OneStepUndoneByteForByte)
{
    const std::string before = saved("before.tavol");
    // Everything between beginChange and commitChange becomes one history step, which the count of
    // 1 then checks.
    m_doc.beginChange();
    ASSERT_TRUE(applyArrangement(m_doc, kAll, GetParam().arrange(items())));
    ASSERT_TRUE(m_doc.commitChange(QStringLiteral("Arrange")));
    EXPECT_EQ(m_doc.history().count(), 1);
    const std::string after = saved("after.tavol");
    ASSERT_NE(after, before);

    m_doc.history().undo();
    // Undo, redo and a second undo must each give back the exact saved text of the matching state.
    EXPECT_EQ(saved("undone.tavol"), before);
    m_doc.history().redo();
    EXPECT_EQ(saved("redone.tavol"), after);
    m_doc.history().undo();
    EXPECT_EQ(saved("undone2.tavol"), before);
}

INSTANTIATE_TEST_SUITE_P(
    EveryLayout, ArrangementHistory,
    ::testing::ValuesIn(std::vector<Layout>{
        {"grid", [](const auto& items) { return layout::grid(items, 29.7, 21, layout::GridOptions{}); }},
        {"grid filling its cells",
         [](const auto& items) { return layout::grid(items, 29.7, 21, layout::GridOptions{0, 0, 1, 0.5, true}); }},
        {"photo size", [](const auto& items) { return layout::photoSize(items, 29.7, 21, layout::PhotoSizeOptions{}); }},
        {"collage", [](const auto& items) { return layout::collage(items, 29.7, 21, layout::CollageOptions{}); }},
    }));

} // namespace
} // namespace tavol
