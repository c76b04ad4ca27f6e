#pragma once

// The user's places for the top of the folder tree: home, the pictures and desktop folders the
// desktop's user-dirs.dirs names, removable media mounted for the user, and the file manager's
// bookmarks. Reading the two configuration files is a pure function of their bytes and the home
// folder; only `read` looks at the file system. Never writes anything, never follows a URI that
// is not a local file.

#include <QString>
#include <string>
#include <vector>

namespace tavol {

// One entry of the places: a folder path as the file system's bytes and the name shown for it.
struct Place {
    enum class Kind { Home, Pictures, Desktop, Media, Bookmark };
    Kind kind = Kind::Home;
    std::string path;
    QString label;

    bool operator==(const Place& other) const
    {
        return kind == other.kind && path == other.path && label == other.label;
    }
};

// Where the places come from: the home folder, the configuration folder and the folders under
// which removable media are mounted for the user. Normally taken from the environment; tests
// hand a made-up home.
struct PlaceSources {
    std::string home;
    std::string configHome;
    std::vector<std::string> mediaFolders;

    // HOME, XDG_CONFIG_HOME (when absolute, else ~/.config) and /media/USER, /run/media/USER.
    static PlaceSources fromEnvironment();
};

// Any thread: nothing here keeps state.
class UserPlaces {
public:
    // A bookmark of the file manager: a local folder and its label (empty when the line gave
    // none).
    struct Bookmark {
        std::string path;
        QString label;
        bool operator==(const Bookmark& other) const { return path == other.path && label == other.label; }
    };

    // The folder user-dirs.dirs gives to XDG_<key>_DIR ("PICTURES", "DESKTOP"), read as the
    // desktop's own reader reads it: a quoted value that starts with "$HOME" (followed by "/" or
    // the closing quote) or with "/", backslash escaping the next byte; the last line naming the
    // key wins. Empty when no line names it in a form the desktop accepts.
    static std::string userDir(const std::string& userDirs, const std::string& key, const std::string& home);
    // The local folders a GTK bookmarks file lists, in its order: lines "URI[ label]" whose URI
    // is a file:// one, percent-decoded to the path's bytes.
    static std::vector<Bookmark> bookmarks(const std::string& contents);

    // The pictures folder: the one user-dirs.dirs names, else ~/Pictures; empty when the folder
    // found does not exist.
    static std::string picturesFolder(const PlaceSources& sources);
    // Home, pictures, desktop, each medium (in name order), then the bookmarks: only folders that
    // exist, each path once, the pictures or desktop folder left out when it is home itself (the
    // desktop's way of turning one off).
    static std::vector<Place> read(const PlaceSources& sources);
    // The configuration files read above, and the folders that hold them or the media, for a
    // watcher to notice a change.
    static std::vector<std::string> watchedPaths(const PlaceSources& sources);
};

} // namespace tavol
