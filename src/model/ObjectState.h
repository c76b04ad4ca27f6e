#pragma once

#include "model/Caption.h"
#include "model/Geometry.h"
#include "model/TextStyle.h"
#include "platform/Rect.h"

#include <string>

namespace tavol {

// Everything the user sets on an object of either kind, without pixels: what an undo step keeps of
// it. A picture uses its place, crop, turns and caption; a text box its place, turns, words and
// style. A plain value.
struct ObjectState {
    PageRect position;
    bool cropped = false;
    IntRect crop;
    bool rotated = false;
    double angle = 0;
    int quarterTurns = 0;
    Caption caption;
    std::string text;
    TextStyle style;
    friend bool operator==(const ObjectState&, const ObjectState&) = default;
};

} // namespace tavol
