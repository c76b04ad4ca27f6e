#include "output/OutputSharpening.h"

namespace tavol {

namespace {

// Radii near the eye's limit at reading distance (a tenth of a millimetre at 30 cm): the mask
// restores what ink spread and resampling softened without a halo one sees as such. Threshold 2
// levels spares film grain and sensor noise. Indexed by PaperFinish, then by Sharpening.
constexpr UnsharpMask kTable[2][4] = {
    // matte
    {{}, {0.09, 0.90, 2}, {0.11, 1.40, 2}, {0.13, 2.00, 2}},
    // glossy
    {{}, {0.07, 0.60, 2}, {0.09, 1.00, 2}, {0.11, 1.50, 2}},
};

} // namespace

UnsharpMask unsharpMaskFor(const OutputOptions& options)
{
    return kTable[int(options.finish)][int(options.sharpening)];
}

} // namespace tavol
