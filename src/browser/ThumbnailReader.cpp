#include "browser/ThumbnailReader.h"

#include "model/PictureLoader.h"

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

bool ThumbnailReader::read(fipImage& thumbnail, const std::string& path, const std::atomic<bool>* cancel)
{
    thumbnail.clear();

    // The size the picture has upright tells which side must keep 400 pixels.
    int w = 0, h = 0;
    if (!PictureLoader::readSize(path, w, h, PictureLoader::Orientation::Upright, nullptr, cancel) || w <= 0 ||
        h <= 0)
        return false;
    fipImage picture;
    if (!PictureLoader::load(picture, path, PictureLoader::Orientation::Upright, w >= h ? kMaxSide : 0,
                             w >= h ? 0 : kMaxSide, nullptr, nullptr, cancel))
        return false;

    if ((int(picture.getWidth()) != w || int(picture.getHeight()) != h) &&
        picture.getImageType() == FIT_BITMAP) {
        // Decoded at a reduced scale: reduce to the size the whole picture would have given.
        int tw = 0, th = 0;
        thumbnailSize(w, h, tw, th);
        thumbnail = FreeImage_Rescale(picture, tw, th, FILTER_BILINEAR);
    } else {
        thumbnail = FreeImage_MakeThumbnail(picture, kMaxSide, TRUE);
    }
    picture.clear();
    const bool drawable = thumbnail.isValid() && thumbnail.getImageType() == FIT_BITMAP &&
                          (thumbnail.getBitsPerPixel() == 32 || thumbnail.convertTo32Bits());
    if (!drawable)
        thumbnail.clear();
    return drawable;
}

} // namespace tavol
