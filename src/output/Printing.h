#pragma once

#include "output/ImageGeneration.h"
#include "output/OutputGeometry.h"
#include "output/OutputOptions.h"
#include "output/OutputRendering.h"

#include <QImage>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace tavol {

class CTavolDoc;
class MessageService;
class Surface;

// The two ways a composition reaches paper. Both draw on a QPagedPaintDevice: the desktop hands
// its QPrinter, the command line and the tests a PDF. User-interface thread (they draw the
// document's objects).

// Output shows the composition, never what only the page view shows (the selection's handles, the
// band, guides): none of these functions is told what is selected.

// Print at a resolution, first half: the page rendered at size like an output picture (background,
// filtered pictures), with the 1-pixel black frame on its outermost pixels. A null image when the
// size is not allowed, the memory cannot be had or a picture cannot be drawn; failure, when given,
// then receives the reason.
// wordsApart: the words on top are left out, for printPagesAtResolution to draw them as text.
QImage renderPrintPicture(CTavolDoc& doc, const OutputSize& size, std::string* failure = nullptr,
                          bool wordsApart = false, const OutputOptions& options = {});
// Print at a resolution, second half: one page on the device with the picture stretched into
// place (device pixels of the printable area), every source pixel, no smoothing. False when
// nothing could be drawn (empty picture or place, a device that does not start). Ends the
// device's document.
bool printPicture(QPagedPaintDevice& device, const QImage& picture, const PrintPlacement& place);
// The same on a painter already begun on the device's current page, which it leaves begun.
bool printPicture(QPainter& painter, const QImage& picture, const PrintPlacement& place);
// The same fitted: into placeOnPrintableArea(device width, device height, picture size).
bool printPicture(QPagedPaintDevice& device, const QImage& picture);

// The device's sheet and printable area, as placeTrueSize takes them.
PrintableArea printableAreaOf(const QPagedPaintDevice& device);

// How a page printed at a resolution lands on the printer's paper.
struct PrintScaling {
    // At 100 % (placeTrueSize: the page's centimetres are the paper's, centred on the sheet)
    // instead of fitted into the printable area with a margin (placeOnPrintableArea).
    bool trueSize = false;
    // Asked with trueSizeProblem's text when the page is larger than the printable area and cannot
    // be printed cut to it (see PrintAtResolution): true
    // prints it fitted instead; false, or none given, prints nothing (PrintOutcome::Cancelled,
    // nothing reported: the answer's owner says what it wants to).
    std::function<bool(const std::string& problem)> fitInstead;
};

// Both halves: w = round(W / 2.54 x dpi), h = round(H / 2.54 x dpi). An editing document is drawn
// from a copy opened for that page (RenderOnlyDocument), so the picture is the one the command
// line prints of the saved composition, and memory follows the page, not the photos. A resolution that is not a
// finite positive number, or gives a size that is not allowed, prints nothing and reports
// "Printing at %s dpi failed" (%s the resolution) with the reason on the next line, as does a page
// that cannot be rendered (memory, a picture that cannot be drawn) or printed.
// wait is told before and after the rendering; scaling says how the page lands on the paper.
// With options.printerProfile the page is converted into it (outputColours) once, as printed,
// before it reaches the device, and the words drawn apart as text in its colours; a profile that
// cannot be used is reported as above before anything is drawn.
// At true size, a page larger than the printable area but not than the sheet is printed at its
// true size all the same, cut to the printable area, when the rendered page holds nothing but
// the paper colour (its frame aside) where it is cut; the user is then told kTrueSizeCut.
// True when the page was printed.
bool PrintAtResolution(CTavolDoc& doc, double dpi, QPagedPaintDevice& device, MessageService& messages,
                       const WaitNotice& wait = {}, const PrintScaling& scaling = {},
                       const OutputOptions& options = {});

// What the user is told of a page printed at true size cut to the printable area.
inline constexpr const char* kTrueSizeCut =
    "The page was printed at its true size without its outer edge, which the printer cannot print: "
    "nothing but the paper colour lies there.";

// What became of a print at a resolution whose device is chosen after the rendering.
enum class PrintOutcome { Printed, Failed, Cancelled };

