#include "model/SeparableFilter.h"

#include "platform/PictureView.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavol {

namespace {

constexpr int32_t kRound = 1 << (FilterAxis::kShift - 1);

double catmullRomAt(double x)
{
    x = std::abs(x);
    if (x < 1)
        return (1.5 * x - 2.5) * x * x + 1;
    if (x < 2)
        return ((-0.5 * x + 2.5) * x - 4) * x + 2;
    return 0;
}

uint8_t clampByte(int32_t sum)
{
    return uint8_t(std::clamp(sum >> FilterAxis::kShift, 0, 255));
}

// One row across: line holds the source row as 4-byte pixels and one pixel more (a pair of
// weights may reach one past the edge, with a weight of 0), out receives across.size() pixels.
void filterAcross(const uint8_t* line, uint8_t* out, const FilterAxis& across)
{
    const int n = across.size(), pairs = across.taps() / 2;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (int i = 0; i < n; ++i) {
        const uint8_t* p = line + 4 * size_t(across.first(i));
        const int32_t* w = across.pairs(i);
        __m128i sum = _mm_set1_epi32(kRound);
        for (int t = 0; t < pairs; ++t, p += 8) {
            // Two pixels' channels side by side (b0 b1 g0 g1 r0 r1 a0 a1), each pair weighted at once.
            const __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
            const __m128i sideBySide = _mm_unpacklo_epi8(two, _mm_srli_si128(two, 4));
            sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_unpacklo_epi8(sideBySide, zero), _mm_set1_epi32(w[t])));
        }
        sum = _mm_srai_epi32(sum, FilterAxis::kShift);
        sum = _mm_packs_epi32(sum, sum);
        const int32_t pixel = _mm_cvtsi128_si32(_mm_packus_epi16(sum, sum));
        std::memcpy(out + 4 * size_t(i), &pixel, 4);
    }
#else
    const int taps = across.taps();
    for (int i = 0; i < n; ++i) {
        const uint8_t* p = line + 4 * size_t(across.first(i));
        const int16_t* w = across.weights(i);
        for (int c = 0; c < 4; ++c) {
            int32_t sum = kRound;
            for (int t = 0; t < taps; ++t)
                sum += w[t] * p[4 * t + c];
            out[4 * size_t(i) + c] = clampByte(sum);
        }
    }
    (void)pairs;
#endif
}

// One row down: rows are the taps rows of the horizontal pass the row reads, bytes the length of
// each; the fourth byte of every pixel of out is made 0xFF.
void filterDown(const uint8_t* const* rows, int taps, const int16_t* weights, const int32_t* pairs, uint8_t* out,
                int bytes)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i opaque = _mm_set1_epi32(int32_t(0xFF000000u));
    for (; x + 16 <= bytes; x += 16) {
        __m128i s0 = _mm_set1_epi32(kRound), s1 = s0, s2 = s0, s3 = s0;
        for (int t = 0; t < taps; t += 2) {
            // The same byte of two rows side by side, each pair weighted at once.
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t] + x));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t + 1] + x));
            const __m128i w = _mm_set1_epi32(pairs[t / 2]);
            const __m128i lo = _mm_unpacklo_epi8(a, b), hi = _mm_unpackhi_epi8(a, b);
            s0 = _mm_add_epi32(s0, _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), w));
            s1 = _mm_add_epi32(s1, _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), w));
            s2 = _mm_add_epi32(s2, _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), w));
            s3 = _mm_add_epi32(s3, _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), w));
        }
        const __m128i lower = _mm_packs_epi32(_mm_srai_epi32(s0, FilterAxis::kShift), _mm_srai_epi32(s1, FilterAxis::kShift));
        const __m128i upper = _mm_packs_epi32(_mm_srai_epi32(s2, FilterAxis::kShift), _mm_srai_epi32(s3, FilterAxis::kShift));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(_mm_packus_epi16(lower, upper), opaque));
    }
#endif
    (void)pairs;
    for (; x < bytes; ++x) {
        int32_t sum = kRound;
        for (int t = 0; t < taps; ++t)
            sum += weights[t] * rows[t][x];
        out[x] = x % 4 == 3 ? 0xFF : clampByte(sum);
    }
}

