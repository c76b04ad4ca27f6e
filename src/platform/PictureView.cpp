/*
 * Bridges FreeImage bitmaps and QImage. The two view functions wrap the bitmap's own bits when the
 * depth already matches a Qt format; otherwise they convert to a temporary 32-bit bitmap, copy it
 * into a QImage that owns its pixels, and free the temporary. copyFromImage goes the other way and
 * flips the rows. moveBitmap reaches fipImage's protected bitmap pointer so it can hand it over.
 */
#include "platform/PictureView.h"

#include <cstring>

namespace tavol {

QImage pictureView(const fipImage& picture)
{
    FIBITMAP* dib = bitmapOf(picture);
    if (!dib || !FreeImage_HasPixels(dib))
        return {};
    const int w = int(FreeImage_GetWidth(dib));
    const int h = int(FreeImage_GetHeight(dib));
    if (FreeImage_GetImageType(dib) == FIT_BITMAP && FreeImage_GetBPP(dib) == 32) {
        return QImage(static_cast<const uchar*>(FreeImage_GetBits(dib)), w, h,
                      qsizetype(FreeImage_GetPitch(dib)), QImage::Format_RGB32);
    }
    FIBITMAP* converted = FreeImage_ConvertTo32Bits(dib);
    if (!converted)
        return {};
    // The copy is needed because the converted bitmap is unloaded next; without it the QImage
    // would point into freed memory.
    QImage copy = QImage(static_cast<const uchar*>(FreeImage_GetBits(converted)), w, h,
                         qsizetype(FreeImage_GetPitch(converted)), QImage::Format_RGB32)
                      .copy();
    FreeImage_Unload(converted);
    return copy;
}

namespace {
// The bitmap member, reached through a class of our own: the library keeps it protected.
struct BitmapAccess : fipImage {
    // A derived class may take &Derived::member of a protected base member, and the pointer it
    // gets, of type fipImage::*, then works on any fipImage.
    static constexpr FIBITMAP* fipImage::*dib = &BitmapAccess::_dib;
};
} // namespace

void moveBitmap(fipImage& to, fipImage& from)
{
    if (&to == &from)
        return;
    FIBITMAP* taken = from.*BitmapAccess::dib;
    // Clearing from first keeps its destructor, or a later assignment, from freeing the bitmap
    // that to now owns.
    from.*BitmapAccess::dib = nullptr;
    to = taken; // frees what to held, owns taken (null leaves it empty)
}

QImage pictureViewAsStored(const fipImage& picture)
{
    FIBITMAP* dib = bitmapOf(picture);
    // FreeImage's 24-bit pixels under the name Qt gives their byte order.
    constexpr QImage::Format asStored = FI_RGBA_RED == 0 ? QImage::Format_RGB888 : QImage::Format_BGR888;
    if (dib && FreeImage_HasPixels(dib) && FreeImage_GetImageType(dib) == FIT_BITMAP && FreeImage_GetBPP(dib) == 24) {
        return QImage(static_cast<const uchar*>(FreeImage_GetBits(dib)), int(FreeImage_GetWidth(dib)),
                      int(FreeImage_GetHeight(dib)), qsizetype(FreeImage_GetPitch(dib)), asStored);
    }
    return pictureView(picture);
}

bool copyFromImage(fipImage& target, const QImage& source)
{
    if (source.isNull())
        return false;
    // ARGB32 is taken as it is; its alpha byte is copied along with the colour bytes.
    const QImage rgb = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
                           ? source
                           : source.convertToFormat(QImage::Format_RGB32);
    const int w = rgb.width();
    const int h = rgb.height();
    if (!target.setSize(FIT_BITMAP, unsigned(w), unsigned(h), 32))
        return false;
    const size_t rowBytes = size_t(w) * 4;
    for (int y = 0; y < h; ++y)
        std::memcpy(target.getScanLine(unsigned(h - 1 - y)), rgb.constScanLine(y), rowBytes);
    return true;
}

} // namespace tavol
