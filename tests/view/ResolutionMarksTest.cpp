// The page view tells each picture's resolution on paper in its tooltip, and marks the pictures
// that print below the threshold with a yellow triangle in their corner: on the screen only,
// never in a rendered page.
#include "view/ResolutionMarks.h"

#include "model/DrawableImage.h"
#include "model/PrintResolution.h"
#include "model/TavolDoc.h"
#include "output/OutputRendering.h"
#include "platform/RecordingMessageService.h"
#include "platform/Surface.h"
#include "support/Pictures.h"
#include "support/ShownView.h"
#include "view/TavolView.h"
#include "view/ViewHost.h"

#include <QHelpEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace tavol {
namespace {

using namespace testing;

constexpr COLORREF kMarkYellow = RGB(255, 210, 0);
constexpr COLORREF kNavy = RGB(20, 40, 120);

// A host that keeps nothing but the threshold it is given.
class ThresholdHost : public ViewHost {
public:
    explicit ThresholdHost(int ppi) : m_ppi(ppi) {}
    void showContextMenu(const char*, const QPoint&, CTavolView*) override {}
    std::string lastOutputFolder() const override { return {}; }
    void setLastOutputFolder(const std::string&) override {}
    void showThumbnailPane() override {}
    QWidget* dialogParent() override { return nullptr; }
    void showWaitWindow(const QString&) override {}
    void hideWaitWindow() override {}
    void outputStarted() override {}
    void outputEnded() override {}
    QPrinter* setupPrinter() override { return nullptr; }
    bool snapping() const override { return false; }
    void setSnapping(bool) override {}
    int lowResolutionPpi() const override { return m_ppi; }

private:
    int m_ppi;
};

// Two navy pictures side by side on A4 landscape, each 8 cm wide: a small one blown up
// (120 x 80 pixels: 38 ppi) and a large one (1200 x 800: 381 ppi), shown in an 800 x 600 view.
class ResolutionMarks : public ::testing::Test {
protected:
    static constexpr int kSmall = 0, kLarge = 1;

    void SetUp() override
    {
        ASSERT_TRUE(doc.OnNewDocument());
        add("small.png", 120, 80, {4, 4 + 16.0 / 3, 3, 11});
        add("large.png", 1200, 800, {4, 4 + 16.0 / 3, 15, 23});
        view = shownView(doc);
    }

    void add(const char* name, int w, int h, PageRect position)
    {
        ASSERT_TRUE(doc.addImage(writeSolidPicture(dir.filePath(name).toStdString(), w, h, kNavy)));
        doc.page().objectAt(doc.page().getObjectCount() - 1)->m_position = position;
    }

    CDrawableImage& image(int index) { return static_cast<CDrawableImage&>(*doc.page().objectAt(index)); }
    QImage paint() { return view->viewport()->grab().toImage(); }
    // A point inside the mark's triangle, off its "!", in the viewport's pixels.
    QPoint inMark(int index)
    {
        const IntRect mark = softMarkRect(image(index).m_screen_rect);
        const IntPoint scroll = view->scrollPosition();
        return {mark.left + mark.width() * 3 / 10 - scroll.x, mark.top + mark.height() * 85 / 100 - scroll.y};
    }
    QPoint centreOf(int index)
    {
        const IntRect r = image(index).m_screen_rect;
        const IntPoint scroll = view->scrollPosition();
        return {(r.left + r.right) / 2 - scroll.x, (r.top + r.bottom) / 2 - scroll.y};
    }
    static int yellowPixels(const QImage& picture)
    {
        int count = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                count += near(pixelAt(picture, x, y), kMarkYellow, 30);
        return count;
    }

    QTemporaryDir dir;
    RecordingMessageService messages;
    CTavolDoc doc{messages};
    std::unique_ptr<CTavolView> view;
};

TEST_F(ResolutionMarks, TheTooltipNamesThePictureItsPixelsAndItsResolution)
{
    EXPECT_EQ(view->toolTipAt(centreOf(kSmall)), QStringLiteral("small.png\n120 \u00D7 80 pixels\n38 ppi"));
    EXPECT_EQ(view->toolTipAt(centreOf(kLarge)), QStringLiteral("large.png\n1200 \u00D7 800 pixels\n381 ppi"));
    // Over the paper, nothing.
    const IntRect page = view->pageRect();
    const IntPoint scroll = view->scrollPosition();
    EXPECT_EQ(view->toolTipAt(QPoint(page.left + 5 - scroll.x, page.top + 5 - scroll.y)), QString());

    // Cropped, the crop's pixels count; turned a quarter, the sides swap with the rectangle.
    image(kLarge).SetCrop(0, 0, 900, 600);
    EXPECT_EQ(view->toolTipAt(centreOf(kLarge)),
              QStringLiteral("large.png\n1200 \u00D7 800 pixels\ncropped to 900 \u00D7 600 pixels\n286 ppi"));
    image(kSmall).Rotate90();
    view->invalidateCache();
    paint();
    EXPECT_EQ(view->toolTipAt(centreOf(kSmall)), QStringLiteral("small.png\n80 \u00D7 120 pixels\n38 ppi"));
}

TEST_F(ResolutionMarks, TheTooltipShowsWhereThePointerRests)
{
    QHelpEvent help(QEvent::ToolTip, centreOf(kSmall), view->viewport()->mapToGlobal(centreOf(kSmall)));
    QApplication::sendEvent(view->viewport(), &help);
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 5000));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("small.png\n120 \u00D7 80 pixels\n38 ppi"));
    QToolTip::hideText();
}

