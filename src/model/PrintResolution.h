#pragma once

// How many of a picture's own pixels land on each inch of paper where it is printed, and which
// pictures of a page print too coarsely for the threshold they are held to. Pure arithmetic over
// what the objects already know (true size, crop, rectangle on the page): it must never read a
// picture, a file or a setting, and never depends on the copy held for the screen.

#include "model/Geometry.h"

#include <optional>
#include <string>
#include <vector>

namespace tavol {

class CDrawableImage;
class Page;

// A picture's pixels per inch of paper, across and down its rectangle, and the lower of the two
// rounded: the figure the user is told.
struct PrintResolution {
    double across = 0;
    double down = 0;
    int ppi = 0;
    friend bool operator==(const PrintResolution&, const PrintResolution&) = default;
};

// Below this many pixels per inch a print shows its pixels or looks soft at reading distance.
inline constexpr int kDefaultLowResolutionPpi = 150;
// What the threshold may be set to: below the least every picture would pass, above the most
// even a camera's full frame on a postcard would be called soft.
inline constexpr int kLeastLowResolutionPpi = 10;
inline constexpr int kMostLowResolutionPpi = 1200;
// The largest figure told: a picture squeezed into a hair's width still has a number that fits.
inline constexpr int kMostPpi = 1000000000;

// pixelsAcross x pixelsDown of a picture spread over rect (centimetres on the paper): each side's
// pixels divided by that side's length in inches (cm / 2.54). Nothing when either count or
// either side is not a positive finite number.
std::optional<PrintResolution> printResolution(double pixelsAcross, double pixelsDown, const PageRect& rect);

// Of a picture object: what it shows in its true pixels (its crop while cropped by a rectangle
// that lies on the picture, else the whole picture, both after its quarter turns) over its
// rectangle, unturned (a free turn tilts the rectangle and changes none of its sides). A missing
// picture counts with the size its record gave (turned by its quarter turns); nothing when its
// size is not known, as for a picture whose size nobody read yet.
std::optional<PrintResolution> printResolution(const CDrawableImage& image);

// The threshold as kept in a setting: 0 (or less) turns the warnings off and stays 0; other
// values are brought within the range.
int lowResolutionThreshold(long long setting);

// A picture that prints below the threshold: its index on the page, its file's name as the user
// sees it (no folder) and the figure.
struct SoftPicture {
    int index = 0;
    std::string name;
    int ppi = 0;
};
// The pictures of page, in index order, whose figure is below threshold (rounded, as told); none
// for a threshold of 0.
std::vector<SoftPicture> softPictures(const Page& page, int threshold);

// "IMG_3.JPG prints at 96 ppi and may look soft."
std::string softPictureLine(const SoftPicture& picture);

} // namespace tavol
