/*
 * Works out how large a picture must be decoded. It uses where a paper rectangle lands in page
 * pixels and how much of a turned or cropped picture an object shows.
 */
#include "model/PictureCover.h"

#include <algorithm>
#include <cmath>

namespace tavol {

IntRect onShownPage(const ShownPage& page, const PageRect& position)
{
    return PageToScreen({0, 0, page.width - 1, page.height - 1}, {0, page.paperHeight, 0, page.paperWidth}, position);
}

bool coverSize(const ShownPart& part, int storedW, int storedH, double shownW, double shownH, int& coverW,
               int& coverH)
{
    const bool turned = part.quarterTurns % 2 == 1;
    const double tw = turned ? storedH : storedW, th = turned ? storedW : storedH;
    double partW = tw, partH = th;
    if (part.cropped) {
        const IntRect& c = part.crop;
        if (c.left < 0 || c.top < 0 || c.right > tw || c.bottom > th || c.width() < 1 || c.height() < 1)
            return false;
        partW = c.width();
        partH = c.height();
    }
    const double scale = std::max(std::abs(shownW) / partW, std::abs(shownH) / partH);
    // Written as !(scale < 1) so that a NaN scale is refused too.
    if (!(scale < 1))
        return false;
    // For example, 4000 x 3000 stored and shown at 1000 x 750 uncropped gives a scale of 0.25, so
    // the cover is 1000 x 750.
    const int needW = std::max(1, int(std::ceil(scale * tw))), needH = std::max(1, int(std::ceil(scale * th)));
    coverW = turned ? needH : needW;
    coverH = turned ? needW : needH;
    return true;
}

} // namespace tavol
