#pragma once

// Every setting the main frame reads or writes: their names, kinds, defaults and when each is
// stored. It must never reach for a window or a pane: the frame hands it the values it shows and
// takes back the ones it starts from.

#include <string>

namespace tavol {

class CProfile;

// The main frame's settings over the application's profile and its settings key. Holds what is
// kept for the whole run and stored on exit (snapping, the last output folder); reads the rest
// from the profile when asked, and stores what changes at once where the frame always did
// (the look, the window's layout). Does not own the profile.
// User-interface thread only.
class FrameSettings {
public:
    // The look a first start takes.
    static constexpr int kDefaultLook = 214;

    // Reads the settings kept for the run.
    explicit FrameSettings(CProfile& profile);

    // The visual look's command id; stored at once.
    int applicationLook() const;
    void setApplicationLook(int id);

    // Whether drags in the page views snap to guides; on unless stored off. Stored on exit.
    bool snapping() const { return m_snapping; }
    void setSnapping(bool on) { m_snapping = on; }

    // Pictures printing below this many pixels per inch are marked and named before output; 0
    // turns that off. Read once (under Settings, "LowResolutionPpi"); the user sets it there.
    int lowResolutionPpi() const { return m_low_resolution_ppi; }

    // The folder image generation starts in, empty when none was stored. Stored on exit, unless
    // it is too long for the settings key (the stored one then stays).
    const std::string& lastOutputFolder() const { return m_last_output_folder; }
    void setLastOutputFolder(const std::string& folder) { m_last_output_folder = folder; }

    // The folder the thumbnail pane showed last, as the file system's bytes; empty for none.
    std::string pictureFolder() const;
    // Noted for the exit; an empty folder leaves the stored one.
    void setPictureFolder(const std::string& folder) { m_picture_folder = folder; }

    // Whether the navigation pane animates its page changes.
    bool outlookAnimation() const;
    // The docks' and bars' layout as saveState gives it, base 64; stored at once.
    std::string windowState() const;
    void setWindowState(const std::string& state);
    // The address Info shows.
    std::string webAddress() const;

    // Stores what is kept for the run: the frame calls it once, as it goes.
    void saveOnExit();

private:
    CProfile& m_profile;
    bool m_snapping = true;
    int m_low_resolution_ppi = 0;
    std::string m_last_output_folder;
    std::string m_picture_folder;
};

} // namespace tavol
