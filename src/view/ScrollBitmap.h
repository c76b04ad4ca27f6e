#pragma once

class QImage;

namespace tavol {

// Moves the pixels of a 32-bit image by dx across and dy down, in place, as a window scroll
// does: what moves out of the image is dropped, and the strips uncovered at the opposite edges
// keep whatever they held (the caller paints them). Nothing happens when a move is as large as
// the image or the image is not 32 bits per pixel.
void scrollBitmap(QImage& image, int dx, int dy);

} // namespace tavol
