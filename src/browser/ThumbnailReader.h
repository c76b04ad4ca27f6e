#pragma once

#include <atomic>
#include <string>

class fipImage;

namespace tavol {

// Reads a picture file as a thumbnail of at most 400 pixels (or the side asked for) on its longer
// side, the right way up, 32 bits per pixel so the strip draws it without converting it on every
// paint.
//
// A JPEG is decoded at libjpeg's smallest scale (1/2, 1/4, 1/8) whose longer side still reaches
// that side and then reduced to exactly the size that reducing the whole picture would give, so
// a 24-megapixel photo costs a fraction of a full decode. Other formats are read whole and reduced
// the same way (a HEIF photo is averaged down while it is taken from its decoder). Only the
// picture being reduced is ever held at full size. The thumbnail's colours are converted into
// sRGB from the picture's profile once it is reduced.
//
// Headless; any thread (the thumbnail worker calls it).
class ThumbnailReader {
public:
    static constexpr int kMaxSide = 400;

    // The thumbnail size of a w x h picture: sides below maxSide both kept; otherwise the longer
    // side (the height when they are equal) becomes maxSide and the other follows the
    // proportions, rounded to the nearest pixel and at least 1.
    static void thumbnailSize(int w, int h, int& tw, int& th, int maxSide = kMaxSide);

    // False, with the thumbnail left empty, when the file is not a readable picture, is too large
    // to open, or cannot be reduced, or when cancel (when given) became true while it was read.
    static bool read(fipImage& thumbnail, const std::string& path, const std::atomic<bool>* cancel = nullptr)
    {
        int width = 0, height = 0;
        return read(thumbnail, path, kMaxSide, width, height, cancel);
    }
    // The same with the longer side at most maxSide; width and height receive the whole
    // picture's size, upright.
    static bool read(fipImage& thumbnail, const std::string& path, int maxSide, int& width, int& height,
                     const std::atomic<bool>* cancel = nullptr);
};

} // namespace tavol
