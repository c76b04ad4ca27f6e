#pragma once

// Bleed for borderless printing: a picture that touches the paper's edge is drawn past it, so that
// a printer that prints a little beyond the sheet leaves no white line. It owns the arithmetic of
// which pictures bleed and where they are drawn and cut; it never changes a picture's place, crop
// or pixels in the composition (output draws the picture larger for the one render).

#include "model/Geometry.h"

#include <optional>

namespace tavol {

// Pure functions; any thread.
class Bleed {
public:
    // A picture's edge within this much (cm) of the paper's edge touches it: half a millimetre, a
    // placement by hand that was meant to reach the edge.
    static constexpr double kTouch = 0.05;

    // Where a bleeding picture goes, in cm on the page: drawn in `drawn` (the picture's own
    // proportions, its whole shown part) and cut to `clip` (its rectangle grown by the bleed on the
    // sides that touch the paper's edge, to exactly the bleed beyond it).
    struct Extended {
        PageRect clip;
        PageRect drawn;
    };

    // How a picture at rect on a paper of paperWidth x paperHeight cm bleeds by `bleed` cm; nothing
    // when no side touches the paper's edge. The picture keeps its proportions: it is enlarged by
    // the larger of clip's width / rect's and clip's height / rect's, so it covers the clip, and
    // the clip crops more of it on the sides that do not touch. Along each axis the enlarged
    // picture keeps the side that does not touch where it was when only one side touches, and is
    // centred on the clip when both or neither do.
    // Example: 10 x 15 cm at (0, 0) on 10 x 15 paper, bleed 0.2: clip (-0.2, -0.2) to (10.2, 15.2),
    // drawn enlarged by 10.4 / 10 = 1.04 about the clip's centre, 10.4 x 15.6 cm.
    static std::optional<Extended> extend(const PageRect& rect, double paperWidth, double paperHeight, double bleed);

    // The bleed in pixels of a page of pagePixels across paperCm: round(bleed / paperCm x pixels).
    static int pixels(int pagePixels, double paperCm, double bleed);
};

} // namespace tavol
