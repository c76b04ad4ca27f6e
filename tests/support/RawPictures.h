#pragma once

#include <functional>
#include <string>

// Camera RAW files made by the tests, byte by byte, since LibRaw reads but cannot write: small
// DNGs (a TIFF whose sensor directory holds uncompressed 16-bit Bayer data) whose camera sees in
// linear sRGB, so that what a decode gives can be told from what was written. Never writes a
// file itself: the bytes are the caller's to write or to cut.
namespace tavol::testing {

// Light on the sensor at a pixel, each channel a fraction of full scale, linear.
struct Light {
    double red = 0, green = 0, blue = 0;
};

struct DngShape {
    int width = 64, height = 48; // the sensor's pixels written
    // What the sensor sees at (x, y), y from the top.
    std::function<Light(int x, int y)> light = [](int, int) { return Light{0.5, 0.5, 0.5}; };
    // The size the sensor's directory declares, when other than width x height (its data stays
    // width x height).
    long long declaredWidth = 0, declaredHeight = 0;
    int orientation = 1; // EXIF orientation of the frame
    enum class Preview { None, Rgb, Jpeg } preview = Preview::None;
    int previewWidth = 32, previewHeight = 24;
    unsigned char previewRed = 0, previewGreen = 0, previewBlue = 255; // one flat colour
};

// A DNG as its shape says: the preview, if any, in the first directory and the sensor's data in a
// sub-directory, as converters write them; without a preview, the sensor's data in the first.
std::string dngBytes(const DngShape& shape);

} // namespace tavol::testing
