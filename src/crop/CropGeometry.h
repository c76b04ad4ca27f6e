#pragma once

#include "platform/Rect.h"

namespace tavol {

// The arithmetic of the crop window, in window pixels (the picture rectangle, the corners of a
// selection) and picture pixels (the crop rectangle, origin at the picture's top-left corner,
// y downward).

// Where a picture of pw x ph pixels is drawn in area: scaled to the area's width when it is
// relatively wider (pw / ph > w / h), with m = trunc((h - ph w / pw) / 2 + 0.5) taken off the top
// and the bottom; otherwise, also when the proportions are equal, scaled to the area's height
// with m = trunc((w - pw h / ph) / 2 + 0.5) taken off the left and the right. A 4000 x 3000
// picture in a 600 x 400 area is drawn 534 x 400 with 33-pixel margins. Empty for an empty area
// or picture.
IntRect fitPicture(int pictureWidth, int pictureHeight, const IntRect& area);

// A point brought inside the picture rectangle, its right and bottom edges included.
IntPoint clampToPicture(const IntPoint& point, const IntRect& pictureRect);

// The crop rectangle (left, top, right, bottom) in the pixels of a pw x ph picture drawn at
// pictureRect (L, T, R, B), for a selection between two corners in window pixels. With (x0, y0)
// and (x1, y1) the smaller and larger coordinates, sx = pw / (R - L), sy = ph / (B - T) and
// r(v) = trunc(v + 0.5): left = r((x0 - L) sx), top = r((y0 - T) sy), right = left + r((x1 - x0) sx),
// bottom = top + r((y1 - y0) sy); then left and top below 0 become 0 and a right or bottom at or
// beyond pw or ph becomes pw - 1 or ph - 1. A selection over the whole picture gives
// (0, 0, pw - 1, ph - 1). Empty (all 0) when the picture rectangle is.
IntRect cropRectangle(const IntPoint& start, const IntPoint& current, const IntRect& pictureRect, int pictureWidth,
                      int pictureHeight);

} // namespace tavol
