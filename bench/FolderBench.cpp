// What browsing real folders costs, measured in one run on folders the bench writes for itself
// (below $TAVOL_BENCH_DIR; copies of a few distinct photos made as hard links), with a thumbnail
// cache of its own there (never the user's):
//   - a second visit of a folder of 500 24-megapixel photos, the cache filled by the first: every
//     thumbnail shown, page by page through the strip, against the first visit (target 0.1);
//   - the first visit, scrolled to the middle while the worker reads the first pictures: the
//     first thumbnail in view drawn, against one scaled decode of such a photo (target 2);
//   - a folder change while a 24-megapixel picture decodes, against the same change with nothing
//     decoding (target: at most 10 ms more);
//   - the peak memory of a folder of 5,000 small photos (640 x 480) shown and scrolled end to
//     end on its first visit, in a process of its own, above that process before (target 200 MB).
// The ratios are printed at the end.
#include "browser/MyThread.h"
#include "browser/ThumbLayout.h"
#include "browser/ThumbWnd.h"
#include "browser/ThumbnailCache.h"

#include "BenchPhotos.h"
#include "BenchStrip.h"
#include "BenchTiming.h"
#include "DesktopBenchProgram.h"

#include <FreeImagePlus.h>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QThread>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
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

constexpr int kStripWidth = 1200, kStripHeight = 124;

using bench::folderOf;

struct Folders {
    std::vector<std::string> photos500;
    std::string big500, big24, few, empty;
};

const Folders& folders()
{
    static const Folders f = [] {
        Folders f;
        f.photos500 = bench::linkedPhotoFolder("folder500", 500, 6000, 4000, 10);
        f.big500 = folderOf(f.photos500.front());
        f.big24 = folderOf(bench::photoFolder("browser24", 24, 6000, 4000, 6).front());
        f.few = folderOf(bench::photoFolder("browser10", 10, 800, 600, 1).front());
        f.empty = bench::emptyFolder(bench::workFolder());
        return f;
    }();
    return f;
}

std::string cacheRoot(const char* name)
{
    return bench::workFolder() + "/" + name + "/thumbnails";
}

void clearCache(const std::string& root)
{
    QDir(QString::fromStdString(root)).removeRecursively();
}

// Lets the event loop run (the worker's queued repaints) until the condition holds.
bool waitFor(const std::function<bool()>& condition)
{
    return bench::waitFor(condition, true);
}

std::unique_ptr<CThumbWnd> makeStrip(const std::string& cache)
{
    auto strip = bench::makeStrip(kStripWidth, kStripHeight);
    strip->setCache(std::make_shared<ThumbnailCache>(cache));
    return strip;
}

bool shownCellsReady(const CThumbWnd& strip)
{
    int first = 0, last = -1;
    ThumbLayout::shownCells(strip.pictureCount(), {0, 0, strip.width(), strip.height()}, strip.scrollOffset(), first,
                            last);
    for (int i = first; i <= last; ++i)
        if (!strip.isReady(i))
            return false;
    return true;
}

// Pages through the strip from its first picture to its last, each page drawn once every
// picture in it is: what a person looking at every thumbnail waits for. False when one never came.
bool pageThrough(CThumbWnd& strip)
{
    const IntRect client{0, 0, strip.width(), strip.height()};
    const int pitch = client.height() - ThumbLayout::kMargin;
    const int page = ThumbLayout::cellsPerPage(client);
    for (int first = 0;; first += page) {
        strip.setScrollOffset(-first * pitch);
        strip.repaint(); // tells the worker the new view
        if (!waitFor([&] { return shownCellsReady(strip); }))
            return false;
        strip.repaint();
        if (strip.scrollOffset() == ThumbLayout::minScroll(strip.pictureCount(), client))
            return true;
    }
}

std::unique_ptr<CThumbWnd> strip;

// Both visits of each round back to back, so that they meet the same load of a shared machine.
std::vector<double> firstMs, secondMs;