// The same with the device chosen once the page is rendered, as the desktop asks for its printer
// only then: chooseDevice is called after the rendering (the wait told false already) and gives
// the device, or null when the user cancelled, which reports nothing. A failure, before or after
// the choice, is reported as above; so is a device that gives no resolution for true size. A page
// too large for true size whose fitInstead says no is Cancelled. The device must stay alive until
// this returns.
PrintOutcome PrintAtResolution(CTavolDoc& doc, double dpi, const std::function<QPagedPaintDevice*()>& chooseDevice,
                               MessageService& messages, const WaitNotice& wait = {}, const PrintScaling& scaling = {},
                               const OutputOptions& options = {});

// Print at a resolution of several pages of doc (indices), one device page each, in that order: each
// page opened alone (a copy for that page, as above), rendered, printed and let go before the next
// is opened, so memory holds one page whatever the count. The device is chosen once the first
// page is rendered; a true-size question is asked once, its answer holding for every page. A
// failure on any page reports as above and ends the print; the caller drops what the device
// holds (the command line writes its PDF only when every page printed). A document opened for one
// render is drawn as it is: it holds one page, so it is given one index.
PrintOutcome PrintPagesAtResolution(CTavolDoc& doc, const std::vector<int>& pages, double dpi,
                                    const std::function<QPagedPaintDevice*()>& chooseDevice, MessageService& messages,
                                    const WaitNotice& wait = {}, const PrintScaling& scaling = {},
                       const OutputOptions& options = {});

// Where the pages of such a print come from: the document to draw the k-th page printed from,
// either one of the opener's own (left with the caller in copy, which drops it after the page) or
// a document it lends; null when the page cannot be had, with failure set to the reason, or left
// empty when the opener has told the user already.
using PageOpener = std::function<CTavolDoc*(size_t k, std::unique_ptr<CTavolDoc>& copy, std::string& failure)>;
// The same loop over count pages of a paper of paperWidth x paperHeight cm, from open.
PrintOutcome PrintPagesAtResolution(const PageOpener& open, size_t count, double paperWidth, double paperHeight,
                                    double dpi, const std::function<QPagedPaintDevice*()>& chooseDevice,
                                    MessageService& messages, const WaitNotice& wait = {},
                                    const PrintScaling& scaling = {}, const OutputOptions& options = {});

// The framework's print path, for one page fitted into area (device pixels) with its proportions
// kept, turned when that fits better (fitPageOnPrintableArea): the fitted rectangle filled with the
// paper colour, then output rendering with the page mapped onto it less its last row and column,
// so the page and its frame cover exactly that rectangle. An editing document is drawn from a copy
// opened for one render of the fitted rectangle (RenderOnlyDocument): each picture is decoded no
// larger than the page shows it and resampled down to its rectangle there, never up (a smaller
// picture keeps its pixels and the device scales it), so no picture reaches the device at more
// than the resolution it prints at. A picture that cannot be had leaves the surface failed with
// the reason. With options.printerProfile each picture is converted into it once, at the size of
// its copy, and so are the paper colour, the words and the frame; a profile that cannot be used
// (outputColours) leaves the surface failed with the reason before anything is drawn.
void printFitted(CTavolDoc& doc, Surface& surface, const IntRect& area, const OutputOptions& options = {});

// The same onto a whole paged device (its printable area); ends the device's document. Print and
// Print Preview both draw through it, so the preview shows what prints.
// False when the device does not start, the printer profile cannot be used or a picture cannot be
// had (then nothing is printed when that is known before drawing); failure, when given, then
// receives the reason.
bool printFittedPage(CTavolDoc& doc, QPagedPaintDevice& device, std::string* failure = nullptr,
                     const OutputOptions& options = {});
// The same for several pages of doc (indices), one device page each, in that order, each drawn
// from a copy of its own opened just before it is drawn and let go after (one page held at a
// time). A page that cannot be had ends the print there, with the reason.
bool printFittedPages(CTavolDoc& doc, const std::vector<int>& pages, QPagedPaintDevice& device,
                      std::string* failure = nullptr, const OutputOptions& options = {});

} // namespace tavol
