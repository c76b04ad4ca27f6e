/*
 * Prepares pictures held in FreeImage bitmaps. decodeCopy loads a file at a fixed cover size,
 * keeps 24-bit photos as they are and widens other pictures to 32 bits. It then reduces what the
 * loader could not shrink, turns the picture and makes a small display copy. Each helper takes the
 * picture by reference and replaces it only when the library returns a new bitmap, so a failed
 * step leaves the picture as it was. clearUpperVectors is called before each FreeImage rescale.
 */
#include "model/PictureDecoding.h"

#include "model/PictureLoader.h"
#include "model/SeparableFilter.h"
#include "platform/PictureView.h"

#include <algorithm>
#include <cmath>

namespace tavol {

#if defined(__x86_64__) || defined(__i386__)
namespace {
// Only this function is compiled for AVX, so the instruction is emitted without the whole file
// needing AVX; it runs only after the run-time check below.
__attribute__((target("avx"))) void clearUpperVectorsAvx()
{
    __builtin_ia32_vzeroupper();
}
} // namespace

void clearUpperVectors()
{
    // As a function static, the processor is asked once per process, and its initialisation is
    // thread-safe.
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        clearUpperVectorsAvx();
}
#else
void clearUpperVectors() {}
#endif

void reduceToCover(fipImage& picture, int coverWidth, int coverHeight)
{
    // A single positive side still sets the factor, because the other side's ratio is then zero or
    // less.
    if (!picture.isValid() || (coverWidth <= 0 && coverHeight <= 0))
        return;
    const double w = picture.getWidth(), h = picture.getHeight();
    // The larger ratio makes both sides cover. For example, 4000 x 3000 covering 1000 x 1000 gives
    // max(0.25, 0.333) = 0.333, so 1334 x 1000.
    const double factor = std::max(coverWidth / w, coverHeight / h);
    if (!(factor < 0.75)) // not worth a resampling: little would be saved
        return;
    const int tw = std::max(1, int(std::ceil(w * factor))), th = std::max(1, int(std::ceil(h * factor)));
    clearUpperVectors();
    // The fipImage takes the new bitmap and frees the old one; a failed rescale leaves the picture
    // whole.
    if (FIBITMAP* reduced = FreeImage_Rescale(picture, tw, th, FILTER_BILINEAR))
        picture = reduced;
}

void toThirtyTwoBits(fipImage& picture)
{
    if (picture.getImageType() == FIT_BITMAP && picture.getBitsPerPixel() == 32)
        return;
    // Photos come from the decoder with 24 bits, and the library's own conversion of those takes
    // about as long as decoding them: they are widened here row by row instead.
    if (picture.getImageType() == FIT_BITMAP && picture.getBitsPerPixel() == 24) {
        const unsigned w = picture.getWidth(), h = picture.getHeight();
        if (FIBITMAP* wide = FreeImage_Allocate(int(w), int(h), 32)) {
            // The resolution is copied so the widened picture keeps its physical size.
            FreeImage_SetDotsPerMeterX(wide, FreeImage_GetDotsPerMeterX(picture));
            FreeImage_SetDotsPerMeterY(wide, FreeImage_GetDotsPerMeterY(picture));
            for (unsigned y = 0; y < h; ++y) {
                const BYTE* from = FreeImage_GetScanLine(picture, int(y));
                BYTE* to = FreeImage_GetScanLine(wide, int(y));
                // Source and destination use the same FI_RGBA_ channel offsets, stepping 3 and 4
                // bytes per pixel; alpha is set fully opaque.
                for (unsigned x = 0; x < w; ++x, from += 3, to += 4) {
                    to[FI_RGBA_BLUE] = from[FI_RGBA_BLUE];
                    to[FI_RGBA_GREEN] = from[FI_RGBA_GREEN];
                    to[FI_RGBA_RED] = from[FI_RGBA_RED];
                    to[FI_RGBA_ALPHA] = 0xFF;
                }
            }
            picture = wide;
            return;
        }
    }
    // Reached for every other type or depth, and when allocating the wider bitmap failed.
    picture.convertTo32Bits();
}

void turnQuarters(fipImage& picture, int n)
{
    // The count is brought into 0..3: -1 becomes 3 and 5 becomes 1.
    n = ((n % 4) + 4) % 4;
    if (n == 0 || !picture.isValid())
        return;
    FIBITMAP* turned = FreeImage_Rotate(picture, 90.0 * n);
    // The rotation is retried only for standard bitmaps that widened to 32 bits; otherwise the
    // picture stays unturned.
    if (!turned && picture.getImageType() == FIT_BITMAP && picture.convertTo32Bits())
        turned = FreeImage_Rotate(picture, 90.0 * n); // the depths the library does not turn (4 bits)
    if (turned)
        picture = turned;
}

void makeDisplayCopy(fipImage& copy, const fipImage& source)
{
    copy.clear();
    FIBITMAP* src = bitmapOf(source);
    if (!src)
        return;
    const double w = FreeImage_GetWidth(src), h = FreeImage_GetHeight(src);
    int tw = int(w), th = int(h);
    // For example, 4000 x 3000 becomes 550 x trunc(412.5 + 0.5) = 550 x 413. A square picture
    // falls to the second branch.
    if (w > h && w > kDisplaySize) {
        tw = kDisplaySize;
        th = int(std::trunc(kDisplaySize / w * h + 0.5));
    } else if (w <= h && h > kDisplaySize) {
        tw = int(std::trunc(kDisplaySize / h * w + 0.5));
        th = kDisplaySize;
    }
    FIBITMAP* reduced = nullptr;
    // A very thin picture can round a side to 0, so no rescale is tried and a clone is taken
    // instead.
    if ((tw != int(w) || th != int(h)) && tw > 0 && th > 0) {
        clearUpperVectors();
        reduced = FreeImage_Rescale(src, tw, th, FILTER_BILINEAR);
    }
    // A full-size clone is taken when no reduction was needed or the rescale failed.
    copy = reduced ? reduced : FreeImage_Clone(src);
}

void resampleTo(fipImage& picture, int width, int height, int threads)
{
    if (width <= 0 || height <= 0 || !picture.isValid() ||
        (int(picture.getWidth()) == width && int(picture.getHeight()) == height))
        return;
    // Photos as decoded (24 bits) and 32-bit pictures are read as they are; other depths are
    // widened once first.
    const bool direct = picture.getImageType() == FIT_BITMAP &&
                        (picture.getBitsPerPixel() == 24 || picture.getBitsPerPixel() == 32);
    if (!direct) {
        toThirtyTwoBits(picture);
        // The picture is left alone when widening did not yield a 32-bit bitmap.
        if (picture.getImageType() != FIT_BITMAP || picture.getBitsPerPixel() != 32)
            return;
    }
    fipImage resampled;
    // filterPicture writes into a separate image, so the picture is replaced only when filtering
    // succeeds.
    if (filterPicture(picture, FilterAxis::catmullRom(int(picture.getWidth()), width),
                      FilterAxis::catmullRom(int(picture.getHeight()), height), resampled, threads))
        moveBitmap(picture, resampled);
}

bool decodeCopy(const std::string& location, int coverWidth, int coverHeight, int quarterTurns, fipImage& copy,
                fipImage& display, int& storedWidth, int& storedHeight, std::string& reason,
                const std::atomic<bool>* cancel, bool withDisplay)
{
    // The loader's cover choice ignores the two values it is given and always asks for the fixed
    // cover size.
    const PictureLoader::CoverChoice fixed = [&](int, int, int& w, int& h) {
        w = coverWidth;
        h = coverHeight;
    };
    if (!PictureLoader::loadChoosingCover(copy, location, PictureLoader::Orientation::AsStored, fixed, storedWidth,
                                          storedHeight, nullptr, &reason, cancel))
        return false;
    // Photos stay as decoded, 24 bits: widening a whole one costs as much as decoding it, and
    // drawing reads 24-bit pictures as they are.
    if (copy.getImageType() != FIT_BITMAP || copy.getBitsPerPixel() != 24)
        toThirtyTwoBits(copy);
    // The reduction comes before the turn because the cover size is in the picture's stored
    // orientation; turning afterwards also handles fewer pixels.
    reduceToCover(copy, coverWidth, coverHeight);
    turnQuarters(copy, quarterTurns);
    if (withDisplay)
        makeDisplayCopy(display, copy);
    return true;
}

} // namespace tavol
