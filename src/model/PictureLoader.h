#pragma once

#include <string>

class fipImage;

namespace tavol {

// Reads picture files for the whole program: the format is found from the file's content, then
// from its name; pictures too large to hold are refused from their header, before any pixel is
// decoded. A JPEG comes either upright, the way its orientation tag says (thumbnails), or as its
// file stores it (a picture in a composition, which records its own quarter turns).
// Thread-safe: the composition reader decodes several files at once with it.
class PictureLoader {
public:
    // Largest picture accepted, in pixels (width x height): 2^28, about 268 megapixels, which
    // take 1 GiB at 32 bits per pixel.
    static constexpr long long kMaxPixels = 1LL << 28;

    enum class Orientation { Upright, AsStored };

    // Reads path into picture upright (a JPEG turned by its orientation tag), otherwise as the
    // file holds it (no conversion). With minWidth or minHeight above 0, a JPEG may be decoded at
    // libjpeg's 1/2, 1/4 or 1/8 scale: the smallest one whose picture, upright, still covers
    // minWidth x minHeight.
    // False, with the picture left empty, when the file cannot be read or is too large.
    static bool load(fipImage& picture, const std::string& path, int minWidth = 0, int minHeight = 0)
    {
        return load(picture, path, Orientation::Upright, minWidth, minHeight);
    }
    // The same in the orientation asked for; the size to cover is in that orientation too.
    // tagQuarterTurns, when given, receives the quarter turns counter-clockwise that the file's
    // orientation tag asks for (quarterTurnsForTag), 0 for a picture without one.
    static bool load(fipImage& picture, const std::string& path, Orientation orientation, int minWidth = 0,
                     int minHeight = 0, int* tagQuarterTurns = nullptr);

    // The picture's size from its header, in the orientation asked for.
    // False when the file is not a readable picture.
    static bool readSize(const std::string& path, int& width, int& height,
                         Orientation orientation = Orientation::Upright);

    // The quarter turns counter-clockwise that show a picture stored with this EXIF orientation
    // upright: 6 -> 3, 8 -> 1, 3 -> 2. A mirrored orientation gives its turn only (2 -> 0,
    // 4 -> 2, 5 -> 1, 7 -> 3); anything else 0.
    static int quarterTurnsForTag(int orientation);

    // The format of the file: content first, then name; -1 (FIF_UNKNOWN) when FreeImage cannot
    // read it.
    static int formatOf(const std::string& path);
};

} // namespace tavol
