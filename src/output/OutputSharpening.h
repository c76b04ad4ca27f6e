#pragma once

// The unsharp mask each choice of output sharpening and paper finish stands for: one small table.
// Pure; any thread. Never sharpens anything itself (model/UnsharpMask does).

#include "model/UnsharpMask.h"
#include "output/OutputOptions.h"

namespace tavol {

// The mask for options.sharpening on options.finish: its radius on paper and amount grow with
// the strength, and matte paper, which spreads the ink, gets more of both than glossy. Sharpening
// None gives the mask that sharpens nothing.
UnsharpMask unsharpMaskFor(const OutputOptions& options);

} // namespace tavol
