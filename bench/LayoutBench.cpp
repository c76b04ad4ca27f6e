// What the automatic layouts cost: a collage of 100 pictures of mixed proportions on A3 (the
// grid and the sheet of prints of the same pictures for comparison), prints of 10 x 15 cm of 300
// pictures flowing over as many A4 pages as they need (the layout function alone), and snapping a
// dragged picture among 100 others against the same move without snapping. The targets are
// printed at the end.
#include "layout/Layouts.h"

#include "FastestReporter.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using namespace tavol;
using namespace tavol::layout;

constexpr double kA3Width = 42, kA3Height = 29.7;

// count photos as a camera and a phone give them, with a few squares and panoramas.
std::vector<Item> mixedPictures(int count)
{
    const int sizes[][2] = {{6000, 4000}, {4000, 6000}, {4032, 3024}, {3024, 4032},
                            {4000, 4000}, {5472, 3078}, {9000, 3000}, {3000, 4000}};
    std::vector<Item> out;
    for (int i = 0; i < count; ++i) {
        Item item;
        item.trueWidth = sizes[(i * 5 + i / 8) % 8][0];
        item.trueHeight = sizes[(i * 5 + i / 8) % 8][1];
        item.aspect = double(item.trueWidth) / item.trueHeight;
        out.push_back(item);
    }
    return out;
}

const std::vector<Item>& hundredPictures()
{
    static const std::vector<Item> items = mixedPictures(100);
    return items;
}

void BM_Collage(benchmark::State& state)
{
    uint32_t seed = 0;
    for (auto _ : state) {
        const Result r = collage(hundredPictures(), kA3Width, kA3Height, CollageOptions{1, 0.5, seed++ % 8});
        if (!r.ok)
            state.SkipWithError(r.message.c_str());
        benchmark::DoNotOptimize(r.placements.data());
    }
}

void BM_Grid(benchmark::State& state)
{
    for (auto _ : state) {
        const Result r = grid(hundredPictures(), kA3Width, kA3Height, GridOptions{});
        benchmark::DoNotOptimize(r.placements.data());
    }
}

void BM_PhotoSize(benchmark::State& state)
{
    for (auto _ : state) {
        const Result r = photoSize(hundredPictures(), kA3Width, kA3Height, PhotoSizeOptions{});
        benchmark::DoNotOptimize(r.placements.data());
    }
}

// A trip of 300 photos as prints of 10 x 15 cm on A4 in portrait: two a page, 150 pages.
void BM_PhotoSizePages(benchmark::State& state)
{
    static const std::vector<Item> trip = mixedPictures(300);
    for (auto _ : state) {
        const Result r = photoSizePages(trip, 21, 29.7, PhotoSizeOptions{});
        if (!r.ok || r.pages != 150)
            state.SkipWithError("the 300 prints did not flow over 150 pages");
        benchmark::DoNotOptimize(r.placements.data());
    }
}

// 100 pictures of 3 x 2 cm scattered over A3 in a loose grid, and one of 4 x 3 cm dragged across
// the page in steps of 0.37 cm, so that it comes near their lines now and then. The tolerance is
// what 6 screen pixels are with A3 shown 1600 pixels across.
struct DragScene {
    DragScene()
    {
        for (int i = 0; i < 100; ++i) {
            const double left = 1 + (i % 10) * 4.0 + (i * 37 % 10) * 0.05;
            const double top = 1 + (i / 10) * 2.7 + (i * 53 % 10) * 0.03;
            others.push_back({top, top + 2, left, left + 3});
        }
    }
    PageRect next()
    {
        x += 0.37;
        if (x > kA3Width - 5)
            x -= kA3Width - 6, y = y > kA3Height - 5 ? 1.3 : y + 1.1;
        return {y, y + 3, x, x + 4};
    }
    std::vector<PageRect> others;
    double x = 1.1, y = 1.3;
    static constexpr double kTolerance = 6 * kA3Width / 1600;
};

void BM_SnapMove(benchmark::State& state)
{
    DragScene scene;
    for (auto _ : state) {
        const Snap s = snapMove(scene.next(), scene.others, kA3Width, kA3Height, 1, DragScene::kTolerance);
        benchmark::DoNotOptimize(s.rect);
    }
}

// The same move without snapping: the rectangle moved by the pointer's step and kept on the paper.
void BM_PlainMove(benchmark::State& state)
{
    DragScene scene;
    for (auto _ : state) {
        PageRect r = scene.next();
        if (r.right > kA3Width)
            r.left -= r.right - kA3Width, r.right = kA3Width;
        benchmark::DoNotOptimize(r);
    }
}

} // namespace

int main(int argc, char** argv)
{
    tavol::bench::initialiseInterleaved(argc, argv);
    using tavol::bench::fastest;
    benchmark::RegisterBenchmark("collage_100_a3", BM_Collage)->Unit(benchmark::kMillisecond)->UseRealTime()
        ->Iterations(8)->Repetitions(10)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("grid_100_a3", BM_Grid)->Unit(benchmark::kMicrosecond)->UseRealTime()
        ->Iterations(50)->Repetitions(10)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("photo_size_100_a3", BM_PhotoSize)->Unit(benchmark::kMicrosecond)->UseRealTime()
        ->Iterations(50)->Repetitions(10)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("photo_size_pages_300_a4", BM_PhotoSizePages)->Unit(benchmark::kMillisecond)
        ->UseRealTime()->Iterations(5)->Repetitions(10)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("snap_move_100", BM_SnapMove)->Unit(benchmark::kNanosecond)->UseRealTime()
        ->Iterations(20000)->Repetitions(10)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("plain_move", BM_PlainMove)->Unit(benchmark::kNanosecond)->UseRealTime()
        ->Iterations(20000)->Repetitions(10)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);

    tavol::bench::FastestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double collageMs = reporter.ms("collage_100_a3");
    const double gridMs = reporter.ms("grid_100_a3"), photoMs = reporter.ms("photo_size_100_a3");
    const double snapUs = reporter.ms("snap_move_100") * 1e3, plainUs = reporter.ms("plain_move") * 1e3;
    std::printf("\nTargets (fastest repetitions of this run, %u cores)\n", std::thread::hardware_concurrency());
    if (collageMs > 0)
        std::printf("  %-58s %8.2f   target %-8s %s\n", "collage of 100 pictures on A3, ms", collageMs, "<= 100",
                    collageMs <= 100 ? "met" : "NOT MET");
    else
        std::printf("  %-58s not measured\n", "collage of 100 pictures on A3, ms");
    const double pagesMs = reporter.ms("photo_size_pages_300_a4");
    if (pagesMs > 0)
        std::printf("  %-58s %8.2f   target %-8s %s\n", "photo size of 300 pictures over A4 pages, ms", pagesMs,
                    "<= 200", pagesMs <= 200 ? "met" : "NOT MET");
    else
        std::printf("  %-58s not measured\n", "photo size of 300 pictures over A4 pages, ms");
    // A pointer move of the desktop's drag is the picture moved plus a repaint of the page view;
    // only the first part exists here, so the ratio of a move with snapping to one without is
    // the view's to measure. What snapping adds to each move is this.
    std::printf("  %-58s %8.3f\n", "snapMove among 100 pictures, microseconds per move", snapUs);
    std::printf("  %-58s %8.3f\n", "the same move without snapping, microseconds", plainUs);
    std::printf("  figures: grid of the 100 pictures %.1f us, photo size %.1f us\n", gridMs * 1e3, photoMs * 1e3);
    return 0;
}
