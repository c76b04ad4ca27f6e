#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavol {

// One bit per listed picture, packed in atomic words: bit i says that picture i's thumbnail may
// be painted. The thumbnail worker is the only writer while it runs and sets a bit only after it
// has finished writing the picture's slot (release); the user-interface thread reads a bit before
// it touches that slot (acquire). Resized and cleared only while no worker runs.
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
    bool test(std::size_t i) const
    {
        return i < m_size && (m_words[i / 64].load(std::memory_order_acquire) >> (i % 64)) & 1;
    }

private:
    std::unique_ptr<std::atomic<std::uint64_t>[]> m_words;
    std::size_t m_size = 0;
};

} // namespace tavol
