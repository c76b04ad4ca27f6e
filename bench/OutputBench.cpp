// What the output of a composition costs, measured side by side in one run on synthetic photos
// written here (24- and 12-megapixel JPEGs of photographic texture, quality 90):
//   - tavol-cli render of an A4 page at 300 dpi holding six 24-megapixel pictures (one turned by
//     17 degrees, one cropped) against its floor (decoding those six files at the smallest JPEG
//     scale that covers each picture's size on the page, on all cores, plus encoding the
//     3508 x 2480 output) and against ImageMagick composing the same page;
//   - opening that composition for editing (full pictures) with parallel decoding against serially;
//   - rendering alone, pictures in memory, per output megapixel.
//   - tavol-cli render against libvips composing the same page (bench/VipsPage.cpp), when libvips
//     is installed.
// The ratios and the command line's peak memory are printed at the end.
#include "BenchPage.h"
#include "model/Geometry.h"
#include "model/TavolDoc.h"
#include "output/ImageGeneration.h"
#include "output/OutputGeometry.h"
#include "platform/RecordingMessageService.h"

#include "BenchPhotos.h"
#include "BenchProcess.h"
#include "BenchTiming.h"

#include <FreeImage.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tavol;
using namespace tavol::bench;

struct Setup {
    std::string folder;
    std::vector<std::string> photos24, photos12;
    std::string page24, page12;
    std::string cli;
};

Setup& setup()
{
    static Setup s = [] {
        Setup s;
        s.folder = workFolder();
        // TAVOL_BENCH_CLI measures another build of tavol-cli (an older one, to compare) on the same page.
    const char* other = std::getenv("TAVOL_BENCH_CLI");
    s.cli = other && *other ? other : TAVOL_CLI;
        s.photos24 = benchPhotos(s.folder, "photo24", 6000, 4000, 1000);
        s.photos12 = benchPhotos(s.folder, "photo12", 4000, 3000, 2000);
        s.page24 = writeComposition(s.folder + "/page24.tavol", s.photos24, 6000, 4000);
        s.page12 = writeComposition(s.folder + "/page12.tavol", s.photos12, 4000, 3000);
        return s;
    }();
    return s;
}

long g_cliPeak = 0;
// Samples of the paired benchmarks, in milliseconds.
std::vector<double> g_cli, g_floor, g_serial, g_parallel, g_cliBesideVips;

// One tavol-cli render of the bench page; milliseconds, or -1 when it failed.
double cliRender(const Setup& s)
{
    const auto start = Clock::now();
    long peak = 0;
    if (runProgram({s.cli, "render", s.page24, "-o", s.folder + "/cli_page.jpg", "--dpi", "300"}, peak) != 0)
        return -1;
    g_cliPeak = std::max(g_cliPeak, peak);
    return msSince(start);
}

// The scale FreeImage's size hint must ask for so that the decoded picture still covers what the
// page shows of it: the largest of 1/8, 1/4, 1/2, 1 that keeps the shown part at least as large
// as its rectangle on the page.
struct FloorDecode {
    std::string path;
    int hint; // FreeImage's JPEG size hint: the longer side wanted
};

long long g_decodedBytes = 0;

std::vector<FloorDecode> floorDecodes(const Setup& s)
{
    std::vector<FloorDecode> decodes;
    long long bytes = 0;
    for (const Placed& p : pageLayout(6000, 4000)) {
        const IntRect r = PageToScreen({0, 0, kPageWidth - 1, kPageHeight - 1}, {0, kPaperHeight, 0, kPaperWidth}, p.where);
        const double shownW = p.cropped ? p.crop.width() : 6000, shownH = p.cropped ? p.crop.height() : 4000;
        int denominator = 8;
        while (denominator > 1 && (std::ceil(6000.0 / denominator) * shownW / 6000 < r.width() ||
                                   std::ceil(4000.0 / denominator) * shownH / 4000 < r.height()))
            denominator /= 2;
        decodes.push_back({s.photos24[size_t(p.photo)], int(std::ceil(6000.0 / denominator))});
        bytes += (long long)std::ceil(6000.0 / denominator) * (long long)std::ceil(4000.0 / denominator) * 4;
    }
    g_decodedBytes = bytes;
    // Largest first, so that no core waits on one big picture at the end.
    std::stable_sort(decodes.begin(), decodes.end(), [](const FloorDecode& a, const FloorDecode& b) { return a.hint > b.hint; });
    return decodes;
}

