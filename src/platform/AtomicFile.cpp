#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavol {

namespace {

std::string reason(int error)
{
    return std::strerror(error);
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The mode a new file gets (0666 less the umask), or the mode of the file being replaced.
mode_t modeFor(const std::string& path)
{
    struct stat existing {};
    if (stat(path.c_str(), &existing) == 0)
        return existing.st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

bool AtomicFile::write(const std::string& path, const void* data, size_t size, std::string& error)
{
    struct stat target {};
    if (stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) {
        error = "it is a folder";
        return false;
    }
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        error = reason(errno);
        return false;
    }
    auto fail = [&](int code) {
        error = reason(code);
        close(fd);
        unlink(temp.c_str());
        return false;
    };

    const char* bytes = static_cast<const char*>(data);
    size_t left = size;
    while (left > 0) {
        const ssize_t written = ::write(fd, bytes, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        if (written == 0)
            return fail(EIO);
        bytes += written;
        left -= size_t(written);
    }
    if (fchmod(fd, modeFor(path)) != 0 || fsync(fd) != 0)
        return fail(errno);
    if (close(fd) != 0) {
        error = reason(errno);
        unlink(temp.c_str());
        return false;
    }
    if (rename(temp.c_str(), path.c_str()) != 0) {
        error = reason(errno);
        unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable; a failure here no longer risks the content.
    const int dir = open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

} // namespace tavol
