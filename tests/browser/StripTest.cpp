#include "browser/ThumbBar.h"
#include "browser/ThumbLayout.h"
#include "browser/ThumbWnd.h"

#include "HeldDecode.h"
#include "browser/MyThread.h"
#include "platform/FileUri.h"
#include "support/Pictures.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QLocale>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <chrono>
#include <memory>
#include <sys/stat.h>
#include <utime.h>

namespace tavol {
namespace {

using namespace testing;

constexpr COLORREF kBorder = RGB(150, 150, 150);
constexpr COLORREF kBackground = RGB(200, 200, 200);
constexpr COLORREF kShadow = RGB(140, 140, 140);
constexpr COLORREF kFrame = RGB(100, 100, 100);
constexpr COLORREF kSelectedFrame = RGB(50, 50, 50);

// A strip 800 x 124 pixels on screen (cells of 104 pixels, 114 apart, the first at x = 30, each
// with a line of L pixels for its name at its bottom) and a folder of six pictures: red, green
// and blue 4:3, a wide yellow one, a narrow white one, and a file that only looks like a picture.
// Cells 0 to 5 follow the names' order.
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
        QObject::connect(strip.get(), &CThumbWnd::pictureActivated,
                         [this](const std::string& p) { activated.push_back(p); });
        L = strip->labelHeight();
        ASSERT_GT(L, 8);
        ASSERT_LT(L, 40);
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
    // A folder of count small pictures, shown and loaded.
    void showMany(const char* name, int count)
    {
        ASSERT_TRUE(QDir(dir.path()).mkdir(name));
        for (int i = 0; i < count; ++i)
            writeSolidPicture(path((std::string(name) + "/p" + std::to_string(i) + ".png").c_str()), 40, 30, kBlue);
        strip->ShowFolder(path(name));
        ASSERT_TRUE(waitUntilLoaded(*strip));
        shown();
    }
    QImage shown() const { return strip->grab().toImage(); }
    QPoint centre(const IntRect& r) const { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    void click(QPoint at) { QTest::mouseClick(strip.get(), Qt::LeftButton, {}, at); }
    void key(Qt::Key k) { QTest::keyClick(strip.get(), k); }
    void wheel(QPoint angle, QPoint pixels = {})
    {
        QWheelEvent event(QPointF(400, 60), strip->mapToGlobal(QPointF(400, 60)), pixels, angle, Qt::NoButton,
                          Qt::NoModifier, pixels.isNull() ? Qt::NoScrollPhase : Qt::ScrollUpdate, false);
        QApplication::sendEvent(strip.get(), &event);
    }
    // The pictures the strip handed on to be added, in order.
    const std::vector<std::string>& activatedPaths() const { return activated; }
    // Pixels of the name line of a cell darker than the background: its text.
    int textPixels(const QImage& image, int index) const
    {
        const IntRect line = strip->labelRect(index);
        int dark = 0;
        for (int y = line.top; y < line.bottom; ++y)
            for (int x = std::max(0, line.left); x < std::min(image.width(), line.right); ++x)
                dark += qGray(image.pixel(x, y)) < 120;
        return dark;
    }

    QTemporaryDir dir;
    std::unique_ptr<CThumbWnd> strip;
    int L = 0;
    std::vector<std::string> activated;
};

TEST_F(Strip, ShowsAFolderAsPlaceholdersThenFillsInTheThumbnailsWithTheirNames)
{
    strip->ShowFolder(folder());
    EXPECT_EQ(strip->currentFolder(), folder());
    ASSERT_EQ(strip->pictureCount(), 6);
    EXPECT_EQ(strip->fullPath(3), path("d-wide.jpg"));
    ASSERT_TRUE(waitUntilLoaded(*strip));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(strip->isReady(i)) << i;
    EXPECT_FALSE(strip->isReady(5)); // the file that is no picture stays a placeholder
    // Thumbnails are held at the size they are drawn, not larger.
    EXPECT_EQ(strip->thumbnail(0).getWidth(), 104u);
    EXPECT_EQ(strip->thumbnail(0).getHeight(), 78u);

    const QImage image = shown();
    EXPECT_EQ(pixelAt(image, 400, 0), kBorder);
    EXPECT_EQ(pixelAt(image, 400, 123), kBorder);
    EXPECT_EQ(pixelAt(image, 136, 5), kBackground);
    // Cell 0 holds the red 4:3 picture fitted to 104 x 78 in the 104 x (104 - L) box above its
    // name, centred down: a frame around it and a shadow 2 pixels down and right.
    const int box = 104 - L, top = 10 + (box - 78) / 2;
    EXPECT_EQ(strip->cellRect(0), (IntRect{30, 10, 134, 114}));
    EXPECT_EQ(strip->hitRect(0), (IntRect{31, top + 1, 133, top + 77}));
    EXPECT_EQ(pixelAt(image, 30, top), kFrame);
    EXPECT_TRUE(near(pixelAt(image, 80, top + 39), kRed));
    EXPECT_EQ(pixelAt(image, 135, top + 79), kShadow);
    EXPECT_EQ(pixelAt(image, 80, 11), kBackground);
    // The narrow picture is centred across its box, the wide one down.
    const int narrow = (100 * box + 200) / 400; // trunc(100 x box / 400 + 0.5)
    const int narrowLeft = 30 + 4 * 114 + (104 - narrow) / 2;
    EXPECT_EQ(strip->hitRect(4), (IntRect{narrowLeft + 1, 11, narrowLeft + narrow - 1, 10 + box - 1}));
    const int wideTop = 10 + (box - 26) / 2;
    EXPECT_EQ(strip->hitRect(3), (IntRect{30 + 3 * 114 + 1, wideTop + 1, 30 + 3 * 114 + 103, wideTop + 25}));
    // The placeholder: a white box in its frame, hit anywhere.
    const IntRect placeholder = strip->cellRect(5);
    EXPECT_EQ(strip->hitRect(5), (IntRect{placeholder.left, 10, placeholder.right, 10 + box}));
    EXPECT_EQ(pixelAt(image, placeholder.left, placeholder.top), kFrame);
    EXPECT_EQ(pixelAt(image, placeholder.left + 50, placeholder.top + 40), kWhite);
    // Every cell has its name under it; beyond the last cell there is none.
    EXPECT_EQ(strip->labelRect(0), (IntRect{30, 114 - L, 134, 114}));
    for (int i = 0; i < 6; ++i)
        EXPECT_GT(textPixels(image, i), 10) << i;
    for (int y = 114 - L; y < 114; ++y)
        EXPECT_EQ(pixelAt(image, 30 + 6 * 114 + 20, y), kBackground);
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

TEST_F(Strip, AClickSelectsInsideAThumbnailsFrameOnItsNameOrAnywhereInAPlaceholder)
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
    const int top = 10 + (104 - L - 78) / 2;
    const QImage selected = shown();
    EXPECT_EQ(pixelAt(selected, 30, top), kSelectedFrame);
    EXPECT_EQ(pixelAt(selected, 31, top + 1), kSelectedFrame);
    EXPECT_EQ(strip->hitRect(0), (IntRect{32, top + 2, 132, top + 76}));

    const IntRect placeholder = strip->cellRect(5);
    click({placeholder.left, placeholder.top}); // its frame, too
    EXPECT_EQ(strip->selectedIndex(), 5);
    click(centre(strip->labelRect(2)));
    EXPECT_EQ(strip->selectedIndex(), 2);

    click({80, 11}); // between the picture and its cell's edge
    EXPECT_EQ(strip->selectedIndex(), -1);
    EXPECT_EQ(pixelAt(shown(), 30, top), kFrame);
}

// Twelve pictures make a row of 1388 pixels in a strip of 800: it scrolls 618 pixels at most.
TEST_F(Strip, NoBandClickOrHoverScrollsPastTheFirstOrTheLastPicture)
{
    showMany("twelve", 12);
    for (int i = 0; i < 5; ++i) {
        click({5, 60});
        shown();
    }
    EXPECT_EQ(strip->scrollOffset(), -500);
    EXPECT_EQ(strip->cellRect(0).left, -470);
    EXPECT_EQ(strip->hitRect(0), IntRect{}); // not drawn: cannot be hit
    click({5, 60});
    EXPECT_EQ(strip->scrollOffset(), -600);
    click({5, 60});
    EXPECT_EQ(strip->scrollOffset(), -618); // the last picture's end, not beyond
    click({5, 60});
    EXPECT_EQ(strip->scrollOffset(), -618);
    shown();
    EXPECT_EQ(strip->cellRect(11).right, 770);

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

    // The right band clicked at the start moves nothing. A double click there is its two
    // clicks: the double-click event that follows the second adds nothing.
    click(band);
    EXPECT_EQ(strip->scrollOffset(), 0);
    QTest::mouseDClick(strip.get(), Qt::LeftButton, {}, band);
    EXPECT_EQ(strip->scrollOffset(), 0);
    EXPECT_TRUE(activatedPaths().empty());

    // A row that fits does not scroll at all.
    strip->ShowFolder(folder());
    click({5, 60});
    EXPECT_EQ(strip->scrollOffset(), 0);
}

TEST_F(Strip, TheWheelAndTheTouchpadScrollWithinTheRow)
{
    showMany("twelve", 12);
    wheel({0, -120}); // a notch down: a cell along
    EXPECT_EQ(strip->scrollOffset(), -114);
    wheel({0, 60}); // half a notch back
    EXPECT_EQ(strip->scrollOffset(), -57);
    wheel({-120, 0}); // tilted sideways
    EXPECT_EQ(strip->scrollOffset(), -171);
    wheel({0, -24}, {-30, -4}); // a touchpad: its pixels
    EXPECT_EQ(strip->scrollOffset(), -201);
    for (int i = 0; i < 20; ++i)
        wheel({0, -120});
    EXPECT_EQ(strip->scrollOffset(), -618);
    for (int i = 0; i < 20; ++i)
        wheel({0, 120});
    EXPECT_EQ(strip->scrollOffset(), 0);
}

TEST_F(Strip, KeysMoveTheCurrentPictureAndScrollToItAndEnterHandsItOn)
{
    showMany("twelve", 12);
    strip->setFocus();
    EXPECT_EQ(strip->focusPolicy(), Qt::StrongFocus);
    key(Qt::Key_Right); // without a current picture: the first in view
    EXPECT_EQ(strip->selectedIndex(), 0);
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    EXPECT_EQ(strip->selectedIndex(), 2);
    EXPECT_EQ(strip->scrollOffset(), 0);
    key(Qt::Key_PageDown); // six cells show whole
    EXPECT_EQ(strip->selectedIndex(), 8);
    shown();
    EXPECT_LE(strip->cellRect(8).right, 770);
    EXPECT_EQ(strip->scrollOffset(), -276); // cell 8's right edge brought to 770
    key(Qt::Key_End);
    EXPECT_EQ(strip->selectedIndex(), 11);
    EXPECT_EQ(strip->scrollOffset(), -618);
    key(Qt::Key_Right);
    EXPECT_EQ(strip->selectedIndex(), 11);
    key(Qt::Key_PageUp);
    EXPECT_EQ(strip->selectedIndex(), 5);
    key(Qt::Key_Home);
    EXPECT_EQ(strip->selectedIndex(), 0);
    EXPECT_EQ(strip->scrollOffset(), 0);
    key(Qt::Key_Left);
    EXPECT_EQ(strip->selectedIndex(), 0);
    EXPECT_TRUE(activatedPaths().empty());

    key(Qt::Key_Return);
    key(Qt::Key_Right);
    key(Qt::Key_Enter);
    EXPECT_EQ(activatedPaths(), (std::vector<std::string>{path("twelve/p0.png"), path("twelve/p1.png")}));
}

TEST_F(Strip, ADoubleClickOnAPictureHandsItOn)
{
    strip->ShowFolder(folder());
    ASSERT_TRUE(waitUntilLoaded(*strip));
    shown();
    QTest::mouseDClick(strip.get(), Qt::LeftButton, {}, centre(strip->hitRect(3)));
    EXPECT_EQ(strip->selectedIndex(), 3);
    QTest::mouseDClick(strip.get(), Qt::LeftButton, {}, {80, 11}); // on no picture
    EXPECT_EQ(activatedPaths(), std::vector<std::string>{path("d-wide.jpg")});
}

TEST_F(Strip, ATooltipTellsTheNamePixelSizeAndDate)
{
    const utimbuf times{1700000000, 1700000000};
    ASSERT_EQ(::utime(path("a-red.jpg").c_str(), &times), 0);
    strip->ShowFolder(folder());
    ASSERT_TRUE(waitUntilLoaded(*strip));
    const QString date = QLocale().toString(QDateTime::fromSecsSinceEpoch(1700000000), QLocale::ShortFormat);
    EXPECT_EQ(strip->toolTipText(0), QStringLiteral("a-red.jpg\n400 \u00D7 300 pixels\n") + date);
    EXPECT_TRUE(strip->toolTipText(5).startsWith(QStringLiteral("f-fake.jpg\n"))); // no size: not a picture
    EXPECT_EQ(strip->toolTipText(5).count(QLatin1Char('\n')), 1);
}

// Files added, removed or renamed show without a folder change, and the thumbnails of the others
// are kept; F5 reads the folder at once.
TEST_F(Strip, TheFolderShownFollowsItsFiles)
{
    strip->ShowFolder(folder());
    ASSERT_TRUE(waitUntilLoaded(*strip));
    shown();
    click(centre(strip->hitRect(2)));
    ASSERT_EQ(strip->selectedIndex(), 2);
    const std::shared_ptr<const ThumbnailRun> before = strip->currentRun();

    writeSolidPicture(path("0-first.png"), 300, 300, kGreen);
    ASSERT_TRUE(QFile::remove(dir.filePath("d-wide.jpg")));
    ASSERT_TRUE(QFile::rename(dir.filePath("e-narrow.png"), dir.filePath("z-narrow.png")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip->currentRun() != before; }, 10000));
    ASSERT_EQ(strip->pictureCount(), 6);
    EXPECT_EQ(strip->fullPath(0), path("0-first.png"));
    EXPECT_EQ(strip->fullPath(5), path("z-narrow.png"));
    EXPECT_EQ(strip->selectedIndex(), 3); // still the blue picture
    EXPECT_TRUE(strip->isReady(1));      // kept, not read again
    EXPECT_TRUE(waitUntilLoaded(*strip));
    EXPECT_TRUE(strip->isReady(0));

