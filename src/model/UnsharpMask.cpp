#include "model/UnsharpMask.h"

#include "model/SeparableFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tavol {

namespace {

// Lightness in 256ths of a level (Rec. 601 weights, summing to 256).
int32_t lightness(const BYTE* p)
{
    return 29 * p[FI_RGBA_BLUE] + 150 * p[FI_RGBA_GREEN] + 77 * p[FI_RGBA_RED];
}

} // namespace

void sharpen(fipImage& picture, const UnsharpMask& mask, double pixelsPerMm, int threads)
{
    if (!mask.sharpens() || !(pixelsPerMm > 0) || !picture.isValid() || picture.getImageType() != FIT_BITMAP)
        return;
    const int bytes = int(picture.getBitsPerPixel()) / 8;
    if (bytes != 3 && bytes != 4)
        return;
    const int w = int(picture.getWidth()), h = int(picture.getHeight());
    const double sigma = mask.radiusMm * pixelsPerMm;
    fipImage blurred;
    if (!filterPicture(picture, FilterAxis::gaussian(w, sigma), FilterAxis::gaussian(h, sigma), blurred, threads))
        return;
    // Fixed point: the difference in 256ths of a level, the amount in 256ths.
    const int32_t threshold = mask.threshold * 256;
    const int32_t amount = int32_t(std::lround(mask.amount * 256));
    for (int y = 0; y < h; ++y) {
        BYTE* row = picture.getScanLine(unsigned(y));
        const BYTE* soft = blurred.getScanLine(unsigned(y));
        for (int x = 0; x < w; ++x, row += bytes, soft += 4) {
            int32_t d = lightness(row) - lightness(soft);
            // Shrunk by the threshold rather than cut at it: no step where it starts to act.
            if (d > threshold)
                d -= threshold;
            else if (d < -threshold)
                d += threshold;
            else
                continue;
            const int32_t add = d > 0 ? (d * amount + (1 << 15)) >> 16 : -((-d * amount + (1 << 15)) >> 16);
            if (add == 0)
                continue;
            for (const int c : {FI_RGBA_BLUE, FI_RGBA_GREEN, FI_RGBA_RED})
                row[c] = BYTE(std::clamp(row[c] + add, 0, 255));
        }
    }
}

} // namespace tavol