void BM_Visits(benchmark::State& state)
{
    for (auto _ : state) {
        clearCache(cacheRoot("folder-cache"));
        strip->ShowFolder(folders().empty);
        auto start = Clock::now();
        strip->ShowFolder(folders().big500);
        if (!pageThrough(*strip))
            state.SkipWithError("a thumbnail never came (first visit)");
        const double first = msSince(start);
        // The worker has more to write to the cache (pictures read ahead); let it finish, so the
        // second visit finds what a first visit leaves.
        if (!waitFor([] { return !strip->isLoading(); }))
            state.SkipWithError("the worker did not end");
        strip->ShowFolder(folders().empty);
        start = Clock::now();
        strip->ShowFolder(folders().big500);
        if (!pageThrough(*strip))
            state.SkipWithError("a thumbnail never came (second visit)");
        const double second = msSince(start);
        firstMs.push_back(first);
        secondMs.push_back(second);
        state.SetIterationTime(second / 1e3);
    }
}

// The first visit: as soon as the first picture shows, the strip is scrolled to the middle; the
// first thumbnail there is drawn. One scaled decode of such a photo follows, timed the same way.
std::vector<double> middleMs, decodeMs;

void BM_FirstVisitScrolledToTheMiddle(benchmark::State& state)
{
    const IntRect client{0, 0, kStripWidth, kStripHeight};
    for (auto _ : state) {
        clearCache(cacheRoot("folder-cache"));
        strip->ShowFolder(folders().big500);
        if (!waitFor([] { return strip->isReady(0); }))
            state.SkipWithError("no thumbnail came");
        const auto start = Clock::now();
        strip->setScrollOffset(-250 * (client.height() - ThumbLayout::kMargin));
        strip->repaint();
        int first = 0, last = -1;
        ThumbLayout::shownCells(strip->pictureCount(), client, strip->scrollOffset(), first, last);
        if (!waitFor([&] {
                for (int i = first; i <= last; ++i)
                    if (strip->isReady(i))
                        return true;
                return false;
            }))
            state.SkipWithError("no thumbnail came in the middle");
        strip->repaint();
        const double ms = msSince(start);
        // The decode alone, with the worker gone: what one picture costs on this machine now.
        strip->ShowFolder(folders().empty);
        if (!CMyThread::WaitForAll(std::chrono::minutes(1)))
            state.SkipWithError("the worker did not end");
        const auto decodeStart = Clock::now();
        // The size hint asks libjpeg for the smallest scale whose longer side reaches 256.
        FIBITMAP* dib = FreeImage_Load(FIF_JPEG, folders().photos500[size_t(first % 10)].c_str(), 256 << 16);
        const double decode = msSince(decodeStart);
        FreeImage_Unload(dib);
        middleMs.push_back(ms);
        decodeMs.push_back(decode);
        state.SetIterationTime(ms / 1e3);
    }
}

// A folder change just after the worker has begun a 24-megapixel picture, against the same
// change from a folder whose pictures are all read.
std::vector<double> changeBusyMs, changeIdleMs;

void BM_ChangeFolderMidPicture(benchmark::State& state)
{
    for (auto _ : state) {
        clearCache(cacheRoot("folder-cache"));
        strip->ShowFolder(folders().few);
        if (!waitFor([] { return !strip->isLoading(); }))
            state.SkipWithError("the small folder did not load");
        auto start = Clock::now();
        strip->ShowFolder(folders().empty);
        const double idle = msSince(start);

        strip->ShowFolder(folders().big24);
        if (!waitFor([] { return strip->isReady(0); }))
            state.SkipWithError("no thumbnail came");
        start = Clock::now();
        strip->ShowFolder(folders().empty);
        const double busy = msSince(start);
        changeBusyMs.push_back(busy);
        changeIdleMs.push_back(idle);
        state.SetIterationTime(busy / 1e3);
    }
}

// ---- the memory of a 5,000-photo folder, in a process of its own ---------------------------

long long statusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0)
            return std::atoll(line.c_str() + length);
    return -1;
}

