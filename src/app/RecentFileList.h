#pragma once

#include <string>
#include <vector>

namespace tavol {

class CProfile;

// The most recently opened or saved compositions, newest first, at most a fixed number of
// entries, kept in a profile section as "File1", "File2", ... and shown in the File menu with
// names shortened to a display length. User-interface thread only.
class RecentFileList {
public:
    RecentFileList(std::string section, int size, int maxDisplayLength);

    // Puts the path first, dropping an older entry for the same file and the oldest beyond size.
    void Add(const std::string& path);
    void Remove(int index);
    const std::vector<std::string>& paths() const { return m_paths; }
    int size() const { return m_size; }
    // The name shown in the menu, at most the display length where a shorter form exists.
    std::string displayName(int index) const;

    void ReadList(const CProfile& profile);
    void WriteList(CProfile& profile) const;

private:
    std::string m_section;
    int m_size;
    int m_max_display;
    std::vector<std::string> m_paths;
};

// Shortens a path to at most maxLength bytes by replacing the folders after the first with
// "...": "/home/ann/photos/2024/summer/beach.tavol" becomes "/home/.../summer/beach.tavol".
// When even "<first>/.../<name>" is too long, the file name alone is returned, whatever its
// length, so the entry always names its file.
std::string abbreviatePath(const std::string& path, int maxLength);

} // namespace tavol
