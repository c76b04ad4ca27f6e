#pragma once

#include <FreeImagePlus.h>
#include <QImage>

namespace tavol {

// Bridges between FreeImage bitmaps and QImage.
//
// pictureView() hands out a QImage that reads the bitmap's own bits: no pixels are copied for
// a 32-bit picture, so drawing a 24-megapixel photo costs only what the drawing samples. The
// view keeps FreeImage's row order, bottom row first; Surface draws it flipped. The view is
// valid only while the bitmap lives and is not changed. Pictures of another depth are
// converted into a copy (image objects always hold 32-bit pictures, so that is rare).
QImage pictureView(const fipImage& picture);

// The same view for 24-bit pictures too, without converting them: Format_BGR888 (FreeImage's byte
// order here), bottom row first. Other depths are converted as by pictureView(). For code that
// reads only part of a picture, or converts it on the way anyway, so that a picture kept as
// decoded is never converted whole just to be looked at.
QImage pictureViewAsStored(const fipImage& picture);

// The bitmap handle of a picture we only read (fipImage offers it only on non-const objects).
inline FIBITMAP* bitmapOf(const fipImage& picture)
{
    return const_cast<fipImage&>(picture);
}

// Hands the bitmap of from over to to, leaving from empty, without touching a pixel: fipImage has
// no move, and its copies clone the pixels (a 24-megapixel photo is 72 MB to allocate and fill).
void moveBitmap(fipImage& to, fipImage& from);

// Copies a surface (any QImage) into a new 32-bit FreeImage bitmap of the same size, turning
// the rows into FreeImage's bottom-up order. False when the bitmap cannot be allocated.
bool copyFromImage(fipImage& target, const QImage& source);

} // namespace tavol