// The floor once: the six decodes on all cores, then the encoding of the page; milliseconds, or
// -1 when something failed.
double renderFloor(const std::vector<FloorDecode>& decodes, FIBITMAP* page, const std::string& out)
{
    const auto start = Clock::now();
    const unsigned n = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        for (size_t i = next++; i < decodes.size(); i = next++) {
            FIBITMAP* dib = FreeImage_Load(FIF_JPEG, decodes[i].path.c_str(), decodes[i].hint << 16);
            if (!dib)
                failed = true;
            FreeImage_Unload(dib);
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < n; ++t)
        pool.emplace_back(work);
    for (auto& t : pool)
        t.join();
    if (failed || !FreeImage_Save(FIF_JPEG, page, out.c_str(), 0))
        return -1;
    return msSince(start);
}

// tavol-cli render and its floor, measured in turns so that both see the same machine.
void BM_RenderAgainstFloor(benchmark::State& state)
{
    const Setup& s = setup();
    const std::vector<FloorDecode> decodes = floorDecodes(s);
    if (cliRender(s) < 0) { // also leaves the page the floor encodes
        state.SkipWithError("tavol-cli render failed");
        return;
    }
    FIBITMAP* page = FreeImage_Load(FIF_JPEG, (s.folder + "/cli_page.jpg").c_str(), 0);
    if (!page) {
        state.SkipWithError("the rendered page cannot be read");
        return;
    }
    const std::string out = s.folder + "/floor_page.jpg";
    bool cliFirst = true;
    for (auto _ : state) {
        double cli = 0, floor = 0;
        if (cliFirst) {
            cli = cliRender(s);
            floor = renderFloor(decodes, page, out);
        } else {
            floor = renderFloor(decodes, page, out);
            cli = cliRender(s);
        }
        cliFirst = !cliFirst;
        if (cli < 0 || floor < 0) {
            state.SkipWithError("tavol-cli render or its floor failed");
            break;
        }
        g_cli.push_back(cli);
        g_floor.push_back(floor);
        state.SetIterationTime(cli / 1000);
    }
    FreeImage_Unload(page);
    state.counters["floor_ms"] = median(g_floor);
    state.counters["peak_MB"] = double(g_cliPeak) / (1 << 20);
}

void BM_ImageMagick(benchmark::State& state)
{
    const Setup& s = setup();
    const char* tool = QFileInfo::exists("/usr/bin/convert") ? "/usr/bin/convert" : "convert";
    std::vector<std::string> args{tool, "-size", std::to_string(kPageWidth) + "x" + std::to_string(kPageHeight), "xc:white"};
    for (const Placed& p : pageLayout(6000, 4000)) {
        const IntRect r = PageToScreen({0, 0, kPageWidth - 1, kPageHeight - 1}, {0, kPaperHeight, 0, kPaperWidth}, p.where);
        const std::string size = std::to_string(r.width()) + "x" + std::to_string(r.height()) + "!";
        args.insert(args.end(), {"(", s.photos24[size_t(p.photo)]});
        if (p.cropped)
            args.insert(args.end(), {"-crop", std::to_string(p.crop.width()) + "x" + std::to_string(p.crop.height()) + "+" +
                                                  std::to_string(p.crop.left) + "+" + std::to_string(p.crop.top),
                                     "+repage"});
        args.insert(args.end(), {"-resize", size});
        int x = r.left, y = r.top;
        if (p.rotated) {
            // ImageMagick turns clockwise and grows the canvas around the turned picture.
            args.insert(args.end(), {"-background", "none", "-rotate", std::to_string(-kAngle)});
            const double a = kAngle * M_PI / 180;
            const double bw = r.width() * std::cos(a) + r.height() * std::sin(a);
            const double bh = r.width() * std::sin(a) + r.height() * std::cos(a);
            x = int((r.left + r.right) / 2 - bw / 2);
            y = int((r.top + r.bottom) / 2 - bh / 2);
        }
        args.insert(args.end(), {")", "-geometry", "+" + std::to_string(x) + "+" + std::to_string(y), "-composite"});
    }
    args.push_back(s.folder + "/magick_page.jpg");
    for (auto _ : state) {
        long peak = 0;
        if (runProgram(args, peak) != 0) {
            state.SkipWithError("ImageMagick convert failed or is missing");
            return;
        }
    }
}

// The same page composed with libvips (bench/VipsPage.cpp), each picture at its place and size.
std::vector<double> g_vips;
long g_vipsPeak = 0;
bool g_vipsSkipped = true;

