#include "platform/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavol {

bool RegularFile::isRegular(const std::string& path)
{
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

RegularFile::Status RegularFile::read(const std::string& path, long long maxBytes, std::string& bytes)
{
    bytes.clear();
    // Looked at before it is opened (opening some devices does something), and again once open,
    // without blocking, in case it changed in between.
    if (!isRegular(path))
        return Status::NotRegular;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Status::CannotOpen;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Status::NotRegular;
    }
    Status status = Status::Ok;
    char buffer[1 << 16];
    for (;;) {
        // Never more than one byte beyond the limit: enough to know the file is too large.
        const size_t room = size_t(std::min<long long>((long long)sizeof buffer, maxBytes + 1 - (long long)bytes.size()));
        const ssize_t got = ::read(fd, buffer, room);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            status = Status::CannotOpen;
            break;
        }
        if (got == 0)
            break;
        if ((long long)bytes.size() + got > maxBytes) {
            status = Status::TooLarge;
            break;
        }
        bytes.append(buffer, size_t(got));
    }
    ::close(fd);
    if (status != Status::Ok)
        bytes.clear();
    return status;
}

} // namespace tavol
