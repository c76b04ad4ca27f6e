// The page's drag state machine driven by plain calls, with no widget: selection by clicks, Ctrl
// and the rubber band, a selection moved by the pointer or the arrow keys as one group that stops
// as one at the paper's edges, and snapping with Alt.
#include "view/PageDrag.h"

#include "model/DrawableObject.h"
#include "model/TavolDoc.h"
#include "platform/RecordingMessageService.h"
#include "support/Pictures.h"

#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>

namespace tavol {
namespace {

using namespace testing;

// Three pictures on an A4 landscape page (29.7 x 21 cm) laid out at 10 pixels a centimetre from
// the origin: A at (2..10, 2..8), B at (8..16, 6..12), C at (18..24, 10..14). Created in this
// order, C is on top.
class Drag : public ::testing::Test {
protected:
    static constexpr int A = 0, B = 1, C = 2;

    void SetUp() override
    {
        ASSERT_TRUE(doc.OnNewDocument());
        add({2, 8, 2, 10});
        add({6, 12, 8, 16});
        add({10, 14, 18, 24});
        drag.setPage({0, 0, 296, 209}, {0, doc.getPaperHeight(), 0, doc.getPaperWidth()});
        drag.setSnapping(false);
    }

    void add(PageRect position)
    {
        const std::string path =
            writeSolidPicture(dir.filePath(QString("p%1.png").arg(doc.page().getObjectCount())).toStdString(), 40, 30, kRed);
        ASSERT_TRUE(doc.addImage(path));
        doc.page().objectAt(doc.page().getObjectCount() - 1)->m_position = position;
    }

    static IntPoint at(double x, double y) { return {int(x * 10), int(y * 10)}; }
    IntPoint centreOf(int index) const
    {
        const PageRect& p = position(index);
        return at((p.left + p.right) / 2, (p.top + p.bottom) / 2);
    }
    const PageRect& position(int index) const { return doc.page().objectAt(index)->m_position; }

    void click(IntPoint p, PageDrag::Keys keys = {})
    {
        drag.press(p, keys);
        drag.release(p);
    }
    void pull(IntPoint from, IntPoint to, PageDrag::Keys keys = {})
    {
        drag.press(from, keys);
        drag.move(to, keys);
        drag.release(to);
    }
    std::vector<int> sortedSelection() const
    {
        std::vector<int> s = drag.selection();
        std::sort(s.begin(), s.end());
        return s;
    }