void BM_Libvips(benchmark::State& state)
{
#ifdef TAVOL_VIPS_PAGE
    const Setup& s = setup();
    std::vector<std::string> args{TAVOL_VIPS_PAGE, s.folder + "/vips_page.jpg", std::to_string(kPageWidth),
                                  std::to_string(kPageHeight)};
    for (const Placed& p : pageLayout(6000, 4000)) {
        const IntRect r = PageToScreen({0, 0, kPageWidth - 1, kPageHeight - 1}, {0, kPaperHeight, 0, kPaperWidth}, p.where);
        for (const std::string& a : {s.photos24[size_t(p.photo)], std::to_string(r.left), std::to_string(r.top),
                                     std::to_string(r.width()), std::to_string(r.height()),
                                     std::to_string(p.rotated ? kAngle : 0.0), std::to_string(p.crop.left),
                                     std::to_string(p.crop.top), std::to_string(p.cropped ? p.crop.width() : 0),
                                     std::to_string(p.crop.height())})
            args.push_back(a);
    }
    // In turns with tavol-cli, like the floor, so that both see the same machine.
    g_vipsSkipped = false;
    bool cliFirst = false;
    for (auto _ : state) {
        long peak = 0;
        double cli = 0;
        if (cliFirst)
            cli = cliRender(s);
        const auto start = Clock::now();
        if (runProgram(args, peak) != 0) {
            state.SkipWithError("the libvips page failed");
            g_vipsSkipped = true;
            return;
        }
        const double vips = msSince(start);
        if (!cliFirst)
            cli = cliRender(s);
        cliFirst = !cliFirst;
        g_vips.push_back(vips);
        g_cliBesideVips.push_back(cli);
        g_vipsPeak = std::max(g_vipsPeak, peak);
        state.SetIterationTime(vips / 1000);
    }
    state.counters["peak_MB"] = double(g_vipsPeak) / (1 << 20);
#else
    state.SkipWithError("skipped: libvips is not installed");
#endif
}

// Opens the bench page for editing (full pictures); milliseconds, or -1 when it failed.
double openComposition(const std::string& path, int threads)
{
    const auto start = Clock::now();
    RecordingMessageService messages;
    CTavolDoc doc(messages);
    doc.setLoadThreads(threads);
    if (!doc.OnOpenDocument(path))
        return -1;
    return msSince(start); // the pictures are freed after the clock stops
}

// Parallel and serial opening in turns.
void BM_OpenParallelAgainstSerial(benchmark::State& state)
{
    const Setup& s = setup();
    bool parallelFirst = true;
    for (auto _ : state) {
        double parallel = 0, serial = 0;
        if (parallelFirst) {
            parallel = openComposition(s.page24, 0);
            serial = openComposition(s.page24, 1);
        } else {
            serial = openComposition(s.page24, 1);
            parallel = openComposition(s.page24, 0);
        }
        parallelFirst = !parallelFirst;
        if (parallel < 0 || serial < 0) {
            state.SkipWithError("the composition did not open");
            break;
        }
        g_parallel.push_back(parallel);
        g_serial.push_back(serial);
        state.SetIterationTime(parallel / 1000);
    }
    state.counters["serial_ms"] = median(g_serial);
}

// Rendering alone: the document is opened once (as the command line opens it, or with the full
// pictures of the desktop program) and only renderPage is timed. The command line's document
// decodes its pictures while the page is drawn, so its figure includes the decoding.
void renderOnly(benchmark::State& state, bool reduced, const std::string& composition)
{
    RecordingMessageService messages;
    CTavolDoc doc(messages);
    if (reduced)
        doc.setRenderOnly([](double, double, int& w, int& h) {
            w = kPageWidth;
            h = kPageHeight;
            return true;
        });
    if (!doc.OnOpenDocument(composition)) {
        state.SkipWithError("the composition did not open");
        return;
    }
    for (auto _ : state) {
        QImage page = renderPage(doc, {kPageWidth, kPageHeight}, {});
        benchmark::DoNotOptimize(page.constBits());
    }
}

void BM_RenderReducedPictures(benchmark::State& state)
{
    renderOnly(state, true, setup().page24);
}

void BM_RenderFullPictures24(benchmark::State& state)
{
    renderOnly(state, false, setup().page24);
}

void BM_RenderFullPictures12(benchmark::State& state)
{
    renderOnly(state, false, setup().page12);
}

// How much two threads get done at once on this machine right now: the time two threads of a fixed
// piece of arithmetic take over the time one takes. 1.0 means two free cores; towards 2.0 the
// other work on the machine leaves this process about one core, and no parallel code can gain.
double twoThreadCost()
{
    auto spin = [] {
        volatile double x = 0;
        for (long k = 0; k < 100000000; ++k)
            x = x + 1;
    };
    auto timed = [&](int threads) {
        const auto start = Clock::now();
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back(spin);
        for (auto& t : pool)
            t.join();
        return msSince(start);
    };
    return timed(2) / timed(1);
}

// Keeps the median real time of every benchmark, in milliseconds.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const double ms = run.GetAdjustedRealTime() * toMs(run.time_unit);
            const std::string name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_median[name] = ms;
            else if (run.run_type == Run::RT_Iteration && !m_median.count(name))
                m_single[name] = ms;
        }
    }

    double ms(const std::string& name) const
    {
        if (auto it = m_median.find(name); it != m_median.end())
            return it->second;
        if (auto it = m_single.find(name); it != m_single.end())
            return it->second;
        return 0;
    }

