// What the image browser costs, measured side by side in one run on folders the bench writes for
// itself (below $TAVOL_BENCH_DIR):
//   - the thumbnail worker over twenty-four 24-megapixel JPEGs, against reading each whole
//     picture and reducing it (fipImage::load and makeThumbnail, one thread), and against its
//     floor, the scaled JPEG decode alone on one thread, the three back to back in each round;
//   - changing folders just as the worker has begun a 24-megapixel picture, against one scaled
//     decode plus 10 ms;
//   - painting a 1200 x 124 strip with 500 listed pictures, against 10.
// The ratios are printed at the end.
#include "browser/ThumbWnd.h"

#include "BenchPhotos.h"
#include "BenchStrip.h"
#include "BenchTiming.h"
#include "DesktopBenchProgram.h"

#include <FreeImagePlus.h>
#include <QApplication>
#include <QDir>
#include <QThread>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tavol;
using bench::Clock;
using bench::median;
using bench::msSince;
using bench::folderOf;
using bench::waitFor;

constexpr int kStripWidth = 1200, kStripHeight = 124;

struct Folders {
    std::vector<std::string> photos24;
    std::string folder24, many, few, empty;
};

const Folders& folders()
{
    static const Folders f = [] {
        Folders f;
        f.photos24 = bench::photoFolder("browser24", 24, 6000, 4000, 6);
        f.folder24 = folderOf(f.photos24.front());
        f.many = folderOf(bench::photoFolder("browser500", 500, 800, 600, 1).front());
        f.few = folderOf(bench::photoFolder("browser10", 10, 800, 600, 1).front());
        f.empty = bench::emptyFolder(bench::workFolder());
        return f;
    }();
    return f;
}

std::unique_ptr<CThumbWnd> makeStrip()
{
    return bench::makeStrip(kStripWidth, kStripHeight);
}

std::unique_ptr<CThumbWnd> worker, many, few;

// The three ways of reading the folder's thumbnails, timed back to back in each round (in an
// order that turns from round to round), so that each round compares them under the same load
// of a shared machine: the worker, reading each whole picture and reducing it, and the scaled
// decode alone.
std::vector<double> workMs, wholeMs, floorMs;

double workerRun(benchmark::State& state)
{
    const auto start = Clock::now();
    worker->ShowFolder(folders().folder24);
    if (!waitFor([] { return !worker->isLoading(); }))
        state.SkipWithError("the worker did not end");
    const double ms = msSince(start);
    for (int i = 0; i < worker->pictureCount(); ++i)
        if (!worker->isReady(i))
            state.SkipWithError("a thumbnail was not made");
    return ms;
}

double wholePicturesReduced(benchmark::State& state)
{
    const auto start = Clock::now();
    for (const std::string& path : folders().photos24) {
        fipImage picture;
        if (!picture.load(path.c_str()) || !picture.makeThumbnail(400, TRUE))
            state.SkipWithError("a picture was not read");
    }
    return msSince(start);
}

double scaledDecodes(benchmark::State& state)
{
    const auto start = Clock::now();
    for (const std::string& path : folders().photos24) {
        // The size hint asks libjpeg for the smallest scale whose longer side reaches 400.
        FIBITMAP* dib = FreeImage_Load(FIF_JPEG, path.c_str(), 400 << 16);
        if (!dib)
            state.SkipWithError("a picture was not decoded");
        FreeImage_Unload(dib);
    }
    return msSince(start);
}

void BM_ReadingRounds(benchmark::State& state)
{
    for (auto _ : state) {
        double work = 0, whole = 0, floor = 0;
        for (int k = 0; k < 3; ++k)
            switch ((k + int(workMs.size())) % 3) {
            case 0: work = workerRun(state); break;
            case 1: whole = wholePicturesReduced(state); break;
            default: floor = scaledDecodes(state); break;
            }
        workMs.push_back(work);
        wholeMs.push_back(whole);
        floorMs.push_back(floor);
        state.SetIterationTime(work / 1e3);
    }
}

// Changing folders just after the worker has begun a 24-megapixel picture, once its worst moment:
// the change now cancels that picture's run and returns without waiting for it. Each change is followed by one scaled decode of such a photo,
// timed the same way, so that the two are compared under the same load of the machine.
std::vector<double> changeMs, decodeMs;

void BM_ChangeFolderMidPicture(benchmark::State& state)
{
    for (auto _ : state) {
        worker->ShowFolder(folders().folder24);
        if (!waitFor([] { return worker->isReady(0); }))
            state.SkipWithError("no thumbnail came");
        const auto start = Clock::now();
        worker->ShowFolder(folders().empty);
        const auto changed = Clock::now();
        FIBITMAP* dib = FreeImage_Load(FIF_JPEG, folders().photos24[1].c_str(), 400 << 16);
        const auto decoded = Clock::now();
        FreeImage_Unload(dib);
        state.SetIterationTime(std::chrono::duration<double>(changed - start).count());
        changeMs.push_back(std::chrono::duration<double, std::milli>(changed - start).count());
        decodeMs.push_back(std::chrono::duration<double, std::milli>(decoded - changed).count());
    }
}

