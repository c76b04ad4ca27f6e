#pragma once

// Output sharpening: the unsharp mask a picture is given once it is resampled to the size it is
// printed at. Owns no picture beyond the call; never touches an object of the composition, and is
// never applied to the copies the screen shows.

#include <FreeImagePlus.h>

namespace tavol {

// How strongly a picture is sharpened for paper, its radius a length on paper so that the same
// print looks alike at any resolution. The default sharpens nothing. Plain value; any thread.
struct UnsharpMask {
    double radiusMm = 0; // the blur's standard deviation, in millimetres on paper
    double amount = 0;   // how much of the difference from the blur is added back
    int threshold = 0;   // differences of up to this many levels of 255 (noise, grain) are left alone

    bool sharpens() const { return radiusMm > 0 && amount > 0; }
    bool operator==(const UnsharpMask&) const = default;
};

// picture (24 or 32 bits per pixel) sharpened in place, at pixelsPerMm of its pixels to a
// millimetre of paper: blurred by a Gaussian of mask.radiusMm, then the difference of lightness
// from the blur, less the threshold, added amount times to each channel. Lightness only, so edges
// get no coloured fringes. threads share the blur. Left as it is when it cannot be (another kind
// of picture, memory that cannot be had) or when the mask sharpens nothing.
void sharpen(fipImage& picture, const UnsharpMask& mask, double pixelsPerMm, int threads = 1);

} // namespace tavol
