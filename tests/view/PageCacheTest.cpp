/*
 * Tests of the page view's cached rendering. The fixture places two pictures on a new document,
 * then shows and paints a 640 x 480 view. Zoom is a Ctrl wheel event sent to the viewport centre,
 * and every check compares the grab of a view reusing its cache with a grab after the cache is
 * thrown away. Cases cover scrolls in many directions and sizes, a zoom deep enough for the big
 * picture's pixels to reach the screen one to one, and a hidden window dropping its cache.
 */
#include "view/TavolView.h"

#include "model/DrawableImage.h"
#include "model/TavolDoc.h"
#include "platform/RecordingMessageService.h"
#include "support/Pictures.h"

#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <memory>

namespace tavol {
namespace {

using namespace testing;

// A 3000 x 2000 picture in quadrants (red, green / blue, white) over 6 x 4 cm of an A4 page,
// and a smaller red one beside it, in a 640 x 480 page view.
class PageCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(doc.OnNewDocument());
        ASSERT_TRUE(doc.addImage(writeQuadrantPicture(dir.filePath("big.bmp").toStdString(), 3000, 2000)));
        doc.page().objectAt(0)->m_position = {3, 7, 4, 10};
        ASSERT_TRUE(doc.addImage(writeSolidPicture(dir.filePath("red.png").toStdString(), 60, 40, kRed)));
        doc.page().objectAt(1)->m_position = {10, 16, 12, 20};
        view = std::make_unique<CTavolView>(&doc);
        view->resize(640, 480);
        view->show();
        view->OnInitialUpdate();
        // Grabbing forces the first paint, so every test starts with a filled cache.
        view->viewport()->grab();
    }

    void zoom(int notches)
    {
        const QPoint at(320, 240);
        // Each notch is 120 units of wheel delta; with Ctrl held the view zooms about the point.
        QWheelEvent event(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &event);
        QApplication::processEvents(); // the scroll bars follow
    }
    QImage shown() { return view->viewport()->grab().toImage(); }
    // What a paint with a freshly painted cache shows.
    QImage repainted()
    {
        // Marking the cache invalid makes the next grab paint the whole viewport afresh, as the
        // reference for the cached result.
        view->invalidateCache();
        return shown();
    }
    const IntRect& big() const { return doc.page().objectAt(0)->m_screen_rect; }

    QTemporaryDir dir;
    RecordingMessageService messages;
    CTavolDoc doc{messages};
    std::unique_ptr<CTavolView> view;
};

TEST_F(PageCache, ScrollingPaintsOnlyWhatItUncoversAndShowsWhatAFullPaintShows)
{
    zoom(8); // 2.5 times
    shown();
    QScrollBar* h = view->horizontalScrollBar();
    QScrollBar* v = view->verticalScrollBar();
    ASSERT_GT(h->maximum(), 300);
    ASSERT_GT(v->maximum(), 300);
    // The steps mix single-axis, diagonal, backward and long moves, so the uncovered strip falls
    // on every side and in several widths.
    const QPoint steps[] = {{0, 7}, {13, 0}, {0, -5}, {-9, 0}, {21, 17}, {-30, 11}, {250, 0}, {0, 400}, {-1, -1}};
    for (const QPoint& step : steps) {
        h->setValue(h->value() + step.x());
        v->setValue(v->value() + step.y());
        // A scroll must shift the cache rather than mark it for a full repaint.
        EXPECT_FALSE(view->cacheDirty()) << step.x() << "," << step.y();
        const QImage scrolled = shown();
        EXPECT_EQ(scrolled, repainted()) << step.x() << "," << step.y();
    }
    EXPECT_EQ(view->cacheSize(), view->viewport()->size());
}

TEST_F(PageCache, ZoomReachesOnePicturePixelPerScreenPixelWithACacheTheSizeOfTheWindow)
{
    for (int i = 0; i < 5; ++i)
        zoom(10); // 2.2 times each
    // After five zooms the big picture covers at least its 3000 x 2000 pixels on screen, yet the
    // cache stays the viewport's size.
    ASSERT_GE(big().width(), 3000);
    ASSERT_GE(big().height(), 2000);
    EXPECT_EQ(view->cacheSize(), view->viewport()->size());
    // Scroll to the middle of the big picture, where its four quadrants meet.
    const IntPoint middle{(big().left + big().right) / 2, (big().top + big().bottom) / 2};
    view->horizontalScrollBar()->setValue(middle.x - view->viewport()->width() / 2);
    view->verticalScrollBar()->setValue(middle.y - view->viewport()->height() / 2);
    const QImage image = shown();
    const IntPoint scroll = view->scrollPosition();
    // Page coordinates become viewport coordinates by subtracting the scroll position read back
    // from the view, not the requested values.
    const int x = middle.x - scroll.x, y = middle.y - scroll.y;
    // Four pixels from the meeting point in each diagonal lands in each of the four quadrants.
    EXPECT_EQ(pixelAt(image, x - 4, y - 4), kRed);
    EXPECT_EQ(pixelAt(image, x + 4, y - 4), kGreen);
    EXPECT_EQ(pixelAt(image, x - 4, y + 4), kBlue);
    EXPECT_EQ(pixelAt(image, x + 4, y + 4), kWhite);
    EXPECT_EQ(image, repainted());
}

TEST_F(PageCache, AHiddenWindowKeepsNoCache)
{
    ASSERT_FALSE(view->cacheSize().isEmpty());
    view->hide();
    // Hiding releases the cache; showing again must rebuild it at the viewport's size before the
    // corner paints.
    EXPECT_TRUE(view->cacheSize().isEmpty());
    view->show();
    EXPECT_EQ(pixelAt(shown(), 5, 5), RGB(128, 128, 128));
    EXPECT_EQ(view->cacheSize(), view->viewport()->size());
}

} // namespace
} // namespace tavol
