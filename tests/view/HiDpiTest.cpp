// Painting on a screen with a device pixel ratio of 2 (this program's main sets Qt's scale factor):
// what is drawn has the screen's full density, while every rectangle the program computes stays in
// logical pixels.
#include "browser/MyThread.h"
#include "browser/ThumbWnd.h"
#include "crop/CropWnd.h"
#include "crop/MemDC.h"
#include "model/DrawableImage.h"
#include "model/TavolDoc.h"
#include "platform/RecordingMessageService.h"
#include "support/Pictures.h"
#include "view/TavolView.h"

#include <FreeImagePlus.h>
#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <chrono>
#include <cmath>
#include <memory>
#include <ostream>
#include <vector>

namespace tavol {
namespace {

using namespace testing;
using contrib::CMemDC;

// Black and white pixels in no order: every picture pixel differs from its neighbours half the
// time, however the picture is sampled.
COLORREF noise(int x, int y)
{
    unsigned h = unsigned(x) * 73856093u ^ unsigned(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return (h & 1) ? kWhite : kBlack;
}

// The share of horizontal pairs of device pixels (2k, 2k + 1) that differ, over the logical
// rectangle of a ratio-2 image. A paint made at half resolution and blown up has none: each logical
// pixel becomes two equal device pixels.
double differingPairs(const QImage& image, const IntRect& logical)
{
    int pairs = 0, differing = 0;
    for (int y = 2 * logical.top; y < 2 * logical.bottom; ++y)
        for (int x = 2 * logical.left; x + 1 < 2 * logical.right; x += 2) {
            ++pairs;
            if (pixelAt(image, x, y) != pixelAt(image, x + 1, y))
                ++differing;
        }
    return pairs ? double(differing) / pairs : 0;
}

TEST(HiDpi, TheApplicationRunsAtRatioTwo)
{
    QWidget widget;
    widget.resize(50, 40);
    widget.show();
    EXPECT_EQ(widget.devicePixelRatioF(), 2.0);
    const QPixmap grabbed = widget.grab();
    EXPECT_EQ(grabbed.size(), QSize(100, 80));
}

// ---- the off-screen drawing context ----------------------------------------------------------------

// A target of 40 x 30 logical pixels at a device pixel ratio.
struct RatioCase {
    qreal ratio;
};

void PrintTo(const RatioCase& c, std::ostream* os)
{
    *os << "ratio " << c.ratio;
}

class HiDpiMemDC : public ::testing::TestWithParam<RatioCase> {};

TEST_P(HiDpiMemDC, APictureOfOnePixelStripesKeepsEachStripeOneDevicePixelWide)
{
    const qreal r = GetParam().ratio;
    const auto device = [r](int logical) { return int(logical * r); };
    QTemporaryDir dir;
    // Columns alternate black and white, as many as the 10 logical pixels they are drawn over
    // have device pixels.
    const int columns = device(10);
    fipImage stripes;
    ASSERT_TRUE(stripes.load(writePicture(dir.filePath("stripes.png").toStdString(), columns, columns,
                                          [](int x, int) { return x % 2 ? kWhite : kBlack; })
                                 .c_str()));
    QImage target = filledImage(device(40), device(30), kBlue);
    target.setDevicePixelRatio(r);
    {
        QPainter painter(&target);
        CMemDC dc(painter);
        EXPECT_EQ(dc.rect(), (IntRect{0, 0, 40, 30})); // logical
        dc.FillSolidRect({0, 0, 40, 30}, kRed);
        dc.DrawPicture(stripes, {4, 4, 14, 14});
        // One logical pixel is r device pixels wide: geometry does not shrink.
        dc.FillSolidRect({20, 4, 21, 14}, kGreen);
    }
    const int y = device(9);
    for (int x = device(4); x < device(14); ++x)
        EXPECT_EQ(pixelAt(target, x, y), (x - device(4)) % 2 ? kWhite : kBlack) << "device column " << x;
    EXPECT_EQ(pixelAt(target, device(4) - 1, y), kRed);
    EXPECT_EQ(pixelAt(target, device(14), y), kRed);
    EXPECT_EQ(pixelAt(target, device(20) - 1, y), kRed);
    EXPECT_EQ(pixelAt(target, device(20), y), kGreen);
    if (r == std::round(r)) {
        EXPECT_EQ(pixelAt(target, device(21) - 1, y), kGreen);
        EXPECT_EQ(pixelAt(target, device(21), y), kRed);
    }
    EXPECT_EQ(pixelAt(target, device(40) - 1, device(30) - 1), kRed); // the whole target, in logical pixels
}

INSTANTIATE_TEST_SUITE_P(Ratios, HiDpiMemDC, ::testing::ValuesIn(std::vector<RatioCase>{{1.0}, {1.5}, {2.0}}));

// ---- the page view ---------------------------------------------------------------------------------

class HiDpiPageView : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(doc.OnNewDocument());
        ASSERT_TRUE(doc.addImage(writePicture(dir.filePath("noise.png").toStdString(), 1200, 900, noise)));
        doc.page().objectAt(0)->m_position = {3, 10, 4, 12};
        view = std::make_unique<CTavolView>(&doc);
        view->resize(640, 480);
        view->show();
        view->OnInitialUpdate();
        view->viewport()->grab();
    }
    QImage shown() { return view->viewport()->grab().toImage(); }
    const IntRect& picture() const { return doc.page().objectAt(0)->m_screen_rect; }

