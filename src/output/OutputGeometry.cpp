#include "output/OutputGeometry.h"

#include "model/Geometry.h"

#include <algorithm>
#include <cmath>
#include <charconv>

namespace tavol {

namespace {

bool positive(double v)
{
    return std::isfinite(v) && v > 0;
}

std::optional<OutputSize> allowed(double w, double h)
{
    if (!outputSizeAllowed(w, h))
        return std::nullopt;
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
    return dpm >= 1 && dpm <= 4e9 ? unsigned(dpm) : 0;
}

std::optional<PrintPlacement> placeOnPrintableArea(int HR, int VR, int w, int h)
{
    if (HR <= 0 || VR <= 0 || w <= 0 || h <= 0)
        return std::nullopt;
    const int m = std::min(HR, VR) / 20;
    const double innerW = HR - 2 * m, innerH = VR - 2 * m;
    if (double(VR) / HR < double(h) / w) {
        const int pad = int(roundHalfUp((innerW - innerH / h * w) * 0.5));
        return PrintPlacement{m + pad, m, int(innerW) - 2 * pad, int(innerH)};
    }
    const int pad = int(roundHalfUp((innerH - innerW / w * h) * 0.5));
    return PrintPlacement{m, m + pad, int(innerW), int(innerH) - 2 * pad};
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
            if (size > room)
                return int(std::floor((room - size) / 2.0));
            const int x = int(roundHalfUp((sheet - size) / 2.0)) - offset;
            return std::clamp(x, 0, room - size);
        };
        out.place = {centred(area.paperWidth, area.left, area.width, wp),
                     centred(area.paperHeight, area.top, area.height, hp), wp, hp};
    }
    return out;
}

std::string trueSizeProblem(double tooWide, double tooTall)
{
    // To the nearest tenth, but never 0: a page over by a hair is still over.
    const auto tenths = [](double cm) {
        char text[32];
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
