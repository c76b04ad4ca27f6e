#pragma once

// The picture work done on held copies, on any thread: decoding a file into a copy for a place
// on the page, reducing, widening, turning, the display copies and the one-render resampling.
// Owns no picture beyond the call; never touches an object of the composition.

#include <FreeImagePlus.h>
#include <atomic>
#include <string>

namespace tavol {

// The longer side of a display copy, which rotated pictures draw from on screen.
constexpr int kDisplaySize = 550;

// After Qt's AVX code has run on a thread, FreeImage's SSE resampling runs slower until the
// upper halves of the vector registers are cleared: called before each FreeImage resampling.
void clearUpperVectors();

// A picture read whole where a smaller copy was asked for (formats libjpeg's scales do not
// serve) reduced once to just cover coverWidth x coverHeight; left alone when little would be
// saved or nothing was asked.
void reduceToCover(fipImage& picture, int coverWidth, int coverHeight);

// The picture as 32-bit pixels; one the library cannot convert stays as read.
void toThirtyTwoBits(fipImage& picture);

// The picture turned by n quarter turns counter-clockwise; one the library cannot turn stays.
void turnQuarters(fipImage& picture, int n);

// A copy of the whole picture whose longer side is at most kDisplaySize pixels (bilinear).
// A failed rescale leaves the copy at full size.
void makeDisplayCopy(fipImage& copy, const fipImage& source);

// The picture resampled once for output to exactly width x height (32 bits, opaque), through the
// Catmull-Rom cubic (SeparableFilter): sharp without the ringing of longer filters, in the time an
// averaging filter takes. threads share its rows. Left as it is when it cannot be.
void resampleTo(fipImage& picture, int width, int height, int threads = 1);

// The picture at location decoded for an object: at least coverWidth x coverHeight as stored
// (0 x 0 for the whole picture), 24 bits per pixel as photos are decoded or else 32, reduced once
// read when the format cannot be decoded smaller, then turned by quarterTurns, with its display
// copy unless withDisplay is false (a sharper copy: the display copy of the copy held serves).
// storedWidth and storedHeight receive the true size as stored, reason why it failed. cancel,
// when given and set, gives the decode up at its next read of the file.
bool decodeCopy(const std::string& location, int coverWidth, int coverHeight, int quarterTurns, fipImage& copy,
                fipImage& display, int& storedWidth, int& storedHeight, std::string& reason,
                const std::atomic<bool>* cancel = nullptr, bool withDisplay = true);

} // namespace tavol
