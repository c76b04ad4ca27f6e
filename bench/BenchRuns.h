#pragma once

// Timing command-line runs in a Google Benchmark: each iteration runs the commands, one process
// each, in order. Owns nothing; never judges what it measures.
#include "BenchProcess.h"
#include "FastestReporter.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <string>
#include <utility>
#include <vector>

namespace tavol::bench {

// Runs every command once per iteration, timed as real time; an error (and the iterations end)
// when one fails. peakOut, when given, keeps the largest peak resident memory of any of them.
inline void runTimed(benchmark::State& state, const std::vector<std::vector<std::string>>& commands,
                     long* peakOut = nullptr)
{
    for (auto _ : state) {
        for (const std::vector<std::string>& args : commands) {
            long peak = 0;
            if (runProgram(args, peak) != 0) {
                state.SkipWithError((args.front() + " " + args[1] + " failed").c_str());
                return;
            }
            if (peakOut)
                *peakOut = std::max(*peakOut, peak);
        }
    }
}

inline void runTimed(benchmark::State& state, const std::vector<std::string>& args, long* peakOut = nullptr)
{
    runTimed(state, std::vector<std::vector<std::string>>{args}, peakOut);
}

using BenchFunction = void (*)(benchmark::State&);

// Registers each benchmark (name and function) at one iteration a repetition, repetitions
// times, in milliseconds of real time reported by its fastest repetition, runs them all into
// reporter and shuts the library down.
inline void runEachOnce(const std::vector<std::pair<const char*, BenchFunction>>& benchmarks, int repetitions,
                        FastestReporter& reporter)
{
    for (const auto& [name, function] : benchmarks)
        benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)
            ->Repetitions(repetitions)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

} // namespace tavol::bench
