// What describing, writing again and making a composition of photos costs at the command line,
// which needs their sizes and orientations only (read from their headers), against rendering the
// page, which decodes them:
//   - tavol-cli info of a composition of 24 photos of 24 megapixels against tavol-cli render of it
//     at 200 dpi (target: info at most a tenth of render);
//   - tavol-cli save of the same composition, the same way;
//   - tavol-cli new --layout grid of 100 such photos: its peak memory (target: at most 200 MB).
// The photos are written once into the bench folder (four distinct ones, the rest hard links, so
// a hundred 24-megapixel files take the disk room of four). The ratios are printed at the end.
#include "BenchPhotos.h"
#include "BenchProcess.h"
#include "BenchRuns.h"
#include "BenchTiming.h"
#include "FastestReporter.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace tavol::bench;

struct Setup {
    std::string folder, cli, composition;
    std::vector<std::string> photos24, photos100;
};

const Setup& setup()
{
    static const Setup s = [] {
        Setup s;
        s.folder = workFolder();
        s.cli = benchCli(TAVOL_CLI);
        s.photos100 = linkedPhotoFolder("headers100", 100, 6000, 4000, 4);
        s.photos24.assign(s.photos100.begin(), s.photos100.begin() + 24);
        s.composition = s.folder + "/headers24.tavol";
        writeGridComposition(s.cli, s.composition, s.photos24);
        return s;
    }();
    return s;
}

long g_newPeak = 0;

void BM_Info(benchmark::State& state)
{
    runTimed(state, {setup().cli, "info", setup().composition});
}

void BM_Save(benchmark::State& state)
{
    runTimed(state, {setup().cli, "save", setup().composition, "-o", setup().folder + "/headers24-saved.tavol"});
}

void BM_Render(benchmark::State& state)
{
    runTimed(state, {setup().cli, "render", setup().composition, "-o", setup().folder + "/headers24.jpg"});
}

void BM_New100(benchmark::State& state)
{
    std::vector<std::string> args{setup().cli, "new", "-o", setup().folder + "/headers100.tavol", "--layout", "grid"};
    args.insert(args.end(), setup().photos100.begin(), setup().photos100.end());
    runTimed(state, args, &g_newPeak);
}

} // namespace

int main(int argc, char** argv)
{
    initialiseInterleaved(argc, argv);
    setup();
    FastestReporter reporter;
    runEachOnce({{"cli_info_24x24MP", BM_Info},
                 {"cli_save_24x24MP", BM_Save},
                 {"cli_render_24x24MP", BM_Render},
                 {"cli_new_100x24MP", BM_New100}},
                3, reporter);

    const double info = reporter.ms("cli_info_24x24MP"), save = reporter.ms("cli_save_24x24MP");
    const double render = reporter.ms("cli_render_24x24MP");
    std::printf("\nTargets (fastest repetitions of this run, %u cores)\n", std::thread::hardware_concurrency());
    if (info > 0 && render > 0) {
        std::printf("  %-58s %8.3f   target %-8s %s\n", "info / render of 24 photos of 24 MP", info / render, "<= 0.1",
                    info / render <= 0.1 ? "met" : "NOT MET");
        std::printf("  %-58s %8.3f   target %-8s %s\n", "save / render of 24 photos of 24 MP", save / render, "<= 0.1",
                    save > 0 && save / render <= 0.1 ? "met" : "NOT MET");
    } else {
        std::printf("  %-58s not measured\n", "info / render of 24 photos of 24 MP");
    }
    const double newMB = g_newPeak / 1e6;
    if (g_newPeak > 0)
        std::printf("  %-58s %8.1f   target %-8s %s\n", "new of 100 photos of 24 MP, peak MB", newMB, "<= 200",
                    newMB <= 200 ? "met" : "NOT MET");
    else
        std::printf("  %-58s not measured\n", "new of 100 photos of 24 MP, peak MB");
    std::printf("  figures: info %.0f ms, save %.0f ms, render %.0f ms\n", info, save, render);
    return 0;
}
