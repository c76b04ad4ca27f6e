#include "browser/ThumbBar.h"
#include "browser/ThumbLayout.h"
#include "browser/ThumbWnd.h"

#include "HeldDecode.h"
#include "browser/MyThread.h"
#include "support/Pictures.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QMimeData>
#include <QDir>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <chrono>
#include <memory>

namespace tavol {
namespace {

using namespace testing;

constexpr COLORREF kBorder = RGB(150, 150, 150);
constexpr COLORREF kBackground = RGB(200, 200, 200);
constexpr COLORREF kShadow = RGB(140, 140, 140);
constexpr COLORREF kFrame = RGB(100, 100, 100);
constexpr COLORREF kSelectedFrame = RGB(50, 50, 50);

// A strip 800 x 124 pixels on screen (cells of 104 pixels, 114 apart, the first at x = 30) and
// a folder of six pictures: red, green and blue 4:3, a wide yellow one, a narrow white one, and
// a file that only looks like a picture. Cells 0 to 5 follow the names' order.
class Strip : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeSolidPicture(path("a-red.jpg"), 400, 300, kRed);
        writeSolidPicture(path("b-green.png"), 400, 300, kGreen);
        writeSolidPicture(path("c-blue.bmp"), 400, 300, kBlue);
        writeSolidPicture(path("d-wide.jpg"), 400, 100, RGB(255, 255, 0));
        writeSolidPicture(path("e-narrow.png"), 100, 400, kWhite);
        ASSERT_TRUE(writeFile(path("f-fake.jpg"), "not a picture"));

        strip = std::make_unique<CThumbWnd>();
        strip->resize(800, 124);
        strip->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(strip.get()));
    }

    void TearDown() override
    {
        strip.reset();
        // No worker of one test runs on into the next, nor past the application object.
        EXPECT_TRUE(CMyThread::WaitForAll(std::chrono::seconds(20)));
        QApplication::processEvents();
    }

    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    std::string folder() const { return dir.path().toStdString(); }

    bool waitUntilLoaded(CThumbWnd& s) const
    {
        return QTest::qWaitFor([&] { return !s.isLoading(); }, 20000);
    }
    // A folder of eight 2400 x 1600 photos, shown until the worker is busy with the second.
    void showBigPicturesUntilTheFirstIsReady()
    {
        ASSERT_TRUE(QDir(dir.path()).mkdir("big"));
        for (int i = 0; i < 8; ++i)
            writeQuadrantPicture(path(("big/p" + std::to_string(i) + ".jpg").c_str()), 2400, 1600);
        strip->ShowFolder(path("big"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return strip->isReady(0); }, 20000));
    }
    QImage shown() const { return strip->grab().toImage(); }
    QPoint centre(const IntRect& r) const { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    void click(QPoint at) { QTest::mouseClick(strip.get(), Qt::LeftButton, {}, at); }

    QTemporaryDir dir;
    std::unique_ptr<CThumbWnd> strip;
};

