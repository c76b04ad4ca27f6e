#include "browser/ThumbnailReader.h"

#include "model/PictureLoader.h"
#include "platform/ColourConversion.h"

#include <FreeImagePlus.h>
#include <algorithm>

namespace tavol {

void ThumbnailReader::thumbnailSize(int w, int h, int& tw, int& th, int maxSide)
{
    if (w < maxSide && h < maxSide) {
        tw = w;
        th = h;
    } else if (w > h) {
        tw = maxSide;
        th = std::max(1, int(h * (double(maxSide) / w) + 0.5));
    } else {
        th = maxSide;
        tw = std::max(1, int(w * (double(maxSide) / h) + 0.5));
    }
}

bool ThumbnailReader::read(fipImage& thumbnail, const std::string& path, int maxSide, int& w, int& h,
                           const std::atomic<bool>* cancel)
{
    thumbnail.clear();
    w = h = 0;
    if (maxSide <= 0)
        return false;

    // The size the picture has upright, from the header of the file about to be decoded, tells
    // which side must keep maxSide pixels.
    fipImage picture;
    const PictureLoader::CoverChoice keepLongerSide = [maxSide](int width, int height, int& minWidth,
                                                               int& minHeight) {
        minWidth = width >= height ? maxSide : 0;
        minHeight = width >= height ? 0 : maxSide;
    };
    // Its colours are converted once it is thumbnail-sized: a 400-pixel picture, not a photo.
    PictureLoader::ColourLater colour;
    if (!PictureLoader::loadChoosingCover(picture, path, keepLongerSide, w, h, cancel, &colour) || w <= 0 || h <= 0)
        return false;

    if ((int(picture.getWidth()) != w || int(picture.getHeight()) != h) &&
        picture.getImageType() == FIT_BITMAP) {
        // Decoded at a reduced scale: reduce to the size the whole picture would have given.
        int tw = 0, th = 0;
        thumbnailSize(w, h, tw, th, maxSide);
        thumbnail = FreeImage_Rescale(picture, tw, th, FILTER_BILINEAR);
    } else {
        thumbnail = FreeImage_MakeThumbnail(picture, maxSide, TRUE);
    }
    picture.clear();
    const bool drawable = thumbnail.isValid() && thumbnail.getImageType() == FIT_BITMAP &&
                          (thumbnail.getBitsPerPixel() == 32 || thumbnail.convertTo32Bits());
    if (!drawable)
        thumbnail.clear();
    else if (colour)
        colour->apply(thumbnail);
    return drawable;
}

} // namespace tavol
