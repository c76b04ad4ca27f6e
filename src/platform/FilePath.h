#pragma once

#include <string>

class QString;

namespace tavol {

// File paths as the file system gives them: bytes, never decoded. A Linux file name need not be
// valid UTF-8, and a name taken through QString loses such bytes, so the file is then "not found"
// although it exists. Every path the program keeps (pictures, compositions, outputs) stays a byte
// string; only what is shown to the user is decoded. Plain POSIX calls; any thread.
class FilePath {
public:
    static bool isAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }
    // The folder part: "." when there is none, "/" for a file in the root.
    static std::string folderOf(const std::string& path);
    static std::string fileNameOf(const std::string& path);
    static std::string join(const std::string& folder, const std::string& name);
    // An absolute path: a relative one is taken from the working folder. "." and empty parts are
    // dropped; ".." is kept, since through a symbolic link it does not undo the part before it.
    static std::string absolute(const std::string& path);

    // Whether path names an existing folder (links followed).
    static bool isFolder(const std::string& path);
    // The same file or folder (device and inode), both existing.
    static bool sameFile(const std::string& a, const std::string& b);
    // The path that names target when read from folder: relative when folder and target's
    // folder exist on the same file system, else absolute. Both are taken as the file system
    // resolves them (symbolic links followed), so ".." steps where the kernel steps.
    static std::string relativeTo(const std::string& folder, const std::string& target);

    // For showing a path to the user (titles, dialogs): decoded, unreadable bytes replaced.
    static QString display(const std::string& path);
    // A path that Qt gave (a file dialog's answer) as the file system's bytes.
    static std::string fromQt(const QString& path);
};

} // namespace tavol
