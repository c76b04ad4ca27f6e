/*
 * Drives the crop dialog with simulated mouse input and checks what its crop window draws and
 * reports. The fixture fills a 400 x 300 picture, hands it to the dialog's crop window, shows the
 * dialog and waits for it to be exposed. It then keeps a grab of the window and the rectangle the
 * picture was drawn in, so each test can turn picture corners into window points and compare later
 * grabs pixel by pixel. The last test uses a bare crop window that was never given a picture.
 */
#include "crop/CropDlg.h"

#include "crop/CropGeometry.h"
#include "crop/CropWnd.h"
#include "support/Pictures.h"

#include <FreeImagePlus.h>
#include <QApplication>
#include <QPushButton>
#include <QSizeGrip>
#include <QTest>
#include <gtest/gtest.h>

namespace tavol {
namespace {

using namespace testing;

// A 400 x 300 picture, red at the top, blue below (in FreeImage's bottom-up rows), in the crop
// dialog as it opens.
class CropDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        picture.setSize(FIT_BITMAP, 400, 300, 32);
        // Rows 150 to 299 get the first colour and rows 0 to 149 the second, so each half is a
        // solid block and any pixel a few pixels in from a corner of the drawn rectangle has a
        // known colour.
        for (unsigned y = 0; y < 300; ++y) {
            auto* line = reinterpret_cast<uint32_t*>(picture.getScanLine(y));
            for (unsigned x = 0; x < 400; ++x)
                line[x] = y >= 150 ? 0xffff0000u : 0xff0000ffu; // top half red, bottom half blue
        }
        wnd = dialog.cropWindow();
        wnd->setPicture(picture);
        dialog.show();
        // The grab and pictureRect are read only after the window is exposed, because the fitted
        // rectangle depends on the window's laid-out size, as the resize test shows.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        shown = wnd->grab().toImage();
        drawn = wnd->pictureRect();
    }

    QPoint at(int x, int y) const { return {x, y}; }
    // The move through the midpoint makes the window see motion while the button is held. The
    // click test shows that a press and release at one point with no movement selects nothing.
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(wnd, Qt::LeftButton, {}, from);
        QTest::mouseMove(wnd, (from + to) / 2);
        QTest::mouseMove(wnd, to);
        QTest::mouseRelease(wnd, Qt::LeftButton, {}, to);
    }
    // Both corners are in window pixels. bottomRight is the rectangle's right and bottom edge,
    // which the drags below treat as the far edge of the picture.
    QPoint topLeft() const { return {drawn.left, drawn.top}; }
    QPoint bottomRight() const { return {drawn.right, drawn.bottom}; }

    fipImage picture;
    CCropDlg dialog;
    CCropWnd* wnd = nullptr;
    QImage shown;
    IntRect drawn;
};

TEST_F(CropDialog, ShowsThePictureFittedInTheGreyAreaInsideASunkenEdge)
{
    EXPECT_EQ(dialog.windowTitle(), "Croping image");
    EXPECT_TRUE(dialog.okButton()->isDefault());
    // The picture keeps its proportions inside the area 7 pixels in from every side.
    const IntRect area = IntRect{0, 0, wnd->width(), wnd->height()}.deflated(7);
    // Example: for a 600 x 400 area a 400 x 300 picture scales to 533.33 x 400 and is centred
    // across, so its margins are rounded and the picture is not stretched to fill the area.
    EXPECT_EQ(drawn, fitPicture(400, 300, area));
    EXPECT_FALSE(drawn.isEmpty());
    // Pixel (3, 3) lies in the 7-pixel band outside the picture but past the sunken edge that
    // covers (0, 0).
    EXPECT_EQ(pixelAt(shown, 3, 3), CCropWnd::kAreaColour);
    EXPECT_EQ(pixelAt(shown, drawn.left + 5, drawn.top + 5), kRed);
    EXPECT_EQ(pixelAt(shown, drawn.left + 5, drawn.bottom - 5), kBlue);
    EXPECT_NE(pixelAt(shown, 0, 0), CCropWnd::kAreaColour); // the edge
    EXPECT_FALSE(wnd->done());
}

