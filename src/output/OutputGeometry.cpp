/*
 * Turns paper sizes in centimetres, resolutions and pixel counts into output picture sizes,
 * generation dialog fields, file resolutions and placements on a printer's printable area, with no
 * widget or device involved. Every OutputSize returned has passed outputSizeAllowed, so a size is
 * either whole and within the limits or absent. The placement functions work in device pixels
 * relative to the printable area. placeTrueSize also reports overflow in centimetres, which
 * trueSizeProblem turns into the sentence shown to the user.
 */
#include "output/OutputGeometry.h"

#include "model/Geometry.h"

#include <algorithm>
#include <cmath>
#include <charconv>

namespace tavol {

namespace {

bool positive(double v)
{
    // NaN and infinities fail here, so callers reject them before any arithmetic rounds them.
    return std::isfinite(v) && v > 0;
}

std::optional<OutputSize> allowed(double w, double h)
{
    if (!outputSizeAllowed(w, h))
        return std::nullopt;
    // The cast is exact, because outputSizeAllowed has already required whole numbers no larger
    // than kMaxOutputSide.
    return OutputSize{int(w), int(h)};
}

// round() of a value already known to be finite and within the output limits.
double roundPixels(double v)
{
    return std::trunc(v + 0.5);
}

} // namespace

bool outputSizeAllowed(double w, double h)
{
    // Fractional sizes are refused rather than rounded, so callers round first; the pixel-count
    // test runs in double, where 32767 squared is still exact.
    if (!std::isfinite(w) || !std::isfinite(h) || w < 1 || h < 1 || w != std::trunc(w) || h != std::trunc(h))
        return false;
    return w <= kMaxOutputSide && h <= kMaxOutputSide && w * h <= double(kMaxOutputPixels);
}

double paperPixels(double cm, double dpi)
{
    return roundPixels(cm / 2.54 * dpi);
}

std::optional<OutputSize> outputSizeForResolution(double paperWidth, double paperHeight, double dpi)
{
    if (!positive(paperWidth) || !positive(paperHeight) || !positive(dpi))
        return std::nullopt;
    // The height multiplies in the other order from the width, as the header's formula gives it.
    // Example: 10 x 15 cm at 300 dpi gives 1181.10 -> 1181 across and 1771.65 -> 1772 down.
    return allowed(paperPixels(paperWidth, dpi), roundPixels(dpi * (paperHeight / 2.54)));
}

std::optional<OutputSize> printSizeForResolution(double paperWidth, double paperHeight, double dpi)
{
    if (!positive(paperWidth) || !positive(paperHeight) || !positive(dpi))
        return std::nullopt;
    return allowed(paperPixels(paperWidth, dpi), paperPixels(paperHeight, dpi));
}

std::optional<OutputSize> outputSizeForWidth(double paperWidth, double paperHeight, double width)
{
    if (!positive(paperWidth) || !positive(paperHeight) || !positive(width) || width > kMaxOutputSide)
        return std::nullopt;
    // The height follows the typed width, and a width with a fraction is refused by allowed.
    // Example: a 10 x 15 cm paper 1200 pixels wide gives 1200 x 1800.
    return allowed(width, roundPixels(paperHeight / paperWidth * width));
}

std::optional<OutputSize> outputSizeForHeight(double paperWidth, double paperHeight, double height)
{
    if (!positive(paperWidth) || !positive(paperHeight) || !positive(height) || height > kMaxOutputSide)
        return std::nullopt;
    return allowed(roundPixels(paperWidth / paperHeight * height), height);
}

GenerationFields fieldsFromResolution(double W, double H, double r)
{
    return {r, roundPixels(W / 2.54 * r), roundPixels(r * (H / 2.54))};
}

GenerationFields fieldsFromWidth(double W, double H, double w)
{
    const double h = roundPixels(H / W * w);
    // The resolution comes from the rounded height, not the typed width. Example: 29.7 x 21 cm
    // with width 1000 gives height 707, then 707 / 21 x 2.54 = 85.51 -> 86 dpi.
    return {roundPixels(h / H * 2.54), w, h};
}

GenerationFields fieldsFromHeight(double W, double H, double h)
{
    const double w = roundPixels(W / H * h);
    return {roundPixels(w / W * 2.54), w, h};
}

unsigned dotsPerMetre(int pixels, double cm)
{
    if (pixels <= 0 || !positive(cm))
        return 0;
    const double dpm = roundPixels(pixels / (cm / 100));
    // The upper bound keeps the value within a 32-bit unsigned. Example: 2339 pixels across 29.7
    // cm gives 2339 / 0.297 = 7875.42 -> 7875.
    return dpm >= 1 && dpm <= 4e9 ? unsigned(dpm) : 0;
}

std::optional<PrintPlacement> placeOnPrintableArea(int HR, int VR, double w, double h)
{
    if (HR <= 0 || VR <= 0 || !positive(w) || !positive(h))
        return std::nullopt;
    const int m = std::min(HR, VR) / 20;
    const double innerW = HR - 2 * m, innerH = VR - 2 * m;
    // Example: a 2000 x 1000 picture on 4800 x 6600 has m = 240 and an inner area of 4320 x 6120.
    // Since 1.375 is not below 0.5, it takes the full inner width: pad = round((6120 - 2160) / 2)
    // = 1980, giving (240, 2220) 4320 x 2160.
    if (double(VR) / HR < double(h) / w) {
        const int pad = int(roundHalfUp((innerW - innerH / h * w) * 0.5));
        return PrintPlacement{m + pad, m, int(innerW) - 2 * pad, int(innerH)};
    }
    const int pad = int(roundHalfUp((innerH - innerW / w * h) * 0.5));
    return PrintPlacement{m, m + pad, int(innerW), int(innerH) - 2 * pad};
}

std::optional<FittedPage> fitPageOnPrintableArea(int HR, int VR, double pageWidth, double pageHeight)
{
    if (HR <= 0 || VR <= 0 || !positive(pageWidth) || !positive(pageHeight))
        return std::nullopt;
    const double upright = std::min(HR / pageWidth, VR / pageHeight);
    const double turned = std::min(HR / pageHeight, VR / pageWidth);
    FittedPage out;
    // The comparison is strict, so a tie keeps the page upright.
    out.turned = turned > upright;
    const double s = out.turned ? turned : upright;
    const double across = out.turned ? pageHeight : pageWidth, down = out.turned ? pageWidth : pageHeight;
    // Never past the area for a rounding's sake, never empty.
    const int w = std::clamp(int(roundHalfUp(across * s)), 1, HR), h = std::clamp(int(roundHalfUp(down * s)), 1, VR);
    out.place = {(HR - w) / 2, (VR - h) / 2, w, h};
    return out;
}

std::optional<TrueSizePlacement> placeTrueSize(const PrintableArea& area, double pageWidth, double pageHeight)
{
    if (area.width <= 0 || area.height <= 0 || area.paperWidth <= 0 || area.paperHeight <= 0 ||
        !positive(area.dpiX) || !positive(area.dpiY) || !positive(pageWidth) || !positive(pageHeight))
        return std::nullopt;
    const double w = pageWidth / 2.54 * area.dpiX, h = pageHeight / 2.54 * area.dpiY;
    // Beyond any device: nothing of it could be placed, and the pixel counts leave int.
    if (w > 1e9 || h > 1e9)
        return std::nullopt;
    TrueSizePlacement out;
    // Papers and pages are described in whole points: a page may miss its paper by half a point
    // without being any other size.
    const bool wide = w > area.width + area.dpiX / 144, tall = h > area.height + area.dpiY / 144;
    out.fits = !wide && !tall;
    if (wide)
        out.tooWide = pageWidth - area.width / area.dpiX * 2.54;
    if (tall)
        out.tooTall = pageHeight - area.height / area.dpiY * 2.54;
    if (out.fits) {
        const int wp = int(roundHalfUp(w)), hp = int(roundHalfUp(h));
        // Centred on the sheet, then kept on the printable area; one larger by that half point
        // shares the overflow on both sides.
        const auto centred = [](int sheet, int offset, int room, int size) {
            // A page overflowing by that half point starts left of the area. Example: room 100 and
            // size 102 give -1, one pixel over each side; size 103 gives -2, two over on the left
            // and one on the right.
            if (size > room)
                return int(std::floor((room - size) / 2.0));
            const int x = int(roundHalfUp((sheet - size) / 2.0)) - offset;
            // Uneven margins can push the sheet-centred position off the area. Example: sheet
            // 1000, left 30, room 900, size 880 gives 60 - 30 = 30, clamped to 20.
            return std::clamp(x, 0, room - size);
        };
        out.place = {centred(area.paperWidth, area.left, area.width, wp),
                     centred(area.paperHeight, area.top, area.height, hp), wp, hp};
    } else if (w <= area.paperWidth + area.dpiX / 144 && h <= area.paperHeight + area.dpiY / 144) {
        // Centred on the sheet; what lies beyond the printable area is the printer's border.
        out.onSheet = true;
        const int wp = int(roundHalfUp(w)), hp = int(roundHalfUp(h));
        const int x = int(roundHalfUp((area.paperWidth - wp) / 2.0)) - area.left;
        const int y = int(roundHalfUp((area.paperHeight - hp) / 2.0)) - area.top;
        const int x0 = std::max(x, 0), x1 = std::min(x + wp, area.width);
        const int y0 = std::max(y, 0), y1 = std::min(y + hp, area.height);
        out.place = {x0, y0, x1 - x0, y1 - y0};
        // Example: sheet 1000 wide, printable from 50 for 900, page 960 pixels. Then x = 20 - 50 =
        // -30, the place spans 0 to 900, and shown runs from 30 / 960 = 0.031 to 930 / 960 = 0.969
        // of the page's width.
        out.shown = {double(x0 - x) / wp, double(y0 - y) / hp, double(x1 - x) / wp, double(y1 - y) / hp};
    }
    // A page larger than the sheet comes back with fits and onSheet both false and an empty place,
    // but with tooWide and tooTall set for the message.
    return out;
}

std::string trueSizeProblem(double tooWide, double tooTall)
{
    // To the nearest tenth, but never 0: a page over by a hair is still over.
    const auto tenths = [](double cm) {
        char text[32];
        // Example: 0.04 cm rounds to 0 tenths and is raised to 1, printing 0.1; 2.34 prints 2.3.
        const auto end = std::to_chars(text, text + sizeof text, std::max(1.0, std::round(cm * 10)) / 10,
                                       std::chars_format::fixed, 1);
        return std::string(text, end.ptr);
    };
    const bool wider = tooWide > 0, taller = tooTall > 0;
    if (!wider && !taller)
        return {};
    std::string text = "The page is ";
    if (wider)
        text += tenths(tooWide) + " cm wider";
    if (wider && taller)
        text += " and ";
    if (taller)
        text += tenths(tooTall) + " cm taller";
    return text + " than the printable area of the paper.";
}

} // namespace tavol
