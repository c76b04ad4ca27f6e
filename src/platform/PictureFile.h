#pragma once

#include <FreeImage.h>
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

namespace tavol {

// One picture file, opened once for everything that reads it: its format, its header and its
// pixels all come through this descriptor, so the file looked at is the file decoded. It is
// opened without blocking and kept only when it is a regular file (a FIFO put in a picture's
// place would block its reader for ever, a device would feed it without end).
//
// FreeImage reads it through io() and handle(). A decode can be given up: once the cancel flag
// is raised or the decoding thread has spent its processor time allowance, every read reports
// the end of the file, so the decoder stops as on a truncated file.
// Owned by one thread at a time; the cancel flag may be raised from any thread.
class PictureFile {
public:
    enum class Status { Ok, NotRegular, CannotOpen };
    enum class Stop { None, Cancelled, TookTooLong };

    explicit PictureFile(const std::string& path);
    ~PictureFile();
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    Status status() const { return m_status; }
    bool isOpen() const { return m_status == Status::Ok; }
    long long size() const { return m_size; }

    // Reads up to n bytes at offset, without moving the position FreeImage reads from; the count
    // read (0 at or past the end, or on failure).
    size_t readAt(long long offset, void* to, size_t n) const;

    // Puts FreeImage's position back at the start, before the next FreeImage call on the file.
    void rewind();

    // From now on, reads stop once *cancel is true (when given) or once this thread has used
    // cpuSeconds of processor time. The thread that calls it is the one that decodes.
    void limit(const std::atomic<bool>* cancel, double cpuSeconds);
    // Why reads were stopped, if they were.
    Stop stopped() const { return m_stop; }
    // Whether reads may go on: false once the cancel flag is raised or the time is spent (and
    // from then on). For a decoder that works long between reads, to ask between its steps.
    bool mayRead();

    FreeImageIO* io() { return &m_io; }
    fi_handle handle() { return this; }

private:
    static unsigned DLL_CALLCONV readProc(void* buffer, unsigned size, unsigned count, fi_handle handle);
    static unsigned DLL_CALLCONV writeProc(void* buffer, unsigned size, unsigned count, fi_handle handle);
    static int DLL_CALLCONV seekProc(fi_handle handle, long offset, int origin);
    static long DLL_CALLCONV tellProc(fi_handle handle);
    // Reads want bytes at the position through the buffer; the count read.
    size_t readBuffered(char* to, size_t want);

    // Many readers ask for a byte or a few at a time: they are served from a buffer, and the clock
    // is looked at once every kReadsPerClockLook reads, not at each (a system call of its own).
    static constexpr size_t kBufferBytes = 1 << 16;
    static constexpr unsigned kReadsPerClockLook = 256;

    int m_fd = -1;
    Status m_status = Status::CannotOpen;
    long long m_size = 0;
    long long m_position = 0;
    FreeImageIO m_io{};
    const std::atomic<bool>* m_cancel = nullptr;
    bool m_timed = false;
    double m_cpuDeadline = 0;
    Stop m_stop = Stop::None;
    unsigned m_reads = 0;
    std::unique_ptr<char[]> m_buffer;
    long long m_bufferStart = 0;
    size_t m_bufferBytes = 0;
};

} // namespace tavol
