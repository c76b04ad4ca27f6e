#include "view/TavolView.h"

#include "model/DrawableImage.h"
#include "model/TavolDoc.h"
#include "platform/RecordingMessageService.h"
#include "support/Pictures.h"
#include "view/PageScrollBar.h"

#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace tavol {
namespace {

using namespace testing;

constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kShadow = RGB(100, 100, 100);
// The wheel turn that doubles the zoom, to a thousandth: 12 % a notch.
constexpr int kTwice = 734;

// A composition of three pictures on an A4 landscape page shown in an 800 x 600 view, where the
// page lies at (15, 28, 785, 572). A (red) and B (green) overlap; C (blue) stands apart.
// Created in this order, C is on top and A at the bottom.
class PageView : public ::testing::Test {
protected:
    static constexpr int A = 0, B = 1, C = 2;

    void SetUp() override
    {
        ASSERT_TRUE(doc.OnNewDocument());
        add(kRed, 400, 300, {2, 8, 2, 10});
        add(kGreen, 400, 300, {6, 12, 8, 16});
        add(kBlue, 300, 200, {10, 14, 18, 24}); // 6 x 4 cm, the picture's own 3:2
        view = std::make_unique<CTavolView>(&doc);
        // Drags land where the pointer leaves them, unless a test asks for snapping.
        view->setSnapping(false);
        view->resize(800, 600);
        view->show();
        view->OnInitialUpdate();
        paint();
    }

    void add(COLORREF colour, int w, int h, PageRect position)
    {
        const std::string path =
            writeSolidPicture(dir.filePath(QString("p%1.png").arg(doc.page().getObjectCount())).toStdString(), w, h, colour);
        ASSERT_TRUE(doc.addImage(path));
        doc.page().objectAt(doc.page().getObjectCount() - 1)->m_position = position;
    }

    // What the view shows now, painted the way a repaint paints it.
    QImage paint() { return view->viewport()->grab().toImage(); }

