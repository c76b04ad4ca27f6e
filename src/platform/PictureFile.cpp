/*
 * Opens a picture file once as a non-blocking, read-only descriptor and serves FreeImage through
 * four callbacks that share one position, one 64 KiB buffer and one stop state. readProc first
 * asks mayRead, which turns a raised cancel flag or a spent thread-CPU allowance into a stop that
 * lasts until the next limit() call, then fills the request from the buffer or straight from
 * pread. seekProc and tellProc only move and report the position, so nothing is read until the
 * next readProc. readAt uses neither the position nor the buffer.
 */
#include "platform/PictureFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavol {

namespace {

// Processor time of the calling thread: a decoder that loops burns it, a busy machine does not
// take it from a decoder that works.
double threadSeconds()
{
    timespec now{};
    // An unreadable clock gives 0, which never passes a deadline set as threadSeconds() plus a
    // positive allowance, so the time limit simply never fires.
    if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0)
        return 0;
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

} // namespace

PictureFile::PictureFile(const std::string& path)
{
    // The callbacks are set before any early return, so even a file that failed to open hands
    // FreeImage a complete FreeImageIO.
    m_io.read_proc = &readProc;
    m_io.write_proc = &writeProc;
    m_io.seek_proc = &seekProc;
    m_io.tell_proc = &tellProc;
    if (path.empty())
        return;
    // Opening does not wait for a FIFO's writer; what was opened is then checked, not the name.
    m_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        m_status = Status::CannotOpen;
        return;
    }
    struct stat info {};
    // A descriptor that is not a regular file is closed and set to -1 here, so the destructor does
    // not close it a second time.
    if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        m_status = Status::NotRegular;
        return;
    }
    // seekProc measures SEEK_END from this size, taken once at open.
    m_size = (long long)info.st_size;
    m_status = Status::Ok;
}

PictureFile::~PictureFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

size_t PictureFile::readAt(long long offset, void* to, size_t n) const
{
    if (m_fd < 0 || offset < 0)
        return 0;
    size_t done = 0;
    // pread may return fewer bytes than asked, so it loops; EINTR is retried, while 0 (end of
    // file) or another error ends with what was read so far.
    while (done < n) {
        const ssize_t got = ::pread(m_fd, static_cast<char*>(to) + done, n - done, off_t(offset + (long long)done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += size_t(got);
    }
    return done;
}

void PictureFile::rewind()
{
    m_position = 0;
}

void PictureFile::limit(const std::atomic<bool>* cancel, double cpuSeconds)
{
    m_cancel = cancel;
    // An allowance of 0 or less leaves only the cancel flag able to stop reads; resetting m_stop
    // and m_reads lets one file be limited again for another decode.
    m_timed = cpuSeconds > 0;
    m_cpuDeadline = threadSeconds() + cpuSeconds;
    m_stop = Stop::None;
    m_reads = 0;
}

bool PictureFile::mayRead()
{
    if (m_stop != Stop::None)
        return false;
    // The flag is checked on every call, but the clock only on every kReadsPerClockLook-th read
    // (the 256th, the 512th, …).
    if (m_cancel && m_cancel->load(std::memory_order_relaxed))
        m_stop = Stop::Cancelled;
    else if (m_timed && ++m_reads % kReadsPerClockLook == 0 && threadSeconds() > m_cpuDeadline)
        m_stop = Stop::TookTooLong;
    return m_stop == Stop::None;
}

unsigned DLL_CALLCONV PictureFile::readProc(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    auto& file = *static_cast<PictureFile*>(handle);
    // The size check also guards the division by size below.
    if (size == 0 || count == 0 || !file.mayRead())
        return 0;
    // The product is taken in size_t, so size times count cannot wrap around in 32-bit unsigned
    // arithmetic.
    const size_t got = file.readBuffered(static_cast<char*>(buffer), size_t(size) * size_t(count));
    // Whole items only, as fread counts them; a part item is read but not counted.
    return unsigned(got / size);
}

size_t PictureFile::readBuffered(char* to, size_t want)
{
    size_t done = 0;
    while (done < want) {
        // Bytes come from the buffer while the position lies in [m_bufferStart, m_bufferStart +
        // m_bufferBytes); a seek outside that range makes the next step refill the buffer at the
        // new position.
        if (m_buffer && m_position >= m_bufferStart && m_position < m_bufferStart + (long long)m_bufferBytes) {
            const size_t at = size_t(m_position - m_bufferStart);
            const size_t take = std::min(want - done, m_bufferBytes - at);
            std::memcpy(to + done, m_buffer.get() + at, take);
            done += take;
            m_position += (long long)take;
            continue;
        }
        if (want - done >= kBufferBytes) {
            // A large read goes straight to its destination.
            const size_t got = readAt(m_position, to + done, want - done);
            done += got;
            m_position += (long long)got;
            // A direct read is done once, whether short or full: a short count means the end of
            // the file.
            break;
        }
        if (!m_buffer)
            m_buffer = std::make_unique<char[]>(kBufferBytes);
        m_bufferStart = m_position;
        m_bufferBytes = readAt(m_position, m_buffer.get(), kBufferBytes);
        // An empty refill means the end of the file; without this break the loop would refill the
        // buffer for ever.
        if (m_bufferBytes == 0)
            break;
    }
    return done;
}

unsigned DLL_CALLCONV PictureFile::writeProc(void*, unsigned, unsigned, fi_handle)
{
    return 0; // read only
}

int DLL_CALLCONV PictureFile::seekProc(fi_handle handle, long offset, int origin)
{
    auto& file = *static_cast<PictureFile*>(handle);
    long long base = 0;
    switch (origin) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = file.m_position; break;
    case SEEK_END: base = file.m_size; break;
    default: return -1;
    }
    const long long to = base + (long long)offset;
    // A target before the start is refused and the position stays put; a target past the end is
    // kept, and reads there return 0.
    if (to < 0)
        return -1;
    file.m_position = to;
    return 0;
}

long DLL_CALLCONV PictureFile::tellProc(fi_handle handle)
{
    return long(static_cast<PictureFile*>(handle)->m_position);
}

} // namespace tavol
