/*
 * Keeps a text style's size within bounds and maps alignments to and from their written names.
 * alignName is the one table used in both directions.
 */
#include "model/TextStyle.h"

#include <cmath>

namespace tavol {

bool TextStyle::clampSize()
{
    const double before = size;
    if (!std::isfinite(size))
        size = 12;
    else if (size < kMinSize)
        size = kMinSize;
    else if (size > kMaxSize)
        size = kMaxSize;
    // True only when nothing changed. A NaN size is reset to 12 and, since NaN equals nothing,
    // returns false.
    return size == before;
}

const char* alignName(TextAlign align)
{
    switch (align) {
    case TextAlign::Centre:
        return "centre";
    case TextAlign::Right:
        return "right";
    case TextAlign::Left:
        break;
    }
    return "left";
}

bool alignFromName(const std::string& name, TextAlign& align)
{
    for (TextAlign a : {TextAlign::Left, TextAlign::Centre, TextAlign::Right})
        if (name == alignName(a)) {
            align = a;
            return true;
        }
    return false;
}

} // namespace tavol