    const CDrawableObject& object(int index) const { return *doc.page().objectAt(index); }
    const PageRect& position(int index) const { return object(index).m_position; }
    // The object's rectangle in the view's logical pixels, as last painted.
    IntRect screen(int index) const { return object(index).m_screen_rect; }
    QPoint client(IntPoint logical) const
    {
        const IntPoint scroll = view->scrollPosition();
        return {logical.x - scroll.x, logical.y - scroll.y};
    }
    QPoint centreOf(int index) const
    {
        const IntRect r = screen(index);
        return client({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    QPoint handle(int index, int number) const { return client(object(index).m_handles[size_t(number)]); }

    void click(QPoint at)
    {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        paint();
    }
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(view->viewport(), to);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
        paint();
    }
    void wheel(int delta, Qt::KeyboardModifiers modifiers = {}, bool sideways = false)
    {
        const QPoint at(400, 300);
        const QPoint angle = sideways ? QPoint(delta, 0) : QPoint(0, delta);
        QWheelEvent event(at, view->viewport()->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &event);
    }
    void key(Qt::Key k)
    {
        QTest::keyClick(view.get(), k);
        paint();
    }
    double pixelHeight() const { return 21.0 / (view->pageRect().height() + 1); }

    QTemporaryDir dir;
    RecordingMessageService messages;
    CTavolDoc doc{messages};
    std::unique_ptr<CTavolView> view;
};


TEST_F(PageView, InitialUpdateFitsThePageIntoTheWindow)
{
    EXPECT_EQ(view->pageRect(), (IntRect{15, 28, 785, 572}));
    EXPECT_EQ(view->scrollRect(), (IntRect{0, 0, 800, 600}));
    EXPECT_DOUBLE_EQ(view->zoom(), 1.0);
    EXPECT_EQ(view->selectedObject(), -1);
    EXPECT_FALSE(view->cacheDirty());
}

TEST_F(PageView, PaintsSurroundingsShadowBorderPaperAndPictures)
{
    const QImage shown = paint();
    EXPECT_EQ(pixelAt(shown, 5, 5), kGrey);
    EXPECT_EQ(pixelAt(shown, 15, 300), kBlack);  // left border
    EXPECT_EQ(pixelAt(shown, 784, 300), kBlack); // right border, the page's last column
    EXPECT_EQ(pixelAt(shown, 400, 571), kBlack); // bottom border
    EXPECT_EQ(pixelAt(shown, 16, 300), kWhite);  // paper
    EXPECT_EQ(pixelAt(shown, 787, 300), kShadow);
    EXPECT_EQ(pixelAt(shown, 400, 574), kShadow);
    EXPECT_EQ(pixelAt(shown, 790, 300), kGrey);
    EXPECT_EQ(pixelAt(shown, 17, 574), kGrey); // the shadow starts 4 pixels right, 4 down
    const QPoint a = client({screen(A).left + 3, screen(A).top + 3});
    EXPECT_EQ(pixelAt(shown, a.x(), a.y()), kRed);
    const QPoint c = centreOf(C);
    EXPECT_EQ(pixelAt(shown, c.x(), c.y()), kBlue);
}

TEST_F(PageView, ARepaintOfASmallAreaChangesOnlyThatArea)
{
    QImage shown = paint();
    doc.setBackgroundColor(RGB(255, 255, 0));
    view->invalidateCache();
    // Repaint only (450, 100, 40 x 30), plain paper, into what the window showed.
    view->viewport()->render(&shown, QPoint(450, 100), QRegion(450, 100, 40, 30), {});
    EXPECT_EQ(pixelAt(shown, 450, 100), RGB(255, 255, 0));
    EXPECT_EQ(pixelAt(shown, 489, 129), RGB(255, 255, 0));
    EXPECT_EQ(pixelAt(shown, 490, 129), kWhite);
    EXPECT_EQ(pixelAt(shown, 489, 130), kWhite);
    EXPECT_EQ(pixelAt(shown, 449, 100), kWhite);
}

TEST_F(PageView, BackgroundColourFillsThePaper)
{
    doc.setBackgroundColor(RGB(255, 255, 0));
    view->invalidateCache();
    EXPECT_EQ(pixelAt(paint(), 16, 300), RGB(255, 255, 0));
}

TEST_F(PageView, ClickSelectsTheUpperPictureAndBringsItToTheFront)
{
    doc.page().setZOrder({C, B, A});
    view->setSelectedObject(A); // the lower one is selected
    paint();
    const QPoint shared = client({screen(B).left + 5, screen(B).top + 5});
    ASSERT_TRUE(object(A).m_region.PtInRegion(screen(B).left + 5, screen(B).top + 5));
    click(shared);
    EXPECT_EQ(view->selectedObject(), B);
    EXPECT_EQ(doc.page().getZOrder(), (std::vector<int>{B, C, A})); // C stays above A
    EXPECT_TRUE(doc.getChanged()); // the stacking order is saved with the composition
}

// Only what changes the composition is asked about when it closes: a click on the topmost
// picture, a second click on it, a click on the paper and a press and release without
// moving change nothing; a drag does.
TEST_F(PageView, AClickThatChangesNothingAsksNothingADragDoes)
{
    click(centreOf(C));
    ASSERT_EQ(view->selectedObject(), C);
    click(centreOf(C));
    click({700, 100});
    drag(centreOf(C), centreOf(C));
    ASSERT_EQ(view->selectedObject(), C);
    EXPECT_FALSE(doc.getChanged());
    EXPECT_TRUE(doc.OnCloseDocument());
    EXPECT_TRUE(messages.shown().empty());

    drag(handle(C, 5), handle(C, 5) + QPoint(15, 0));
    EXPECT_TRUE(doc.getChanged());
    messages.scriptAnswer(MessageAnswer::No);
    EXPECT_FALSE(doc.OnCloseDocument());
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Composition have been changed, quit anyway ?"});
}

// A click on the selected picture keeps it selected; the empty paper or Escape lets it go.
TEST_F(PageView, AClickKeepsThePictureSelectedTheEmptyPaperOrEscapeLetsItGo)
{
    click(centreOf(A));
    EXPECT_EQ(view->selectedObject(), A);
    EXPECT_EQ(doc.page().getZOrder(), (std::vector<int>{A, C, B}));
    click(centreOf(A));
    EXPECT_EQ(view->selectedObject(), A);
    click(centreOf(A));
    EXPECT_EQ(view->selectedObject(), A);
    EXPECT_EQ(doc.history().count(), 1); // only the first click raised it
    key(Qt::Key_Escape);
    EXPECT_EQ(view->selectedObject(), -1);
    click(centreOf(A));
    ASSERT_EQ(view->selectedObject(), A);
    click(client({view->pageRect().right - 3, view->pageRect().top + 3}));
    EXPECT_EQ(view->selectedObject(), -1);
}

TEST_F(PageView, ClickOutsideEveryPictureClearsTheSelection)
{
    click(centreOf(C));
    ASSERT_EQ(view->selectedObject(), C);
    click({700, 100});
    EXPECT_EQ(view->selectedObject(), -1);
}

TEST_F(PageView, SelectedPictureIsDrawnAboveTheOthersWithItsHandles)
{
    const QPoint shared = client({screen(B).left + 8, screen(B).top + 8});
    EXPECT_EQ(pixelAt(paint(), shared.x(), shared.y()), kGreen);
    view->setSelectedObject(A); // selected without being brought to the front
    QImage shown = paint();
    EXPECT_EQ(doc.page().getZOrder(), (std::vector<int>{C, B, A}));
    EXPECT_EQ(pixelAt(shown, shared.x(), shared.y()), kRed);
    // Handles: 12 x 12 black squares centred on the corners and edge midpoints.
    const QPoint topMiddle = handle(A, 4);
    EXPECT_EQ(pixelAt(shown, topMiddle.x(), topMiddle.y() - 5), kBlack);
    EXPECT_EQ(pixelAt(shown, topMiddle.x(), topMiddle.y() - 7), kWhite);
    const QPoint corner = handle(A, 0);
    EXPECT_EQ(pixelAt(shown, corner.x() - 6, corner.y() - 6), kBlack);
    ASSERT_EQ(view->handleRects().size(), 8u);
    EXPECT_EQ(view->handleRects()[4], (IntRect{topMiddle.x() - 6, topMiddle.y() - 6, topMiddle.x() + 6, topMiddle.y() + 6}));

    // In rotate mode only the corners are marked, by circles.
    key(Qt::Key_F7);
    ASSERT_TRUE(view->rotateMode());
    shown = paint();
    EXPECT_EQ(pixelAt(shown, topMiddle.x(), topMiddle.y() - 5), kWhite);
    EXPECT_EQ(pixelAt(shown, corner.x() - 7, corner.y()), kBlack); // on the circle
    EXPECT_EQ(pixelAt(shown, corner.x() - 3, corner.y() - 3), kWhite); // inside it, outside the picture
    EXPECT_TRUE(view->handleRects()[4].isEmpty());
    EXPECT_EQ(view->handleRects()[0], (IntRect{corner.x() - 8, corner.y() - 8, corner.x() + 8, corner.y() + 8}));
}

TEST_F(PageView, MoveDragKeepsThePictureInsideThePaperAndMarksAChange)
{
    const PageRect before = position(C);
    const QPoint from = centreOf(C);
    drag(from, from + QPoint(30, -20));
    EXPECT_EQ(view->selectedObject(), C);
    EXPECT_NEAR(position(C).left, before.left + 30 * 29.7 / 771, 1e-9);
    EXPECT_NEAR(position(C).top, before.top - 20 * pixelHeight(), 1e-9);

    // A drag on the picture already selected moves it on at once, here far past the edges.
    drag(centreOf(C), centreOf(C) + QPoint(500, 400));
    EXPECT_EQ(view->selectedObject(), C);
    EXPECT_DOUBLE_EQ(position(C).right, 29.7);
    EXPECT_DOUBLE_EQ(position(C).bottom, 21.0);
    EXPECT_EQ(doc.history().count(), 2); // one step a drag
    EXPECT_EQ(doc.history().undoText(), QStringLiteral("Move picture"));
    // A click that moves nothing keeps it selected, and adds no step.
    click(centreOf(C));
    EXPECT_EQ(view->selectedObject(), C);
    EXPECT_EQ(doc.history().count(), 2);
    EXPECT_DOUBLE_EQ(position(C).bottom, 21.0);
    EXPECT_NEAR(position(C).right - position(C).left, 6.0, 1e-9);
    EXPECT_NEAR(position(C).bottom - position(C).top, 4.0, 1e-9);
    EXPECT_TRUE(doc.getChanged());
}

TEST_F(PageView, MovingTheSelectionLeavesThePageCacheClean)
{
    const QPoint from = centreOf(C);
    const QPoint oldSpot = from;
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    paint();
    ASSERT_EQ(view->selectedObject(), C);
    ASSERT_FALSE(view->cacheDirty());
    for (int step = 1; step <= 5; ++step) {
        QTest::mouseMove(view->viewport(), from + QPoint(0, -40 * step));
        const QImage shown = paint();
        EXPECT_FALSE(view->cacheDirty());
        // What lay under the picture shows again where it was.
        EXPECT_EQ(pixelAt(shown, oldSpot.x(), oldSpot.y() + 40), kWhite) << step;
    }
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, from + QPoint(0, -200));
    const QPoint now = centreOf(C);
    EXPECT_EQ(pixelAt(paint(), now.x(), now.y()), kBlue);
}

TEST_F(PageView, CornerResizeKeepsTheAspectRatio)
{
    click(centreOf(C));
    const PageRect before = position(C);
    const QPoint corner = handle(C, 2); // bottom-right
    drag(corner, corner + QPoint(7, 20)); // the sideways part of a corner drag is ignored
    EXPECT_EQ(view->selectedObject(), C);
    const double grown = 20 * pixelHeight();
    EXPECT_NEAR(position(C).bottom, before.bottom + grown, 1e-9);
    EXPECT_NEAR(position(C).right, before.right + 1.5 * grown, 1e-9);
    EXPECT_NEAR((position(C).right - position(C).left) / (position(C).bottom - position(C).top), 1.5, 1e-9);
    EXPECT_TRUE(doc.getChanged());

    // An edge handle stretches freely.
    const QPoint left = handle(C, 7);
    const double leftBefore = position(C).left;
    drag(left, left + QPoint(-10, 30));
    EXPECT_NEAR(position(C).left, leftBefore - 10 * 29.7 / 771, 1e-9);
}

TEST_F(PageView, AHandleDragShowsTheSizingPointerUntilThePointerMovesFreeAgain)
{
    click(centreOf(C));
    const QPoint corner = handle(C, 2);
    QWidget* viewport = view->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, corner);
    EXPECT_TRUE(viewport->testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(viewport->cursor().shape(), Qt::SizeAllCursor);
    QTest::mouseMove(viewport, corner + QPoint(0, 10));
    EXPECT_EQ(viewport->cursor().shape(), Qt::SizeAllCursor);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, corner + QPoint(0, 10));
    QTest::mouseMove(viewport, corner + QPoint(0, 40));
    EXPECT_FALSE(viewport->testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(viewport->cursor().shape(), Qt::ArrowCursor);
    // Further free moves leave it so.
    QTest::mouseMove(viewport, corner + QPoint(0, 60));
    EXPECT_FALSE(viewport->testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(viewport->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(PageView, ACornerDraggedPastTheOppositeOneStopsAtTheMinimumSize)
{
    click(centreOf(C));
    const PageRect before = position(C);
    drag(handle(C, 2), handle(C, 0) + QPoint(-200, -200)); // far up and left of the top-left
    EXPECT_NEAR(position(C).top, before.top, 1e-9);
    EXPECT_NEAR(position(C).left, before.left, 1e-9);
    EXPECT_NEAR(position(C).bottom - position(C).top, kMinimumSide, 1e-9);
    EXPECT_NEAR(position(C).right - position(C).left, 1.5 * kMinimumSide, 1e-9); // its 3:2 kept
}

TEST_F(PageView, RotateDragTurnsThePictureTheWayThePointerGoes)
{
    click(centreOf(C));
    key(Qt::Key_F7);
    const IntRect r = screen(C);
    const IntPoint start = object(C).m_handles[0]; // top-left corner
    const IntPoint centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    const IntPoint to{r.left, r.bottom}; // from up-left to down-left: counter-clockwise on screen
    drag(client(start), client(to)); // one move, then the release at the same place
    EXPECT_EQ(view->selectedObject(), C);
    EXPECT_TRUE(object(C).m_rotated);
    EXPECT_NEAR(object(C).m_angle, 2 * std::atan2(4.0, 6.0) * 180 / M_PI, 0.5); // the 6 x 4 diagonals
    EXPECT_DOUBLE_EQ(object(C).m_angle, RotateDragAngle(0, start, centre, to));
    EXPECT_EQ(position(C), (PageRect{10, 14, 18, 24})); // turned, not moved or resized
    EXPECT_TRUE(doc.getChanged());

    // The turned picture covers its centre.
    const QImage shown = paint();
    EXPECT_EQ(pixelAt(shown, centreOf(C).x(), centreOf(C).y()), kBlue);
}

// The angle follows the pointer, not the number of move events: a sweep of 30 degrees in one
// event or in thirty turns the picture by 30 degrees; holding still turns nothing; back at the
// start direction the picture is as it was at the press.
TEST_F(PageView, ARotateDragTurnsByTheSweepWhateverTheNumberOfEvents)
{
    doc.page().objectAt(C)->m_angle = 10;
    doc.page().objectAt(C)->m_rotated = true;
    click(centreOf(C));
    key(Qt::Key_F7);
    const IntRect r = screen(C);
    const IntPoint centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    const IntPoint start = object(C).m_handles[1]; // top-right corner
    const double radius = std::hypot(start.x - centre.x, start.y - centre.y);
    const double from = std::atan2(double(start.y - centre.y), double(start.x - centre.x));
    auto swept = [&](double degrees) { // counter-clockwise on screen, y downward
        const double a = from - degrees * M_PI / 180;
        return IntPoint{centre.x + int(std::lround(radius * std::cos(a))), centre.y + int(std::lround(radius * std::sin(a)))};
    };
    const IntPoint end = swept(30);

    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, client(start));
    QTest::mouseMove(view->viewport(), client(end));
    const double once = object(C).m_angle;
    QTest::mouseMove(view->viewport(), client(end)); // holding still
    EXPECT_DOUBLE_EQ(object(C).m_angle, once);
    QTest::mouseMove(view->viewport(), client(start)); // back to the start direction
    EXPECT_DOUBLE_EQ(object(C).m_angle, 10);
    QTest::mouseMove(view->viewport(), client(centre)); // through the centre: still a number
    EXPECT_DOUBLE_EQ(object(C).m_angle, 10);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, client(start));
    EXPECT_NEAR(once, 40, 0.5);

    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, client(start));
    for (int step = 1; step <= 30; ++step)
        QTest::mouseMove(view->viewport(), client(step == 30 ? end : swept(step)));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, client(end));
    EXPECT_DOUBLE_EQ(object(C).m_angle, once);
    EXPECT_EQ(view->selectedObject(), C);
}

TEST_F(PageView, InRotateModeOnlyTheCornersAreHandles)
{
    click(centreOf(C));
    key(Qt::Key_F7);
    const PageRect before = position(C);
    // The middle of the top edge is no handle now: the drag lands on the selected picture and
    // moves it, turning nothing.
    drag(handle(C, 4), handle(C, 4) + QPoint(0, -30));
    EXPECT_EQ(view->selectedObject(), C);
    EXPECT_NEAR(position(C).top, before.top - 30 * pixelHeight(), 1e-9);
    EXPECT_NEAR(position(C).right - position(C).left, before.right - before.left, 1e-9);
    EXPECT_FALSE(object(C).m_rotated);
}

struct WheelCase {
    const char* name;
    std::vector<int> deltas;
    double zoom;
};

void PrintTo(const WheelCase& c, std::ostream* os)
{
    *os << c.name;
}

class WheelZoom : public PageView, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(WheelZoom, EachNotchMultipliesTheZoom)
{
    for (int delta : GetParam().deltas)
        wheel(delta, Qt::ControlModifier);
    EXPECT_NEAR(view->zoom(), GetParam().zoom, 1e-12);
    EXPECT_TRUE(view->cacheDirty());
    const IntRect page = view->pageRect();
    EXPECT_EQ(page.left, 15);
    EXPECT_EQ(page.top, 28);
    EXPECT_EQ(page.right, 15 + int(770 * GetParam().zoom + 0.5));
    EXPECT_EQ(page.bottom, 28 + int(544 * GetParam().zoom + 0.5));
    paint();
    EXPECT_FALSE(view->cacheDirty());
}

const WheelCase kWheelCases[] = {
    {"OneNotchForward", {120}, 1.12},
    {"TwoNotchesForward", {120, 120}, 1.2544},
    {"OneNotchBack", {-120}, 1 / 1.12},
    {"ForwardThenBack", {120, -120}, 1.0}, // a notch in and a notch out give the zoom back
};

INSTANTIATE_TEST_SUITE_P(Notches, WheelZoom, ::testing::ValuesIn(kWheelCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageView, TheWheelZoomsAboutThePointUnderThePointer)
{
    // The page point under the pointer (400, 300) before and after, as a share of the page.
    auto shareUnder = [&] {
        const IntPoint scroll = view->scrollPosition();
        const IntRect page = view->pageRect();
        return QPointF((400.0 + scroll.x - page.left) / page.width(), (300.0 + scroll.y - page.top) / page.height());
    };
    const QPointF before = shareUnder();
    for (int i = 0; i < 6; ++i)
        wheel(120);
    ASSERT_GT(view->scrollPosition().x, 0);
    // Each notch rounds the page and the scroll position to whole pixels.
    EXPECT_NEAR(shareUnder().x(), before.x(), 3.0 / view->pageRect().width());
    EXPECT_NEAR(shareUnder().y(), before.y(), 3.0 / view->pageRect().height());
    wheel(-120 * 6);
    EXPECT_NEAR(view->zoom(), 1.0, 1e-12);
    EXPECT_EQ(view->scrollPosition(), (IntPoint{0, 0}));
}

TEST_F(PageView, WheelWithAltHeldStillZooms)
{
    wheel(120, Qt::AltModifier, true); // Qt hands the wheel over sideways while Alt is held
    EXPECT_NEAR(view->zoom(), 1.12, 1e-12);
}

TEST_F(PageView, AZoomJustAboveOneSettlesItsScrollBars)
{
    int resizes = 0;
    struct Counter : QObject {
        int& count;
        explicit Counter(int& c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::Resize;
            return false;
        }
    } counter(resizes);
    view->viewport()->installEventFilter(&counter);
    wheel(1, Qt::ControlModifier); // a fine wheel: a 120th of a notch
    ASSERT_NEAR(view->zoom(), std::pow(1.12, 1.0 / 120), 1e-12);
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        paint();
    }
    EXPECT_TRUE(view->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(view->verticalScrollBar()->isVisible());
    EXPECT_LE(resizes, 1); // the bars came once and stayed
    const IntRect page = view->pageRect();
    EXPECT_EQ(page, (IntRect{15, 28, 786, 573}));
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), view->scrollRect().width() - view->viewport()->width());
    EXPECT_EQ(view->verticalScrollBar()->maximum(), view->scrollRect().height() - view->viewport()->height());
    EXPECT_FALSE(view->cacheDirty());
}