// Source row r of a 24- or 32-bit bitmap as 4-byte pixels into line, with the edge pixel repeated
// once past the end.
void widenRow(FIBITMAP* source, int r, int width, uint8_t* line)
{
    const uint8_t* from = FreeImage_GetScanLine(source, r);
    if (FreeImage_GetBPP(source) == 32) {
        std::memcpy(line, from, size_t(width) * 4);
    } else {
        for (int x = 0; x < width; ++x, from += 3) {
            uint8_t* to = line + 4 * size_t(x);
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            to[3] = 0xFF;
        }
    }
    std::memcpy(line + 4 * size_t(width), line + 4 * size_t(width - 1), 4);
}

// Rows y0 to y1 (exclusive) of the result: each source row filtered across once into a ring of
// taps rows, which the rows down read while it is warm in the cache.
bool filterBand(FIBITMAP* source, const FilterAxis& across, const FilterAxis& down, FIBITMAP* result, int y0, int y1)
{
    try {
        const int sourceW = across.sourceSize(), sourceH = down.sourceSize(), taps = down.taps();
        const size_t rowBytes = size_t(across.size()) * 4;
        std::vector<uint8_t> line(size_t(sourceW + 1) * 4), ring(size_t(taps) * rowBytes);
        std::vector<const uint8_t*> rows(static_cast<size_t>(taps));
        int next = 0; // the first source row not filtered across yet
        for (int y = y0; y < y1; ++y) {
            const int first = down.first(y), last = std::min(first + taps, sourceH) - 1;
            for (int r = std::max(next, first); r <= last; ++r) {
                widenRow(source, r, sourceW, line.data());
                filterAcross(line.data(), ring.data() + size_t(r % taps) * rowBytes, across);
            }
            next = std::max(next, last + 1);
            // A pair's second weight may reach past the last row, with a weight of 0.
            for (int t = 0; t < taps; ++t)
                rows[size_t(t)] = ring.data() + size_t(std::min(first + t, sourceH - 1) % taps) * rowBytes;
            filterDown(rows.data(), taps, down.weights(y), down.pairs(y), FreeImage_GetScanLine(result, y),
                       int(rowBytes));
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace

template <typename Kernel>
FilterAxis FilterAxis::make(int from, int to, double support, double scale, Kernel kernel)
{
    FilterAxis axis;
    axis.m_from = from;
    if (from <= 0 || to <= 0)
        return axis;
    const double ratio = double(from) / to, reach = support * scale;
    // Each result pixel's weights over the source pixels it reads, those beyond the edges taken
    // by the edge pixel; the first and last of a run that weigh nothing are left out.
    std::vector<int> lowest(static_cast<size_t>(to));
    std::vector<std::vector<double>> spans(static_cast<size_t>(to));
    int taps = 1;
    for (int i = 0; i < to; ++i) {
        const double centre = (i + 0.5) * ratio - 0.5;
        const int j0 = int(std::floor(centre - reach)), j1 = int(std::ceil(centre + reach));
        const int lo = std::clamp(j0, 0, from - 1), hi = std::clamp(j1, 0, from - 1);
        std::vector<double> w(size_t(hi - lo + 1), 0.0);
        for (int j = j0; j <= j1; ++j)
            w[size_t(std::clamp(j, 0, from - 1) - lo)] += kernel((j - centre) / scale);
        size_t a = 0, b = w.size();
        while (b - a > 1 && std::abs(w[a]) < 1e-9)
            ++a;
        while (b - a > 1 && std::abs(w[b - 1]) < 1e-9)
            --b;
        lowest[size_t(i)] = lo + int(a);
        spans[size_t(i)].assign(w.begin() + ptrdiff_t(a), w.begin() + ptrdiff_t(b));
        taps = std::max(taps, int(b - a));
    }
    taps += taps % 2;
    axis.m_taps = taps;
    axis.m_first.resize(size_t(to));
    axis.m_weights.assign(size_t(to) * size_t(taps), 0);
    for (int i = 0; i < to; ++i) {
        const std::vector<double>& w = spans[size_t(i)];
        // Moved back from the far edge when it would run past it; never before the first pixel.
        const int start = std::max(0, std::min(lowest[size_t(i)], from - taps));
        axis.m_first[size_t(i)] = start;
        int16_t* q = axis.m_weights.data() + size_t(i) * size_t(taps);
        const int at = lowest[size_t(i)] - start;
        double total = 0;
        for (const double v : w)
            total += v;
        if (total == 0) {
            q[at] = 1 << kShift;
            continue;
        }
        int sum = 0;
        size_t largest = 0;
        for (size_t k = 0; k < w.size(); ++k) {
            q[at + int(k)] = int16_t(std::lround(w[k] / total * (1 << kShift)));
            sum += q[at + int(k)];
            if (std::abs(w[k]) > std::abs(w[largest]))
                largest = k;
        }
        // What rounding lost or gained goes to the largest weight: the sum is exact.
        q[at + int(largest)] = int16_t(q[at + int(largest)] + ((1 << kShift) - sum));
    }
    axis.m_pairs.resize(axis.m_weights.size() / 2);
    for (size_t k = 0; k < axis.m_pairs.size(); ++k)
        axis.m_pairs[k] = int32_t(uint32_t(uint16_t(axis.m_weights[2 * k])) |
                                  (uint32_t(uint16_t(axis.m_weights[2 * k + 1])) << 16));
    return axis;
}

FilterAxis FilterAxis::catmullRom(int from, int to)
{
    // Reducing, the kernel is stretched over the source pixels that fall into one result pixel.
    const double scale = std::max(1.0, double(from) / std::max(1, to));
    return make(from, to, 2.0, scale, catmullRomAt);
}

FilterAxis FilterAxis::gaussian(int size, double sigma)
{
    sigma = std::max(sigma, 1e-3);
    const double k = 1 / (sigma * std::sqrt(2.0));
    const auto overPixel = [k](double d) { return 0.5 * (std::erf((d + 0.5) * k) - std::erf((d - 0.5) * k)); };
    return make(size, size, 3 * sigma + 0.5, 1.0, overPixel);
}

bool filterPicture(const fipImage& source, const FilterAxis& across, const FilterAxis& down, fipImage& result,
                   int threads)
{
    FIBITMAP* from = bitmapOf(source);
    if (!from || !FreeImage_HasPixels(from) || FreeImage_GetImageType(from) != FIT_BITMAP ||
        (FreeImage_GetBPP(from) != 24 && FreeImage_GetBPP(from) != 32) ||
        int(FreeImage_GetWidth(from)) != across.sourceSize() || int(FreeImage_GetHeight(from)) != down.sourceSize() ||
        across.size() <= 0 || down.size() <= 0)
        return false;
    fipImage out;
    if (!out.setSize(FIT_BITMAP, unsigned(across.size()), unsigned(down.size()), 32))
        return false;
    FreeImage_SetDotsPerMeterX(out, FreeImage_GetDotsPerMeterX(from));
    FreeImage_SetDotsPerMeterY(out, FreeImage_GetDotsPerMeterY(from));
    const int h = down.size();
    threads = std::clamp(threads, 1, std::max(1, h / 64)); // a band of a few rows is not worth a thread
    std::vector<char> done(size_t(threads), 0);
    const auto band = [&](int k) {
        done[size_t(k)] = filterBand(from, across, down, out, int(int64_t(h) * k / threads),
                                     int(int64_t(h) * (k + 1) / threads));
    };
    std::vector<std::thread> helpers;
    try {
        for (int k = 1; k < threads; ++k)
            helpers.emplace_back(band, k);
    } catch (const std::system_error&) {
        // No thread to be had: this one does those bands too.
    }
    for (int k = int(helpers.size()) + 1; k < threads; ++k)
        band(k);
    band(0);
    for (std::thread& t : helpers)
        t.join();
    if (std::find(done.begin(), done.end(), 0) != done.end())
        return false;
    moveBitmap(result, out);
    return true;
}

} // namespace tavol
