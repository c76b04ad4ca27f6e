// Every change of a composition is one step of its undo history: undone, the composition saves
// byte for byte as before it; redone, as after it.
#include "model/DrawableImage.h"
#include "model/TavolDoc.h"
#include "platform/FilePath.h"
#include "platform/RecordingMessageService.h"
#include "support/DocumentFixture.h"
#include "support/Pictures.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace tavol {
namespace {

using namespace testing;

CDrawableImage& imageAt(CTavolDoc& doc, int index)
{
    return static_cast<CDrawableImage&>(*doc.page().objectAt(index));
}

// Ten pixels per centimetre on A4 landscape, as a view of 297 x 210 pixels maps it.
void mapped(CDrawableObject& object)
{
    object.m_page_rect = {0, 0, 296, 209};
    object.m_page_region = {0, 21.0, 0, 29.7};
}

struct Change {
    const char* name;
    std::function<void(CTavolDoc&)> make;
};

void PrintTo(const Change& c, std::ostream* os)
{
    *os << c.name;
}

class Composition : public DocumentFixture {
protected:
    // Two pictures of different proportions, the second cropped and turned by hand.
    void SetUp() override
    {
        ASSERT_TRUE(m_doc.OnNewDocument());
        ASSERT_TRUE(m_doc.addImage(writeQuadrantPicture(path("a.png"), 80, 60)));
        ASSERT_TRUE(m_doc.addImage(writeQuadrantPicture(path("b.png"), 50, 90)));
        imageAt(m_doc, 1).SetCrop(5, 10, 45, 70);
        imageAt(m_doc, 1).m_rotated = true;
        imageAt(m_doc, 1).m_angle = 12.5;
    }
};

class History : public Composition, public ::testing::WithParamInterface<Change> {};

TEST_P(History, UndoneTheCompositionIsAsBeforeRedoneAsAfter)
{
    const std::string before = saved("before.tavol");
    ASSERT_FALSE(m_doc.getChanged());
    m_doc.beginChange();
    GetParam().make(m_doc);
    ASSERT_TRUE(m_doc.commitChange(QString::fromLatin1(GetParam().name)));
    EXPECT_TRUE(m_doc.getChanged());
    EXPECT_EQ(m_doc.history().undoText(), QString::fromLatin1(GetParam().name));
    const std::string after = saved("after.tavol");
    ASSERT_NE(after, before);
    EXPECT_FALSE(m_doc.getChanged()); // saving marks the state clean

    m_doc.history().undo();
    EXPECT_EQ(saved("undone.tavol"), before);
    m_doc.history().redo();
    EXPECT_EQ(saved("redone.tavol"), after);
    // Once more both ways: the step holds what it took out, whichever way it last went.
    m_doc.history().undo();
    EXPECT_EQ(saved("undone2.tavol"), before);
    m_doc.history().redo();
    EXPECT_EQ(saved("redone2.tavol"), after);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKindOfChange, History,
    ::testing::ValuesIn(std::vector<Change>{
        {"Move picture", [](CTavolDoc& d) { d.page().objectAt(0)->MoveBy(1.5, -0.7); }},
        {"Resize picture",
         [](CTavolDoc& d) {
             mapped(*d.page().objectAt(1));
             d.page().objectAt(1)->ResizeWithScreenCoordinate(2, 13, 4);
         }},
        {"Turn picture", [](CTavolDoc& d) { d.page().objectAt(0)->m_rotated = true, d.page().objectAt(0)->m_angle = 33; }},
        {"Crop picture", [](CTavolDoc& d) { imageAt(d, 0).SetCrop(10, 5, 70, 50), imageAt(d, 0).OriginalRatio(); }},
        {"Uncrop picture", [](CTavolDoc& d) { imageAt(d, 1).m_cropped = false, imageAt(d, 1).OriginalRatio(); }},
        {"Original ratio", [](CTavolDoc& d) { d.page().objectAt(0)->m_position.right += 3, imageAt(d, 0).OriginalRatio(); }},
        {"Unrotate picture", [](CTavolDoc& d) { d.page().objectAt(1)->m_rotated = false, d.page().objectAt(1)->m_angle = 0; }},
        {"Rotate picture 90", [](CTavolDoc& d) { imageAt(d, 1).Rotate90(); }},
        {"Delete picture", [](CTavolDoc& d) { d.deleteObject(0); }},
        {"Delete last picture", [](CTavolDoc& d) { d.deleteObject(1), d.deleteObject(0); }},
        {"Duplicate picture", [](CTavolDoc& d) { d.duplicateObject(1); }},
        {"Add picture",
         [](CTavolDoc& d) {
             const std::string folder = FilePath::folderOf(static_cast<CDrawableImage&>(*d.page().objectAt(0)).location());
             ASSERT_TRUE(d.addImage(writeSolidPicture(folder + "/c.png", 30, 30, kGreen)));
         }},
        {"Raise picture", [](CTavolDoc& d) { d.page().setZOrder({0, 1}); }},
        {"Paper size", [](CTavolDoc& d) { d.setPaperSize(21.0, 29.7), d.initAllPositions(); }},
        {"Paper size placing pictures anew", [](CTavolDoc& d) { d.changePaperSize(15, 10, true); }},
        {"Paper size keeping the arrangement", [](CTavolDoc& d) { d.changePaperSize(21.0, 29.7, false); }},
        {"Paper colour", [](CTavolDoc& d) { d.setBackgroundColor(RGB(10, 20, 30)); }},
    }));

TEST_F(Composition, TheChangedFlagFollowsTheHistorysCleanStateAndAChangeOfNothingPushesNothing)
{
    EXPECT_EQ(m_doc.history().count(), 0);
    // A press and release that move nothing: no step, nothing changed.
    m_doc.beginChange();
    EXPECT_FALSE(m_doc.commitChange(QStringLiteral("Move picture")));
    EXPECT_EQ(m_doc.history().count(), 0);

    ASSERT_TRUE(m_doc.OnSaveDocument(path("page.tavol")));
    m_doc.beginChange();
    m_doc.page().objectAt(0)->MoveBy(1, 1);
    ASSERT_TRUE(m_doc.commitChange(QStringLiteral("Move picture")));
    EXPECT_TRUE(m_doc.getChanged());
    m_doc.history().undo();
    EXPECT_FALSE(m_doc.getChanged()); // back at the saved state: closing need not ask
    m_doc.history().redo();
    EXPECT_TRUE(m_doc.getChanged());
    ASSERT_TRUE(m_doc.OnSaveDocument(path("page.tavol")));
    EXPECT_FALSE(m_doc.getChanged());
    m_doc.history().undo();
    EXPECT_TRUE(m_doc.getChanged()); // now the state before the move is the unsaved one

    // Opened, a composition has no history.
    ASSERT_TRUE(m_doc.OnOpenDocument(path("page.tavol")));
    EXPECT_EQ(m_doc.history().count(), 0);
    EXPECT_FALSE(m_doc.getChanged());
}

TEST_F(Composition, UndoingADeleteBringsTheVeryPictureBackWithoutReadingItsFile)
{
    const CDrawableObject* deleted = m_doc.page().objectAt(0);
    const unsigned width = imageAt(m_doc, 0).image().getWidth();
    m_doc.beginChange();
    m_doc.deleteObject(0);
    ASSERT_TRUE(m_doc.commitChange(QStringLiteral("Delete picture")));
    ASSERT_TRUE(QFile::remove(m_dir.filePath("a.png"))); // gone: it could not be read again
    m_doc.history().undo();
    ASSERT_EQ(m_doc.page().getObjectCount(), 2);
    EXPECT_EQ(m_doc.page().objectAt(0), deleted);
    EXPECT_EQ(imageAt(m_doc, 0).image().getWidth(), width);
    EXPECT_TRUE(m_messages.texts().empty());
}

TEST_F(Composition, StepsOfOneRunMergeIntoOne)
{
    for (int i = 0; i < 5; ++i) {
        m_doc.beginChange();
        m_doc.page().objectAt(0)->MoveBy(0.1, 0);
        ASSERT_TRUE(m_doc.commitChange(QStringLiteral("Move picture"), 1));
    }
    EXPECT_EQ(m_doc.history().count(), 1);
    // Another picture starts a step of its own.
    m_doc.beginChange();
    m_doc.page().objectAt(1)->MoveBy(0.1, 0);
    ASSERT_TRUE(m_doc.commitChange(QStringLiteral("Move picture"), 1));
    EXPECT_EQ(m_doc.history().count(), 2);
    const double left = m_doc.page().objectAt(0)->m_position.left;
    m_doc.history().undo();
    m_doc.history().undo();
    EXPECT_NEAR(m_doc.page().objectAt(0)->m_position.left, left - 0.5, 1e-9);
}

} // namespace
} // namespace tavol
