/*
 * Gives the page view its resolution feedback for pictures: the tooltip text (file name, true
 * pixel size, cropped size and printed ppi) and a warning triangle on each picture that
 * softPictures reports below the threshold. softMarkRect sizes and places the mark's square in
 * screen pixels. drawSoftMarks maps each such picture's page position to the screen, asks
 * softMarkRect for the square, turns the painter with the picture, and paints the triangle and its
 * "!". The painter is saved and restored around each mark, so the caller's pen, brush and
 * transform come back unchanged.
 */
#include "view/ResolutionMarks.h"

#include "model/DrawableImage.h"
#include "model/Page.h"
#include "model/PrintResolution.h"
#include "platform/FilePath.h"

#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace tavol {

namespace {

// The mark's side on the screen: large enough to catch the eye, small enough to leave the
// picture seen.
constexpr int kMarkSide = 18;
// Below this side no mark is drawn; since the side is at most a third of the shorter side, a
// picture under 24 pixels on either side gets none.
constexpr int kLeastMarkSide = 8;
constexpr int kMarkInset = 4;

QString pixelsLine(int width, int height)
{
    return QStringLiteral("%1 \u00D7 %2 pixels").arg(width).arg(height);
}

} // namespace

QString pictureToolTip(const CDrawableImage& image)
{
    QStringList lines{FilePath::display(FilePath::fileNameOf(image.m_file_name))};
    if (image.trueWidth() > 0 && image.trueHeight() > 0) {
        lines << pixelsLine(image.trueWidth(), image.trueHeight());
        double width = 0, height = 0;
        image.shownTrueSize(width, height);
        // The crop line is added only when the shown size, truncated to whole pixels, differs from
        // the true size.
        if (image.m_cropped && (int(width) != image.trueWidth() || int(height) != image.trueHeight()))
            lines << QStringLiteral("cropped to ") + pixelsLine(int(width), int(height));
    }
    if (const std::optional<PrintResolution> r = printResolution(image))
        lines << QStringLiteral("%1 ppi").arg(r->ppi);
    return lines.join(QLatin1Char('\n'));
}

IntRect softMarkRect(const IntRect& r)
{
    const int left = std::min(r.left, r.right), right = std::max(r.left, r.right);
    const int top = std::min(r.top, r.bottom), bottom = std::max(r.top, r.bottom);
    // For example, a 120 × 45 rectangle gives min(18, 45 / 3) = 15.
    const int side = std::min(kMarkSide, std::min(right - left, bottom - top) / 3);
    if (side < kLeastMarkSide)
        return {};
    // The inset shrinks with small marks: a side of 8 gives 2, and a side of 16 or more gives the
    // full 4.
    const int inset = std::min(kMarkInset, side / 4);
    return {right - inset - side, top + inset, right - inset, top + inset + side};
}

void drawSoftMarks(QPainter& painter, const Page& page, const IntRect& pageRect, const PageRect& pageRegion,
                   int threshold)
{
    for (const SoftPicture& soft : softPictures(page, threshold)) {
        const CDrawableObject& object = *page.objectAt(soft.index);
        const IntRect r = PageToScreen(pageRect, pageRegion, object.m_position);
        const IntRect mark = softMarkRect(r);
        // An empty rectangle from softMarkRect means the picture is too small to carry a mark.
        if (mark.width() <= 0)
            continue;
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        if (object.m_rotated && object.m_angle != 0 && std::isfinite(object.m_angle)) {
            // Turned as the picture is, about the centre of its rectangle, so that the mark
            // stays in the picture's corner.
            const QPointF centre((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
            painter.translate(centre);
            painter.rotate(-std::fmod(object.m_angle, 360.0));
            painter.translate(-centre);
        }
        const QRectF box(mark.left, mark.top, mark.width(), mark.height());
        QPainterPath triangle;
        triangle.moveTo(box.center().x(), box.top());
        triangle.lineTo(box.right(), box.bottom());
        triangle.lineTo(box.left(), box.bottom());
        triangle.closeSubpath();
        QPen edge(QColor(90, 60, 0));
        edge.setWidthF(1.0);
        edge.setJoinStyle(Qt::RoundJoin);
        painter.setPen(edge);
        painter.setBrush(QColor(255, 210, 0));
        painter.drawPath(triangle);
        // The "!" as two strokes: no font needed, and crisp at any size.
        QPen stroke(QColor(30, 20, 0));
        // The stroke grows with the mark: an 18-pixel box gives 2, and a box up to 13.5 pixels
        // wide keeps 1.5.
        stroke.setWidthF(std::max(1.5, box.width() / 9));
        stroke.setCapStyle(Qt::RoundCap);
        painter.setPen(stroke);
        const double x = box.center().x();
        // The bar spans 38 % to 68 % of the height and the dot sits at 83 %, both in the
        // triangle's wider lower part.
        painter.drawLine(QPointF(x, box.top() + box.height() * 0.38), QPointF(x, box.top() + box.height() * 0.68));
        painter.drawPoint(QPointF(x, box.top() + box.height() * 0.83));
        painter.restore();
    }
}

} // namespace tavol
