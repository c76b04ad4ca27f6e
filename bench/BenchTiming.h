#pragma once

// Timing helpers every benchmark program uses: a steady clock, the milliseconds since a moment of
// it, and the median of a run's samples.
#include <algorithm>
#include <chrono>
#include <vector>

namespace tavol::bench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The middle sample, or the mean of the two middle ones; 0 without samples.
inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace tavol::bench
