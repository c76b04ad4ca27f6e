#include "model/PictureLoader.h"

#include "platform/FreeImageMessages.h"
#include "platform/RegularFile.h"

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

FIBITMAP* PictureLoader::toEightBitsPerChannel(FIBITMAP* dib)
{
    if (!dib)
        return nullptr;
    switch (FreeImage_GetImageType(dib)) {
    case FIT_BITMAP: return FreeImage_Clone(dib);
    case FIT_UINT16:
    case FIT_INT16:
    case FIT_UINT32:
    case FIT_INT32:
    case FIT_FLOAT:
    case FIT_DOUBLE:
    case FIT_COMPLEX: return FreeImage_ConvertToStandardType(dib, TRUE);
    case FIT_RGB16: return FreeImage_ConvertTo24Bits(dib);
    case FIT_RGBA16: return FreeImage_ConvertTo32Bits(dib);
    case FIT_RGBF: return FreeImage_ToneMapping(dib, FITMO_DRAGO03, 0, 0);
    case FIT_RGBAF: {
        // Tone mapping takes no alpha: the colour goes through it, the transparency is lost.
        FIBITMAP* rgb = FreeImage_ConvertToRGBF(dib);
        FIBITMAP* mapped = rgb ? FreeImage_ToneMapping(rgb, FITMO_DRAGO03, 0, 0) : nullptr;
        FreeImage_Unload(rgb);
        return mapped;
    }
    default: return nullptr;
    }
}

int PictureLoader::formatOf(const std::string& path)
{
    // FreeImage opens the file to look at it: a FIFO would block it, a device feed it forever.
    if (!RegularFile::isRegular(path))
        return FIF_UNKNOWN;
    FREE_IMAGE_FORMAT fif = FreeImage_GetFileType(path.c_str(), 0);
    if (fif == FIF_UNKNOWN)
        fif = FreeImage_GetFIFFromFilename(path.c_str());
    if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif))
        return FIF_UNKNOWN;
    return fif;
}

bool PictureLoader::readSize(const std::string& path, int& width, int& height)
{
    const FreeImageMessages quiet; // what the library says about a header is not worth telling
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

bool PictureLoader::load(fipImage& picture, const std::string& path, int minWidth, int minHeight,
                         std::string* reason)
{
    picture.clear();
    FreeImageMessages messages;
    const bool loaded = loadAsRead(picture, path, minWidth, minHeight);
    if (!loaded && reason)
        *reason = messages.text();
    return loaded;
}

bool PictureLoader::loadAsRead(fipImage& picture, const std::string& path, int minWidth, int minHeight)
{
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
    if (FreeImage_GetImageType(dib) != FIT_BITMAP) {
        // Grey and colour of 16 bits, integers and floats, high dynamic range: 8 bits per channel
        // from here on, so that every drawing and thumbnail shows them. A picture that cannot be
        // converted is refused rather than drawn blank.
        FIBITMAP* standard = toEightBitsPerChannel(dib);
        FreeImage_Unload(dib);
        if (!standard)
            return false;
        dib = standard;
    }
    picture = dib;
    return true;
}

} // namespace tavol
