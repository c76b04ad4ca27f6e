#pragma once

#include <algorithm>
#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <vector>

namespace tavol::bench {

// Starts Google Benchmark with the repetitions of all benchmarks interleaved in random order,
// so that a busy spell of a shared machine falls on all of them alike.
inline void initialiseInterleaved(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
}

// The fastest of a benchmark's repetitions, as its "min" statistic (ComputeStatistics).
inline double fastest(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

// The console table, and each benchmark's fastest repetition (its "min" aggregate) in
// milliseconds of real time per iteration: on a shared machine the fastest repetition is the
// one least disturbed by other work.
class FastestReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Aggregate && run.aggregate_name == "min")
                m_ms[run.run_name.function_name] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
    }
    double ms(const std::string& name) const
    {
        const auto it = m_ms.find(name);
        return it == m_ms.end() ? 0 : it->second;
    }

private:
    std::map<std::string, double> m_ms;
};

} // namespace tavol::bench
