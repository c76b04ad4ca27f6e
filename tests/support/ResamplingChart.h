#pragma once

// A fine-detail test chart for resampling and how far a resampled copy of it is from an ideal
// one, shared by the tests and the resampling benchmark; and the averaging resampling output used
// before (Qt's smooth scaling), to compare with. Never writes a file.

#include <FreeImagePlus.h>

namespace tavol::testing {

// A zone plate of size x size grey pixels (24 bits): 127.5 + 127.5 cos(a r^2) around the
// centre, its frequency rising with the radius to 0.9 of the picture's Nyquist limit at the corners.
fipImage zonePlate(int size);

// How a resampled copy of zonePlate(sourceSize) differs from the ideal resampling: the chart
// sampled exactly at each result pixel's centre where the result can hold its frequency, and flat
// mid-grey where it cannot (an ideal low-pass). Root mean square, in levels of 255; pixels within
// a fifth of the limit on either side are not counted, and neither is a rim of 4 pixels.
struct ChartError {
    double passBand = 0; // detail the result can hold: lost or moved
    double stopBand = 0; // detail it cannot: folded back as false patterns (aliasing)
    double total = 0;    // both together
};
ChartError chartError(const fipImage& resampled, int sourceSize);

// The resampling output did before: Qt's smooth scaling,
// averaging boxes when reducing, bilinear when enlarging, into a 32-bit bitmap.
fipImage smoothScaled(const fipImage& picture, int width, int height);

} // namespace tavol::testing
