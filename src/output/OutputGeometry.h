#pragma once

#include <optional>
#include <string>

namespace tavol {

// The arithmetic of output pictures and printed pages, kept apart from every surface so that the
// dialogs, the command line and the tests share one rule. round(x) is the integer part of x + 0.5.

// An output picture size in pixels.
struct OutputSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const OutputSize&, const OutputSize&) = default;
};

// Largest output picture: each side at most 32767 pixels (the longest line the raster engine
// draws exactly) and 2^28 pixels in all (1 GiB at 32 bits per pixel; the 24-bit copy written to
// the file comes on top). A3 at 600 dpi, 7016 x 9921, is well inside.
constexpr int kMaxOutputSide = 32767;
constexpr long long kMaxOutputPixels = 1LL << 28;

// True when w x h pixels can be rendered and saved: both sides at least 1 and within the limits.
bool outputSizeAllowed(double width, double height);

// Paper length in centimetres at a resolution in dots per inch -> pixels: round(cm / 2.54 x dpi).
double paperPixels(double cm, double dpi);

// The picture of a paper of paperWidth x paperHeight cm at dpi: (round(W / 2.54 x r),
// round(r x (H / 2.54))). Nothing when the paper or the resolution is not a finite positive
// number or the result is not an allowed size.
std::optional<OutputSize> outputSizeForResolution(double paperWidth, double paperHeight, double dpi);

// The same as printing at a resolution computes it: (round(W / 2.54 x r), round(H / 2.54 x r)).
std::optional<OutputSize> printSizeForResolution(double paperWidth, double paperHeight, double dpi);

// The picture of that paper given its width in pixels; the height follows the paper's proportions:
// h = round(H / W x w). Nothing for a width or result that is not allowed.
std::optional<OutputSize> outputSizeForWidth(double paperWidth, double paperHeight, double width);

// Given its height in pixels: w = round(W / H x h).
std::optional<OutputSize> outputSizeForHeight(double paperWidth, double paperHeight, double height);

// The three fields of the generation dialog after the user typed one of them. Each rule reads the
// typed value, computes the others with round() and writes them all; the typed value stays as it
// is, and after a width or height the resolution is a whole number that the sizes are not
// recomputed from. Example on 29.7 x 21 cm: 200 dpi -> 2339 x 1654; width 1000 -> height 707 and
// 86 dpi; height 500 -> width 707 and 60 dpi. No check of the values: the dialog shows what the
// rules give, and generation refuses a size that is not allowed.
struct GenerationFields {
    double resolution = 0;
    double width = 0;
    double height = 0;
};
// w = round(W / 2.54 x r); h = round(r x (H / 2.54))
GenerationFields fieldsFromResolution(double paperWidth, double paperHeight, double resolution);
// h = round(H / W x w); r = round(h / H x 2.54)
GenerationFields fieldsFromWidth(double paperWidth, double paperHeight, double width);
// w = round(W / H x h); r = round(w / W x 2.54)
GenerationFields fieldsFromHeight(double paperWidth, double paperHeight, double height);

// The resolution a picture of `pixels` across `cm` of paper prints at, in dots per metre, as
// picture files store it: round(pixels / (cm / 100)). 0 when it cannot be told.
unsigned dotsPerMetre(int pixels, double cm);

// Where a printed picture lands on the printable area.
struct PrintPlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PrintPlacement&, const PrintPlacement&) = default;
};

// Fits a picture of w x h pixels into a printable area of HR x VR device pixels, proportions kept,
// centred inside a margin m = min(HR, VR) / 20 (integer division). The inner area is
// W' = HR - 2m by H' = VR - 2m, from (m, m).
//   VR / HR < h / w (the picture is relatively taller than the whole area): full inner height,
//     pad = round((W' - H' / h x w) x 0.5), drawn at (m + pad, m), size (W' - 2 pad) x H';
//   otherwise: full inner width, pad = round((H' - W' / w x h) x 0.5), drawn at (m, m + pad),
//     size W' x (H' - 2 pad).
// The ratio test uses the whole area but the fit uses the inner one, so in a narrow band of
// ratios pad is negative and the picture reaches a few pixels into the margin; that is kept.
// Example: 1654 x 2339 on 4800 x 6800 -> (240, 345) 4320 x 6110; on 4800 x 6600 pad is -3 ->
// (237, 240) 4326 x 6120. Nothing for an empty area or picture.
// w and h may be any lengths in the picture's proportions (pixels, centimetres).
std::optional<PrintPlacement> placeOnPrintableArea(int HR, int VR, double w, double h);

