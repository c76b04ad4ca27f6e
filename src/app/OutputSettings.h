#pragma once

#include "output/OutputOptions.h"

#include <string>

namespace tavol {

// The output options kept for each printer by its name (and for picture files under a name of
// their own), in the user's settings under Software\Ombrelay\Settings\Printers\<name>: the
// printer profile, intent, black-point compensation, sharpening, paper finish, cut marks, bleed
// and the printer's scale correction. A value missing or out of its range reads as the default;
// a printer never used gives the defaults. User-interface thread only.
class OutputSettings {
public:
    static OutputOptions load(const std::string& printer);
    static void store(const std::string& printer, const OutputOptions& options);

    // The settings key of a printer: its name with every character but letters, digits, '-',
    // '_' and '.' written as %XX, so that no name reaches another key or none.
    static std::string keyOf(const std::string& printer);

    // A scale correction further than this from 1 is no printer's: read as 1.
    static constexpr double kMaxScaleError = 0.10;
};

} // namespace tavol
