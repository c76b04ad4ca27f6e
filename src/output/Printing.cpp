#include "output/Printing.h"

#include "model/NumberText.h"
#include "model/TavolDoc.h"
#include "platform/MessageService.h"
#include "platform/Surface.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <cmath>
#include <new>

namespace tavol {

QImage renderPrintPicture(CTavolDoc& doc, const OutputSize& size, const RenderOverlay& overlay, std::string* failure)
{
    RenderOverlay framed = overlay;
    framed.printFrame = true;
    return renderPage(doc, size, framed, nullptr, failure);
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
    return PrintAtResolution(doc, dpi, [&device] { return &device; }, overlay, messages, wait) ==
           PrintOutcome::Printed;
}

PrintOutcome PrintAtResolution(CTavolDoc& doc, double dpi, const std::function<QPagedPaintDevice*()>& chooseDevice,
                               const RenderOverlay& overlay, MessageService& messages, const WaitNotice& wait)
{
    const auto size = printSizeForResolution(doc.getPaperWidth(), doc.getPaperHeight(), dpi);
    const std::string failed = formatMessage("Printing at %s dpi failed", shortestDouble(dpi));
    if (!size) {
        messages.showMessage(failed + "\n" + (std::isfinite(dpi) && dpi > 0
                                                  ? outputSizeProblem(paperPixels(doc.getPaperWidth(), dpi),
                                                                      paperPixels(doc.getPaperHeight(), dpi))
                                                  : std::string("The resolution must be a number above 0.")));
        return PrintOutcome::Failed;
    }
    try {
        std::string reason;
        QImage picture;
        {
            const WaitScope waiting(wait);
            picture = renderPrintPicture(doc, *size, overlay, &reason);
        }
        if (picture.isNull()) {
            messages.showMessage(failed + "\n" + (reason.empty() ? std::string(kNotEnoughMemory) : reason));
            return PrintOutcome::Failed;
        }
        QPagedPaintDevice* device = chooseDevice ? chooseDevice() : nullptr;
        if (!device)
            return PrintOutcome::Cancelled;
        if (!printPicture(*device, picture)) {
            messages.showMessage(failed + "\nThe printer did not take the page.");
            return PrintOutcome::Failed;
        }
        return PrintOutcome::Printed;
    } catch (const std::bad_alloc&) {
        messages.showMessage(failed + "\n" + kNotEnoughMemory);
        return PrintOutcome::Failed;
    }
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
    bool drawn = false;
    try {
        Surface surface(painter);
        printStretched(doc, surface, {0, 0, device.width(), device.height()}, overlay);
        drawn = !surface.failed();
    } catch (const std::bad_alloc&) {
        drawn = false;
    }
    return painter.end() && drawn;
}

} // namespace tavol
