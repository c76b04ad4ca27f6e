/*
 * Measures a caption and places its box against its picture's rectangle, and turns caption places
 * into names and back. lines counts the template's line breaks within kMaxLines, boxHeight scales
 * that by the style's line height, and reserve and box both build on boxHeight, so a layout sets
 * aside exactly the height the box later takes.
 */
#include "model/Caption.h"

#include "model/Geometry.h"

#include <algorithm>

namespace tavol {

int Caption::lines() const
{
    if (templ.empty())
        return 0;
    const int breaks = int(std::count(templ.begin(), templ.end(), '\n'));
    // A template "a\nb" has one break and so 2 lines; five breaks still give 4.
    return std::min(kMaxLines, breaks + 1);
}

double Caption::boxHeight() const
{
    return lines() * style.lineHeight();
}

double Caption::reserve() const
{
    // A caption over the picture lies inside its rectangle, so nothing beside the picture is set
    // aside.
    if (!present() || place == CaptionPlace::Over)
        return 0;
    return kGap + boxHeight();
}

PageRect Caption::box(const PageRect& picture) const
{
    const double h = boxHeight();
    switch (place) {
    case CaptionPlace::Above:
        return {picture.top - kGap - h, picture.top - kGap, picture.left, picture.right};
    case CaptionPlace::Over:
        // The max keeps the box from starting above the picture's top when the picture is shorter
        // than the box.
        return {std::max(picture.top, picture.bottom - h), picture.bottom, picture.left, picture.right};
    case CaptionPlace::Below:
        break;
    }
    return {picture.bottom + kGap, picture.bottom + kGap + h, picture.left, picture.right};
}

TextStyle Caption::defaultStyle()
{
    TextStyle style;
    style.size = 9;
    style.align = TextAlign::Centre;
    return style;
}

const char* placeName(CaptionPlace place)
{
    switch (place) {
    case CaptionPlace::Above:
        return "above";
    case CaptionPlace::Over:
        return "over";
    case CaptionPlace::Below:
        break;
    }
    return "below";
}

bool placeFromName(const std::string& name, CaptionPlace& place)
{
    // On no match, place is left as the caller had it.
    for (CaptionPlace p : {CaptionPlace::Below, CaptionPlace::Above, CaptionPlace::Over})
        if (name == placeName(p)) {
            place = p;
            return true;
        }
    return false;
}

} // namespace tavol