TEST_F(CropDialog, ADragOverTheWholePictureInEitherDirectionSelectsAllOfIt)
{
    drag(topLeft(), bottomRight() + QPoint(40, 30)); // beyond the corner: clamped onto it
    EXPECT_TRUE(wnd->done());
    // The end point is clamped onto the far corner, which maps to the picture's last column and
    // row (399, 299) rather than to its width and height.
    EXPECT_EQ(wnd->cropRect(), (IntRect{0, 0, 399, 299}));
    const QImage outlined = wnd->grab().toImage();
    // The outline is drawn on the picture's own edges, 20 pixels along the top and 20 pixels down
    // the left side.
    EXPECT_EQ(pixelAt(outlined, drawn.left + 20, drawn.top), CCropWnd::kOutlineColour);
    EXPECT_EQ(pixelAt(outlined, drawn.left, drawn.top + 20), CCropWnd::kOutlineColour);

    // Started from the last pixel inside the picture and ended past the top-left corner, the
    // backwards drag is normalised and clamped, so it gives the same full rectangle.
    drag(bottomRight() - QPoint(1, 1), topLeft() - QPoint(10, 10)); // the last pixel inside
    EXPECT_TRUE(wnd->done());
    EXPECT_EQ(wnd->cropRect(), (IntRect{0, 0, 399, 299}));
}

TEST_F(CropDialog, APartOfThePictureInPicturePixels)
{
    // Picture pixels per window pixel across. For example, if the picture were drawn 200 wide,
    // scale would be 2 and a 10-pixel offset in the window would give left = 20.
    const double scale = 400.0 / drawn.width();
    drag(topLeft() + QPoint(10, 20), topLeft() + QPoint(110, 70));
    ASSERT_TRUE(wnd->done());
    const IntRect crop = wnd->cropRect();
    EXPECT_EQ(crop.left, int(10 * scale + 0.5));
    EXPECT_EQ(crop.width(), int(100 * scale + 0.5));
    // The height is compared within one pixel because the vertical factor comes from the drawn
    // height, which is rounded separately from the width.
    EXPECT_NEAR(crop.height(), 50 * 300.0 / drawn.height(), 1);
}

TEST_F(CropDialog, AReducedCopyGivesTheRectangleInThePicturesTruePixels)
{
    // The same picture standing for a photo ten times its size, as the page holds it.
    wnd->setPicture(picture, 4000, 3000);
    // The window is grabbed before pictureRect is read again, as in the resize test, so the
    // rectangle matches the newly set picture.
    wnd->grab();
    drawn = wnd->pictureRect();
    const double scale = 4000.0 / drawn.width();
    drag(topLeft() + QPoint(10, 20), topLeft() + QPoint(110, 70));
    ASSERT_TRUE(wnd->done());
    const IntRect crop = wnd->cropRect();
    // Each window pixel now covers about scale true pixels, about ten times the earlier factor, so
    // the tolerance is one window pixel's worth.
    EXPECT_NEAR(crop.left, 10 * scale, scale);
    EXPECT_NEAR(crop.width(), 100 * scale, scale);
    EXPECT_NEAR(crop.height(), 50 * 3000.0 / drawn.height(), scale);
    drag(topLeft(), bottomRight() + QPoint(40, 30));
    // A full drag reports the true size less one (3999, 2999), not the 399 x 299 of the copy that
    // was drawn.
    EXPECT_EQ(wnd->cropRect(), (IntRect{0, 0, 3999, 2999}));
}

TEST_F(CropDialog, AClickWithoutMovementSelectsNothingAndLeavesNoOutline)
{
    const QPoint middle(drawn.left + 50, drawn.top + 50);
    QTest::mouseClick(wnd, Qt::LeftButton, {}, middle);
    EXPECT_FALSE(wnd->done());
    EXPECT_FALSE(wnd->dragging());
    // The pixel under the click still shows the red half, so no outline was drawn there.
    EXPECT_EQ(pixelAt(wnd->grab().toImage(), middle.x(), middle.y()), kRed);
}

