#pragma once

// Where the page views' soft proof finds its printer's profile among the user's settings: reads
// them, and never writes them (the output dialogs keep the printers' options).

#include "view/ProofSettings.h"

#include <string>

namespace tavol {

// The proof settings for a printer by its name: the output options kept for it (OutputSettings:
// its profile, intent and black-point compensation), and whether the paper is simulated, one
// setting for every printer (kSimulatePaperValue under the program's settings key, 1 or 0; on
// when absent). A printer never used has no profile.
// User-interface thread only.
ProofSettings storedProofSettings(const std::string& printer);

inline constexpr const char* kSimulatePaperValue = "ProofSimulatesPaper";

} // namespace tavol
