/*
 * Tests of the off-screen drawing context over a QPainter. Each test builds a painter on a filled
 * QImage, sometimes clipped, translated or given a background, then draws through a CMemDC and
 * reads target pixels after the context is gone. The tests show that the context's rectangle comes
 * from the painter's clip box in the painter's logical coordinates, that drawing is held back
 * until destruction, and that a printer painter is used directly with no buffer.
 */
#include "crop/MemDC.h"
#include "support/Pictures.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavol {
namespace {

using namespace testing;
using contrib::CMemDC;

TEST(MemDC, OnlyTheClipBoxReachesTheTarget)
{
    QImage target = filledImage(100, 80, kBlue);
    {
        QPainter painter(&target);
        painter.setClipRect(QRect(10, 20, 30, 15));
        CMemDC dc(painter);
        EXPECT_TRUE(dc.isOffScreen());
        // The clip QRect(10, 20, 30, 15) gives right 10 + 30 = 40 and bottom 20 + 15 = 35,
        // exclusive, which the checks on columns 39 and 40 and rows 34 and 35 confirm.
        EXPECT_EQ(dc.rect(), (IntRect{10, 20, 40, 35}));
        dc.FillSolidRect({0, 0, 100, 80}, kRed); // more than the clip box
    }
    EXPECT_EQ(pixelAt(target, 10, 20), kRed);
    EXPECT_EQ(pixelAt(target, 39, 34), kRed);
    EXPECT_EQ(pixelAt(target, 9, 20), kBlue);
    EXPECT_EQ(pixelAt(target, 40, 34), kBlue);
    EXPECT_EQ(pixelAt(target, 39, 35), kBlue);
    EXPECT_EQ(pixelAt(target, 90, 70), kBlue);
}

TEST(MemDC, NothingReachesTheTargetBeforeTheContextEnds)
{
    QImage target = filledImage(20, 20, kBlue);
    QPainter painter(&target);
    auto dc = std::make_unique<CMemDC>(painter, IntRect{0, 0, 20, 20});
    // Until the unique_ptr is reset the red stays in the buffer, so the target pixel is still
    // blue.
    dc->FillSolidRect({0, 0, 20, 20}, kRed);
    EXPECT_EQ(pixelAt(target, 5, 5), kBlue);
    dc.reset();
    EXPECT_EQ(pixelAt(target, 5, 5), kRed);
}

TEST(MemDC, LogicalCoordinatesLandWhereTheyWouldOnTheTarget)
{
    // The target is scrolled by (50, 40): logical (60, 50) is device (10, 10).
    QImage target = filledImage(100, 100, kBlue);
    {
        QPainter painter(&target);
        painter.translate(-50, -40);
        // With the painter translated by (-50, -40), the box (55, 45)-(95, 85) lands on device (5,
        // 5)-(45, 45), exclusive, so (45, 45) stays blue.
        CMemDC dc(painter, {55, 45, 95, 85});
        dc.FillSolidRect({55, 45, 95, 85}, kWhite);
        dc.FillSolidRect({60, 50, 62, 52}, kRed);
    }
    EXPECT_EQ(pixelAt(target, 10, 10), kRed);
    EXPECT_EQ(pixelAt(target, 11, 11), kRed);
    EXPECT_EQ(pixelAt(target, 12, 12), kWhite);
    EXPECT_EQ(pixelAt(target, 5, 5), kWhite);
    EXPECT_EQ(pixelAt(target, 4, 5), kBlue);
    EXPECT_EQ(pixelAt(target, 45, 45), kBlue);
}

TEST(MemDC, ClipBoxWithoutAClipIsTheWholeDeviceInLogicalCoordinates)
{
    QImage target = filledImage(64, 48, kBlue);
    QPainter painter(&target);
    painter.translate(-7, -3);
    // A 64 x 48 device under a (-7, -3) translation spans logical 7..71 by 3..51.
    EXPECT_EQ(CMemDC::clipBox(painter), (IntRect{7, 3, 71, 51}));
}

TEST(MemDC, StartsFromTheTargetsBackgroundColour)
{
    QImage target = filledImage(20, 20, kBlue);
    {
        QPainter painter(&target);
        painter.setBackground(QColor(10, 200, 30));
        CMemDC dc(painter, {2, 2, 8, 8});
    }
    EXPECT_EQ(pixelAt(target, 2, 2), RGB(10, 200, 30));
    // The context paints nothing itself, yet its box fills with the painter's background; (8, 8)
    // sits just past the exclusive edge.
    EXPECT_EQ(pixelAt(target, 8, 8), kBlue);
}

TEST(MemDC, DrawsStraightToAPrinter)
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("page.pdf"));
    QPainter painter(&printer);
    ASSERT_TRUE(painter.isActive());
    CMemDC dc(painter);
    EXPECT_FALSE(dc.isOffScreen());
    EXPECT_EQ(&dc.painter(), &painter); // every operation goes to the printer's own painter
}

} // namespace
} // namespace tavol
