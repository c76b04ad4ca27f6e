/*
 * Tests the document's object list and page: pictures added with addImage, stacking order,
 * deleting, duplicating, paper size changes, the full-resolution flag and the question asked
 * before closing. Each test starts from a new document in its own temporary folder, with pictures
 * written there as quadrant images. A RecordingMessageService captures every message the document
 * shows and supplies scripted answers to questions, so tests can check both what was reported and
 * the close decisions.
 */
#include "model/DrawableImage.h"
#include "model/TavolDoc.h"
#include "platform/ClosingState.h"
#include "platform/RecordingMessageService.h"
#include "support/Pictures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavol {
namespace {

using namespace testing;

class TavolDocTest : public ::testing::Test {
protected:
    // Every test starts on a fresh, empty document, so indices and stacking begin at zero.
    void SetUp() override { ASSERT_TRUE(m_doc.OnNewDocument()); }

    std::string picture(const char* name, int w = 40, int h = 30)
    {
        return writeQuadrantPicture(m_dir.filePath(name).toStdString(), w, h);
    }

    std::string fileOf(int index)
    {
        // The cast assumes an image at that index, which holds here because these tests add
        // objects only through addImage.
        return static_cast<CDrawableImage*>(m_doc.getObject(index))->m_file_name;
    }

    // A, B, C added in that order.
    void addThree()
    {
        for (const char* name : {"a.png", "b.png", "c.png"})
            ASSERT_TRUE(m_doc.addImage(picture(name)));
    }

