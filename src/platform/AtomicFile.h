#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace tavol {

// Replaces a file only once its new content is wholly on disk: the bytes go to a temporary file
// beside the target, which is checked, synced and renamed over the target. On any failure the
// temporary file is removed and the target is left as it was.
//
// A symbolic link stays a link: the file it points to is the target, replaced beside itself. A
// write-protected file is refused, never replaced by the rename; a replaced file keeps its
// permissions, a new one gets what the umask leaves of 0666.
//
// Plain POSIX calls with every result checked: a write that stops short (a full disk, a file
// size limit) must be a failure, never a truncated file reported as saved.
// Any thread; two writers of the same target race like any two renames.
class AtomicFile {
public:
    // The file path names once symbolic links are followed (itself when it is no link).
    static std::string targetOf(const std::string& path);
    // The file exists and may not be written: no permission for this process, or no write
    // permission for anybody (which root would otherwise pass by).
    static bool writeProtected(const std::string& path);

    // False with error set to a readable reason when the file could not be written.
    static bool write(const std::string& path, const void* data, size_t size, std::string& error);
    // The same with the content written by produce onto the new temporary file (fd, open for
    // writing at its start), for content too large to hold in memory. produce returns false,
    // with its error set to the reason or left empty when it has told the user itself, when it
    // cannot make the content; the target is then left as it was.
    static bool write(const std::string& path, const std::function<bool(int fd, std::string& error)>& produce,
                      std::string& error);
    static bool write(const std::string& path, const std::string& content, std::string& error)
    {
        return write(path, content.data(), content.size(), error);
    }
};

} // namespace tavol
