#pragma once

#include <string>

class QMainWindow;

namespace tavol {

class COutlookBar;
class CShellTree;
class CThumbBar;

// The main frame's two panes of its own: the navigation pane "Shortcuts" at the left, whose one
// page "Folders" is the folder tree, and the "Thumbnail" pane with the thumbnail strip, docked at
// the top or the bottom. The tree hands every folder chosen in it to the strip. The frame makes
// both before it restores its saved layout, so they come back where the user left them.
// The widgets belong to the frame. User-interface thread only.
class FramePanes {
public:
    // The navigation pane, 250 pixels wide, docked left; page switching animated when animated.
    void createNavigationPane(QMainWindow& frame, bool animated);
    // The thumbnail pane, docked at the top; the frame works on without it should it fail. Its
    // strip looks for thumbnails in, and writes them to, the shared cache below cacheRoot (none
    // when empty).
    void createThumbnailPane(QMainWindow& frame, const std::string& cacheRoot);
    // Shows the pictures of a folder (absolute): chosen in the folder tree when the tree lists
    // it, so both show the same folder, else straight in the strip.
    void showFolder(const std::string& folder);
    // The folder the strip shows; empty for none.
    std::string shownFolder() const;
    // Shows the thumbnail pane and docks it again; each new page view calls it.
    void showThumbnailPane();

    COutlookBar* navigationPane() const { return m_navigation; }
    CShellTree* folderTree() const { return m_tree; }
    CThumbBar* thumbnailPane() const { return m_thumbnails; }

private:
    COutlookBar* m_navigation = nullptr;
    CShellTree* m_tree = nullptr;
    CThumbBar* m_thumbnails = nullptr;
};

} // namespace tavol
