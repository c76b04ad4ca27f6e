#pragma once

#include "platform/Rect.h"

#include <array>
#include <string>
#include <vector>

// Pictures in other colour spaces than sRGB, made by the tests with Little CMS and libheif: the
// colours of a few sRGB patches converted into a profile, and the file told what it is in.
namespace tavol::testing {

// ICC profiles built here: a wide-gamut RGB one (BT.2020 primaries, D65, gamma 1.8), Adobe RGB
// (1998) from its published primaries, and a grey one (gamma 2.2).
std::string wideGamutProfile();
std::string adobeRgbProfile();
std::string greyProfile();
// A grey profile of linear light (gamma 1): its level 128 is sRGB's 188.
std::string linearGreyProfile();
// A printer's profile as the soft proof sees one: an output-class RGB device of muted primaries
// (sRGB's pure red, green and blue lie outside it), a warm paper white (XYZ 0.85, 0.87, 0.65) and
// a black that reflects 4 % of the light.
std::string paperPrinterProfile();
// profile (an RGB one of lcms's making, version 2) with a copyright text long enough that the
// whole takes at least atLeast bytes: a real profile of any size.
std::string paddedProfile(const std::string& profile, size_t atLeast);
// The bytes of a Little CMS profile (a cmsHPROFILE), which is closed.
std::string profileBytes(void* profile);

// Printer profiles built here, as colord's test profiles and a printer's paper would be:
// sRGB with its red and green channels swapped (what sRGB calls red, the device gets as green);
// sRGB whose black is raised to a paper's dark grey (device 0 prints at about sRGB 45);
// and an output profile of a small gamut with two tables: relative colorimetric clips colours it
// cannot print to its edge, perceptual keeps the low chroma (below 20) and compresses the rest.
std::string swappedRedGreenProfile();
std::string raisedBlackProfile();
std::string twoIntentProfile();

// colour, an sRGB colour, converted into the profile (relative colorimetric, black-point
// compensation), or from it into sRGB.
COLORREF fromSrgb(const std::string& profile, COLORREF colour);
COLORREF toSrgb(const std::string& profile, COLORREF colour);

// Four flat patches in the quadrants of a picture: top-left, top-right, bottom-left, bottom-right.
constexpr std::array<COLORREF, 4> kPatches = {RGB(200, 40, 40), RGB(40, 170, 60), RGB(40, 60, 190),
                                              RGB(230, 200, 60)};
// The centre of patch i of a w x h picture, y from the top.
void patchCentre(int i, int w, int h, int& x, int& y);

// Writes the patches, their colours converted into profile (none: left as they are), as a picture
// of w x h pixels in the format of path's extension (.jpg at quality 100, .png, .tif, .webp
// lossless), embedding embedded as its ICC profile when it is not empty. Returns the path.
std::string writePatches(const std::string& path, int w, int h, const std::string& profile,
                         const std::string& embedded);

// An 8-bit grey JPEG of w x h pixels all of level, embedding embedded as its ICC profile.
std::string writeGreyJpeg(const std::string& path, int w, int h, int level, const std::string& embedded);

// The PNG file in png with an iCCP chunk holding profile (compressed) after its header chunk,
// whatever libpng would think of the profile.
std::string withProfileChunk(const std::string& png, const std::string& profile);

// A JPEG of the patches converted into Adobe RGB with no profile, whose EXIF block says what
// cameras write of an Adobe RGB photo: colour space uncalibrated, interoperability index "R03".
std::string writeR03Jpeg(const std::string& path, int w, int h);

// Why HEIC files cannot be made here (libheif has no HEVC encoder), empty when they can.
std::string heicEncoderMissing();

struct HeicPicture {
    std::string icc;                  // embedded ICC profile, if any
    int primaries = 0, transfer = 0;  // an nclx colour description when primaries is above 0
    int orientation = 1;              // EXIF numbering; libheif writes it as the file's own turn
    int exifOrientation = 0;          // when above 0, an EXIF block saying this orientation too
};

// Writes the patches as a HEIC of w x h pixels (its pixels before any turn), their colours
// converted into the HEIC's profile when it has one; false when it cannot.
bool writeHeicPatches(const std::string& path, int w, int h, const HeicPicture& heic);

} // namespace tavol::testing
