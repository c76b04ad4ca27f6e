/*
 * Each call opens its own settings key, built by sectionKey. Reads open the key without creating
 * it and fall back to the given default. Writes create the key and report success only when both
 * opening and writing succeed.
 */
#include "app/Profile.h"

#include "app/SettingsRegistry.h"

namespace tavol {

CProfile::CProfile(std::string registryKey, std::string profileName)
    : m_registry_key(std::move(registryKey)), m_profile_name(std::move(profileName))
{
}

std::string CProfile::sectionKey(const std::string& section) const
{
    // Example: registry key "App", profile "P" and section "Settings" give
    // "Software/App/P/Settings".
    return "Software/" + m_registry_key + "/" + m_profile_name + "/" + section;
}

int CProfile::GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) const
{
    CSettingsRegistry registry;
    if (!registry.UseKey(sectionKey(section), false))
        return defaultValue;
    return registry.ReadInt(entry, defaultValue);
}

bool CProfile::WriteProfileInt(const std::string& section, const std::string& entry, int value)
{
    CSettingsRegistry registry;
    return registry.UseKey(sectionKey(section), true) && registry.WriteInt(entry, value);
}

std::string CProfile::GetProfileString(const std::string& section, const std::string& entry,
                                       const std::string& defaultText) const
{
    CSettingsRegistry registry;
    if (!registry.UseKey(sectionKey(section), false))
        return defaultText;
    const auto value = registry.ReadValue(entry);
    // Integer entries and entries without a kind read as the default; any other kind comes back as
    // its bytes, so binary values written by WriteProfileBinary return here like text.
    if (!value || value->kind == CSettingsRegistry::KindInteger || value->kind == CSettingsRegistry::KindNone)
        return defaultText;
    return value->data;
}

bool CProfile::WriteProfileString(const std::string& section, const std::string& entry, const std::string& text)
{
    CSettingsRegistry registry;
    return registry.UseKey(sectionKey(section), true) &&
           registry.WriteValue(entry, CSettingsRegistry::KindText, text);
}

bool CProfile::WriteProfileBinary(const std::string& section, const std::string& entry, const std::string& bytes)
{
    CSettingsRegistry registry;
    return registry.UseKey(sectionKey(section), true) &&
           registry.WriteValue(entry, CSettingsRegistry::KindBinary, bytes);
}

bool CProfile::DeleteProfileEntry(const std::string& section, const std::string& entry)
{
    CSettingsRegistry registry;
    // A section that does not exist holds no entry, so deleting from it counts as done, and the
    // section is not created.
    if (!registry.UseKey(sectionKey(section), false))
        return true;
    return registry.DeleteValue(entry);
}

} // namespace tavol
