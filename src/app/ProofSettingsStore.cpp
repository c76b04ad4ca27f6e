/*
 * Combines the printer's stored output options with the one paper-simulation flag kept under the
 * program's settings key.
 */
#include "app/ProofSettingsStore.h"

#include "app/OutputSettings.h"
#include "app/SettingsRegistry.h"

namespace tavol {

ProofSettings storedProofSettings(const std::string& printer)
{
    ProofSettings settings;
    settings.output = OutputSettings::load(printer);
    CSettingsRegistry registry;
    // If that key cannot be opened, simulatePaper keeps the value ProofSettings starts with.
    if (registry.UseKey("Software\\Ombrelay\\Settings", false))
        settings.simulatePaper = registry.ReadInt(kSimulatePaperValue, 1) != 0;
    return settings;
}

} // namespace tavol
