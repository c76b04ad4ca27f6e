#include "model/PictureLoader.h"

#include <FreeImagePlus.h>
#include <algorithm>
#include <cmath>

namespace tavol {

namespace {

int loadFlags(FREE_IMAGE_FORMAT fif)
{
    // Phones and cameras store upright photos sideways with an orientation tag.
    return fif == FIF_JPEG ? JPEG_EXIFROTATE : 0;
}

bool exifSwapsSides(FIBITMAP* headerWithMetadata);

// Size from the header alone, as stored (before the orientation tag), and whether the tag swaps
// the sides; false when the plugin cannot read headers on their own.
bool headerSize(FREE_IMAGE_FORMAT fif, const std::string& path, long long& w, long long& h, bool& swaps)
{
    if (!FreeImage_FIFSupportsNoPixels(fif))
        return false;
    FIBITMAP* header = FreeImage_Load(fif, path.c_str(), FIF_LOAD_NOPIXELS | loadFlags(fif));
    if (!header)
        return false;
    w = FreeImage_GetWidth(header);
    h = FreeImage_GetHeight(header);
    swaps = fif == FIF_JPEG && exifSwapsSides(header);
    FreeImage_Unload(header);
    return true;
}

// EXIF orientations 5 to 8 swap width and height; the header-only load does not apply them.
bool exifSwapsSides(FIBITMAP* headerWithMetadata)
{
    FITAG* tag = nullptr;
    if (!FreeImage_GetMetadata(FIMD_EXIF_MAIN, headerWithMetadata, "Orientation", &tag) || !tag)
        return false;
    if (FreeImage_GetTagType(tag) != FIDT_SHORT || FreeImage_GetTagCount(tag) < 1)
        return false;
    const unsigned short orientation = *static_cast<const unsigned short*>(FreeImage_GetTagValue(tag));
    return orientation >= 5 && orientation <= 8;
}

} // namespace

int PictureLoader::formatOf(const std::string& path)
{
    FREE_IMAGE_FORMAT fif = FreeImage_GetFileType(path.c_str(), 0);
    if (fif == FIF_UNKNOWN)
        fif = FreeImage_GetFIFFromFilename(path.c_str());
    if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif))
        return FIF_UNKNOWN;
    return fif;
}

bool PictureLoader::readSize(const std::string& path, int& width, int& height)
{
    const auto fif = FREE_IMAGE_FORMAT(formatOf(path));
    if (fif == FIF_UNKNOWN)
        return false;
    FIBITMAP* header = FreeImage_Load(fif, path.c_str(),
                                      FreeImage_FIFSupportsNoPixels(fif) ? FIF_LOAD_NOPIXELS : loadFlags(fif));
    if (!header)
        return false;
    width = int(FreeImage_GetWidth(header));
    height = int(FreeImage_GetHeight(header));
    if (fif == FIF_JPEG && exifSwapsSides(header))
        std::swap(width, height);
    FreeImage_Unload(header);
    return true;
}

bool PictureLoader::load(fipImage& picture, const std::string& path, int minWidth, int minHeight)
{
    picture.clear();
    const auto fif = FREE_IMAGE_FORMAT(formatOf(path));
    if (fif == FIF_UNKNOWN)
        return false;

    long long w = 0, h = 0;
    bool swaps = false;
    const bool knowSize = headerSize(fif, path, w, h, swaps);
    if (knowSize && (w <= 0 || h <= 0 || w * h > kMaxPixels))
        return false;

    int flags = loadFlags(fif);
    if (fif == FIF_JPEG && knowSize && (minWidth > 0 || minHeight > 0)) {
        // libjpeg decodes at 1/2, 1/4 or 1/8 of the size; FreeImage takes the largest reduction
        // that keeps the longer side at or above the hint. The hint asks for the reduction that
        // still covers the wanted size, in the file's own orientation.
        long long wantW = minWidth, wantH = minHeight;
        if (swaps)
            std::swap(wantW, wantH);
        const double factor = std::min(1.0, std::max(double(wantW) / double(w), double(wantH) / double(h)));
        const long long hint = (long long)std::ceil(double(std::max(w, h)) * factor);
        if (hint > 0 && hint < 0x8000)
            flags |= int(hint << 16);
    }

    FIBITMAP* dib = FreeImage_Load(fif, path.c_str(), flags);
    if (!dib)
        return false;
    if (!FreeImage_HasPixels(dib)) {
        FreeImage_Unload(dib);
        return false;
    }
    picture = dib;
    return true;
}

} // namespace tavol