private:
    static double toMs(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kNanosecond: return 1e-6;
        case benchmark::kMicrosecond: return 1e-3;
        case benchmark::kMillisecond: return 1;
        case benchmark::kSecond: return 1e3;
        }
        return 1;
    }
    std::map<std::string, double> m_median, m_single;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    FreeImage_Initialise(FALSE);
    benchmark::Initialize(&argc, argv);
    setup();

    benchmark::RegisterBenchmark("cli_render_against_floor", BM_RenderAgainstFloor)->Unit(benchmark::kMillisecond)
        ->UseManualTime()->Iterations(11);
    benchmark::RegisterBenchmark("imagemagick_composite", BM_ImageMagick)->Unit(benchmark::kMillisecond)
        ->UseRealTime()->Iterations(1)->Repetitions(2)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("libvips_composite", BM_Libvips)->Unit(benchmark::kMillisecond)->UseManualTime()
        ->Iterations(6);
    benchmark::RegisterBenchmark("open_parallel_against_serial", BM_OpenParallelAgainstSerial)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);
    benchmark::RegisterBenchmark("render_reduced_pictures", BM_RenderReducedPictures)->Unit(benchmark::kMillisecond)
        ->UseRealTime()->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("render_full_pictures_24MP", BM_RenderFullPictures24)->Unit(benchmark::kMillisecond)
        ->UseRealTime()->Iterations(2)->Repetitions(3)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("render_full_pictures_12MP", BM_RenderFullPictures12)->Unit(benchmark::kMillisecond)
        ->UseRealTime()->Iterations(2)->Repetitions(3)->ReportAggregatesOnly(true);

    RatioReporter reporter;
    const double before = twoThreadCost();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double after = twoThreadCost();

    const double cli = median(g_cli), floor = median(g_floor);
    const double magick = reporter.ms("imagemagick_composite");
    const double parallel = median(g_parallel), serial = median(g_serial);
    const double outputMP = double(kPageWidth) * kPageHeight / 1e6;
    const double outputBytes = double(kPageWidth) * kPageHeight * 4;
    auto line = [](const char* what, double value, const char* target, bool met, bool measured) {
        if (!measured)
            std::printf("  %-58s not measured\n", what);
        else
            std::printf("  %-58s %8.2f   target %-8s %s\n", what, value, target, met ? "met" : "NOT MET");
    };
    std::printf("\nRatios (medians of this run, %u cores; two threads of arithmetic took %.2f x and %.2f x the "
                "time of one before and after the run: 1.0 = two free cores, 2.0 = one)\n",
                std::thread::hardware_concurrency(), before, after);
    line("tavol-cli render / floor (decode needed scale + encode)", cli / floor, "<= 1.3", cli <= 1.3 * floor,
         cli > 0 && floor > 0);
    line("ImageMagick composite / tavol-cli render", magick / cli, ">= 8", magick >= 8 * cli, cli > 0 && magick > 0);
    const double vips = median(g_vips), cliBesideVips = median(g_cliBesideVips);
    if (g_vipsSkipped)
        std::printf("  %-58s skipped (libvips is not installed)\n", "tavol-cli render / libvips");
    else
        line("tavol-cli render / libvips", cliBesideVips / vips, "<= 0.45", cliBesideVips <= 0.45 * vips,
             cliBesideVips > 0 && vips > 0);
    line("open with parallel decoding / serial", parallel / serial, "<= 0.65", parallel <= 0.65 * serial,
         parallel > 0 && serial > 0);
    const double budget = double(g_decodedBytes) + 3 * outputBytes;
    line("tavol-cli peak memory / (decoded pictures + 3 x output)", double(g_cliPeak) / budget, "<= 1",
         double(g_cliPeak) <= budget, g_cliPeak > 0 && g_decodedBytes > 0);
    std::printf("  figures: cli %.0f ms, floor %.0f ms, ImageMagick %.0f ms, open %.0f / %.0f ms, "
                "cli peak %.0f MB of a %.0f MB budget\n",
                cli, floor, magick, parallel, serial, double(g_cliPeak) / (1 << 20), budget / (1 << 20));
    if (!g_vipsSkipped)
        std::printf("  libvips: %.0f ms and %.0f MB peak, tavol-cli beside it %.0f ms\n", vips,
                    double(g_vipsPeak) / (1 << 20), cliBesideVips);
    std::printf("  rendering alone, per output megapixel: %.2f ms (as the CLI renders: its pictures decoded while "
                "drawn), %.2f ms "
                "(full 24 MP pictures), %.2f ms (full 12 MP pictures)\n",
                reporter.ms("render_reduced_pictures") / outputMP, reporter.ms("render_full_pictures_24MP") / outputMP,
                reporter.ms("render_full_pictures_12MP") / outputMP);
    FreeImage_DeInitialise();
    return 0;
}