TEST_F(Strip, ShowsAFolderAsPlaceholdersThenFillsInTheThumbnails)
{
    strip->ShowFolder(folder());
    EXPECT_EQ(strip->currentFolder(), folder());
    ASSERT_EQ(strip->pictureCount(), 6);
    EXPECT_EQ(strip->fullPath(3), path("d-wide.jpg"));
    ASSERT_TRUE(waitUntilLoaded(*strip));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(strip->isReady(i)) << i;
    EXPECT_FALSE(strip->isReady(5)); // the file that is no picture stays a placeholder

    const QImage image = shown();
    EXPECT_EQ(pixelAt(image, 400, 0), kBorder);
    EXPECT_EQ(pixelAt(image, 400, 123), kBorder);
    EXPECT_EQ(pixelAt(image, 136, 5), kBackground);
    // Cell 0 holds the red 4:3 picture fitted to 104 x 78, centred down: a frame around it and a
    // shadow 2 pixels down and right.
    EXPECT_EQ(strip->cellRect(0), (IntRect{30, 10, 134, 114}));
    EXPECT_EQ(strip->hitRect(0), (IntRect{31, 24, 133, 100}));
    EXPECT_EQ(pixelAt(image, 30, 23), kFrame);
    EXPECT_TRUE(near(pixelAt(image, 80, 60), kRed));
    EXPECT_EQ(pixelAt(image, 135, 102), kShadow);
    EXPECT_EQ(pixelAt(image, 80, 15), kBackground);
    // The narrow picture is centred across, the wide one down.
    EXPECT_EQ(strip->hitRect(4), (IntRect{30 + 4 * 114 + 39 + 1, 11, 30 + 4 * 114 + 39 + 26 - 1, 113}));
    EXPECT_EQ(strip->hitRect(3), (IntRect{30 + 3 * 114 + 1, 10 + 39 + 1, 30 + 3 * 114 + 103, 10 + 39 + 26 - 1}));
    // The placeholder: a white cell in its frame, hit anywhere.
    const IntRect placeholder = strip->cellRect(5);
    EXPECT_EQ(strip->hitRect(5), placeholder);
    EXPECT_EQ(pixelAt(image, placeholder.left, placeholder.top), kFrame);
    EXPECT_EQ(pixelAt(image, placeholder.left + 50, placeholder.top + 50), kWhite);
    // The bands go over everything, darkest at their left edge.
    EXPECT_EQ(pixelAt(image, 0, 60), RGB(81, 140, 207));
    EXPECT_EQ(pixelAt(image, 19, 60), RGB(209, 225, 244));
    EXPECT_EQ(pixelAt(image, 780, 60), RGB(81, 140, 207));
    EXPECT_EQ(pixelAt(image, 799, 60), RGB(209, 225, 244));
}

TEST_F(Strip, AnEmptyPathChangesNothingAndAFolderWithoutPicturesShowsAnEmptyStrip)
{
    strip->ShowFolder(folder());
    strip->ShowFolder("");
    EXPECT_EQ(strip->currentFolder(), folder());
    EXPECT_EQ(strip->pictureCount(), 6);

    ASSERT_TRUE(QDir(dir.path()).mkdir("empty"));
    strip->ShowFolder(path("empty"));
    EXPECT_EQ(strip->pictureCount(), 0);
    EXPECT_EQ(pixelAt(shown(), 400, 60), kBackground);
    strip->ShowFolder(path("does-not-exist"));
    EXPECT_EQ(strip->pictureCount(), 0);
    EXPECT_EQ(strip->currentFolder(), path("does-not-exist"));
}

TEST_F(Strip, AClickSelectsInsideAThumbnailsFrameOrAnywhereInAPlaceholder)
{
    strip->ShowFolder(folder());
    ASSERT_TRUE(waitUntilLoaded(*strip));
    shown();

    const IntRect frame0 = strip->hitRect(0).deflated(-1);
    click({frame0.left, frame0.top + 20}); // on the one-pixel frame
    EXPECT_EQ(strip->selectedIndex(), -1);
    click(centre(strip->hitRect(0)));
    EXPECT_EQ(strip->selectedIndex(), 0);
    // The selected thumbnail gets a 2-pixel dark frame.
    const QImage selected = shown();
    EXPECT_EQ(pixelAt(selected, 30, 24), kSelectedFrame);
    EXPECT_EQ(pixelAt(selected, 31, 25), kSelectedFrame);
    EXPECT_EQ(strip->hitRect(0), (IntRect{32, 25, 132, 99}));

    const IntRect placeholder = strip->cellRect(5);
    click({placeholder.left, placeholder.top}); // its frame, too
    EXPECT_EQ(strip->selectedIndex(), 5);

    click({80, 15}); // between the picture and its cell's edge
    EXPECT_EQ(strip->selectedIndex(), -1);
    EXPECT_EQ(pixelAt(shown(), 30, 24), kFrame);
}