    // F5: at once, without waiting for the watcher.
    const std::shared_ptr<const ThumbnailRun> watched = strip->currentRun();
    writeSolidPicture(path("b2.png"), 300, 300, kRed);
    strip->setFocus();
    key(Qt::Key_F5);
    EXPECT_NE(strip->currentRun(), watched);
    EXPECT_EQ(strip->fullPath(3), path("b2.png"));
    // Nothing changed: the same run goes on.
    const std::shared_ptr<const ThumbnailRun> same = strip->currentRun();
    strip->refresh();
    EXPECT_EQ(strip->currentRun(), same);
}

// Leaving a folder frees its thumbnails once its worker has let go; only the cells near the
// view hold thumbnails at any time.
TEST_F(Strip, OnlyCellsNearTheViewHoldThumbnailsAndALeftFolderHoldsNone)
{
    showMany("many", 120);
    std::weak_ptr<const ThumbnailRun> many = strip->currentRun();
    // Seven cells in view (0 to 6), four views of them beyond: 35 kept.
    EXPECT_EQ(strip->currentRun()->view(), (ThumbnailOrder::Window{0, 6}));
    EXPECT_EQ(strip->currentRun()->keepWindow(), (ThumbnailOrder::Window{0, 34}));
    for (int i = 0; i < 120; ++i)
        EXPECT_EQ(strip->isReady(i), i <= 34) << i;
    strip->setFocus();
    key(Qt::Key_End);
    shown();
    ASSERT_TRUE(waitUntilLoaded(*strip));
    shown();
    EXPECT_EQ(strip->currentRun()->keepWindow(), (ThumbnailOrder::Window{85, 119}));
    for (int i = 0; i < 120; ++i)
        EXPECT_EQ(strip->isReady(i), i >= 85) << i;

    strip->ShowFolder(folder());
    ASSERT_TRUE(CMyThread::WaitForAll(std::chrono::seconds(20)));
    QApplication::processEvents();
    EXPECT_TRUE(many.expired());
}

TEST_F(Strip, ChangingTheFolderDuringALoadShowsTheNewOneFromPlaceholders)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("big"));
    for (int i = 0; i < 8; ++i)
        writeSolidPicture(path(("big/p" + std::to_string(i) + ".jpg").c_str()), 2400, 1600, kBlue);
    strip->ShowFolder(path("big"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip->isReady(0); }, 20000));
    strip->ShowFolder(folder());
    EXPECT_EQ(strip->pictureCount(), 6);
    // Nothing of the old folder (blue) is left in the new one's cells.
    const auto colourOf = [&](int i) {
        RGBQUAD colour{};
        strip->thumbnail(i).getPixelColor(5, 5, &colour);
        return RGB(colour.rgbRed, colour.rgbGreen, colour.rgbBlue);
    };
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(strip->isReady(i) && near(colourOf(i), kBlue) && i != 2) << i;
    ASSERT_TRUE(waitUntilLoaded(*strip));
    EXPECT_TRUE(near(colourOf(0), kRed));
    EXPECT_EQ(strip->thumbnail(0).getWidth(), 104u);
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
    // The new folder is read whole, with none of the old pictures (400 x 150).
    ASSERT_TRUE(waitUntilLoaded(*strip));
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(strip->isReady(i)) << i;
        EXPECT_NE(strip->currentRun()->pictureHeight(i), 150) << i;
    }
    EXPECT_EQ(strip->currentRun()->pictureHeight(3), 100);
    const QImage image = shown();
    EXPECT_TRUE(near(pixelAt(image, 80, 50), kRed));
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
TEST_F(Strip, DraggingAThumbnailOffersItsFullPathAndItsUriAsACopy)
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
    // A copy only: a file manager given a move would take the photo out of its folder.
    EXPECT_EQ(drag->supportedActions(), Qt::CopyAction);
    EXPECT_EQ(drag->mimeData()->formats(), (QStringList{"FileNameImage", "text/uri-list"}));
    const std::string expected = path("b-green.png") + '\0';
    EXPECT_EQ(drag->mimeData()->data("FileNameImage"), QByteArray(expected.data(), qsizetype(expected.size())));
    EXPECT_EQ(FileUri::pathsOf(drag->mimeData()), std::vector<std::string>{path("b-green.png")});
    EXPECT_EQ(drag->mimeData()->urls(), QList<QUrl>{QUrl::fromLocalFile(dir.filePath("b-green.png"))});

    // A cell that shows no thumbnail is dragged all the same.
    drag = pressAndMove(strip->cellRect(5), QApplication::startDragDistance() + 5);
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->mimeData()->data("FileNameImage"), QByteArray(path("f-fake.jpg").c_str(), qsizetype(path("f-fake.jpg").size() + 1)));

    // Without a press on a thumbnail, no drag.
    EXPECT_EQ(pressAndMove({60, 2, 61, 3}, 20), nullptr);
}

} // namespace
} // namespace tavol
