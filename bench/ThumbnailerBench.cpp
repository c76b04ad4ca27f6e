// What a file manager waits for when it previews a composition: tavol-cli thumbnail, run as the
// thumbnailer entry runs it, of a page of 20 photos of 24 megapixels at 256 pixels (target: at
// most a second, the reduced decodes doing the work), and, as a ratio to see where that time goes,
// against tavol-cli render of the same page at 200 dpi, which decodes the photos far larger. Its
// peak memory is printed too. The photos are written once into the bench folder (four distinct
// ones, the rest hard links) and kept between runs.
#include "BenchPhotos.h"
#include "BenchProcess.h"
#include "BenchRuns.h"
#include "BenchTiming.h"
#include "FastestReporter.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tavol::bench;

struct Setup {
    std::string folder, cli, composition;
};

const Setup& setup()
{
    static const Setup s = [] {
        Setup s;
        s.folder = workFolder();
        s.cli = benchCli(TAVOL_CLI);
        std::vector<std::string> photos = linkedPhotoFolder("headers100", 100, 6000, 4000, 4);
        photos.resize(20);
        s.composition = s.folder + "/thumbnail20.tavol";
        writeGridComposition(s.cli, s.composition, photos);
        return s;
    }();
    return s;
}

long g_thumbnailPeak = 0;

void BM_Thumbnail(benchmark::State& state)
{
    runTimed(state, {setup().cli, "thumbnail", setup().composition, setup().folder + "/thumbnail20.png", "256"},
             &g_thumbnailPeak);
}

void BM_Render(benchmark::State& state)
{
    runTimed(state, {setup().cli, "render", setup().composition, "-o", setup().folder + "/thumbnail20.jpg"});
}

} // namespace

int main(int argc, char** argv)
{
    initialiseInterleaved(argc, argv);
    setup();
    FastestReporter reporter;
    runEachOnce({{"cli_thumbnail_20x24MP_256px", BM_Thumbnail}, {"cli_render_20x24MP_200dpi", BM_Render}}, 3, reporter);

    const double thumbnail = reporter.ms("cli_thumbnail_20x24MP_256px");
    const double render = reporter.ms("cli_render_20x24MP_200dpi");
    std::printf("\nTargets (fastest repetitions of this run, %u cores)\n", std::thread::hardware_concurrency());
    if (thumbnail > 0) {
        std::printf("  %-58s %8.0f   target %-8s %s\n", "thumbnail of 20 photos of 24 MP at 256 px, ms", thumbnail,
                    "<= 1000", thumbnail <= 1000 ? "met" : "NOT MET");
        if (render > 0)
            std::printf("  %-58s %8.3f\n", "thumbnail at 256 px / render at 200 dpi", thumbnail / render);
        std::printf("  %-58s %8.1f\n", "thumbnail's peak MB", g_thumbnailPeak / 1e6);
    } else {
        std::printf("  %-58s not measured\n", "thumbnail of 20 photos of 24 MP at 256 px");
    }
    return 0;
}