TEST_F(Strip, BandClicksScrollByAHundredAndHoveringBringsTheRowBack)
{
    strip->ShowFolder(folder());
    shown();
    for (int i = 0; i < 5; ++i) {
        click({5, 60});
        shown();
    }
    EXPECT_EQ(strip->scrollOffset(), -500);
    EXPECT_EQ(strip->cellRect(0).left, -470);
    EXPECT_EQ(strip->hitRect(0), IntRect{}); // not drawn: cannot be hit

    // The pointer rests on the right band: the timer scrolls 5 pixels a tick until the first
    // cell is back at 30 pixels from the left edge, and stops there.
    const QPoint band(790, 60);
    QCursor::setPos(strip->mapToGlobal(band));
    QTest::mouseMove(strip.get(), band);
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip->scrollOffset() == 0; }, 10000));
    QTest::qWait(100);
    EXPECT_EQ(strip->scrollOffset(), 0);
    shown();
    EXPECT_EQ(strip->cellRect(0).left, 30);

    // The right band clicked moves the row right without a limit. A double click is its two
    // clicks: the double-click event that follows the second adds nothing.
    click(band);
    EXPECT_EQ(strip->scrollOffset(), 100);
    click(band);
    QTest::mouseDClick(strip.get(), Qt::LeftButton, {}, band);
    EXPECT_EQ(strip->scrollOffset(), 200);
}

TEST_F(Strip, ChangingTheFolderDuringALoadShowsTheNewOneFromPlaceholders)
{
    ASSERT_NO_FATAL_FAILURE(showBigPicturesUntilTheFirstIsReady());
    strip->ShowFolder(folder());
    EXPECT_EQ(strip->pictureCount(), 6);
    // Nothing of the old folder (its thumbnails are 400 x 267) is left in the new one's cells.
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(strip->isReady(i) && strip->thumbnail(i).getHeight() == 267) << i;
    ASSERT_TRUE(waitUntilLoaded(*strip));
    EXPECT_EQ(strip->thumbnail(0).getWidth(), 400u);
    EXPECT_EQ(strip->thumbnail(0).getHeight(), 300u);
}

// A folder change while the worker is deep in one picture (held here, as a 65535 x 65535
// picture holds it) returns without waiting for it; the old run is cancelled, its picture
// dropped, and nothing of it reaches the new folder's cells.
TEST_F(Strip, ChangingTheFolderDuringALongDecodeReturnsAtOnceAndDropsTheOldRun)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("old"));
    for (const char* name : {"old/a-held.jpg", "old/b.jpg", "old/c.jpg", "old/d.jpg", "old/e.jpg", "old/f.jpg"})
        writeSolidPicture(path(name), 400, 150, kBlue);
    HeldDecode held("a-held.jpg");
    strip->setReader(held.reader());
    strip->ShowFolder(path("old"));
    const std::shared_ptr<const ThumbnailRun> old = strip->currentRun();
    ASSERT_TRUE(held.waitUntilHeld());

    strip->ShowFolder(folder());
    EXPECT_FALSE(held.timedOut()); // returned while the decode was still held
    EXPECT_TRUE(old->cancelled());
    EXPECT_NE(strip->currentRun(), old);
    EXPECT_EQ(strip->currentFolder(), folder());
    ASSERT_EQ(strip->pictureCount(), 6);

    held.release();
    ASSERT_TRUE(CMyThread::WaitForAll(std::chrono::seconds(20)));
    QApplication::processEvents();
    EXPECT_TRUE(held.sawCancel());
    EXPECT_TRUE(old->finished());
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(old->isReady(i)) << i; // the held picture dropped, none after it read
    // The new folder is read whole, in name order, with none of the old pictures (400 x 150).
    ASSERT_TRUE(waitUntilLoaded(*strip));
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(strip->isReady(i)) << i;
        EXPECT_NE(strip->thumbnail(i).getHeight(), 150u) << i;
    }
    EXPECT_EQ(strip->thumbnail(3).getHeight(), 100u);
    const QImage image = shown();
    EXPECT_TRUE(near(pixelAt(image, 80, 60), kRed));
}

