#include "platform/AtomicFile.h"

#include "platform/FilePath.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tavol {

namespace {

std::string reason(int error)
{
    return std::strerror(error);
}

// Links followed as the kernel follows them when a file is opened: a link names the file it
// points to, a relative link from the folder the link lies in.
bool followLinks(const std::string& path, std::string& target)
{
    std::string at = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat link {};
        if (lstat(at.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
            target = at;
            return true;
        }
        std::vector<char> buffer(PATH_MAX + 1);
        const ssize_t length = readlink(at.c_str(), buffer.data(), buffer.size() - 1);
        if (length < 0)
            return false;
        const std::string points(buffer.data(), size_t(length));
        at = FilePath::join(FilePath::folderOf(at), points);
    }
    errno = ELOOP;
    return false;
}

// A new file in path's folder with a short name nobody else uses, created with mode (the kernel
// takes the umask off it, as for any new file, so the umask itself is never read or changed).
// The name is its own, not path's with letters added: a target whose name is near the file
// system's limit of 255 bytes would otherwise leave no room for them. The leading dot keeps it
// out of folder listings for the moment it exists.
int createTemporary(const std::string& path, mode_t mode, std::string& temp)
{
    static thread_local std::mt19937_64 random{std::random_device{}()};
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::string folder = FilePath::folderOf(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = FilePath::join(folder, ".tavol-");
        for (int i = 0; i < 6; ++i)
            temp += kLetters[random() % (sizeof kLetters - 1)];
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// An existing file, no link, that may not be written. No write bit at all is a protection the
// owner set on purpose, which root would pass by.
bool protectedFile(const std::string& target, const struct stat& existing)
{
    return access(target.c_str(), W_OK) != 0 || (existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

bool AtomicFile::writeProtected(const std::string& path)
{
    std::string target;
    struct stat existing {};
    if (!followLinks(path, target) || stat(target.c_str(), &existing) != 0 || S_ISDIR(existing.st_mode))
        return false;
    return protectedFile(target, existing);
}

std::string AtomicFile::targetOf(const std::string& path)
{
    std::string target;
    return followLinks(path, target) ? target : path;
}

bool AtomicFile::write(const std::string& path, const void* data, size_t size, std::string& error)
{
    return write(
        path,
        [data, size](int fd, std::string& failure) {
            const char* bytes = static_cast<const char*>(data);
            size_t left = size;
            while (left > 0) {
                const ssize_t written = ::write(fd, bytes, left);
                if (written < 0 && errno == EINTR)
                    continue;
                if (written <= 0) {
                    failure = reason(written < 0 ? errno : EIO);
                    return false;
                }
                bytes += written;
                left -= size_t(written);
            }
            return true;
        },
        error);
}

bool AtomicFile::write(const std::string& path, const std::function<bool(int fd, std::string& error)>& produce,
                       std::string& error)
{
    std::string target;
    if (!followLinks(path, target)) {
        error = reason(errno);
        return false;
    }
    struct stat existing {};
    const bool exists = stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        error = "it is a folder";
        return false;
    }
    // The rename would replace a file its owner protected from writing.
    if (exists && protectedFile(target, existing)) {
        error = reason(EACCES);
        return false;
    }
    // Never wider than the file being replaced, even for the moment before its mode is set.
    const mode_t mode = exists ? (existing.st_mode & 0666) : 0666;
    std::string temp;
    const int fd = createTemporary(target, mode, temp);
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
    if (exists && fchmod(fd, existing.st_mode & 07777) != 0)
        return fail(errno);

    std::string failure;
    if (!produce(fd, failure)) {
        close(fd);
        unlink(temp.c_str());
        error = failure;
        return false;
    }
    if (fsync(fd) != 0)
        return fail(errno);
    if (close(fd) != 0) {
        error = reason(errno);
        unlink(temp.c_str());
        return false;
    }
    if (rename(temp.c_str(), target.c_str()) != 0) {
        error = reason(errno);
        unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable; a failure here no longer risks the content.
    const int dir = open(FilePath::folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

} // namespace tavol