TEST_F(PageView, TheScrollBarThumbShowsTheShareOfThePageInView)
{
    wheel(kTwice, Qt::ControlModifier);
    ASSERT_NEAR(view->zoom(), 2.0, 1e-3);
    QApplication::processEvents();
    for (auto* bar : {view->horizontalScrollBar(), view->verticalScrollBar()}) {
        auto* page = static_cast<PageScrollBar*>(bar);
        const int total = bar->maximum() + page->shownExtent();
        const double share = double(page->shownExtent()) / total;
        EXPECT_NEAR(share, 0.5, 0.03);
        const double thumb = bar->orientation() == Qt::Horizontal ? double(page->thumbRect().width()) / bar->width()
                                                                 : double(page->thumbRect().height()) / bar->height();
        EXPECT_NEAR(thumb, share, 0.1) << bar->orientation(); // the groove is the bar less its arrows
        EXPECT_EQ(bar->pageStep(), total / 10);
    }
}

TEST_F(PageView, ASidewaysWheelScrollsAcrossWithoutLayingOutAgain)
{
    wheel(kTwice, Qt::ControlModifier);
    QApplication::processEvents();
    paint();
    const IntRect page = view->pageRect();
    const double zoom = view->zoom();
    ASSERT_FALSE(view->cacheDirty());
    wheel(-120, {}, true);
    EXPECT_EQ(view->zoom(), zoom);
    EXPECT_EQ(view->pageRect(), page);
    EXPECT_FALSE(view->cacheDirty());
    EXPECT_GT(view->scrollPosition().x, 0);
}

