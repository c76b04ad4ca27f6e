#pragma once

// Where the page views' soft proof finds its printer's profile among the user's settings: reads
// them, and never writes them (the print options do).

#include "view/ProofSettings.h"

namespace tavol {

// The proof settings as the user's settings hold them, in the group kProofGroup: the printer's
// profile (a path; none when empty or absent), its intent ("perceptual" or "relative", relative
// when absent or unknown), black-point compensation (on when absent) and whether the paper is
// simulated (on when absent). Without a usable settings file, no profile.
// User-interface thread only.
ProofSettings storedProofSettings();

inline constexpr const char* kProofGroup = "Output";
inline constexpr const char* kPrinterProfileKey = "PrinterProfile";
inline constexpr const char* kIntentKey = "Intent";
inline constexpr const char* kBlackPointKey = "BlackPointCompensation";
inline constexpr const char* kSimulatePaperKey = "ProofSimulatesPaper";

} // namespace tavol