// A page placed on a printer's printable area as large as it goes with its proportions kept.
struct FittedPage {
    // Device pixels from the printable area's top-left: the rectangle the page covers there.
    PrintPlacement place;
    // Turned a quarter clockwise: the page's top runs down the right side of place, its left edge
    // along place's top, so place is as wide as the page is tall (in proportion).
    bool turned = false;
    friend bool operator==(const FittedPage&, const FittedPage&) = default;
};

// Fits a page of pageWidth x pageHeight (centimetres) into a printable area of HR x VR device
// pixels (square ones), proportions kept, with no margin of its own: the scale is
// s = min(HR / pageWidth, VR / pageHeight), the page covers w = round(pageWidth x s) by
// h = round(pageHeight x s) at ((HR - w) / 2, (VR - h) / 2), integer halves. Turned a quarter the
// page is fitted the same way with its sides swapped, and it is turned when that scale is larger
// (a landscape page on portrait paper), never on a tie. Example: 15 x 10 cm on 4800 x 6600 ->
// turned, (200, 0) 4400 x 6600 (unturned it would be 4800 x 3200). Nothing for an empty area or a
// page that is not a finite positive size.
std::optional<FittedPage> fitPageOnPrintableArea(int HR, int VR, double pageWidth, double pageHeight);

// A printer's paper as its device gives it: the whole sheet, paperWidth x paperHeight device
// pixels, and the printable area on it, width x height device pixels from (left, top) of the
// sheet, where the device's own coordinates start; dpiX and dpiY device pixels make an inch.
struct PrintableArea {
    int paperWidth = 0;
    int paperHeight = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    double dpiX = 0;
    double dpiY = 0;
};

// A page printed at its true size: its centimetres are the paper's.
struct TrueSizePlacement {
    bool fits = false;
    // In device pixels from the printable area's top-left, as the device draws (when it fits).
    PrintPlacement place;
    // How much the page exceeds the printable area across and down, in centimetres; 0 for a side
    // that fits.
    double tooWide = 0;
    double tooTall = 0;
    // A page that does not fit the printable area but fits the sheet: centred on the sheet as a
    // page that fits is, only its part on the printable area can be printed. place is then that
    // part, in device pixels as above, and shown the same part of the page as fractions of its
    // width and height (0 to 1 from its top-left), so the caller can tell what would be cut.
    bool onSheet = false;
    struct Part {
        double left = 0, top = 0, right = 1, bottom = 1;
    } shown;
};

// Places a page of pageWidth x pageHeight cm at 100 %: w = round(pageWidth / 2.54 x dpiX) by
// h = round(pageHeight / 2.54 x dpiY) device pixels. It fits when it is at most half a point
// (dpi / 144 device pixels) larger than the printable area either way, since paper and page
// sizes are given in whole points (Qt's A4 is 595 x 842 pt, the paper 595.28 x 841.89): a page of
// A4 paper fits a printer's A4 without margins. It is centred on the whole sheet, at
// round((paperWidth - w) / 2) - left across, then moved the least that keeps it inside the
// printable area when the printer's margins are not even; a page larger than the area by that
// half point is centred on the area, floor((width - w) / 2). Likewise down. A page that does not
// fit says by how much each side is larger than the printable area:
// pageWidth - width / dpiX x 2.54 for a side too wide; when it is within the sheet (by the same
// half point) it is onSheet, with the part the printable area shows. Nothing for an empty area, a
// resolution or
// a page that is not a finite positive number.
// Example: 10 x 15 cm on A4 portrait at 1200 dpi (9921 x 14031, printable from (200, 200) 9521 x
// 13631) -> 4724 x 7087 at (2399, 3272), centred on the sheet.
std::optional<TrueSizePlacement> placeTrueSize(const PrintableArea& area, double pageWidth, double pageHeight);

// What the user is told of a page too large for true size:
// "The page is 2.3 cm wider and 1.1 cm taller than the printable area of the paper.", or only the
// side that does not fit. Amounts to the nearest tenth of a centimetre, at least 0.1.
// Empty when neither amount is positive.
std::string trueSizeProblem(double tooWide, double tooTall);

} // namespace tavol
