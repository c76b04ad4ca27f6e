// What captions cost a contact sheet: 300 photos (1200 x 900 pixels, about a megapixel, written
// once into the bench folder, six distinct ones and the rest hard links) as contact sheets of 20
// a page on A4 with a two-line caption under each ("{name}\n{page}") against the same sheets
// without: the layout function alone (target: at most 1.10 times), and tavol-cli print of the
// whole sheet at 200 dpi into one PDF, whose captions stay text (target: at most 1.10 times). The
// ratios are printed at the end.
#include "layout/Layouts.h"
#include "model/Caption.h"

#include "BenchPhotos.h"
#include "BenchProcess.h"
#include "BenchRuns.h"
#include "FastestReporter.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace tavol;
using namespace tavol::bench;

// Twenty photos a page makes the 300 photos fill 15 pages in both the layout and the printed
// sheets.
constexpr int kPhotos = 300, kPerPage = 20;
// Here the newline is a real one, for the layout's Caption; the command line gets the escaped
// form, a backslash then n, so each side reads the same two-line template.
const char* const kCaption = "{name}\n{page}";

// The photos as the layout sees them, with their captions' room or without.
std::vector<layout::Item> sheetItems(bool captioned)
{
    Caption caption;
    caption.templ = kCaption;
    std::vector<layout::Item> items(static_cast<size_t>(kPhotos));
    for (size_t i = 0; i < items.size(); ++i) {
        // Every fifth photo (i = 4, 9, 14, …), 60 of the 300, is portrait at 900 x 1200; the rest
        // are landscape, so aspect is 1200 / 900 ≈ 1.33 or 900 / 1200 = 0.75.
        items[i].trueWidth = i % 5 == 4 ? 900 : 1200;
        items[i].trueHeight = i % 5 == 4 ? 1200 : 900;
        items[i].aspect = double(items[i].trueWidth) / items[i].trueHeight;
        // The plain and captioned item lists differ only in this reserved room below each photo,
        // so the layout ratio isolates what captions cost.
        items[i].captionBelow = captioned ? caption.reserve() : 0;
    }
    return items;
}

void layoutSheet(benchmark::State& state, bool captioned)
{
    // The items are built before the loop, so each timed iteration measures gridPages alone.
    const std::vector<layout::Item> items = sheetItems(captioned);
    layout::GridOptions options;
    options.perPage = kPerPage;
    for (auto _ : state) {
        // The page is A4, 29.7 by 21, with 20 photos a page; a failed layout marks the run as an
        // error rather than timing it.
        const layout::Result r = layout::gridPages(items, 29.7, 21, options);
        if (!r.ok)
            state.SkipWithError(r.message.c_str());
        // Keeps the placements in use so the optimiser cannot drop the layout call.
        benchmark::DoNotOptimize(r.placements.data());
    }
}

void BM_LayoutPlain(benchmark::State& state)
{
    layoutSheet(state, false);
}

void BM_LayoutCaptioned(benchmark::State& state)
{
    layoutSheet(state, true);
}

struct Setup {
    std::string folder, cli, plain, captioned;
    // Stays true only if both tavol-cli new runs succeed.
    bool ready = true;
};

const Setup& setup()
{
    // The static lambda makes the photos and both compositions once; main calls setup() before
    // registering anything, so this work stays out of every timed run.
    static const Setup s = [] {
        Setup s;
        s.folder = workFolder();
        s.cli = benchCli(TAVOL_CLI);
        const std::vector<std::string> photos = linkedPhotoFolder("captions300", kPhotos, 1200, 900, 6);
        s.plain = s.folder + "/contact300.tavol";
        s.captioned = s.folder + "/contact300-captions.tavol";
        for (const bool captioned : {false, true}) {
            std::vector<std::string> args{s.cli, "new", "-o", captioned ? s.captioned : s.plain, "--layout", "contact"};
            if (captioned)
                args.insert(args.end(), {"--caption", "{name}\\n{page}"});
            args.insert(args.end(), photos.begin(), photos.end());
            long peak = 0;
            // Through the && a failed first run skips the second; the peak memory reported is not
            // used here.
            s.ready = s.ready && runProgram(args, peak) == 0;
        }
        if (!s.ready)
            std::fprintf(stderr, "the contact sheets of %d photos could not be made\n", kPhotos);
        return s;
    }();
    return s;
}

void BM_PrintPlain(benchmark::State& state)
{
    runTimed(state, {setup().cli, "print", setup().plain, "-o", setup().folder + "/contact300.pdf"});
}

void BM_PrintCaptioned(benchmark::State& state)
{
    runTimed(state, {setup().cli, "print", setup().captioned, "-o", setup().folder + "/contact300-captions.pdf"});
}

void target(const char* what, double ratio, double most)
{
    // main passes 0 when the plain side had no time, which prints as not measured rather than a
    // false ratio.
    if (ratio > 0)
        std::printf("  %-58s %8.3f   target <= %-5.2f %s\n", what, ratio, most, ratio <= most ? "met" : "NOT MET");
    else
        std::printf("  %-58s not measured\n", what);
}

} // namespace

int main(int argc, char** argv)
{
    initialiseInterleaved(argc, argv);
    // Writes the photos and compositions up front, ahead of any benchmark.
    setup();
    using Named = std::pair<const char*, BenchFunction>;
    for (const auto& [name, function] :
         {Named{"layout_contact_300", BM_LayoutPlain}, Named{"layout_contact_300_captions", BM_LayoutCaptioned}})
        benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(200)
            ->Repetitions(10)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);
    // Each print is a whole process run, so these use one iteration and three repetitions, against
    // 200 iterations for the layout.
    for (const auto& [name, function] :
         {Named{"cli_print_contact_300", BM_PrintPlain}, Named{"cli_print_contact_300_captions", BM_PrintCaptioned}})
        benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)
            ->Repetitions(3)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);
    FastestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double layoutPlain = reporter.ms("layout_contact_300"),
                 layoutCaptioned = reporter.ms("layout_contact_300_captions");
    const double printPlain = reporter.ms("cli_print_contact_300"),
                 printCaptioned = reporter.ms("cli_print_contact_300_captions");
    std::printf("\nTargets (fastest repetitions of this run, %u cores)\n", std::thread::hardware_concurrency());
    target("contact sheet of 300: layout with captions / without", layoutPlain > 0 ? layoutCaptioned / layoutPlain : 0,
           1.10);
    target("contact sheet of 300: print with captions / without", printPlain > 0 ? printCaptioned / printPlain : 0,
           1.10);
    // The layout times come back in milliseconds and are printed in microseconds, hence the factor
    // of 1e3.
    std::printf("  figures: layout %.1f us, with captions %.1f us; print %.0f ms, with captions %.0f ms\n",
                layoutPlain * 1e3, layoutCaptioned * 1e3, printPlain, printCaptioned);
    return 0;
}