    QTemporaryDir dir;
    RecordingMessageService messages;
    CTavolDoc doc{messages};
    std::unique_ptr<CTavolView> view;
};

TEST_F(HiDpiPageView, ThePictureIsDrawnAtTheScreensDensity)
{
    const QImage image = shown();
    ASSERT_EQ(image.size(), view->viewport()->size() * 2);
    // The cache and all geometry stay in logical pixels.
    EXPECT_EQ(view->cacheSize(), view->viewport()->size());
    const IntRect& page = view->pageRect();
    EXPECT_LE(page.right, view->viewport()->width());
    ASSERT_GT(picture().width(), 20);
    EXPECT_GT(differingPairs(image, picture().deflated(2)), 0.3);
    // Where the picture ends (logical) is where its pixels end (device).
    const COLORREF paper = doc.getBackgroundColor();
    EXPECT_EQ(pixelAt(image, 2 * picture().right + 2, 2 * (picture().top + 5)), paper);
    EXPECT_EQ(pixelAt(image, 2 * picture().left - 3, 2 * (picture().top + 5)), paper);
}

TEST_F(HiDpiPageView, TheSelectedPictureAndAScrolledCacheAreSharpAndInPlace)
{
    // Zoomed in, so the page scrolls.
    for (int i = 0; i < 4; ++i) {
        const QPoint at(320, 240);
        QWheelEvent event(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * 3), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &event);
        QApplication::processEvents();
    }
    shown();
    ASSERT_GT(view->horizontalScrollBar()->maximum(), 100);
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + 37);
    const QImage scrolled = shown(); // the cache moved and only the uncovered strip painted
    view->invalidateCache();
    const QImage repainted = shown();
    EXPECT_EQ(scrolled, repainted);
    IntRect visible = picture().offset(-view->scrollPosition().x, -view->scrollPosition().y);
    visible = {std::max(visible.left, 0), std::max(visible.top, 0), std::min(visible.right, view->viewport()->width()),
               std::min(visible.bottom, view->viewport()->height())};
    ASSERT_GT(visible.width(), 20);
    ASSERT_GT(visible.height(), 20);
    EXPECT_GT(differingPairs(scrolled, visible.deflated(2)), 0.3);

    // Selected, the picture is drawn over the cache straight through the off-screen context.
    const IntPoint centre{(visible.left + visible.right) / 2, (visible.top + visible.bottom) / 2};
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(centre.x, centre.y));
    ASSERT_EQ(view->selectedObject(), 0);
    const QImage selected = shown();
    EXPECT_GT(differingPairs(selected, IntRect{centre.x - 20, centre.y - 20, centre.x + 20, centre.y + 20}), 0.3);
    // The handles are hit where they are drawn, in logical pixels.
    ASSERT_FALSE(view->handleRects().empty());
}

// ---- the crop window -------------------------------------------------------------------------------

TEST(HiDpiCropWindow, ThePictureIsDrawnAtTheScreensDensity)
{
    QTemporaryDir dir;
    fipImage picture;
    ASSERT_TRUE(picture.load(writePicture(dir.filePath("noise.png").toStdString(), 800, 600, noise).c_str()));
    CCropWnd wnd;
    wnd.resize(300, 240);
    wnd.setPicture(picture);
    wnd.show();
    const QImage image = wnd.grab().toImage();
    ASSERT_EQ(image.size(), QSize(600, 480));
    const IntRect drawn = wnd.pictureRect();
    // Fitted in logical pixels inside the edge and margin, as at ratio 1.
    EXPECT_EQ(drawn.left, 7);
    ASSERT_GT(drawn.width(), 100);
    EXPECT_GT(differingPairs(image, drawn), 0.3);
    EXPECT_EQ(pixelAt(image, 2 * drawn.left - 1, 2 * (drawn.top + 5)), CCropWnd::kAreaColour);
    EXPECT_EQ(pixelAt(image, 2 * drawn.right, 2 * (drawn.top + 5)), CCropWnd::kAreaColour);
}

// ---- the thumbnail strip ---------------------------------------------------------------------------

TEST(HiDpiThumbnailStrip, ThumbnailsAreDrawnAtTheScreensDensity)
{
    QTemporaryDir dir;
    writePicture(dir.filePath("noise.png").toStdString(), 400, 300, noise);
    {
        CThumbWnd strip;
        strip.resize(400, 124);
        strip.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
        strip.ShowFolder(dir.path().toStdString());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !strip.isLoading(); }, 20000));
        ASSERT_TRUE(strip.isReady(0));
        const QImage image = strip.grab().toImage();
        ASSERT_EQ(image.size(), QSize(800, 248));
        const IntRect inside = strip.hitRect(0);
        ASSERT_GT(inside.width(), 50);
        EXPECT_GT(differingPairs(image, inside.deflated(1)), 0.3);
    }
    EXPECT_TRUE(CMyThread::WaitForAll(std::chrono::seconds(20)));
    QApplication::processEvents();
}

} // namespace
} // namespace tavol
