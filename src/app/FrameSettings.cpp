/*
 * Reads and writes the main frame's settings through the profile and a separate settings key.
 * Snapping, the low-resolution threshold and the last output folder are read once in the
 * constructor and kept. Snapping, the output folder and the picture folder are written only in
 * saveOnExit. The look and the window state go to the profile at once; other values are read from
 * it each time.
 */
#include "app/FrameSettings.h"

#include "app/Profile.h"
#include "app/SettingsRegistry.h"
#include "app/WebAddress.h"
#include "model/PrintResolution.h"

namespace tavol {

namespace {

// Names and places as every earlier version stored them: existing settings files keep working.
const char* const kSettingsKey = "Software\\Ombrelay\\Settings";
const char* const kFolderValue = "FolderGenerated";
const char* const kWorkspace = "Workspace";
const char* const kSettings = "Settings";
const char* const kPictureFolderEntry = "ThumbnailFolder";

} // namespace

FrameSettings::FrameSettings(CProfile& profile) : m_profile(profile)
{
    // Snapping is on unless 0 is stored.
    m_snapping = m_profile.GetProfileInt(kWorkspace, "Snapping", 1) != 0;
    m_low_resolution_ppi =
        lowResolutionThreshold(m_profile.GetProfileInt(kSettings, "LowResolutionPpi", kDefaultLowResolutionPpi));
    // The settings key is only read here: a first start creates it on exit, not before.
    CSettingsRegistry registry;
    // The key is opened without creating it, so a missing key leaves the output folder empty.
    if (registry.UseKey(kSettingsKey, false))
        m_last_output_folder = registry.ReadText(kFolderValue, "");
}

int FrameSettings::applicationLook() const
{
    return m_profile.GetProfileInt(kWorkspace, "ApplicationLook", kDefaultLook);
}

void FrameSettings::setApplicationLook(int id)
{
    m_profile.WriteProfileInt(kWorkspace, "ApplicationLook", id);
}

std::string FrameSettings::pictureFolder() const
{
    return m_profile.GetProfileString(kSettings, kPictureFolderEntry);
}

bool FrameSettings::outlookAnimation() const
{
    return m_profile.GetProfileInt(kWorkspace, "OutlookAnimation", 1) != 0;
}

std::string FrameSettings::windowState() const
{
    return m_profile.GetProfileString(kWorkspace, "WindowState");
}

void FrameSettings::setWindowState(const std::string& state)
{
    m_profile.WriteProfileString(kWorkspace, "WindowState", state);
}

std::string FrameSettings::webAddress() const
{
    return m_profile.GetProfileString(kSettings, "WebAddress", kDefaultWebAddress);
}

void FrameSettings::saveOnExit()
{
    CSettingsRegistry registry;
    // The key is opened with creation allowed here. When that fails, the output folder is not
    // written.
    if (registry.UseKey(kSettingsKey, true))
        registry.WriteText(kFolderValue, m_last_output_folder);
    m_profile.WriteProfileInt(kWorkspace, "Snapping", m_snapping ? 1 : 0);
    // An empty picture folder leaves the stored one as it was.
    if (!m_picture_folder.empty())
        m_profile.WriteProfileBinary(kSettings, kPictureFolderEntry, m_picture_folder);
}

} // namespace tavol
