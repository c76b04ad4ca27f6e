#include "output/Printing.h"

#include "model/NumberText.h"
#include "model/TavolDoc.h"
#include "model/PictureSupply.h"
#include "output/CutMarks.h"
#include "output/RenderOnlyDocument.h"
#include "platform/ColourConversion.h"
#include "platform/MessageService.h"
#include "platform/Surface.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <optional>

namespace tavol {

QImage renderPrintPicture(CTavolDoc& doc, const OutputSize& size, std::string* failure, bool wordsApart,
                          const OutputOptions& options)
{
    return renderPage(doc, size, failure, PageFrame::Drawn, wordsApart, options);
}

bool printPicture(QPainter& painter, const QImage& picture, const PrintPlacement& place)
{
    if (picture.isNull() || place.width <= 0 || place.height <= 0 || !painter.isActive())
        return false;
    Surface surface(painter);
    surface.StretchImage(picture, {place.x, place.y, place.x + place.width, place.y + place.height});
    return true;
}

bool printPicture(QPagedPaintDevice& device, const QImage& picture, const PrintPlacement& place)
{
    if (picture.isNull() || place.width <= 0 || place.height <= 0)
        return false;
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    printPicture(painter, picture, place);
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

namespace {

// The part of a rendered page that printing at true size keeps when the printer's border cuts the
// rest (shown as fractions of the page), in the picture's pixels; empty when anything but the
// paper colour lies in the cut part. The picture's outermost pixels are the print frame, drawn by
// output itself, and do not count.
QRect keptOfCutPage(const QImage& picture, const TrueSizePlacement::Part& shown, COLORREF paper)
{
    const int w = picture.width(), h = picture.height();
    const int left = std::clamp(int(std::lround(shown.left * w)), 0, w);
    const int right = std::clamp(int(std::lround(shown.right * w)), left, w);
    const int top = std::clamp(int(std::lround(shown.top * h)), 0, h);
    const int bottom = std::clamp(int(std::lround(shown.bottom * h)), top, h);
    if (right <= left || bottom <= top)
        return {};
    const QRgb paperColour = qRgb(GetRValue(paper), GetGValue(paper), GetBValue(paper));
    const QImage page = picture.convertToFormat(QImage::Format_RGB32);
    const auto bare = [&](const QRgb* row, int from, int to) {
        for (int x = std::max(from, 1); x < std::min(to, w - 1); ++x)
            if ((row[x] | 0xff000000u) != paperColour)
                return false;
        return true;
    };
    for (int y = 1; y < h - 1; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        const bool rowKept = y >= top && y < bottom;
        if (rowKept ? !bare(row, 0, left) || !bare(row, right, w) : !bare(row, 0, w))
            return {};
    }
    return QRect(left, top, right - left, bottom - top);
}

} // namespace

bool PrintAtResolution(CTavolDoc& doc, double dpi, QPagedPaintDevice& device, MessageService& messages,
                       const WaitNotice& wait, const PrintScaling& scaling, const OutputOptions& options)
{
    return PrintAtResolution(doc, dpi, [&device] { return &device; }, messages, wait, scaling, options) ==
           PrintOutcome::Printed;
}

PrintOutcome PrintAtResolution(CTavolDoc& doc, double dpi, const std::function<QPagedPaintDevice*()>& chooseDevice,
                               MessageService& messages, const WaitNotice& wait, const PrintScaling& scaling,
                               const OutputOptions& options)
{
    return PrintPagesAtResolution(doc, {doc.currentPage()}, dpi, chooseDevice, messages, wait, scaling, options);
}

PrintOutcome PrintPagesAtResolution(CTavolDoc& doc, const std::vector<int>& pages, double dpi,
                                    const std::function<QPagedPaintDevice*()>& chooseDevice, MessageService& messages,
                                    const WaitNotice& wait, const PrintScaling& scaling,
                                    const OutputOptions& options)
{
    // An editing document is drawn from a copy opened for each page, as the command line opens the
    // saved composition, at the size the copy's paper gives (the paper as saved); a document opened
    // for one render is drawn as it is.
    const auto sizeFor = [dpi](double W, double H, int& w, int& h) {
        const auto s = printSizeForResolution(W, H, dpi);
        if (s) {
            w = s->width;
            h = s->height;
        }
        return s.has_value();
    };
    const PageOpener open = [&doc, &pages, sizeFor, &options](size_t k, std::unique_ptr<CTavolDoc>& copy,
                                                              std::string& failure) -> CTavolDoc* {
        if (doc.pictureSupply())
            return &doc;
        copy = RenderOnlyDocument::open(doc, sizeFor, true, failure, pages[k], options);
        return copy.get();
    };
    return PrintPagesAtResolution(open, pages.size(), doc.getPaperWidth(), doc.getPaperHeight(), dpi, chooseDevice,
                                  messages, wait, scaling, options);
}

PrintOutcome PrintPagesAtResolution(const PageOpener& open, size_t count, double paperWidth, double paperHeight,
                                    double dpi, const std::function<QPagedPaintDevice*()>& chooseDevice,
                                    MessageService& messages, const WaitNotice& wait, const PrintScaling& scaling,
                                    const OutputOptions& options)
{
    const auto size = printSizeForResolution(paperWidth, paperHeight, dpi);
    const std::string failed = formatMessage("Printing at %s dpi failed", shortestDouble(dpi));
    if (!size) {
        messages.showMessage(failed + "\n" + (std::isfinite(dpi) && dpi > 0
                                                  ? outputSizeProblem(paperPixels(paperWidth, dpi),
                                                                      paperPixels(paperHeight, dpi))
                                                  : std::string("The resolution must be a number above 0.")));
        return PrintOutcome::Failed;
    }
    // A printer profile that cannot be used stops the print before anything is drawn.
    std::string unusable;
    const std::shared_ptr<const ColourConversion> colours = outputColours(options, unusable);
    if (!colours) {
        messages.showMessage(failed + "\n" + unusable);
        return PrintOutcome::Failed;
    }
    QPagedPaintDevice* device = nullptr;
    QPainter painter;
    bool cut = false;
    // Asked once: every page shares the paper, so the answer of the first holds for all.
    std::optional<bool> fitted;
    const auto fail = [&](const std::string& reason) {
        if (painter.isActive())
            painter.end();
        messages.showMessage(failed + "\n" + reason);
        return PrintOutcome::Failed;
    };
    try {
        for (size_t k = 0; k < count; ++k) {
            // One page at a time: opened for it alone, rendered, printed and let go before the next.
            std::string reason;
            QImage picture;
            COLORREF paper = 0;
            double width = paperWidth, height = paperHeight;
            bool told = false;
            // Kept until the page is printed: its words are drawn on the device after the picture.
            std::unique_ptr<CTavolDoc> copy;
            CTavolDoc* drawn = nullptr;
            std::optional<OutputSize> drawnSize;
            {
                const WaitScope waiting(wait);
                drawn = open(k, copy, reason);
                told = !drawn && reason.empty();
                if (drawn) {
                    width = drawn->getPaperWidth();
                    height = drawn->getPaperHeight();
                    paper = drawn->getBackgroundColor();
                    drawnSize = printSizeForResolution(width, height, dpi);
                }
                // Cut marks are drawn on the device, as lines, with the words.
                OutputOptions pictureOptions = options;
                pictureOptions.cutMarks = false;
                if (drawn && drawnSize)
                    picture = renderPrintPicture(*drawn, *drawnSize, &reason, true, pictureOptions);
            }
            if (told) {
                if (painter.isActive())
                    painter.end();
                return PrintOutcome::Failed;
            }
            if (picture.isNull())
                return fail(reason.empty() ? std::string(kNotEnoughMemory) : reason);
            if (!device) {
                device = chooseDevice ? chooseDevice() : nullptr;
                if (!device)
                    return PrintOutcome::Cancelled;
            }
            std::optional<PrintPlacement> place;
            const QSize whole = picture.size();
            // The page in the picture: all of it, or its middle when a bleed surrounds it.
            const QRect inner = drawnSize ? QRect((whole.width() - drawnSize->width) / 2,
                                                  (whole.height() - drawnSize->height) / 2, drawnSize->width,
                                                  drawnSize->height)
                                          : QRect(QPoint(0, 0), whole);
            QRect kept = inner; // the part of the rendered picture printed, where place puts it
            bool cutHere = false;
            if (scaling.trueSize && !fitted.value_or(false)) {
                // The page's own centimetres, those of the paper the picture was rendered for, as
                // the printer must be asked for them to print them: a printer that prints 97 % of
                // what it is asked is asked for 1 / 0.97 of it.
                const auto trueSize =
                    placeTrueSize(printableAreaOf(*device), width / options.scaleX, height / options.scaleY);
                if (!trueSize)
                    return fail("The printer did not take the page.");
                QRect bare;
                if (trueSize->onSheet && trueSize->place.width > 0 && trueSize->place.height > 0)
                    bare = keptOfCutPage(inner.size() == whole ? picture : picture.copy(inner), trueSize->shown, paper)
                               .translated(inner.topLeft());
                if (trueSize->fits) {
                    place = trueSize->place;
                } else if (!bare.isEmpty()) {
                    // Only paper is lost: the page keeps its true size and loses its bare edge.
                    kept = bare;
                    picture = picture.copy(kept);
                    place = trueSize->place;
                    cut = cutHere = true;
                } else {
                    if (!fitted)
                        fitted = scaling.fitInstead &&
                                 scaling.fitInstead(trueSizeProblem(trueSize->tooWide, trueSize->tooTall));
                    if (!*fitted) {
                        if (painter.isActive())
                            painter.end();
                        return PrintOutcome::Cancelled;
                    }
                }
            }
            if (!place)
                place = placeOnPrintableArea(device->width(), device->height(), kept.width(), kept.height());
            if (place && !cutHere && kept.size() != whole) {
                // The bleed around the page goes past where the page lies, at the page's scale;
                // the device cuts what lies beyond its paper.
                const double sx = double(place->width) / kept.width(), sy = double(place->height) / kept.height();
                place = PrintPlacement{place->x - int(std::lround(kept.left() * sx)),
                                       place->y - int(std::lround(kept.top() * sy)),
                                       int(std::lround(whole.width() * sx)), int(std::lround(whole.height() * sy))};
                kept = QRect(QPoint(0, 0), whole);
            }
            // Into the printer's colours once, at the size printed, after the paper colour was
            // looked for at the edges in sRGB.
            if (!colours->apply(picture) && !colours->identity()) {
                picture = picture.convertToFormat(QImage::Format_RGB32);
                colours->apply(picture);
            }
            const bool started = k == 0 ? painter.begin(device) : device->newPage();
            if (!place || !started || !printPicture(painter, picture, *place))
                return fail("The printer did not take the page.");
            if (drawn) {
                // The words over the picture, as text: the whole page mapped where the picture's
                // pixels of it went, cut to the part printed.
                const double sx = double(place->width) / kept.width(), sy = double(place->height) / kept.height();
                const double left = place->x + (inner.left() - kept.left()) * sx;
                const double top = place->y + (inner.top() - kept.top()) * sy;
                painter.save();
                painter.setClipRect(QRect(place->x, place->y, place->width, place->height));
                Surface surface(painter);
                surface.setInk(colours);
                drawWordsApart(*drawn, surface,
                               {int(std::lround(left)), int(std::lround(top)),
                                int(std::lround(left + inner.width() * sx)) - 1,
                                int(std::lround(top + inner.height() * sy)) - 1});
                if (options.cutMarks)
                    CutMarks::draw(painter, CutMarks::of(*drawn), QRectF(left, top, inner.width() * sx, inner.height() * sy),
                                   width, height);
                painter.restore();
            }
        }
        if (painter.isActive() && !painter.end())
            return fail("The printer did not take the page.");
        if (cut)
            messages.showMessage(kTrueSizeCut);
        return PrintOutcome::Printed;
    } catch (const std::bad_alloc&) {
        return fail(kNotEnoughMemory);
    }
}

void printFitted(CTavolDoc& doc, Surface& target, const IntRect& area, const OutputOptions& options)
{
    const auto fitted = fitPageOnPrintableArea(area.width(), area.height(), doc.getPaperWidth(), doc.getPaperHeight());
    if (!fitted)
        return; // no room: nothing of the page can be shown
    std::string unusable;
    std::shared_ptr<const ColourConversion> colours = outputColours(options, unusable);
    if (!colours) {
        target.fail(unusable);
        return;
    }
    if (colours->identity())
        colours.reset();
    // The device is handed the page as drawn: its paper, words and lines drawn in the printer's
    // colours, and each picture converted once where its copy for this page is made.
    Surface surface(target.painter());
    surface.setFilteredPictures(target.filteredPictures());
    surface.setInk(colours);
    struct Told {
        Surface& from;
        Surface& to;
        ~Told()
        {
            if (from.failed())
                to.fail(from.failure());
        }
    } told{surface, target};
    const PrintPlacement& p = fitted->place;
    // The page's own rectangle, upright; turned, its width runs down the device.
    const int across = fitted->turned ? p.height : p.width, down = fitted->turned ? p.width : p.height;
    QPainter& painter = surface.painter();
    painter.save();
    painter.translate(area.left + p.x, area.top + p.y);
    if (fitted->turned) {
        // Clockwise: the page's top edge runs down the right side of its place.
        painter.translate(p.width, 0);
        painter.rotate(90);
    }
    surface.FillSolidRect({0, 0, across, down}, doc.getBackgroundColor());
    // An editing document is drawn from a copy opened for the fitted page, so that no picture is
    // held or handed to the device larger than it prints: one that is smaller keeps its own
    // pixels and the device scales it.
    std::unique_ptr<CTavolDoc> copy;
    CTavolDoc* drawn = &doc;
    if (!doc.pictureSupply()) {
        std::string reason;
        copy = RenderOnlyDocument::open(doc, RenderOnlyDocument::fixedPage({across, down}), false, reason, -1,
                                        options);
        if (!copy) {
            painter.restore();
            surface.fail(reason);
            return;
        }
        drawn = copy.get();
    }
    PictureSupply* supply = drawn->pictureSupply();
    if (supply)
        supply->convertInto(colours);
    RenderOverlay framed;
    // A frame on the paper's edge is what a bleed is there to avoid.
    framed.printFrame = !options.bleed;
    framed.bleed = options.bleed ? OutputOptions::kBleedMm / 10 : 0;
    renderComposition(*drawn, surface, {0, 0, across - 1, down - 1}, framed);
    if (options.cutMarks && !surface.failed())
        CutMarks::draw(painter, CutMarks::of(*drawn), QRectF(0, 0, across, down), drawn->getPaperWidth(),
                       drawn->getPaperHeight());
    if (supply)
        supply->convertInto(nullptr); // a document lent is left as it came
    painter.restore();
}

bool printFittedPage(CTavolDoc& doc, QPagedPaintDevice& device, std::string* failure, const OutputOptions& options)
{
    return printFittedPages(doc, {doc.currentPage()}, device, failure, options);
}

bool printFittedPages(CTavolDoc& doc, const std::vector<int>& pages, QPagedPaintDevice& device, std::string* failure,
                      const OutputOptions& options)
{
    std::string reason;
    if (!outputColours(options, reason)) {
        if (failure)
            *failure = reason;
        return false;
    }
    const auto fitted = fitPageOnPrintableArea(device.width(), device.height(), doc.getPaperWidth(), doc.getPaperHeight());
    // Each page drawn from a copy of its own, opened just before it is drawn and let go after;
    // the first is opened before the device starts, so that a picture that cannot be read any
    // more stops the print before a page is begun.
    const auto open = [&](int index, std::unique_ptr<CTavolDoc>& copy) -> CTavolDoc* {
        if (doc.pictureSupply() || !fitted)
            return &doc;
        const int across = fitted->turned ? fitted->place.height : fitted->place.width;
        const int down = fitted->turned ? fitted->place.width : fitted->place.height;
        try {
            copy = RenderOnlyDocument::open(doc, RenderOnlyDocument::fixedPage({across, down}), false, reason, index,
                                            options);
        } catch (const std::bad_alloc&) {
            copy.reset();
            reason = kNotEnoughMemory;
        }
        return copy.get();
    };
    std::unique_ptr<CTavolDoc> copy;
    CTavolDoc* drawn = pages.empty() ? nullptr : open(pages.front(), copy);
    if (!drawn) {
        if (failure)
            *failure = pages.empty() ? std::string("There is no page to print.") : reason;
        return false;
    }
    QPainter painter;
    if (!painter.begin(&device)) {
        if (failure)
            *failure = "The printer did not take the page.";
        return false;
    }
    bool ok = true;
    for (size_t k = 0; k < pages.size() && ok; ++k) {
        if (k > 0) {
            drawn = open(pages[k], copy);
            ok = drawn && device.newPage();
            if (!ok) {
                if (drawn)
                    reason = "The printer did not take the page.";
                break;
            }
        }
        try {
            Surface surface(painter);
            printFitted(*drawn, surface, {0, 0, device.width(), device.height()}, options);
            ok = !surface.failed();
            if (!ok)
                reason = surface.failure();
        } catch (const std::bad_alloc&) {
            ok = false;
            reason = kNotEnoughMemory;
        }
        copy.reset(); // its decoding threads are done with: nothing of it outlives the page
    }
    const bool ended = painter.end();
    if (!ended && ok)
        reason = "The printer did not take the page.";
    if (failure)
        *failure = reason;
    return ended && ok;
}

} // namespace tavol