TEST_F(ResolutionMarks, ASoftPictureIsMarkedOnTheScreenAndASharpOneIsNot)
{
    const QImage shown = paint();
    EXPECT_TRUE(near(pixelAt(shown, inMark(kSmall).x(), inMark(kSmall).y()), kMarkYellow, 30));
    // The same corner of the sharp picture shows the picture.
    EXPECT_TRUE(near(pixelAt(shown, inMark(kLarge).x(), inMark(kLarge).y()), kNavy, 30));
    EXPECT_GT(yellowPixels(shown), 20);

    // Selected (drawn over the page cache with its handles), it keeps its mark.
    view->setSelectedObject(kSmall);
    const QImage selected = paint();
    EXPECT_TRUE(near(pixelAt(selected, inMark(kSmall).x(), inMark(kSmall).y()), kMarkYellow, 30));

    // Made small enough to hold 150 pixels an inch (2 cm: 152 ppi), still large enough to carry a
    // mark, it has none.
    image(kSmall).m_position = {4, 4 + 4.0 / 3, 3, 5};
    ASSERT_GT(softMarkRect(PageToScreen(view->pageRect(), view->pageRegion(), image(kSmall).m_position)).width(), 0);
    view->invalidateCache();
    EXPECT_EQ(yellowPixels(paint()), 0);
}

TEST_F(ResolutionMarks, TheMarkTurnsWithItsPicture)
{
    image(kSmall).m_rotated = true;
    image(kSmall).m_angle = 90;
    view->invalidateCache();
    const QImage shown = paint();
    // A quarter turn counter-clockwise carries the top-right corner to the top-left.
    const IntRect r = image(kSmall).m_screen_rect;
    const IntPoint c{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    const IntPoint scroll = view->scrollPosition();
    const QPoint at = inMark(kSmall) + QPoint(scroll.x, scroll.y);
    const QPoint turned(c.x + (at.y() - c.y) - scroll.x, c.y - (at.x() - c.x) - scroll.y);
    EXPECT_TRUE(near(pixelAt(shown, turned.x(), turned.y()), kMarkYellow, 40));
    EXPECT_FALSE(near(pixelAt(shown, inMark(kSmall).x(), inMark(kSmall).y()), kMarkYellow, 40));
}

TEST_F(ResolutionMarks, NeverInARenderedPage)
{
    ASSERT_GT(yellowPixels(paint()), 0);
    // The page drawn by output at the size the view shows it, and larger.
    for (const int width : {view->pageRect().width(), 1400}) {
        const int height = int(width * doc.getPaperHeight() / doc.getPaperWidth());
        QImage page = filledImage(width, height, kWhite);
        {
            Surface surface(page);
            renderComposition(doc, surface, {0, 0, width - 1, height - 1}, RenderOverlay{});
        }
        EXPECT_EQ(yellowPixels(page), 0) << width;
    }
}

struct ThresholdCase {
    const char* name;
    int ppi;
    bool smallMarked, largeMarked;
};

void PrintTo(const ThresholdCase& c, std::ostream* os)
{
    *os << c.name;
}

class MarksThreshold : public ResolutionMarks, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(MarksThreshold, IsTheHostsSetting)
{
    const ThresholdCase& c = GetParam();
    ThresholdHost host(c.ppi);
    view->setHost(&host);
    EXPECT_EQ(view->lowResolutionPpi(), c.ppi);
    view->invalidateCache();
    const QImage shown = paint();
    EXPECT_EQ(near(pixelAt(shown, inMark(kSmall).x(), inMark(kSmall).y()), kMarkYellow, 30), c.smallMarked);
    EXPECT_EQ(near(pixelAt(shown, inMark(kLarge).x(), inMark(kLarge).y()), kMarkYellow, 30), c.largeMarked);
    view->setHost(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, MarksThreshold,
                         ::testing::ValuesIn(std::vector<ThresholdCase>{
                             {"turned off", 0, false, false},
                             {"below both", 38, false, false},
                             {"just above the small one", 39, true, false},
                             {"the default", kDefaultLowResolutionPpi, true, false},
                             {"just above the large one", 382, true, true},
                         }));

TEST(SoftMarkRect, SitsInTheTopRightCornerAndShrinksWithThePicture)
{
    EXPECT_EQ(softMarkRect({100, 50, 300, 200}), (IntRect{278, 54, 296, 72}));
    // Corners in any order give the same.
    EXPECT_EQ(softMarkRect({300, 200, 100, 50}), (IntRect{278, 54, 296, 72}));
    // A third of the shorter side at most.
    EXPECT_EQ(softMarkRect({0, 0, 300, 30}), (IntRect{288, 2, 298, 12}));
    // Too small to carry one.
    EXPECT_EQ(softMarkRect({0, 0, 20, 20}).width(), 0);
}

} // namespace
} // namespace tavol
