#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavol {

// One bit per listed picture, packed in atomic words: bit i says that picture i's thumbnail may
// be painted. The bit hands the picture's slot from one thread to the other: the thumbnail worker
// sets a clear bit only after it has finished writing the slot (release), the user-interface
// thread reads the bit before it touches the slot (acquire) and clears a set bit only after it
// has emptied the slot (release). Each bit has one writer at a time; the words are changed by
// atomic or/and, so bits of one word change independently. Resized only while no worker runs.
class ReadyBits {
public:
    // n bits, all clear.
    void reset(std::size_t n)
    {
        m_size = n;
        m_words = n ? std::make_unique<std::atomic<std::uint64_t>[]>((n + 63) / 64) : nullptr;
    }
    std::size_t size() const { return m_size; }

    void set(std::size_t i)
    {
        if (i < m_size)
            m_words[i / 64].fetch_or(std::uint64_t(1) << (i % 64), std::memory_order_release);
    }
    void clear(std::size_t i)
    {
        if (i < m_size)
            m_words[i / 64].fetch_and(~(std::uint64_t(1) << (i % 64)), std::memory_order_release);
    }
    bool test(std::size_t i) const
    {
        return i < m_size && (m_words[i / 64].load(std::memory_order_acquire) >> (i % 64)) & 1;
    }

private:
    std::unique_ptr<std::atomic<std::uint64_t>[]> m_words;
    std::size_t m_size = 0;
};

} // namespace tavol
