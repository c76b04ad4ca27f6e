#pragma once

// The bench page shared by the benchmarks: an A4 landscape page at 300 dpi holding six photos of
// 9 x 6 cm in a 3 x 2 grid (the third turned by 17 degrees, the fifth cropped to its middle), and
// the synthetic photos it is made of, written once into the bench folder.
#include "BenchPhotos.h"
#include "model/Geometry.h"
#include "platform/Rect.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavol::bench {

constexpr double kPaperWidth = 29.7, kPaperHeight = 21.0; // A4 landscape
constexpr double kDpi = 300;
constexpr int kPageWidth = 3508, kPageHeight = 2480;
constexpr double kAngle = 17;

struct Placed {
    int photo;        // index into the photo list
    PageRect where;   // top, bottom, left, right in cm
    bool cropped;
    IntRect crop;     // picture pixels, left top right bottom
    bool rotated;
};

// The six pictures of the page for photos of photoW x photoH pixels.
std::vector<Placed> pageLayout(int photoW, int photoH);

// The .tavol file of the page with these six photos; returns its path.
std::string writeComposition(const std::string& path, const std::vector<std::string>& photos, int photoW, int photoH);

// The six photos of a bench page, w x h, in folder as name_0.jpg to name_5.jpg, each written from
// seed + its number when missing; returns their paths.
std::vector<std::string> benchPhotos(const std::string& folder, const std::string& name, int w, int h, uint32_t seed);

// The bench page of six 24-megapixel photos (6000 x 4000) in folder, photos written when missing;
// returns the composition's path.
std::string writeBenchPage24(const std::string& folder);

} // namespace tavol::bench