TEST_F(CropDialog, APressOutsideThePictureDiscardsACompletedSelection)
{
    drag(topLeft() + QPoint(10, 10), topLeft() + QPoint(100, 100));
    ASSERT_TRUE(wnd->done());
    // Point (3, 3) is on the grey area, outside the drawn picture.
    QTest::mousePress(wnd, Qt::LeftButton, {}, QPoint(3, 3)); // on the grey area
    QTest::mouseMove(wnd, QPoint(50, 50));
    QTest::mouseRelease(wnd, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_FALSE(wnd->done());
    EXPECT_FALSE(wnd->dragging());
    EXPECT_EQ(pixelAt(wnd->grab().toImage(), drawn.left + 50, drawn.top + 10), kRed); // no outline left
}

TEST_F(CropDialog, APressWhileSelectingAbandonsTheSelection)
{
    QTest::mousePress(wnd, Qt::LeftButton, {}, topLeft() + QPoint(10, 10));
    QTest::mouseMove(wnd, topLeft() + QPoint(60, 60));
    ASSERT_TRUE(wnd->dragging());
    // The release was lost (it happened outside the application, say): the next press ends it.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(topLeft() + QPoint(80, 80)), wnd->mapToGlobal(QPointF(80, 80)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The press is delivered at once while the window is still dragging from the earlier press,
    // with no release in between.
    QApplication::sendEvent(wnd, &press);
    EXPECT_FALSE(wnd->dragging());
    EXPECT_FALSE(wnd->done());
}

TEST_F(CropDialog, GrowsWithThePictureWindowTakingTheChangeButNeverShrinksBelowItsOpeningSize)
{
    const QSize opened = dialog.size();
    // The opening size is also the minimum, which is why the shrink at the end is expected to stop
    // there.
    EXPECT_EQ(dialog.minimumSize(), opened);
    ASSERT_NE(dialog.resizer().sizeGrip(), nullptr);
    EXPECT_TRUE(dialog.resizer().sizeGrip()->isVisible());
    const QRect window = wnd->geometry();
    // The buttons are measured from the dialog's bottom-right corner so that the resize can check
    // they stay at the same distance from it.
    const QPoint okFromCorner = QPoint(opened.width(), opened.height()) - dialog.okButton()->geometry().topLeft();
    const QPoint cancelFromCorner = QPoint(opened.width(), opened.height()) - dialog.cancelButton()->geometry().topLeft();

    dialog.resize(opened + QSize(200, 100));
    // All of the extra 200 x 100 goes to the crop window, whose top-left corner does not move.
    EXPECT_EQ(wnd->geometry(), window.adjusted(0, 0, 200, 100));
    EXPECT_EQ(QPoint(dialog.width(), dialog.height()) - dialog.okButton()->geometry().topLeft(), okFromCorner);
    EXPECT_EQ(QPoint(dialog.width(), dialog.height()) - dialog.cancelButton()->geometry().topLeft(), cancelFromCorner);
    wnd->grab();
    // After the resize the picture is fitted again into the larger area, still 7 pixels in from
    // each side.
    EXPECT_EQ(wnd->pictureRect(), fitPicture(400, 300, IntRect{0, 0, wnd->width(), wnd->height()}.deflated(7)));
    EXPECT_GT(wnd->pictureRect().width(), drawn.width());

    // A request 100 smaller each way is held at the minimum size, so neither the dialog nor the
    // crop window changes.
    dialog.resize(opened - QSize(100, 100));
    EXPECT_EQ(dialog.size(), opened);
    EXPECT_EQ(wnd->geometry(), window);
}

TEST(CropWindow, WithoutAPictureShowsOnlyItsAreaAndIgnoresTheMouse)
{
    CCropWnd wnd;
    wnd.resize(300, 200);
    wnd.show();
    QTest::mousePress(&wnd, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(&wnd, QPoint(150, 150));
    QTest::mouseRelease(&wnd, Qt::LeftButton, {}, QPoint(150, 150));
    EXPECT_FALSE(wnd.done());
    EXPECT_FALSE(wnd.dragging());
    // (150, 100) lies on the path of the drag, yet it shows only the area colour: there is no
    // picture and no outline.
    EXPECT_EQ(pixelAt(wnd.grab().toImage(), 150, 100), CCropWnd::kAreaColour);
}

} // namespace
} // namespace tavol
