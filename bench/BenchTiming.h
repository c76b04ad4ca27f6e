#pragma once

// Timing helpers every benchmark program uses: a steady clock, the milliseconds since a moment of
// it, the median of a run's samples, pairs measured in turns and the line of their ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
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

// Runs first then second, or second then first, the other way round at each call (aFirst is
// flipped), so that neither side always meets the warmer caches or the quieter moment; each
// side's milliseconds into a and b.
template <typename First, typename Second>
void inTurns(bool& aFirst, First first, Second second, double& a, double& b)
{
    if (aFirst) {
        a = first();
        b = second();
    } else {
        b = second();
        a = first();
    }
    aFirst = !aFirst;
}

// One line of a benchmark's ratios: the ratio of each round of ours to reference, taken in turns
// on the same machine, then their median (a load that comes and goes on a shared machine moves
// both sides of a round alike), against its target.
inline void printRoundRatio(const char* what, const std::vector<double>& ours, const std::vector<double>& reference,
                            double target, int width = 58)
{
    if (ours.empty() || ours.size() != reference.size()) {
        std::printf("  %-*s not measured\n", width, what);
        return;
    }
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size(); ++i)
        ratios.push_back(ours[i] / reference[i]);
    const double ratio = median(ratios);
    std::printf("  %-*s %8.2f   target <= %-5.2f %s   (medians %.0f ms and %.0f ms)\n", width, what, ratio, target,
                ratio <= target ? "met" : "NOT MET", median(ours), median(reference));
}

} // namespace tavol::bench