int memoryChild(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FreeImage_Initialise(FALSE);
    const std::string folder = argv[2], cache = argv[3];
    const std::string empty = bench::emptyFolder(bench::workFolder());
    clearCache(cache);
    int result = 0;
    {
        auto view = makeStrip(cache);
        view->ShowFolder(empty);
        view->repaint();
        const long long before = statusKiB("VmRSS:");
        const auto start = Clock::now();
        view->ShowFolder(folder);
        if (!pageThrough(*view))
            result = 1;
        const double ms = msSince(start);
        const long long peak = statusKiB("VmHWM:");
        std::printf("memory %d %.1f %.1f %.0f\n", view->pictureCount(), before / 1024.0, (peak - before) / 1024.0, ms);
        view->ShowFolder(empty);
    }
    clearCache(cache);
    FreeImage_DeInitialise();
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--memory") == 0)
        return memoryChild(argc, argv);

    const std::string many = folderOf(bench::linkedPhotoFolder("folder5000", 5000, 640, 480, 20).front());
    const bench::DesktopBenchProgram program(argc, argv);
    folders();

    // The memory first, while nothing else of this run competes with it.
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--memory"), QString::fromStdString(many),
                 QString::fromStdString(cacheRoot("memory-cache"))});
    const bool childEnded = child.waitForFinished(15 * 60 * 1000) && child.exitCode() == 0;
    int photos = 0;
    double baseMb = 0, peakMb = 0, memoryMs = 0;
    const bool measured = childEnded && std::sscanf(child.readAllStandardOutput().constData(), "memory %d %lf %lf %lf",
                                                    &photos, &baseMb, &peakMb, &memoryMs) == 4;

    strip = makeStrip(cacheRoot("folder-cache"));

    using bench::fastest;
    benchmark::RegisterBenchmark("visits_500_photos_second", BM_Visits)->Unit(benchmark::kMillisecond)
        ->UseManualTime()->Iterations(1)->Repetitions(2)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("first_visit_scrolled_to_middle", BM_FirstVisitScrolledToTheMiddle)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(7)
        ->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("change_folder_mid_picture", BM_ChangeFolderMidPicture)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(10)
        ->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);

    bench::FastestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    strip.reset();
    clearCache(cacheRoot("folder-cache"));

    std::vector<double> visitRatio, middleRatio, changeExcess;
    for (size_t i = 0; i < firstMs.size(); ++i)
        if (firstMs[i] > 0)
            visitRatio.push_back(secondMs[i] / firstMs[i]);
    for (size_t i = 0; i < middleMs.size(); ++i)
        if (decodeMs[i] > 0)
            middleRatio.push_back(middleMs[i] / decodeMs[i]);
    for (size_t i = 0; i < changeBusyMs.size(); ++i)
        changeExcess.push_back(changeBusyMs[i] - changeIdleMs[i]);

    auto line = [](const char* what, double value, const char* target, bool met, bool done) {
        if (!done)
            std::printf("  %-66s not measured\n", what);
        else
            std::printf("  %-66s %8.3f   target %-9s %s\n", what, value, target, met ? "met" : "NOT MET");
    };
    std::printf("\nRatios (median round; %u cores)\n", std::thread::hardware_concurrency());
    line("second visit of 500 photos / first visit, every thumbnail shown", median(visitRatio), "<= 0.1",
         median(visitRatio) <= 0.1, !visitRatio.empty());
    line("first visit scrolled to the middle: first thumbnail / one decode", median(middleRatio), "<= 2",
         median(middleRatio) <= 2, !middleRatio.empty());
    line("folder change mid-picture, ms beyond the change with nothing decoding", median(changeExcess), "<= 10",
         median(changeExcess) <= 10, !changeExcess.empty());
    line("peak MB above the program, 5,000 photos shown and scrolled end to end", peakMb, "<= 200", peakMb <= 200,
         measured);
    std::printf("  figures: 500 photos of 6000 x 4000 (10 distinct, the rest hard links): first visit %.0f ms, "
                "second %.0f ms; scrolled to the middle %.1f ms against a scaled decode of %.1f ms; folder change "
                "mid-picture %.2f ms, with nothing decoding %.2f ms (medians)\n",
                median(firstMs), median(secondMs), median(middleMs), median(decodeMs), median(changeBusyMs),
                median(changeIdleMs));
    if (measured)
        std::printf("  memory: %d photos of 640 x 480 (20 distinct, the rest hard links), first visit paged end to "
                    "end in %.0f ms: peak %.1f MB above the %.1f MB the program held before\n",
                    photos, memoryMs, peakMb, baseMb);
    else
        std::printf("  memory: the measuring process failed: %s\n", child.readAllStandardError().constData());
    return 0;
}
