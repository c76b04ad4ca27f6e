#include "output/LargeBuffer.h"

#include <sys/mman.h>
#include <utility>

namespace tavol {

LargeBuffer::LargeBuffer(size_t bytes)
{
    if (bytes == 0)
        return;
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (p == MAP_FAILED)
        return;
    // Not advised to use huge pages: a huge page the system must first clear from memory nobody
    // touched yet made the page's first fill take from 7 to over 180 ms, where small pages that
    // were freed a moment ago cost a steady 15. Populated at once: the page is filled whole right
    // after, and a fault for each of its small pages cost a render about a seventh of its
    // processor time on a virtual machine, where every fault leaves the guest.
    m_data = p;
    m_size = bytes;
}

LargeBuffer::~LargeBuffer()
{
    if (m_data)
        ::munmap(m_data, m_size);
}

LargeBuffer::LargeBuffer(LargeBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0))
{
}

LargeBuffer& LargeBuffer::operator=(LargeBuffer&& other) noexcept
{
    if (this != &other) {
        if (m_data)
            ::munmap(m_data, m_size);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

QImage LargeBuffer::surfaceImage(int w, int h)
{
    if (w <= 0 || h <= 0)
        return {};
    const size_t bytesPerLine = size_t(w) * 4;
    auto* buffer = new LargeBuffer(bytesPerLine * size_t(h));
    if (buffer->isNull()) {
        delete buffer;
        return {};
    }
    return QImage(buffer->data(), w, h, qsizetype(bytesPerLine), QImage::Format_RGB32,
                  [](void* owner) { delete static_cast<LargeBuffer*>(owner); }, buffer);
}

} // namespace tavol