TEST_F(PageView, WheelNeverLeavesTheZoomBounds)
{
    // A single wheel event of ten notches backwards would make the factor negative.
    wheel(-1200);
    EXPECT_GE(view->zoom(), kMinZoom);
    EXPECT_GT(view->pageRect().right, view->pageRect().left);
    QImage shown = paint();
    EXPECT_FALSE(view->cacheDirty());
    EXPECT_EQ(pixelAt(shown, 15, 30), kBlack); // the page is still drawn, tiny

    for (int i = 0; i < 60; ++i)
        wheel(1200, Qt::ControlModifier);
    const IntRect scroll = view->scrollRect();
    EXPECT_LE(scroll.width(), kMaxScrollSide);
    EXPECT_LE(scroll.height(), kMaxScrollSide);
    EXPECT_GT(scroll.width(), kMaxScrollSide / 2);
    shown = paint();
    EXPECT_FALSE(view->cacheDirty()); // the cache could be made
    EXPECT_EQ(pixelAt(shown, 400, 300), kGreen); // B, which was under the pointer, still is
    EXPECT_EQ(view->viewport()->grab().size(), view->viewport()->size());
}

TEST_F(PageView, ZoomedOutThePageIsSmallerAndTheRestOfTheWindowGrey)
{
    wheel(-120 * 4, Qt::ControlModifier);
    ASSERT_LT(view->zoom(), 1.0);
    const QImage shown = paint();
    EXPECT_LT(view->pageRect().right, 700);
    EXPECT_EQ(pixelAt(shown, 16, 100), kWhite);
    EXPECT_EQ(pixelAt(shown, 750, 100), kGrey);
    EXPECT_EQ(pixelAt(shown, 790, 590), kGrey);
}

