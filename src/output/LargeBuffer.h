#pragma once

#include <QImage>
#include <cstddef>

namespace tavol {

// Memory for a whole output page, taken straight from the system and given back to it whole when
// the page is freed: a 3508 x 2480 page is tens of megabytes. Owned by one thread at a time.
class LargeBuffer {
public:
    LargeBuffer() = default;
    explicit LargeBuffer(size_t bytes);
    ~LargeBuffer();
    LargeBuffer(LargeBuffer&& other) noexcept;
    LargeBuffer& operator=(LargeBuffer&& other) noexcept;
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;

    unsigned char* data() const { return static_cast<unsigned char*>(m_data); }
    size_t size() const { return m_size; }
    bool isNull() const { return m_data == nullptr; }

    // A 32-bit surface (Format_RGB32) of w x h pixels that owns its buffer. A null image when the
    // size is not positive or the memory cannot be had.
    static QImage surfaceImage(int w, int h);

private:
    void* m_data = nullptr;
    size_t m_size = 0;
};

} // namespace tavol
