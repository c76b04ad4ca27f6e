#include "output/Printing.h"

#include "model/NumberText.h"
#include "model/TavolDoc.h"
#include "platform/MessageService.h"
#include "platform/Surface.h"

#include <QPagedPaintDevice>
#include <QPainter>

namespace tavol {

QImage renderPrintPicture(CTavolDoc& doc, const OutputSize& size, const RenderOverlay& overlay)
{
    RenderOverlay framed = overlay;
    framed.printFrame = true;
    return renderPage(doc, size, framed);
}

bool printPicture(QPagedPaintDevice& device, const QImage& picture)
{
    if (picture.isNull())
        return false;
    const auto place = placeOnPrintableArea(device.width(), device.height(), picture.width(), picture.height());
    if (!place)
        return false;
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    {
        Surface surface(painter);
        surface.StretchImage(picture, {place->x, place->y, place->x + place->width, place->y + place->height});
    }
    return painter.end();
}

bool PrintAtResolution(CTavolDoc& doc, double dpi, QPagedPaintDevice& device, const RenderOverlay& overlay,
                       MessageService& messages, const WaitNotice& wait)
{
    const auto size = printSizeForResolution(doc.getPaperWidth(), doc.getPaperHeight(), dpi);
    const std::string failed = formatMessage("Printing at %s dpi failed", shortestDouble(dpi));
    if (!size) {
        messages.showMessage(failed);
        return false;
    }
    if (wait)
        wait(true);
    const QImage picture = renderPrintPicture(doc, *size, overlay);
    if (wait)
        wait(false);
    if (picture.isNull()) {
        messages.showMessage(failed);
        return false;
    }
    return printPicture(device, picture);
}

std::vector<IntRect> printStretched(CTavolDoc& doc, Surface& surface, const IntRect& area, const RenderOverlay& overlay)
{
    surface.FillSolidRect(area, doc.getBackgroundColor());
    RenderOverlay framed = overlay;
    framed.printFrame = true;
    return renderComposition(doc, surface, {area.left, area.top, area.right - 1, area.bottom - 1}, framed);
}

bool printStretchedPage(CTavolDoc& doc, QPagedPaintDevice& device, const RenderOverlay& overlay)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    {
        Surface surface(painter);
        printStretched(doc, surface, {0, 0, device.width(), device.height()}, overlay);
    }
    return painter.end();
}

} // namespace tavol
