#pragma once

#include <cstdint>
#include <string>

class fipImage;

namespace tavol {

// The thumbnail cache that the desktop's programs share (the freedesktop.org Thumbnail Managing
// Standard): below a root folder ($XDG_CACHE_HOME/thumbnails, else ~/.cache/thumbnails), one PNG
// file per picture and size, named after the MD5 of the picture's file URI, in normal/ (128
// pixels), large/ (256), x-large/ (512) and xx-large/ (1024). Each entry says in PNG text keys
// which file it stands for (Thumb::URI) and that file's modification time (Thumb::MTime); an
// entry whose keys do not match the file as it is now is stale and made again. A picture that
// could not be read leaves an entry under fail/tavol-VERSION/ with the same keys, so it is not
// tried again until it changes. What a file manager wrote serves the strip, and the other way
// round.
//
// Entries are written whole or not at all (a temporary file in the same folder, renamed), with
// mode 0600, in folders made with mode 0700. Files inside the cache are never given entries, and
// the folders inside it are its own: a size folder that is a symbolic link, which would lead
// reads and writes elsewhere, is neither read nor written.
// The root is handed in; nothing is written until an entry is stored.
//
// The object holds only its root: every call works on the file system alone, so any thread may
// use it, and several at once.
class ThumbnailCache {
public:
    // The standard's size folders: the longest side of the thumbnails each holds.
    static constexpr int kNormal = 128, kLarge = 256, kXLarge = 512, kXXLarge = 1024;
    // The largest side an entry read from the cache may declare: anything larger is not ours to
    // decode.
    static constexpr int kMaxEntrySide = 4096;

    explicit ThumbnailCache(std::string root);

    // $XDG_CACHE_HOME/thumbnails when that variable names an absolute folder, else
    // $HOME/.cache/thumbnails; empty when neither can be known.
    static std::string defaultRoot();
    const std::string& root() const { return m_root; }

    // The size folder a thumbnail of longer side `side` is written to: large/ up to 256 pixels
    // (the file managers' usual size, so one entry serves both), x-large/ up to 512, xx-large/
    // above.
    static int folderSide(int side);
    static const char* folderName(int folderSide);

    // What an entry stands for: the picture's file as it is now.
    struct Source {
        std::string path; // absolute
        std::string uri;
        int64_t modified = 0; // seconds
        int64_t size = 0;     // bytes
    };
    // The picture's file as it is now; false when it cannot be looked at, is not a regular file,
    // is not named by an absolute path, or lies inside the cache.
    bool describe(const std::string& path, Source& source) const;
    // Whether path lies inside the cache's root (also when reached through links).
    bool holds(const std::string& path) const;

    // The entry's file for a picture's URI in a size folder, and its failure entry.
    std::string entryPath(const std::string& uri, int folderSide) const;
    std::string failurePath(const std::string& uri) const;

    enum class Found { Fresh, Failed, Missing };
    // Looks for a fresh entry of at least `side` pixels for source: the folder it would be written
    // to first, then every other one whose thumbnails are as large (normal/ only when it serves).
    // Fresh: thumbnail (when given) holds its pixels, and width and height the picture's size
    // when the entry tells it (0 when not). Failed: a fresh failure entry says the picture cannot
    // be read. Missing: no fresh entry (none, stale, or unreadable).
    Found find(const Source& source, int side, fipImage* thumbnail, int& width, int& height) const;

    // Writes thumbnail (longer side at most the folder's size) as source's entry in the size
    // folder for `side`, with the picture's size; false when it could not be written whole.
    bool store(const Source& source, int side, const fipImage& thumbnail, int width, int height) const;
    // Records that source's picture could not be read.
    bool storeFailure(const Source& source) const;

    // The text keys every entry carries.
    static constexpr const char* kUriKey = "Thumb::URI";
    static constexpr const char* kMTimeKey = "Thumb::MTime";
    static constexpr const char* kSizeKey = "Thumb::Size";
    static constexpr const char* kWidthKey = "Thumb::Image::Width";
    static constexpr const char* kHeightKey = "Thumb::Image::Height";

private:
    // Reads an entry whose keys match source; pixels only when wanted.
    bool readFresh(const std::string& file, const Source& source, fipImage* thumbnail, int& width, int& height) const;
    bool writeEntry(const std::string& file, const std::string& png) const;
    // Whether every folder between the root and file is a folder, not a link; missing ones are
    // made (mode 0700) when make is set.
    bool ownFolders(const std::string& file, bool make) const;

    std::string m_root;
    std::string m_resolved_root; // the root with links resolved, when it exists
};

} // namespace tavol