void BM_PaintStrip(benchmark::State& state, CThumbWnd* strip)
{
    for (auto _ : state)
        strip->repaint();
}

} // namespace

int main(int argc, char** argv)
{
    const bench::DesktopBenchProgram program(argc, argv);

    folders();
    worker = makeStrip();
    many = makeStrip();
    few = makeStrip();
    many->ShowFolder(folders().many);
    few->ShowFolder(folders().few);
    if (!waitFor([] { return !many->isLoading() && !few->isLoading(); }))
        return 1;

    using bench::fastest;
    benchmark::RegisterBenchmark("worker_24_photos_in_rounds", BM_ReadingRounds)->Unit(benchmark::kMillisecond)
        ->UseManualTime()->Iterations(1)->Repetitions(5)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("change_folder_mid_picture", BM_ChangeFolderMidPicture)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(10)
        ->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("paint_strip_500", BM_PaintStrip, many.get())->Unit(benchmark::kMicrosecond)
        ->UseRealTime()->Iterations(50)->Repetitions(10)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("paint_strip_10", BM_PaintStrip, few.get())->Unit(benchmark::kMicrosecond)
        ->UseRealTime()->Iterations(50)->Repetitions(10)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);

    bench::FastestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Each round's own ratios; the median round speaks for the run.
    std::vector<double> speedUp, overFloor;
    for (size_t i = 0; i < workMs.size(); ++i)
        if (workMs[i] > 0 && floorMs[i] > 0) {
            speedUp.push_back(wholeMs[i] / workMs[i]);
            overFloor.push_back(workMs[i] / floorMs[i]);
        }
    const double work = median(workMs), whole = median(wholeMs), floor = median(floorMs);
    const double paintMany = reporter.ms("paint_strip_500"), paintFew = reporter.ms("paint_strip_10");
    auto line = [](const char* what, double value, const char* target, bool met, bool measured) {
        if (!measured)
            std::printf("  %-62s not measured\n", what);
        else
            std::printf("  %-62s %8.2f   target %-9s %s\n", what, value, target, met ? "met" : "NOT MET");
    };
    const double oneDecode = floor / 24;
    // How much longer than the decode that followed it each change waited: the median, as the
    // machine may be shared, and the worst.
    std::vector<double> excess;
    for (size_t i = 0; i < changeMs.size(); ++i)
        excess.push_back(changeMs[i] - decodeMs[i]);
    std::sort(excess.begin(), excess.end());
    const double medianExcess = excess.empty() ? 0 : excess[excess.size() / 2];
    const double worstExcess = excess.empty() ? 0 : excess.back();
    std::printf("\nRatios (median round of the reading, median folder change, fastest paints; %u cores)\n",
                std::thread::hardware_concurrency());
    line("worker thumbnails/s / whole picture read and reduced", median(speedUp), ">= 4", median(speedUp) >= 4,
         !speedUp.empty());
    line("worker time / scaled decode alone (24 x 24 MP, one thread)", median(overFloor), "<= 1.25",
         median(overFloor) <= 1.25, !overFloor.empty());
    line("folder change mid-picture, ms beyond one scaled decode (median)", medianExcess, "<= 10",
         medianExcess <= 10, !changeMs.empty());
    line("strip paint, 500 pictures listed / 10", paintMany / paintFew, "<= 1.25", paintMany <= 1.25 * paintFew,
         paintMany > 0 && paintFew > 0);
    std::printf("  figures: worker %.1f thumbnails/s, whole picture read and reduced %.1f/s, scaled decode %.1f/s; "
                "folder change mid-picture beyond the decode after it %.1f ms (median), %.1f ms (worst), median "
                "decode %.1f ms; strip paint %.3f ms (500) and %.3f ms (10)\n",
                work > 0 ? 24e3 / work : 0, whole > 0 ? 24e3 / whole : 0, floor > 0 ? 24e3 / floor : 0, medianExcess,
                worstExcess, oneDecode, paintMany, paintFew);
    double bytes = 0;
    int held = 0;
    for (int i = 0; i < many->pictureCount(); ++i)
        if (many->isReady(i)) {
            bytes += double(many->thumbnail(i).getImageSize());
            ++held;
        }
    std::printf("  rounds, ms for 24 photos (worker / whole pictures reduced / scaled decode):");
    for (size_t i = 0; i < workMs.size(); ++i)
        std::printf(" %.0f/%.0f/%.0f", workMs[i], wholeMs[i], floorMs[i]);
    std::printf("\n  folder changes mid-picture, ms (scaled decode just after):");
    for (size_t i = 0; i < changeMs.size(); ++i)
        std::printf(" %.0f (%.0f)", changeMs[i], decodeMs[i]);
    std::printf("\n  memory: %d of %d thumbnails of 800 x 600 photos held (those near the view), %.1f MB (%.0f KB "
                "each)\n",
                held, many->pictureCount(), bytes / 1e6, held ? bytes / 1e3 / held : 0);

    worker.reset();
    many.reset();
    few.reset();
    return 0;
}
