#pragma once

#include <string>

namespace tavol {

// The application's profile: integer and text entries in named sections, kept in the settings
// hive below Software/<registry key>/<profile name>/<section>. Reading never creates a section;
// writing does. User-interface thread only.
class CProfile {
public:
    CProfile(std::string registryKey, std::string profileName);

    int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) const;
    bool WriteProfileInt(const std::string& section, const std::string& entry, int value);
    std::string GetProfileString(const std::string& section, const std::string& entry,
                                 const std::string& defaultText = {}) const;
    bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& text);
    // Bytes that need not be text, kept as they are; GetProfileString gives them back.
    bool WriteProfileBinary(const std::string& section, const std::string& entry, const std::string& bytes);
    bool DeleteProfileEntry(const std::string& section, const std::string& entry);

    // "Software/<registry key>/<profile name>/<section>".
    std::string sectionKey(const std::string& section) const;

private:
    std::string m_registry_key;
    std::string m_profile_name;
};

} // namespace tavol
