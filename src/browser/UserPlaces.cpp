/*
 * Gathers the folders offered at the top of the folder tree. `PlaceSources::fromEnvironment` finds
 * the home, configuration and media folders from the environment, falling back to the password
 * database. `userDir` and `bookmarks` turn the text of user-dirs.dirs and the GTK bookmarks file
 * into paths. `read` joins these in a fixed order, keeping only existing folders and the first
 * entry for each path. `watchedPaths` lists the folders whose changes should lead to a new `read`.
 */
#include "browser/UserPlaces.h"

#include "browser/FolderListing.h"
#include "platform/FilePath.h"
#include "platform/FileUri.h"
#include "platform/RegularFile.h"

#include <QByteArray>
#include <algorithm>
#include <pwd.h>
#include <set>
#include <unistd.h>

namespace tavol {

namespace {

// Configuration files are a few lines; anything far larger is not one and is not read.
constexpr long long kMostConfigBytes = 1 << 20;

// Any status but Ok, an oversized file included, gives empty text, so a missing, unreadable or too
// large file simply yields no places.
std::string fileText(const std::string& path)
{
    std::string bytes;
    if (RegularFile::read(path, kMostConfigBytes, bytes) != RegularFile::Status::Ok)
        return {};
    return bytes;
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // Splits on '\n' and drops one '\r' per line; a final newline adds no empty line, since
    // `start` then equals the size: "a\n\nb\n" gives "a", "" and "b".
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// A folder path without the slashes a value may end with; the root stays "/".
std::string withoutTrailingSlashes(std::string path)
{
    // "/home/u//" becomes "/home/u", "//" becomes "/", and an empty path stays empty.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool startsWith(const std::string& text, size_t at, const std::string& prefix)
{
    return text.compare(at, prefix.size(), prefix) == 0;
}

size_t skipBlanks(const std::string& text, size_t at)
{
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    return at;
}

// The value of one user-dirs.dirs line for XDG_<key>_DIR; false when the line names another
// key or is not in a form the desktop's reader accepts.
bool userDirLine(const std::string& line, const std::string& key, const std::string& home, std::string& folder)
{
    size_t at = skipBlanks(line, 0);
    const std::string name = "XDG_" + key + "_DIR";
    // A longer key sharing this prefix, such as XDG_PICTURES_DIRS, passes here but fails the '='
    // check below.
    if (!startsWith(line, at, name))
        return false;
    at = skipBlanks(line, at + name.size());
    if (at >= line.size() || line[at] != '=')
        return false;
    at = skipBlanks(line, at + 1);
    if (at >= line.size() || line[at] != '"')
        return false;
    ++at;
    std::string value;
    // "$HOME" is replaced by `home`, and the loop then copies from the byte after it. With home
    // "/home/u", "$HOME/Bilder" gives "/home/u/Bilder", and "$HOME" alone gives home itself.
    if (startsWith(line, at, "$HOME")) {
        at += 5;
        if (at >= line.size() || (line[at] != '/' && line[at] != '"'))
            return false;
        value = home;
    } else if (at >= line.size() || line[at] != '/') {
        return false;
    }
    bool closed = false;
    while (at < line.size()) {
        char c = line[at++];
        if (c == '"') {
            closed = true;
            break;
        }
        // An escaped quote is copied instead of closing the value; a backslash that ends the line
        // is kept as it is.
        if (c == '\\' && at < line.size())
            c = line[at++];
        value += c;
    }
    // Anything after the closing quote is ignored. The value can be empty only when `home` is
    // empty and the value is "$HOME".
    if (!closed || value.empty())
        return false;
    folder = withoutTrailingSlashes(value);
    return true;
}

std::string userName()
{
    // USER wins over the password entry; with neither, the name is empty and no media folders are
    // set.
    const QByteArray fromEnvironment = qgetenv("USER");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment.toStdString();
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_name ? std::string(entry->pw_name) : std::string();
}

QString shownName(const std::string& path)
{
    return FilePath::display(FilePath::fileNameOf(path));
}

} // namespace

PlaceSources PlaceSources::fromEnvironment()
{
    PlaceSources sources;
    sources.home = withoutTrailingSlashes(qgetenv("HOME").toStdString());
    // An empty HOME, after trimming, falls back to the password entry's folder.
    if (sources.home.empty()) {
        const passwd* entry = ::getpwuid(::getuid());
        if (entry && entry->pw_dir)
            sources.home = withoutTrailingSlashes(entry->pw_dir);
    }
    // The base directory rules: a relative XDG_CONFIG_HOME is to be ignored.
    const std::string config = qgetenv("XDG_CONFIG_HOME").toStdString();
    sources.configHome = FilePath::isAbsolute(config) ? withoutTrailingSlashes(config)
                                                      : FilePath::join(sources.home, ".config");
    const std::string user = userName();
    // Without a user name, `mediaFolders` stays empty, so `read` lists no media and `watchedPaths`
    // lists only the configuration folders.
    if (!user.empty())
        sources.mediaFolders = {"/media/" + user, "/run/media/" + user};
    return sources;
}

std::string UserPlaces::userDir(const std::string& userDirs, const std::string& key, const std::string& home)
{
    std::string folder;
    // Each matching line overwrites `folder`, so the last valid line for the key wins.
    for (const std::string& line : linesOf(userDirs)) {
        std::string value;
        if (userDirLine(line, key, home, value))
            folder = value;
    }
    return folder;
}

std::vector<UserPlaces::Bookmark> UserPlaces::bookmarks(const std::string& contents)
{
    std::vector<Bookmark> found;
    for (const std::string& line : linesOf(contents)) {
        const size_t blank = line.find(' ');
        const std::string uri = line.substr(0, blank);
        // An empty path means `FileUri::toPath` did not give a local path for this URI, so the
        // line adds no bookmark.
        const std::string path = FileUri::toPath(uri);
        if (path.empty())
            continue;
        Bookmark bookmark;
        bookmark.path = withoutTrailingSlashes(path);
        if (blank != std::string::npos)
            bookmark.label = QString::fromUtf8(line.substr(blank + 1)).trimmed();
        found.push_back(std::move(bookmark));
    }
    return found;
}

std::string UserPlaces::picturesFolder(const PlaceSources& sources)
{
    std::string folder = userDir(fileText(FilePath::join(sources.configHome, "user-dirs.dirs")), "PICTURES", sources.home);
    if (folder.empty())
        folder = FilePath::join(sources.home, "Pictures");
    // Returns empty when the folder does not exist, and `add` in `read` skips empty paths.
    return FilePath::isFolder(folder) ? folder : std::string();
}

std::vector<Place> UserPlaces::read(const PlaceSources& sources)
{
    std::vector<Place> places;
    std::set<std::string> taken;
    const auto add = [&](Place::Kind kind, const std::string& path, const QString& label) {
        // Home is added first, so a pictures or desktop folder equal to home, or any later repeat
        // of a path, is dropped. The order of the calls below decides which kind keeps a path.
        if (path.empty() || !FilePath::isFolder(path) || !taken.insert(path).second)
            return;
        // An empty label falls back to the folder's last path component, shown through
        // `FilePath::display`.
        places.push_back({kind, path, label.isEmpty() ? shownName(path) : label});
    };

    if (!sources.home.empty())
        add(Place::Kind::Home, sources.home, QStringLiteral("Home"));
    // `picturesFolder` reads this file again on its own; this copy serves the desktop lookup.
    const std::string userDirs = fileText(FilePath::join(sources.configHome, "user-dirs.dirs"));
    add(Place::Kind::Pictures, picturesFolder(sources), {});
    add(Place::Kind::Desktop, userDir(userDirs, "DESKTOP", sources.home), {});
    for (const std::string& media : sources.mediaFolders)
        for (const std::string& name : FolderListing::listSubfolders(media))
            add(Place::Kind::Media, FilePath::join(media, name), {});
    for (const Bookmark& bookmark :
         bookmarks(fileText(FilePath::join(sources.configHome, "gtk-3.0/bookmarks"))))
        add(Place::Kind::Bookmark, bookmark.path, bookmark.label);
    return places;
}

std::vector<std::string> UserPlaces::watchedPaths(const PlaceSources& sources)
{
    std::vector<std::string> paths;
    // Pushes each media folder's parent and the folder itself in pairs, then the configuration
    // folder and its gtk-3.0 subfolder.
    for (const std::string& media : sources.mediaFolders) {
        // The user's own folder under /media appears with the first medium mounted.
        paths.push_back(FilePath::folderOf(media));
        paths.push_back(media);
    }
    // Both files are replaced whole when they change: their folders see that, the files do not.
    paths.push_back(sources.configHome);
    paths.push_back(FilePath::join(sources.configHome, "gtk-3.0"));
    return paths;
}

} // namespace tavol