TEST_F(PageView, ATallZoomedPortraitPageShowsItsShadowAtTheBottomOfTheScrollArea)
{
    doc.setPaperSize(21.0, 29.7);
    view->OnInitialUpdate();
    for (int i = 0; i < 8; ++i)
        wheel(120, Qt::ControlModifier);
    ASSERT_GT(view->scrollRect().height(), view->scrollRect().width());
    QApplication::processEvents(); // the bars show
    paint();
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    view->horizontalScrollBar()->setValue(0); // the wheel zoomed about the pointer, off to the right
    const QImage shown = paint();
    const IntRect page = view->pageRect();
    const IntPoint scroll = view->scrollPosition();
    const int x = page.left + 40 - scroll.x;
    EXPECT_EQ(pixelAt(shown, x, page.bottom - 1 - scroll.y), kBlack);
    EXPECT_EQ(pixelAt(shown, x, page.bottom + 2 - scroll.y), kShadow);
    EXPECT_EQ(pixelAt(shown, x, page.bottom + 8 - scroll.y), kGrey);
    EXPECT_EQ(view->scrollRect().height() - scroll.y, view->viewport()->height());
}

TEST_F(PageView, AWindowOfWidthZeroKeepsThePreviousLayout)
{
    view->resize(0, 600);
    QApplication::processEvents();
    ASSERT_EQ(view->viewport()->width(), 0);
    EXPECT_EQ(view->pageRect(), (IntRect{15, 28, 785, 572}));
    view->resize(800, 600);
    EXPECT_EQ(pixelAt(paint(), 15, 300), kBlack);
}