    QTemporaryDir m_dir;
    RecordingMessageService m_messages;
    // Declared after m_messages because members are built in declaration order and the document
    // keeps the service it is given from construction on.
    CTavolDoc m_doc{m_messages};
};

TEST_F(TavolDocTest, NewPicturesGoOnTop)
{
    addThree();
    ASSERT_EQ(m_doc.page().getObjectCount(), 3);
    // The stacking order lists indices top first, so the last added picture, index 2, lies on top.
    EXPECT_EQ(m_doc.page().getZOrder(), (std::vector<int>{2, 1, 0}));
    EXPECT_NE(fileOf(0).find("a.png"), std::string::npos);
    EXPECT_NE(fileOf(2).find("c.png"), std::string::npos);
    const CDrawableObject* placed = m_doc.getObject(0);
    // The default paper is 29.7 by 21, and a new picture's top is a quarter of the height: 21 / 4
    // = 5.25.
    EXPECT_DOUBLE_EQ(placed->m_paper_width, 29.7);
    EXPECT_DOUBLE_EQ(placed->m_position.top, 5.25);
    EXPECT_FALSE(m_doc.getChanged()); // commands set it, not the document
}

TEST_F(TavolDocTest, DeletingKeepsTheStackingOrderNamingTheSameObjects)
{
    addThree();
    m_doc.deleteObject(1);
    ASSERT_EQ(m_doc.page().getObjectCount(), 2);
    EXPECT_NE(fileOf(1).find("c.png"), std::string::npos);
    // Deleting b shifts c from index 2 to 1, and the order is renumbered to match: c is still
    // above a.
    EXPECT_EQ(m_doc.page().getZOrder(), (std::vector<int>{1, 0}));

    m_doc.deleteAllObjects();
    addThree();
    // With a on top, then c, then b, deleting a renumbers b to 0 and c to 1, so c over b reads {1,
    // 0}.
    m_doc.page().setZOrder({0, 2, 1});
    m_doc.deleteObject(0);
    EXPECT_EQ(m_doc.page().getZOrder(), (std::vector<int>{1, 0}));

    // An index past the end is ignored without a message, as the empty message list below
    // confirms, but deleting from an empty page is reported.
    m_doc.deleteObject(7); // outside the list: nothing
    EXPECT_EQ(m_doc.page().getObjectCount(), 2);
    m_doc.deleteObject(0);
    m_doc.deleteObject(0);
    EXPECT_EQ(m_doc.page().getObjectCount(), 0);
    EXPECT_TRUE(m_doc.page().getZOrder().empty());
    EXPECT_TRUE(m_messages.shown().empty());
    m_doc.deleteObject(0);
    EXPECT_EQ(m_messages.texts(), std::vector<std::string>{"Error in CTavolDoc::deleteObject"});
}

TEST_F(TavolDocTest, AnUnreadablePictureIsReportedAndAddsNothing)
{
    addThree();
    const std::string missing = m_dir.filePath("gone.jpg").toStdString();
    EXPECT_FALSE(m_doc.addImage(missing));
    EXPECT_EQ(m_doc.page().getObjectCount(), 3);
    EXPECT_EQ(m_doc.page().getZOrder().size(), 3u);
    EXPECT_EQ(m_messages.texts(), std::vector<std::string>{"Unable to load image file " + missing});
}

TEST_F(TavolDocTest, GetObjectOutOfRangeIsReported)
{
    addThree();
    EXPECT_EQ(m_doc.getObject(3), nullptr);
    EXPECT_EQ(m_doc.getObject(-1), nullptr);
    // Each out-of-range call returns null and adds its own message.
    EXPECT_EQ(m_messages.texts(),
              (std::vector<std::string>{"Problem in CTavolDoc::getObject", "Problem in CTavolDoc::getObject"}));
}

TEST_F(TavolDocTest, DuplicatesLandOnTopInTheMiddleWithTheShapeOfTheirCrop)
{
    ASSERT_TRUE(m_doc.addImage(picture("a.png", 40, 30)));
    auto* source = static_cast<CDrawableImage*>(m_doc.getObject(0));
    source->SetCrop(0, 0, 10, 20); // a tall crop
    source->m_position = {0, 2, 25, 29}; // anywhere, any size
    m_doc.duplicateObject(0);
    ASSERT_EQ(m_doc.page().getObjectCount(), 2);
    EXPECT_EQ(m_doc.page().getZOrder(), (std::vector<int>{1, 0}));
    const PageRect& p = m_doc.getObject(1)->m_position;
    EXPECT_GE(p.left, 29.7 / 4);
    EXPECT_LE(p.left, 3 * 29.7 / 4);
    EXPECT_GE(p.top, 21.0 / 4);
    // The copy takes the crop's proportions, 10 over 20 = 0.5, not the source's arbitrary box.
    EXPECT_NEAR((p.right - p.left) / (p.bottom - p.top), 0.5, 1e-9);
    EXPECT_EQ(source->m_position, (PageRect{0, 2, 25, 29}));
}

TEST_F(TavolDocTest, PaperSizeReachesEveryObjectAndInitPlacesThemAnew)
{
    addThree();
    m_doc.getObject(0)->m_position = {0, 1, 0, 1};
    // Only the paper is passed on here; positions stay until initAllPositions places everything
    // again.
    m_doc.setPaperSize(21.0, 29.7);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(m_doc.getObject(i)->m_paper_width, 21.0);
    EXPECT_EQ(m_doc.getObject(0)->m_position, (PageRect{0, 1, 0, 1})); // untouched until placed
    m_doc.initAllPositions();
    const PageRect& p = m_doc.getObject(0)->m_position;
    // On the new 21-wide paper a re-placed picture spans the middle half: 21 / 4 = 5.25 to 3 * 21
    // / 4 = 15.75.
    EXPECT_DOUBLE_EQ(p.left, 5.25);
    EXPECT_DOUBLE_EQ(p.right, 15.75);
    EXPECT_NEAR((p.top + p.bottom) / 2, 29.7 / 2, 1e-9);
}

TEST_F(TavolDocTest, ANewPaperKeepsTheArrangementScaledAsAWholeAndCentred)
{
    addThree();
    // A row across the landscape page: left, middle (turned by an angle), right.
    const PageRect placed[] = {{2, 8, 1, 9}, {10, 14, 11, 17}, {3, 19, 20, 28.5}};
    for (int i = 0; i < 3; ++i)
        m_doc.getObject(i)->m_position = placed[i];
    m_doc.getObject(1)->m_rotated = true;
    m_doc.getObject(1)->m_angle = 30;

    m_doc.changePaperSize(21.0, 29.7, false);
    EXPECT_EQ(m_doc.getPaperWidth(), 21.0);
    // Scaling by s = 21 / 29.7 fits the old width into the new width exactly, leaving no
    // horizontal offset; the leftover height, 29.7 - 21 * s, is split evenly above and below as
    // dy.
    const double s = 21.0 / 29.7, dy = (29.7 - 21.0 * s) / 2;
    double top = 1e9, bottom = -1e9;
    for (int i = 0; i < 3; ++i) {
        const CDrawableObject& object = *m_doc.getObject(i);
        const PageRect& p = object.m_position;
        EXPECT_DOUBLE_EQ(object.m_paper_height, 29.7);
        EXPECT_NEAR(p.left, s * placed[i].left, 1e-9);
        EXPECT_NEAR(p.top, dy + s * placed[i].top, 1e-9);
        // One factor for every picture: proportions and the gaps between them kept.
        EXPECT_NEAR(p.right - p.left, s * (placed[i].right - placed[i].left), 1e-9);
        EXPECT_NEAR((p.right - p.left) / (p.bottom - p.top),
                    (placed[i].right - placed[i].left) / (placed[i].bottom - placed[i].top), 1e-9);
        EXPECT_GE(p.left, 0);
        EXPECT_LE(p.right, 21.0);
        top = std::min(top, p.top);
        bottom = std::max(bottom, p.bottom);
    }
    // The page was centred: the band of pictures sits where the old page's middle went.
    EXPECT_NEAR((top + bottom) / 2, dy + s * (2 + 19) / 2.0, 1e-9);
    // The old page's middle, 21 / 2 = 10.5, lands on the new page's middle: dy + s * 10.5 = 14.85
    // = 29.7 / 2.
    EXPECT_NEAR(dy + s * 10.5, 29.7 / 2, 1e-9);
    EXPECT_EQ(m_doc.getObject(1)->m_angle, 30); // turns stay

    // Placed anew, each lies in the middle half of the new paper as an added picture does.
    m_doc.changePaperSize(29.7, 21.0, true);
    for (int i = 0; i < 3; ++i) {
        // A copy re-placed on its own gives the position a fresh placement would choose, for
        // comparison with what changePaperSize produced.
        CDrawableImage fresh(static_cast<const CDrawableImage&>(*m_doc.getObject(i)));
        fresh.InitPosition();
        EXPECT_EQ(m_doc.getObject(i)->m_position, fresh.m_position);
    }
    // The same paper, arrangement kept: nothing moves, not by a bit.
    m_doc.getObject(0)->m_position = {0.1, 3.3000000000000003, 0.7, 5.9};
    // An awkward double compared exactly shows that keeping the arrangement on unchanged paper
    // introduces no rounding.
    m_doc.changePaperSize(29.7, 21.0, false);
    EXPECT_EQ(m_doc.getObject(0)->m_position, (PageRect{0.1, 3.3000000000000003, 0.7, 5.9}));
}

TEST_F(TavolDocTest, FullResolutionFlagReachesEveryObject)
{
    addThree();
    m_doc.setFullResolution(true);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(m_doc.getObject(i)->m_full_resolution);
    m_doc.setFullResolution(false);
    EXPECT_FALSE(m_doc.getObject(2)->m_full_resolution);
}

class Closing : public ClosingState {
public:
    bool isClosingAll() const override { return all; }
    bool all = false;
};

TEST_F(TavolDocTest, CloseConfirmation)
{
    int closed = 0;
    m_doc.setCloseHandler([&](CDocument*) { ++closed; });

    // Unchanged: no question.
    EXPECT_TRUE(m_doc.OnCloseDocument());
    EXPECT_TRUE(m_messages.shown().empty());

    // Changed, answered No: stays open and changed.
    m_doc.setChanged();
    m_messages.scriptAnswer(MessageAnswer::No);
    EXPECT_FALSE(m_doc.OnCloseDocument());
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].text, "Composition have been changed, quit anyway ?");
    EXPECT_EQ(m_messages.shown()[0].caption, "Confirmation");
    EXPECT_EQ(m_messages.shown()[0].buttons, MessageButtons::YesNo);
    EXPECT_TRUE(m_doc.getChanged());
    // The handler counted only the first close; answering No did not call it.
    EXPECT_EQ(closed, 1);

    // Yes closes.
    m_messages.scriptAnswer(MessageAnswer::Yes);
    EXPECT_TRUE(m_doc.OnCloseDocument());
    EXPECT_EQ(closed, 2);

    // When the application already asked once for all documents, no second question.
    Closing closing;
    closing.all = true;
    // With isClosingAll true the document closes without asking, although it is still marked
    // changed.
    m_doc.setClosingState(&closing);
    m_messages.clear();
    EXPECT_TRUE(m_doc.OnCloseDocument());
    EXPECT_TRUE(m_messages.shown().empty());
    EXPECT_EQ(closed, 3);
}

} // namespace
} // namespace tavol
