#include "platform/ResizeCtrl.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QSizeGrip>
#include <gtest/gtest.h>
#include <ostream>

namespace tavol {
namespace {

// A series of size changes applied to one control, and where it ends.
struct LayoutCase {
    const char* name;
    QRect start;
    ResizeParts parts;
    std::vector<QPoint> changes; // dx, dy of each change in turn
    std::vector<QRect> after;    // the rectangle after each change
    ResizeRemainders remainders; // after the last change
};

void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

class ResizeLayoutTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ResizeLayoutTable, FollowsItsPartsAndCarriesTheFractions)
{
    const LayoutCase& c = GetParam();
    ASSERT_EQ(c.changes.size(), c.after.size());
    QRect rect = c.start;
    ResizeRemainders remainders;
    for (size_t i = 0; i < c.changes.size(); ++i) {
        rect = resizeLayout(rect, c.changes[i].x(), c.changes[i].y(), c.parts, remainders);
        EXPECT_EQ(rect, c.after[i]) << "after change " << i;
    }
    EXPECT_EQ(remainders, c.remainders);
}

const LayoutCase kLayoutCases[] = {
    // A part of 50 moves nothing on a 1-pixel change and 1 pixel on the second.
    {"HalfPartOnePixelAtATime", {10, 20, 30, 40}, {50, 50, 0, 0}, {{1, 1}, {1, 1}},
     {{10, 20, 30, 40}, {11, 21, 30, 40}}, {}},
    // Buttons of the crop dialog: they keep their distance to the bottom-right corner.
    {"ButtonFollowsTheCorner", {540, 500, 75, 23}, {100, 100, 0, 0}, {{37, 12}, {-20, -5}},
     {{577, 512, 75, 23}, {557, 507, 75, 23}}, {}},
    // The picture window takes the whole change.
    {"WindowTakesTheWholeChange", {10, 11, 606, 528}, {0, 0, 100, 100}, {{37, 12}}, {{10, 11, 643, 540}}, {}},
    // A width held at 0 repays its deficit before it grows again: 10 - 30 is 0 owing 20;
    // +10 still owes 10; +15 gives 5.
    {"WidthHeldAtZeroRepaysFirst", {0, 0, 10, 10}, {0, 0, 100, 0}, {{-30, 0}, {10, 0}, {15, 0}},
     {{0, 0, 0, 10}, {0, 0, 0, 10}, {0, 0, 5, 10}}, {}},
    {"HeightHeldAtZero", {0, 0, 10, 10}, {0, 0, 0, 100}, {{0, -25}}, {{0, 0, 10, 0}}, {0, 0, 0, -1500}},
    // Thirds: after 1, 1 and 1 pixel the control has moved exactly 1.
    {"ThirdCarriesItsFraction", {0, 0, 10, 10}, {33, 0, 0, 0}, {{1, 0}, {1, 0}, {1, 0}, {1, 0}},
     {{0, 0, 10, 10}, {0, 0, 10, 10}, {0, 0, 10, 10}, {1, 0, 10, 10}}, {32, 0, 0, 0}},
    // Shrinking moves the other way, the remainder taking the sign of the change.
    {"HalfPartShrinking", {10, 10, 10, 10}, {50, 0, 0, 0}, {{-1, 0}, {-1, 0}, {-1, 0}},
     {{10, 10, 10, 10}, {9, 10, 10, 10}, {9, 10, 10, 10}}, {-50, 0, 0, 0}},
    {"NoPartsNothingMoves", {5, 6, 7, 8}, {}, {{100, 100}}, {{5, 6, 7, 8}}, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ResizeLayoutTable, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A fixed-size dialog of 400 x 300 with a button at the bottom right and a panel filling the rest.
class ResizeCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ok = new QPushButton("OK", &dialog);
        ok->setGeometry(310, 270, 80, 22);
        panel = new QWidget(&dialog);
        panel->setGeometry(10, 10, 380, 250);
        dialog.setFixedSize(400, 300);
    }

    QDialog dialog;
    QPushButton* ok = nullptr;
    QWidget* panel = nullptr;
};

TEST_F(ResizeCtrlTest, ControlsFollowTheDialogAndTheMinimumIsTheSizeWhenSet)
{
    CResizeCtrl resize;
    ASSERT_TRUE(resize.Hook(&dialog));
    EXPECT_FALSE(resize.Hook(&dialog)); // already hooked
    resize.AddEntry(ok, 100, 100, 0, 0);
    resize.AddEntry(panel, 0, 0, 100, 100);
    resize.SetMinTrack(dialog.width(), dialog.height());
    resize.ShowSizeGrip();
    dialog.show();

    dialog.resize(500, 350);
    EXPECT_EQ(ok->geometry(), QRect(410, 320, 80, 22));
    EXPECT_EQ(panel->geometry(), QRect(10, 10, 480, 300));
    ASSERT_NE(resize.sizeGrip(), nullptr);
    EXPECT_TRUE(resize.sizeGrip()->isVisible());
    EXPECT_EQ(resize.sizeGrip()->geometry().bottomRight(), QPoint(499, 349));

    dialog.resize(200, 100); // not below the size at hooking
    EXPECT_EQ(dialog.size(), QSize(400, 300));
    EXPECT_EQ(ok->geometry(), QRect(310, 270, 80, 22));
    EXPECT_EQ(panel->geometry(), QRect(10, 10, 380, 250));
    EXPECT_EQ(dialog.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

    resize.Unhook(); // the dialog is back to a fixed size and no longer followed
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    dialog.setFixedSize(450, 300);
    EXPECT_EQ(ok->geometry(), QRect(310, 270, 80, 22));
    EXPECT_TRUE(resize.Hook(&dialog)); // and can be hooked again
}

TEST_F(ResizeCtrlTest, AnInactiveResizerMovesNothing)
{
    CResizeCtrl resize;
    ASSERT_TRUE(resize.Hook(&dialog));
    resize.AddEntry(ok, 100, 100, 0, 0);
    // Shown, so that every resize reaches the dialog as an event at once.
    dialog.show();
    EXPECT_FALSE(resize.SetActive(true));
    ASSERT_TRUE(resize.SetActive(false));
    dialog.setFixedSize(420, 320);
    ASSERT_EQ(dialog.size(), QSize(420, 320));
    EXPECT_EQ(ok->geometry(), QRect(310, 270, 80, 22));

    // Active again, the same resize moves the button from where it stands: the events arrive,
    // the inactive resizer only ignored them.
    ASSERT_TRUE(resize.SetActive(true));
    dialog.setFixedSize(440, 330);
    ASSERT_EQ(dialog.size(), QSize(440, 330));
    EXPECT_EQ(ok->geometry(), QRect(330, 280, 80, 22));
}

} // namespace
} // namespace tavol