TEST_F(PageView, ClicksFollowTheScrollPosition)
{
    for (int i = 0; i < 6; ++i)
        wheel(120, Qt::ControlModifier);
    paint();
    view->verticalScrollBar()->setValue(300);
    view->horizontalScrollBar()->setValue(500);
    paint();
    ASSERT_EQ(view->scrollPosition(), (IntPoint{500, 300}));
    const QPoint c = centreOf(C);
    EXPECT_EQ(pixelAt(paint(), c.x(), c.y()), kBlue);
    click(c);
    EXPECT_EQ(view->selectedObject(), C);
}

TEST_F(PageView, ClicksHitWhereThisWindowShowsThePictures)
{
    // A second window on the same composition, smaller, painted after the first.
    CTavolView second(&doc);
    second.resize(400, 300);
    second.show();
    second.OnInitialUpdate();
    second.viewport()->grab();
    ASSERT_NE(screen(C), PageToScreen(view->pageRect(), view->pageRegion(), position(C)));
    const IntRect r = PageToScreen(view->pageRect(), view->pageRegion(), position(C));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, client({(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
    EXPECT_EQ(view->selectedObject(), C);
    EXPECT_EQ(second.selectedObject(), -1); // each window keeps its own selection
}

TEST_F(PageView, AWindowShownAgainPaintsWhatAnotherWindowChanged)
{
    view->hide();
    doc.deleteObject(B); // done through another window, which tells nobody
    view->show();
    const QPoint bOnly = client({view->pageRect().left + 15 * 771 / 30, view->pageRect().top + 11 * 545 / 21});
    EXPECT_EQ(pixelAt(paint(), bOnly.x(), bOnly.y()), kWhite);
}

TEST_F(PageView, TabSelectsTheNextPictureAndBringsItToTheFront)
{
    click(centreOf(C));
    ASSERT_EQ(view->selectedObject(), C);
    ASSERT_FALSE(doc.getChanged());
    key(Qt::Key_Tab);
    EXPECT_EQ(view->selectedObject(), A);
    EXPECT_EQ(doc.page().getZOrder(), (std::vector<int>{A, C, B}));
    // The stacking order is saved: closing now must ask.
    EXPECT_TRUE(doc.getChanged());
    key(Qt::Key_Tab);
    EXPECT_EQ(view->selectedObject(), B);
    EXPECT_EQ(doc.page().getZOrder(), (std::vector<int>{B, A, C}));
}

TEST_F(PageView, TabWithoutSelectionDoesNothing)
{
    key(Qt::Key_Tab);
    EXPECT_EQ(view->selectedObject(), -1);
    EXPECT_EQ(doc.page().getZOrder(), (std::vector<int>{C, B, A}));
    EXPECT_FALSE(doc.getChanged());
}

TEST_F(PageView, DeleteRemovesTheSelectedPictureAndMarksAChange)
{
    key(Qt::Key_Delete);
    EXPECT_EQ(doc.page().getObjectCount(), 3);
    EXPECT_FALSE(doc.getChanged());
    EXPECT_TRUE(messages.shown().empty());

    click(centreOf(B));
    ASSERT_EQ(view->selectedObject(), B);
    const QPoint bOnly = client({screen(B).right - 10, screen(B).bottom - 10});
    ASSERT_EQ(pixelAt(paint(), bOnly.x(), bOnly.y()), kGreen);
    key(Qt::Key_Delete);
    EXPECT_EQ(doc.page().getObjectCount(), 2);
    EXPECT_EQ(view->selectedObject(), -1);
    EXPECT_TRUE(doc.getChanged());
    EXPECT_EQ(doc.page().getZOrder(), (std::vector<int>{1, 0})); // C, now index 1, above A
    EXPECT_EQ(pixelAt(paint(), bOnly.x(), bOnly.y()), kWhite);
    // Closing the composition now asks first; No keeps it open.
    messages.scriptAnswer(MessageAnswer::No);
    EXPECT_FALSE(doc.OnCloseDocument());
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0], "Composition have been changed, quit anyway ?");
}

TEST_F(PageView, F5GivesTheSelectedPictureItsOwnRatio)
{
    doc.page().objectAt(C)->m_position = {10, 14, 18, 30}; // 12 x 4 cm, stretched
    view->invalidateCache();
    paint();
    click(centreOf(C));
    key(Qt::Key_F5);
    EXPECT_NEAR(position(C).bottom, 10 + 12 / 1.5, 1e-9);
    EXPECT_TRUE(doc.getChanged());
}

// Several pictures: Ctrl+click adds and takes out, a rubber band selects what it touches, a drag
// of one moves them all as one step, Delete removes them all as one.
TEST_F(PageView, SeveralPicturesAreSelectedMovedAndDeletedTogether)
{
    click(centreOf(C));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, client({screen(A).left + 3, screen(A).top + 3}));
    paint();
    EXPECT_EQ(view->selection(), (std::vector<int>{A, C}));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(C));
    EXPECT_EQ(view->selection(), (std::vector<int>{A}));

    // A band from the paper's top-left corner to B's middle touches A and B, not C.
    const QPoint from = client({view->pageRect().left + 3, view->pageRect().top + 3});
    drag(from, centreOf(B));
    std::vector<int> selected = view->selection();
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (std::vector<int>{A, B}));
    EXPECT_EQ(doc.history().count(), 0); // selecting changes nothing

    const PageRect a = position(A), b = position(B);
    drag(centreOf(B), centreOf(B) + QPoint(37, 0));
    EXPECT_GT(position(A).left, a.left);
    EXPECT_NEAR(position(A).left - a.left, position(B).left - b.left, 1e-9);
    EXPECT_EQ(doc.history().count(), 1);
    EXPECT_EQ(doc.history().undoText(), QStringLiteral("Move pictures"));

    key(Qt::Key_Delete);
    EXPECT_EQ(doc.page().getObjectCount(), 1);
    EXPECT_EQ(doc.history().count(), 2);
    doc.history().undo();
    EXPECT_EQ(doc.page().getObjectCount(), 3);
}

// A drag snaps the picture's edges to another's within 6 screen pixels, shows the guide while it
// lasts, and leaves it alone with Alt held.
TEST_F(PageView, ADragSnapsToAnotherPicturesEdgeUnlessAltIsHeld)
{
    view->setSnapping(true);
    // C's left edge dragged to 4 pixels right of B's right edge (16 cm): it snaps onto it.
    const double perPixel = 29.7 / (view->pageRect().width() + 1);
    const int offset = int(std::lround((position(C).left - position(B).right) / perPixel)) - 4;
    const QPoint from = centreOf(C), to = from - QPoint(offset, 0);
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(view->viewport(), to);
    ASSERT_TRUE(view->guideX().has_value());
    EXPECT_DOUBLE_EQ(*view->guideX(), 16.0);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
    EXPECT_DOUBLE_EQ(position(C).left, 16.0);
    EXPECT_FALSE(view->guideX().has_value());

    doc.history().undo();
    paint();
    const double before = position(C).left;
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::AltModifier, from);
    QTest::mouseMove(view->viewport(), to);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::AltModifier, to);
    EXPECT_NEAR(position(C).left, before - offset * perPixel, 1e-9);
    EXPECT_FALSE(view->guideX().has_value());
}

} // namespace
} // namespace tavol
