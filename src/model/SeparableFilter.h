#pragma once

// Separable filtering of 8-bit pictures in fixed point: the weights of each axis worked out once
// (Catmull-Rom for resampling to a size, a Gaussian for blurring at a size), then one horizontal
// and one vertical pass over the rows. Owns no picture beyond the call; never touches an object of
// the composition, and is never used for the copies the screen shows.

#include <FreeImagePlus.h>
#include <cstdint>
#include <vector>

namespace tavol {

// The weights of one axis: for each pixel of the result, the first pixel of the source it reads
// and taps() weights, in fixed point of kShift bits, that sum to exactly 1 << kShift, so that a
// flat picture stays exactly as it was. Pixels beyond the source's edges are its edge pixels.
// taps() is even: the passes read the weights two at a time. Immutable once made; any thread.
class FilterAxis {
public:
    static constexpr int kShift = 14;

    // From `from` pixels to `to`, through the Catmull-Rom cubic (its support of two pixels each
    // side widened by the reduction when reducing, so that every source pixel counts).
    static FilterAxis catmullRom(int from, int to);
    // A blur of `size` pixels at the same size: a Gaussian of sigma pixels, each weight the
    // Gaussian's integral over its pixel, so that even a blur well under a pixel is one.
    static FilterAxis gaussian(int size, double sigma);

    int sourceSize() const { return m_from; }
    int size() const { return int(m_first.size()); }
    int taps() const { return m_taps; }
    int first(int i) const { return m_first[size_t(i)]; }
    // The weights of result pixel i, taps() of them.
    const int16_t* weights(int i) const { return m_weights.data() + size_t(i) * size_t(m_taps); }
    // The same two by two, as the passes read them: the first of each pair in the low half.
    const int32_t* pairs(int i) const { return m_pairs.data() + size_t(i) * size_t(m_taps / 2); }

private:
    template <typename Kernel>
    static FilterAxis make(int from, int to, double support, double scale, Kernel kernel);

    int m_from = 0;
    int m_taps = 0;
    std::vector<int> m_first;
    std::vector<int16_t> m_weights;
    std::vector<int32_t> m_pairs;
};

// source (a FreeImage bitmap of 24 or 32 bits per pixel, across.sourceSize() x down.sourceSize())
// filtered across then down into result, a new 32-bit bitmap of across.size() x down.size() whose
// fourth byte is 0xFF. threads: how many threads share the rows (the caller's is one of them).
// False, result untouched, for another kind of picture, sizes that do not match, or memory that
// cannot be had.
bool filterPicture(const fipImage& source, const FilterAxis& across, const FilterAxis& down, fipImage& result,
                   int threads = 1);

} // namespace tavol