    QTemporaryDir dir;
    RecordingMessageService messages;
    CTavolDoc doc{messages};
    PageDrag drag{doc};
};

TEST_F(Drag, AClickKeepsThePictureSelectedAndTheEmptyPaperLetsItGo)
{
    click(centreOf(A));
    EXPECT_EQ(drag.selectedObject(), A);
    EXPECT_EQ(doc.page().getZOrder().front(), A); // raised
    click(centreOf(A));
    EXPECT_EQ(drag.selectedObject(), A);
    click(at(28, 1));
    EXPECT_EQ(drag.selectedObject(), -1);
    EXPECT_TRUE(drag.selection().empty());
}

TEST_F(Drag, CtrlAddsAndTakesOutAndABandSelectsWhatItTouches)
{
    click(centreOf(C));
    click(centreOf(A), {true, false});
    EXPECT_EQ(drag.selection(), (std::vector<int>{A, C}));
    click(centreOf(C), {true, false});
    EXPECT_EQ(drag.selection(), (std::vector<int>{A}));
    pull(at(0.5, 0.5), at(12, 7));
    EXPECT_EQ(sortedSelection(), (std::vector<int>{A, B}));
    EXPECT_FALSE(drag.banding());
    EXPECT_EQ(doc.history().count(), 0); // C was on top already: selecting changes nothing
}

TEST_F(Drag, ADragSnapsToAnotherPicturesEdgeUnlessAltIsHeld)
{
    drag.setSnapping(true);
    // C's left edge pulled to 16.3 cm, 0.3 cm right of B's right edge.
    const IntPoint from = centreOf(C), to{from.x - 17, from.y};
    drag.press(from, {});
    drag.move(to, {});
    ASSERT_TRUE(drag.guideX().has_value());
    EXPECT_DOUBLE_EQ(*drag.guideX(), 16.0);
    drag.release(to);
    EXPECT_DOUBLE_EQ(position(C).left, 16.0);
    EXPECT_FALSE(drag.guideX().has_value());

    doc.history().undo();
    pull(from, to, {false, true});
    EXPECT_NEAR(position(C).left, 16.3, 1e-9);
}

// A group pushed past an edge: which pictures, and how far the pointer goes (in pixels, a tenth
// of a centimetre each), with the edge the group must end flush with.
struct PushCase {
    const char* name;
    std::vector<int> group;
    int dx, dy;
    char edge; // 'L', 'R', 'T' or 'B'
};

void PrintTo(const PushCase& c, std::ostream* os)
{
    *os << c.name;
}

const PushCase kPushes[] = {
    {"TwoPastTheLeftEdge", {0, 1}, -150, 0, 'L'},
    {"TwoPastTheRightEdge", {0, 1}, 250, 0, 'R'},
    {"TwoPastTheTopEdge", {0, 1}, 0, -100, 'T'},
    {"TwoPastTheBottomEdge", {0, 1}, 0, 150, 'B'},
    {"ThreePastTheLeftEdge", {0, 1, 2}, -100, 0, 'L'},
    {"ThreePastTheRightEdge", {0, 1, 2}, 100, 0, 'R'},
    {"ThreePastTheTopAndLeftEdges", {0, 1, 2}, -50, -50, 'T'},
    {"ThreePastTheBottomEdge", {0, 1, 2}, 0, 120, 'B'},
};

class GroupPush : public Drag, public ::testing::WithParamInterface<PushCase> {
protected:
    void select(const std::vector<int>& group)
    {
        click(centreOf(group.front()));
        for (size_t k = 1; k < group.size(); ++k)
            click(centreOf(group[k]), {true, false});
        ASSERT_EQ(drag.selection().size(), group.size());
    }
    // Every picture of the group keeps its size and its place to the others; the group's box ends
    // flush with the edge, and lies on the paper.
    void expectMovedAsOne(const std::vector<PageRect>& before, const std::vector<int>& group, char edge)
    {
        const PageRect& first = position(group.front());
        double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
        for (size_t k = 0; k < group.size(); ++k) {
            const PageRect& now = position(group[k]);
            EXPECT_NEAR(now.right - now.left, before[k].right - before[k].left, 1e-9);
            EXPECT_NEAR(now.bottom - now.top, before[k].bottom - before[k].top, 1e-9);
            EXPECT_NEAR(now.left - first.left, before[k].left - before[0].left, 1e-9) << "picture " << group[k];
            EXPECT_NEAR(now.top - first.top, before[k].top - before[0].top, 1e-9) << "picture " << group[k];
            left = std::min(left, now.left);
            right = std::max(right, now.right);
            top = std::min(top, now.top);
            bottom = std::max(bottom, now.bottom);
        }
        EXPECT_GE(left, -1e-9);
        EXPECT_LE(right, doc.getPaperWidth() + 1e-9);
        EXPECT_GE(top, -1e-9);
        EXPECT_LE(bottom, doc.getPaperHeight() + 1e-9);
        switch (edge) {
        case 'L': EXPECT_NEAR(left, 0, 1e-9); break;
        case 'R': EXPECT_NEAR(right, doc.getPaperWidth(), 1e-9); break;
        case 'T': EXPECT_NEAR(top, 0, 1e-9); break;
        default: EXPECT_NEAR(bottom, doc.getPaperHeight(), 1e-9); break;
        }
    }
    std::vector<PageRect> positions(const std::vector<int>& group) const
    {
        std::vector<PageRect> out;
        for (int index : group)
            out.push_back(position(index));
        return out;
    }
};

TEST_P(GroupPush, DraggedTheGroupStopsAsOne)
{
    const PushCase& c = GetParam();
    select(c.group);
    const std::vector<PageRect> before = positions(c.group);
    const IntPoint from = centreOf(c.group.front());
    pull(from, {from.x + c.dx, from.y + c.dy});
    expectMovedAsOne(before, c.group, c.edge);
    EXPECT_EQ(doc.history().undoText(), QStringLiteral("Move pictures"));
    doc.history().undo();
    EXPECT_EQ(positions(c.group), before);
}

TEST_P(GroupPush, NudgedTheGroupStopsAsOne)
{
    const PushCase& c = GetParam();
    select(c.group);
    const std::vector<PageRect> before = positions(c.group);
    // A centimetre a press, as many presses as the drag's centimetres.
    for (int k = 0; k < std::abs(c.dx) / 10; ++k)
        drag.nudge(c.dx > 0 ? 1 : -1, 0, true);
    for (int k = 0; k < std::abs(c.dy) / 10; ++k)
        drag.nudge(0, c.dy > 0 ? 1 : -1, true);
    expectMovedAsOne(before, c.group, c.edge);
    EXPECT_EQ(doc.history().undoText(), QStringLiteral("Move picture"));
}

INSTANTIATE_TEST_SUITE_P(Edges, GroupPush, ::testing::ValuesIn(kPushes),
                         [](const ::testing::TestParamInfo<PushCase>& info) { return info.param.name; });

} // namespace
} // namespace tavol
