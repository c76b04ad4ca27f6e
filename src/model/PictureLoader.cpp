#include "model/PictureLoader.h"

#include "platform/FreeImageMessages.h"
#include "platform/RegularFile.h"

#include <FreeImagePlus.h>
#include <algorithm>
#include <cmath>

namespace tavol {

namespace {

// Phones and cameras store upright photos sideways with an orientation tag; only JPEGs are read
// upright.
bool turnsUpright(FREE_IMAGE_FORMAT fif, PictureLoader::Orientation orientation)
{
    return fif == FIF_JPEG && orientation == PictureLoader::Orientation::Upright;
}

// The EXIF orientation of a loaded bitmap or header, 1 (as stored) when it has none.
int orientationTag(FIBITMAP* withMetadata)
{
    FITAG* tag = nullptr;
    if (!FreeImage_GetMetadata(FIMD_EXIF_MAIN, withMetadata, "Orientation", &tag) || !tag)
        return 1;
    if (FreeImage_GetTagType(tag) != FIDT_SHORT || FreeImage_GetTagCount(tag) < 1)
        return 1;
    return *static_cast<const unsigned short*>(FreeImage_GetTagValue(tag));
}

// Orientations 5 to 8 swap width and height.
bool swapsSides(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

// Size from the header alone, as stored, and the orientation tag; false when the plugin cannot
// read headers on their own.
bool headerSize(FREE_IMAGE_FORMAT fif, const std::string& path, long long& w, long long& h, int& orientation)
{
    if (!FreeImage_FIFSupportsNoPixels(fif))
        return false;
    FIBITMAP* header = FreeImage_Load(fif, path.c_str(), FIF_LOAD_NOPIXELS);
    if (!header)
        return false;
    w = FreeImage_GetWidth(header);
    h = FreeImage_GetHeight(header);
    orientation = fif == FIF_JPEG ? orientationTag(header) : 1;
    FreeImage_Unload(header);
    return true;
}

} // namespace

int PictureLoader::quarterTurnsForTag(int orientation)
{
    switch (orientation) {
    case 3:
    case 4: return 2;
    case 5:
    case 8: return 1;
    case 6:
    case 7: return 3;
    default: return 0;
    }
}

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

bool PictureLoader::readSize(const std::string& path, int& width, int& height, Orientation orientation)
{
    const FreeImageMessages quiet; // what the library says about a header is not worth telling
    const auto fif = FREE_IMAGE_FORMAT(formatOf(path));
    if (fif == FIF_UNKNOWN)
        return false;
    FIBITMAP* header = FreeImage_Load(fif, path.c_str(), FreeImage_FIFSupportsNoPixels(fif) ? FIF_LOAD_NOPIXELS : 0);
    if (!header)
        return false;
    width = int(FreeImage_GetWidth(header));
    height = int(FreeImage_GetHeight(header));
    if (turnsUpright(fif, orientation) && swapsSides(orientationTag(header)))
        std::swap(width, height);
    FreeImage_Unload(header);
    return true;
}

bool PictureLoader::load(fipImage& picture, const std::string& path, Orientation orientation, int minWidth,
                         int minHeight, int* tagQuarterTurns, std::string* reason)
{
    picture.clear();
    if (tagQuarterTurns)
        *tagQuarterTurns = 0;
    FreeImageMessages messages;
    const bool loaded = loadAsRead(picture, path, orientation, minWidth, minHeight, tagQuarterTurns);
    if (!loaded && reason)
        *reason = messages.text();
    return loaded;
}

bool PictureLoader::loadAsRead(fipImage& picture, const std::string& path, Orientation orientation, int minWidth,
                               int minHeight, int* tagQuarterTurns)
{
    const auto fif = FREE_IMAGE_FORMAT(formatOf(path));
    if (fif == FIF_UNKNOWN)
        return false;

    long long w = 0, h = 0;
    int tag = 1;
    const bool knowSize = headerSize(fif, path, w, h, tag);
    if (knowSize && (w <= 0 || h <= 0 || w * h > kMaxPixels))
        return false;

    const bool upright = turnsUpright(fif, orientation);
    int flags = upright ? JPEG_EXIFROTATE : 0;
    if (fif == FIF_JPEG && knowSize && (minWidth > 0 || minHeight > 0)) {
        // libjpeg decodes at 1/2, 1/4 or 1/8 of the size; FreeImage takes the largest reduction
        // that keeps the longer side at or above the hint. The hint asks for the reduction that
        // still covers the wanted size, in the file's own orientation.
        long long wantW = minWidth, wantH = minHeight;
        if (upright && swapsSides(tag))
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
    if (tagQuarterTurns && fif == FIF_JPEG)
        *tagQuarterTurns = quarterTurnsForTag(knowSize ? tag : orientationTag(dib));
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
