#include "view/ScrollBitmap.h"

#include <QImage>
#include <cstdlib>
#include <cstring>

namespace tavol {

void scrollBitmap(QImage& image, int dx, int dy)
{
    const int w = image.width(), h = image.height();
    if (image.isNull() || image.depth() != 32 || std::abs(dx) >= w || std::abs(dy) >= h || (dx == 0 && dy == 0))
        return;
    const qsizetype stride = image.bytesPerLine();
    uchar* bits = image.bits(); // detaches a shared image first
    const int rows = h - std::abs(dy);
    const size_t rowBytes = size_t(w - std::abs(dx)) * 4;
    // Rows are walked away from the side they move to, so none is overwritten before it is read.
    for (int i = 0; i < rows; ++i) {
        const int target = dy >= 0 ? h - 1 - i : i;
        const int source = target - dy;
        uchar* to = bits + target * stride + (dx > 0 ? dx * 4 : 0);
        const uchar* from = bits + source * stride + (dx < 0 ? -dx * 4 : 0);
        std::memmove(to, from, rowBytes);
    }
}

} // namespace tavol
