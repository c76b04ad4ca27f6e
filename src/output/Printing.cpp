#include "output/Printing.h"

#include "model/NumberText.h"
#include "model/TavolDoc.h"
#include "output/RenderOnlyDocument.h"
#include "platform/MessageService.h"
#include "platform/Surface.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <cmath>
#include <memory>
#include <new>
#include <optional>

namespace tavol {

QImage renderPrintPicture(CTavolDoc& doc, const OutputSize& size, const RenderOverlay& overlay, std::string* failure)
{
    RenderOverlay framed = overlay;
    framed.printFrame = true;
    return renderPage(doc, size, framed, nullptr, failure);
}

bool printPicture(QPagedPaintDevice& device, const QImage& picture, const PrintPlacement& place)
{
    if (picture.isNull() || place.width <= 0 || place.height <= 0)
        return false;
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    {
        Surface surface(painter);
        surface.StretchImage(picture, {place.x, place.y, place.x + place.width, place.y + place.height});
    }
    return painter.end();
}

bool printPicture(QPagedPaintDevice& device, const QImage& picture)
{
    if (picture.isNull())
        return false;
    const auto place = placeOnPrintableArea(device.width(), device.height(), picture.width(), picture.height());
    return place && printPicture(device, picture, *place);
}

PrintableArea printableAreaOf(const QPagedPaintDevice& device)
{
    // The layout's rectangles at the device's own resolution: the sheet, and the printable area
    // on it, where the device's coordinates start and which is as large as the device says.
    const int dpi = device.logicalDpiX();
    const QPageLayout layout = device.pageLayout();
    const QRect sheet = layout.fullRectPixels(dpi);
    const QRect printable = layout.paintRectPixels(dpi);
    return {sheet.width(),
            sheet.height(),
            printable.left() - sheet.left(),
            printable.top() - sheet.top(),
            device.width(),
            device.height(),
            double(device.logicalDpiX()),
            double(device.logicalDpiY())};
}

bool PrintAtResolution(CTavolDoc& doc, double dpi, QPagedPaintDevice& device, const RenderOverlay& overlay,
                       MessageService& messages, const WaitNotice& wait, const PrintScaling& scaling)
{
    return PrintAtResolution(doc, dpi, [&device] { return &device; }, overlay, messages, wait, scaling) ==
           PrintOutcome::Printed;
}

PrintOutcome PrintAtResolution(CTavolDoc& doc, double dpi, const std::function<QPagedPaintDevice*()>& chooseDevice,
                               const RenderOverlay& overlay, MessageService& messages, const WaitNotice& wait,
                               const PrintScaling& scaling)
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
        double paperWidth = doc.getPaperWidth(), paperHeight = doc.getPaperHeight();
        {
            const WaitScope waiting(wait);
            // An editing document is drawn from a copy opened for this page, as the command line
            // opens the saved composition, at the size the copy's paper gives (the paper as saved).
            const auto sizeFor = [dpi](double W, double H, int& w, int& h) {
                const auto s = printSizeForResolution(W, H, dpi);
                if (s) {
                    w = s->width;
                    h = s->height;
                }
                return s.has_value();
            };
            std::unique_ptr<CTavolDoc> copy;
            CTavolDoc* drawn = &doc;
            if (!doc.pictureSupply())
                drawn = (copy = RenderOnlyDocument::open(doc, sizeFor, true, reason)).get();
            std::optional<OutputSize> drawnSize = size;
            if (copy)
                drawnSize = printSizeForResolution(copy->getPaperWidth(), copy->getPaperHeight(), dpi);
            if (drawn && drawnSize)
                picture = renderPrintPicture(*drawn, *drawnSize, overlay, &reason);
            if (drawn) {
                paperWidth = drawn->getPaperWidth();
                paperHeight = drawn->getPaperHeight();
            }
        }
        if (picture.isNull()) {
            messages.showMessage(failed + "\n" + (reason.empty() ? std::string(kNotEnoughMemory) : reason));
            return PrintOutcome::Failed;
        }
        QPagedPaintDevice* device = chooseDevice ? chooseDevice() : nullptr;
        if (!device)
            return PrintOutcome::Cancelled;
        std::optional<PrintPlacement> place;
        if (scaling.trueSize) {
            // The page's own centimetres, those of the paper the picture was rendered for.
            const auto trueSize = placeTrueSize(printableAreaOf(*device), paperWidth, paperHeight);
            if (!trueSize) {
                messages.showMessage(failed + "\nThe printer did not take the page.");
                return PrintOutcome::Failed;
            }
            if (trueSize->fits)
                place = trueSize->place;
            else if (!scaling.fitInstead || !scaling.fitInstead(trueSizeProblem(trueSize->tooWide, trueSize->tooTall)))
                return PrintOutcome::Cancelled;
        }
        if (!place)
            place = placeOnPrintableArea(device->width(), device->height(), picture.width(), picture.height());
        if (!place || !printPicture(*device, picture, *place)) {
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
    // An editing document is drawn from a copy opened for the area, so that no picture is held
    // or handed to the device larger than it prints: one that is smaller keeps its own pixels
    // and the device scales it.
    std::unique_ptr<CTavolDoc> copy;
    CTavolDoc* drawn = &doc;
    if (!doc.pictureSupply()) {
        std::string reason;
        copy = RenderOnlyDocument::open(doc, RenderOnlyDocument::fixedPage({area.width(), area.height()}), false, reason);
        if (!copy) {
            surface.fail(reason);
            return {};
        }
        drawn = copy.get();
    }
    RenderOverlay framed = overlay;
    framed.printFrame = true;
    return renderComposition(*drawn, surface, {area.left, area.top, area.right - 1, area.bottom - 1}, framed);
}

bool printStretchedPage(CTavolDoc& doc, QPagedPaintDevice& device, const RenderOverlay& overlay, std::string* failure)
{
    std::string reason;
    // The copy is opened before the device starts, so that a picture that cannot be read any
    // more stops the print before a page is begun.
    std::unique_ptr<CTavolDoc> copy;
    CTavolDoc* drawn = &doc;
    try {
        if (!doc.pictureSupply()) {
            copy = RenderOnlyDocument::open(doc, RenderOnlyDocument::fixedPage({device.width(), device.height()}), false,
                                            reason);
            drawn = copy.get();
        }
    } catch (const std::bad_alloc&) {
        drawn = nullptr;
        reason = kNotEnoughMemory;
    }
    if (!drawn) {
        if (failure)
            *failure = reason;
        return false;
    }
    QPainter painter;
    if (!painter.begin(&device)) {
        if (failure)
            *failure = "The printer did not take the page.";
        return false;
    }
    bool ok = false;
    try {
        Surface surface(painter);
        printStretched(*drawn, surface, {0, 0, device.width(), device.height()}, overlay);
        ok = !surface.failed();
        if (!ok)
            reason = surface.failure();
    } catch (const std::bad_alloc&) {
        reason = kNotEnoughMemory;
    }
    copy.reset(); // its decoding threads are done with: nothing of it outlives the page
    const bool ended = painter.end();
    if (!ended && ok)
        reason = "The printer did not take the page.";
    if (failure)
        *failure = reason;
    return ended && ok;
}

} // namespace tavol