// The strip destroyed mid-decode goes at once; the worker ends on its own with its run, and its
// queued repaint requests find the run cancelled and touch nothing of the strip (AddressSanitizer
// reports any touch of the freed strip).
TEST_F(Strip, DestroyingTheStripDuringALongDecodeReturnsAtOnceAndTouchesNothingFreed)
{
    HeldDecode held("c-blue.bmp");
    strip->setReader(held.reader());
    strip->ShowFolder(folder());
    const std::shared_ptr<const ThumbnailRun> run = strip->currentRun();
    ASSERT_TRUE(held.waitUntilHeld());
    // Pictures 0 and 1 were reported: their repaint requests may still wait in the queue.
    ASSERT_TRUE(run->isReady(0));
    ASSERT_TRUE(run->isReady(1));

    strip.reset();
    EXPECT_FALSE(held.timedOut());
    EXPECT_TRUE(run->cancelled());
    held.release();
    ASSERT_TRUE(CMyThread::WaitForAll(std::chrono::seconds(20)));
    QApplication::processEvents();
    EXPECT_TRUE(held.sawCancel());
    EXPECT_TRUE(run->finished());
    EXPECT_FALSE(run->isReady(2));
    EXPECT_EQ(held.asked().size(), 3u);
}

TEST_F(Strip, ThePaneKeepsTheStripFivePixelsInAndDocksAtTopOrBottomOnly)
{
    CThumbBar pane;
    EXPECT_EQ(pane.windowTitle(), QStringLiteral("Thumbnail"));
    EXPECT_EQ(pane.allowedAreas(), Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    pane.resize(600, 160);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    const QRect inside = pane.widget()->rect().adjusted(5, 5, -5, -5);
    EXPECT_EQ(pane.strip()->geometry(), inside);
}

// A press on a thumbnail arms the drag; the pointer moved past the drag distance with the
// button held starts it. The offscreen platform ends every drag at once without a drop, and the
// drag object lives on until the event loop deletes it, so what it offered can be read there.
TEST_F(Strip, DraggingAThumbnailOffersItsFullPathUnderFileNameImage)
{
    strip->ShowFolder(folder());
    ASSERT_TRUE(waitUntilLoaded(*strip));
    shown();
    auto pressAndMove = [&](const IntRect& r, int distance) -> QDrag* {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QPoint from = centre(r), to = from + QPoint(distance, 0);
        QTest::mousePress(strip.get(), Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, to, strip->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(strip.get(), &move);
        QTest::mouseRelease(strip.get(), Qt::LeftButton, {}, to);
        return strip->findChild<QDrag*>();
    };

    EXPECT_EQ(pressAndMove(strip->hitRect(1), QApplication::startDragDistance() - 1), nullptr);
    EXPECT_EQ(strip->selectedIndex(), 1);

    QDrag* drag = pressAndMove(strip->hitRect(1), QApplication::startDragDistance());
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->supportedActions(), Qt::MoveAction);
    EXPECT_EQ(drag->mimeData()->formats(), QStringList{"FileNameImage"});
    const std::string expected = path("b-green.png") + '\0';
    EXPECT_EQ(drag->mimeData()->data("FileNameImage"), QByteArray(expected.data(), qsizetype(expected.size())));

    // A cell that shows no thumbnail is dragged all the same.
    drag = pressAndMove(strip->cellRect(5), QApplication::startDragDistance() + 5);
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->mimeData()->data("FileNameImage"), QByteArray(path("f-fake.jpg").c_str(), qsizetype(path("f-fake.jpg").size() + 1)));

    // Without a press on a thumbnail, no drag.
    EXPECT_EQ(pressAndMove({60, 2, 61, 3}, 20), nullptr);
}

} // namespace
} // namespace tavol
