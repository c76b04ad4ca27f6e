#pragma once

// What the page view's soft proof shows the page through: the output options of the printer the
// page will go to, and how the paper is shown. Values only; it reads no settings itself.

#include "output/OutputOptions.h"

namespace tavol {

struct ProofSettings {
    // The printer's profile (empty: none chosen, nothing to proof), intent and black-point
    // compensation, as the output options hold them for the current printer.
    OutputOptions output;
    // The paper's white and the printer's black shown as they are (absolute colorimetric from the
    // printer to the screen); otherwise by the intent, the paper's white as the screen's.
    bool simulatePaper = true;
};

} // namespace tavol
